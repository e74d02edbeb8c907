// Pages of the frameless dialog, the fading popups and the message and progress
// dialogs, each shown over the stand-in main window.

#include "Gallery.h"

#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "FileList/AFileNoticeText.h"
#include "Util/FileUtil.h"
#include "Widgets/ZDialog.h"
#include "Widgets/ZFadeWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>

using namespace Brevik::Pav::TRVStudio;

namespace {

// The popups fade in from 0.3; the pictures show them at full strength.
void holdFullOpacity(QWidget* popup)
{
    if (auto* animation = popup->findChild<QPropertyAnimation*>()) {
        animation->pause();
        animation->setCurrentTime(800);
    }
}

// Where the window was placed, as a grab of the whole screen; the offscreen platform
// has no screen to grab.
void savePlacement(Gallery::Session& session)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        session.saveScreen(QStringLiteral("placement"));
}

} // namespace

TRV_GALLERY_PAGE(zDialog)
{
    ZDialog dialog(session.parentWindow());
    dialog.setTitle(QStringLiteral("设置"));
    dialog.resize(400, 300);
    session.save(&dialog);
    savePlacement(session);

    ZDialog untitled(session.parentWindow());
    untitled.setTitle(QString());
    untitled.resize(300, 160);
    session.save(&untitled, QStringLiteral("untitled"));
}

TRV_GALLERY_PAGE(zFadeInfoWidget)
{
    auto* popup = new ZFadeInfoWidget(QStringLiteral("收藏成功"), session.parentWindow());
    popup->show();
    holdFullOpacity(popup);
    session.save(popup);
    savePlacement(session);
    delete popup;
}

TRV_GALLERY_PAGE(zSimpleFadeInfoWidget)
{
    auto* popup = new ZSimpleFadeInfoWidget(QStringLiteral("已经取消该分享"), session.parentWindow());
    popup->show();
    holdFullOpacity(popup);
    session.save(popup);
    savePlacement(session);
    delete popup;

    auto* longer =
        new ZSimpleFadeInfoWidget(QStringLiteral("文件“项目总图-第三版.dwg”正在上传到云端，请稍候"), session.parentWindow());
    longer->show();
    holdFullOpacity(longer);
    session.save(longer, QStringLiteral("long"));
    delete longer;
}

TRV_GALLERY_PAGE(aWarningDialog)
{
    AWarningDialog warning(QStringLiteral("提示"), QStringLiteral("确定退出当前账号，登录新账号？"), session.parentWindow());
    warning.show();
    session.save(&warning);
    savePlacement(session);
    warning.hide();

    AWarningDialog information(QString(), QStringLiteral("文件上传完成。"), session.parentWindow());
    information.findChild<QWidget*>(QStringLiteral("cancelButton"))->hide();
    session.save(&information, QStringLiteral("information"));
    information.hide();

    AWarningDialog longText(QStringLiteral("删除文件"),
                            QStringLiteral("所选的 12 个文件将被删除，删除后不能恢复，其他成员也将无法再查看这些文件。确定删除吗？"),
                            session.parentWindow());
    session.save(&longText, QStringLiteral("long"));
}

// A web page that nothing could open: the message and the address to copy.
TRV_GALLERY_PAGE(aWarningDialogWebPage)
{
    AWarningDialog dialog(QStringLiteral("打开网页"), Util::FileUtil::webPageNotOpenedText(), session.parentWindow());
    dialog.setInfoMode(true);
    dialog.setCopyableText(QStringLiteral(
        "https://account.example.test/tokenLogin?token=8f3a2c1d&target_url=https%3A%2F%2Fteam.example.test%2Fdocument%2F16a9b01a9bb34"));
    session.save(&dialog);
    savePlacement(session);
    dialog.hide();
}

// A rename the service refused, with its reason: a taken name, an unusable one, and a
// refusal without words (its status told in words).
TRV_GALLERY_PAGE(renameRefusedNotice)
{
    const struct {
        const char* shot;
        const char* newName;
        int status;
        const char* message;
    } cases[] = {
        {"taken", "总图.dwg", 400, "已存在同名文件"},
        {"invalid", "a/b.dwg", 400, "文件名不合法"},
        {"noPrivilege", "总图-新.dwg", 403, ""},
        {"noAnswer", "总图-新.dwg", 0, ""},
    };
    for (const auto& shown : cases) {
        const QString reason = AFileNoticeText::renameRefusalReason(shown.status, QString::fromUtf8(shown.message));
        auto* popup = new ZSimpleFadeInfoWidget(
            AFileNoticeText::literal(AFileNoticeText::renameRefused(QStringLiteral("项目总图.dwg"),
                                                                    QString::fromUtf8(shown.newName), reason)),
            session.parentWindow());
        popup->show();
        holdFullOpacity(popup);
        session.save(popup, QString::fromLatin1(shown.shot));
        delete popup;
    }
}

// A folder (or a downloaded file's folder) that nothing could show: the message and the
// path to copy.
TRV_GALLERY_PAGE(aWarningDialogFolder)
{
    AWarningDialog dialog(QStringLiteral("打开文件夹"), Util::FileUtil::folderNotOpenedText(), session.parentWindow());
    dialog.setInfoMode(true);
    dialog.setCopyableText(QStringLiteral("/home/alice/下载/项目总图 2026-03.dwg"));
    session.save(&dialog);
    savePlacement(session);
    dialog.hide();
}

// A new folder the service refused, with its reason (a slash in the name, the name of a
// file there, no right, no answer), and one whose empty name was never sent.
TRV_GALLERY_PAGE(createFolderRefusedNotice)
{
    const struct {
        const char* shot;
        const char* name;
        int status;
        const char* message;
    } cases[] = {
        {"invalid", "a/b", 400, "文件名不合法"},
        {"fileTaken", "notes.txt", 400, "已存在同名文件"},
        {"noPrivilege", "图纸", 403, ""},
        {"noAnswer", "图纸", 0, ""},
        {"empty", "", -1, ""},
    };
    for (const auto& shown : cases) {
        const QString reason = shown.status < 0
            ? AFileNoticeText::emptyNameReason()
            : AFileNoticeText::createFolderRefusalReason(shown.status, QString::fromUtf8(shown.message));
        auto* popup = new ZSimpleFadeInfoWidget(
            AFileNoticeText::literal(AFileNoticeText::createFolderRefused(QString::fromUtf8(shown.name), reason)),
            session.parentWindow());
        popup->show();
        holdFullOpacity(popup);
        session.save(popup, QString::fromLatin1(shown.shot));
        delete popup;
    }
}

TRV_GALLERY_PAGE(aProgressDialog)
{
    AProgressDialog dialog(QStringLiteral("file-1"), session.parentWindow());
    dialog.setProgress(true, 45);
    session.save(&dialog);
    savePlacement(session);
    dialog.hide();

    AProgressDialog update(QString(), session.parentWindow());
    update.setPromptInfo(QStringLiteral("正在下载新版本..."));
    update.setProgress(true, 80);
    session.save(&update, QStringLiteral("update"));

    // The cancel label turns blue under the mouse, like a link.
    auto* cancel = update.findChild<QWidget*>(QStringLiteral("cancelButton"));
    cancel->setAttribute(Qt::WA_UnderMouse, true);
    QHoverEvent hover(QEvent::HoverEnter, QPointF(2, 2), QPointF(-1, -1));
    QApplication::sendEvent(cancel, &hover);
    session.save(&update, QStringLiteral("cancelHover"));
}
