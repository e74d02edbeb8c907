#include "Util/FileUtil.h"

#include "Dialogs/AWarningDialog.h"
#include "IDesktopPlatform.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

QString FileUtil::getExtentsion(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

void FileUtil::showInExplorer(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    // The file manager answers later; nothing here waits for it.
    if (!Platform::desktopPlatform().showInFolder(path))
        tellNotStarted(QStringLiteral("打开文件夹"), QStringLiteral("没有可以显示文件夹的程序。"));
}

bool FileUtil::openWebPage(const QUrl& url, QWidget* parent)
{
    if (url.isValid() && Platform::desktopPlatform().openWebPage(url))
        return true;
    // The address may carry a login token: it is never written to a log.
    qWarning("the web page could not be opened in a browser");
    tellNotStarted(QStringLiteral("打开网页"), QStringLiteral("无法打开网页：没有可以打开网页的浏览器。"), parent);
    return false;
}

void FileUtil::tellNotStarted(const QString& title, const QString& text, QWidget* parent)
{
    const QPointer<QWidget> over(parent ? parent : QApplication::activeWindow());
    const bool hadParent = !over.isNull();
    QTimer::singleShot(0, qApp, [title, text, over, hadParent] {
        // A parent that went meanwhile takes its message with it.
        if (hadParent && !over)
            return;
        AWarningDialog::information(title, text, over, QString());
    });
}

QString FileUtil::truncateFileName(const QString& fileName, int head, int tail)
{
    const QFileInfo info(fileName);
    const QString base = info.baseName();
    if (base.length() <= head + tail)
        return fileName;
    QString shortened = base.left(head) + QStringLiteral("...") + base.right(tail);
    // A name without a suffix gets no trailing dot.
    const QString suffix = info.completeSuffix();
    if (!suffix.isEmpty())
        shortened += QLatin1Char('.') + suffix;
    return shortened;
}

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
