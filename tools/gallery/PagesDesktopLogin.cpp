// The client program's login dialog, new-version offer and settings dialog.
#include "Gallery.h"
#include "GalleryService.h"

#include "ALoginDialog.h"
#include "AMainWindow.h"
#include "ASettingDialog.h"
#include "AVersionUpdateDialog.h"

#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "Keyring/AMemorySecretStore.h"
#include "Sync/ASyncManager.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Brevik::Pav;
using TRVDesktop::ALoginDialog;
using TRVDesktop::AMainWindow;
using TRVDesktop::ASettingDialog;
using TRVDesktop::AVersionUpdateDialog;
using TRVStudio::ACloudWorld;
using TRVStudio::AConfiguration;
namespace ls = corvela::localservice;

namespace {

// The program's style sheet on top of the library's while a page runs.
class LoginPageStyle
{
public:
    // The previous sheet is kept and restored by the destructor, so the desktop sheet lasts only
    // while the page runs.
    LoginPageStyle()
        : mSaved(qApp->styleSheet())
    {
        QFile sheet(QStringLiteral(":/TRVDesktop/Resources/Style/TRVDesktop.qss"));
        if (sheet.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(mSaved + QString::fromUtf8(sheet.readAll()));
    }
    ~LoginPageStyle() { qApp->setStyleSheet(mSaved); }

private:
    QString mSaved;
};

// Settings of a private data folder while a page runs.
struct PrivateData
{
    // The folder is declared first so that it exists when the constructor uses it. The destructor
    // body clears the location before the folder member is removed.
    QTemporaryDir folder;
    PrivateData() { ACloudWorld::setDataLocation(folder.filePath(QStringLiteral("store"))); }
    ~PrivateData() { ACloudWorld::setDataLocation(QString()); }
};

} // namespace

TRV_GALLERY_PAGE(desktopLogin)
{
    LoginPageStyle style;
    PrivateData data;
    // Two recent names so that the combo box has a list to show.
    AConfiguration::setRecentUserNames({QStringLiteral("alice"), QStringLiteral("bob")});
    ACloudWorld world;
    ALoginDialog dialog(&world);
    session.save(&dialog);
    dialog.findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(QStringLiteral("alice"));
    dialog.findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(QStringLiteral("wrong-password"));
    dialog.setWarning(QStringLiteral("账号或密码不正确，请重新输入"));
    // Called by name, so a renamed slot fails only at run time, leaving the shot without the
    // slot's effect.
    QMetaObject::invokeMethod(&dialog, "slotSpreadTimerTriggered");
    session.save(&dialog, QStringLiteral("warning"));
    // The service forgot the session's token: the dialog comes up with the reason.
    dialog.setWarning(QStringLiteral("登录已失效，请重新登录"));
    session.save(&dialog, QStringLiteral("sessionExpired"));
    dialog.hide();
}

// The session ended while a password was to be remembered, on a desktop without a
// keyring: the reason first, the keyring's word under it.
TRV_GALLERY_PAGE(desktopLoginNoKeyring)
{
    LoginPageStyle style;
    PrivateData data;
    TRVStudio::AMemorySecretStore keyring;
    // An unavailable keyring together with keepPassword for alice is what makes the dialog add the
    // keyring's note.
    keyring.setAvailable(false);
    TRVStudio::ASecretStore::setInstance(&keyring);
    AConfiguration::setCurrentUserName(QStringLiteral("alice"));
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    {
        // Scoped so that the world and the dialog are gone before the notice is made.
        ACloudWorld world;
        ALoginDialog dialog(&world);
        dialog.setWarning(QStringLiteral("登录已失效，请重新登录"));
        dialog.show();
        // Waits until the warning label holds two lines: the reason and the keyring's note under
        // it.
        Gallery::settleUntil([&dialog] {
            return dialog.findChild<QLabel*>(QStringLiteral("warningLabel"))->text().contains(QLatin1Char('\n'));
        });
        session.save(&dialog, QStringLiteral("sessionExpired"));
        dialog.hide();
    }
    // A login that asked to remember the password, which the keyring refused: said then.
    TRVStudio::AWarningDialog notice(QStringLiteral("记住密码"), ALoginDialog::passwordNotKeptText(),
                                     session.parentWindow());
    notice.setInfoMode(true);
    session.save(&notice, QStringLiteral("passwordNotKept"));
    notice.hide();
    // The instance is reset before the local keyring goes out of scope at the end of the page.
    TRVStudio::ASecretStore::setInstance(nullptr);
}

TRV_GALLERY_PAGE(desktopVersionUpdate)
{
    LoginPageStyle style;
    PrivateData data;
    {
        // Scoped so that the optional dialog is destroyed before the forced one is built.
        AVersionUpdateDialog optional(false, session.parentWindow());
        session.save(&optional, QStringLiteral("optional"));
        // Clicking update and then reporting 42 percent shows the dialog's downloading look.
        optional.findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
        optional.slotDownloadProgressUpdated(true, 42);
        session.save(&optional, QStringLiteral("downloading"));
        optional.hide();
    }
    AVersionUpdateDialog forced(true, session.parentWindow());
    session.save(&forced, QStringLiteral("forced"));
    forced.hide();
}

TRV_GALLERY_PAGE(desktopSettings)
{
    LoginPageStyle style;
    QTemporaryDir data;
    std::string error;
    // The same sign-in as the main window pages, built inline. service is declared after data, so
    // it is destroyed first.
    auto service = Gallery::startService(data.filePath(QStringLiteral("service")), &error);
    if (!service) {
        std::fprintf(stderr, "settings page: no local service: %s\n", error.c_str());
        return;
    }
    ACloudWorld::setDataLocation(data.filePath(QStringLiteral("store")));
    {
        ACloudWorld world;
        AMainWindow window(&world);
        int status = -1;
        QObject::connect(&world, &ACloudWorld::loginDone, [&status](int done) { status = done; });
        world.login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        // Status starts at -1, so any reported result ends the wait; only 0 counts as signed in.
        if (!Gallery::settleUntil([&] { return status >= 0; }) || status != 0) {
            std::fprintf(stderr, "settings page: alice could not sign in\n");
        } else {
            TRVStudio::ASyncManager* sync = window.getSyncManager();
            // When no workspace is named Team Space, the workspace, selection and path are
            // skipped; the other sync settings still apply.
            if (TRVModel::MWorkspace* team = Gallery::workspaceNamed(window.getCloudManager(), QStringLiteral("Team Space"))) {
                sync->setSyncWorkspaces({team->getId()});
                sync->setCurrentSelectWorkspaceId(team->getId());
                sync->setSyncPath(QStringLiteral("/home/alice/备份/Team Space"));
            }
            sync->setAutoSync(true);
            // A daily sync time of 7, shown next to the last-sync time below.
            sync->setDailySyncTime(7);
            sync->setLastSyncTime(QStringLiteral("2026-12-12 07:00:00"));
            ASettingDialog dialog(&window, session.parentWindow());
            session.save(&dialog, QStringLiteral("general"));
            dialog.findChild<QPushButton*>(QStringLiteral("syncTabButton"))->click();
            session.save(&dialog, QStringLiteral("sync"));
            dialog.findChild<QPushButton*>(QStringLiteral("aboutTabButton"))->click();
            // Fills in the about tab's version check as if it had finished, with the sample
            // version 3.6.0.
            QMetaObject::invokeMethod(&dialog, "slotCheckVersionFinished", Q_ARG(bool, true),
                                      Q_ARG(QString, QStringLiteral("3.6.0")), Q_ARG(bool, false));
            session.save(&dialog, QStringLiteral("about"));
            dialog.hide();
        }
    }
    // Cleared after the block, so the world and window are already gone.
    ACloudWorld::setDataLocation(QString());
}
