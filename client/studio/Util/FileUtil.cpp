#include "Util/FileUtil.h"

#include "Dialogs/AWarningDialog.h"
#include "IDesktopPlatform.h"

#include <QApplication>
#include <QDir>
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

namespace {

// Tells, once the caller is done, that something could not be opened, with its address
// or path in a line the user can copy.
void tellNotOpened(const QString& title, const QString& text, const QString& copyLine, const QPointer<QWidget>& over,
                   bool hadParent)
{
    QTimer::singleShot(0, qApp, [title, text, copyLine, over, hadParent] {
        // A parent that went meanwhile takes its message with it.
        if (hadParent && !over)
            return;
        AWarningDialog::informationWithCopy(title, text, copyLine, over);
    });
}

void tellPageNotOpened(const QString& address, const QPointer<QWidget>& over, bool hadParent)
{
    // The address may carry a login token: it is shown to its user, never written to a log.
    qWarning("the web page could not be opened in a browser");
    tellNotOpened(QStringLiteral("打开网页"), FileUtil::webPageNotOpenedText(), address, over, hadParent);
}

void tellFolderNotOpened(const QString& path, const QPointer<QWidget>& over, bool hadParent)
{
    tellNotOpened(QStringLiteral("打开文件夹"), FileUtil::folderNotOpenedText(), path, over, hadParent);
}

} // namespace

void FileUtil::showInExplorer(const QString& path, QWidget* parent)
{
    if (!QFileInfo::exists(path))
        return;
    const QPointer<QWidget> over(parent ? parent : QApplication::activeWindow());
    const bool hadParent = !over.isNull();
    // The file manager answers later, and the desktop's opener asked in its place may
    // start and then find nothing that opens folders: both ends are watched, and a
    // failure is told as one that showed at once.
    QObject* context = parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(qApp);
    const auto outcome = [path, over, hadParent](bool shown) {
        if (!shown)
            tellFolderNotOpened(path, over, hadParent);
    };
    if (!Platform::desktopPlatform().showInFolderWatched(path, context, outcome))
        tellFolderNotOpened(path, over, hadParent);
}

QString FileUtil::folderNotOpenedText()
{
    return QStringLiteral("无法打开文件夹：没有可以显示文件夹的程序。\n请复制下面的路径，在文件管理器中打开。");
}

QString FileUtil::webPageNotOpenedText()
{
    return QStringLiteral("无法打开网页：没有可以打开网页的浏览器。\n请复制下面的地址，在浏览器中打开。");
}

bool FileUtil::openWebPage(const QUrl& url, QWidget* parent)
{
    const QPointer<QWidget> over(parent ? parent : QApplication::activeWindow());
    const bool hadParent = !over.isNull();
    const QString address = url.toString(QUrl::FullyEncoded);
    // The opener is a program of the desktop that may start and then find no browser: its
    // end is watched, and a failure is told as one that showed at once.
    QObject* context = parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(qApp);
    const auto outcome = [address, over, hadParent](bool opened) {
        if (!opened)
            tellPageNotOpened(address, over, hadParent);
    };
    if (url.isValid() && Platform::desktopPlatform().openWebPageWatched(url, context, outcome))
        return true;
    tellPageNotOpened(address, over, hadParent);
    return false;
}

QString FileUtil::dialogFolder()
{
    // The process's current directory is the one the last choice left (and the desktop
    // or home folder the program starts in); a folder removed meanwhile has none.
    const QFileInfo current(QDir::currentPath());
    if (current.isDir())
        return current.absoluteFilePath();
    return QDir::homePath();
}

void FileUtil::rememberDialogFolder(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDir::setCurrent(folder);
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
