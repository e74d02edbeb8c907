#include "LinuxDesktopPlatform.h"

#include "DetachedStart.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// A file manager that has not answered by then counts as absent.
constexpr int kFileManagerTimeoutMs = 5000;

bool startDetachedQuietly(const QStringList& command)
{
    if (command.isEmpty())
        return false;
    DetachedStart start;
    start.program = command.first();
    start.arguments = command.mid(1);
    start.quiet = true;
    return startDetached(start);
}

// On the application's thread: sends the call, or opens the folder at once when no
// session bus can carry it.
void showOnApplicationThread(const QString& absolutePath, bool isFolder, const QStringList& fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        startDetachedQuietly(fallback);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"),
        isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
    // An error answer (no file manager on the bus, or none in time) opens the folder
    // instead. The watcher lives on this thread and goes with its answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [fallback](QDBusPendingCallWatcher* answer) {
        if (answer->isError())
            startDetachedQuietly(fallback);
        answer->deleteLater();
    });
}

} // namespace

QStringList LinuxDesktopPlatform::folderOpenCommand(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Only ever the folder: handing the file itself to xdg-open could run it.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return {QStringLiteral("xdg-open"), folder};
}

bool LinuxDesktopPlatform::showInFolder(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QString absolutePath = info.absoluteFilePath();
    const bool isFolder = info.isDir();
    const QStringList fallback = folderOpenCommand(path);
    QCoreApplication* app = QCoreApplication::instance();
    // The answer arrives through the application's event loop; without an application
    // there is no bus to ask.
    if (!app)
        return startDetachedQuietly(fallback);
    if (QThread::currentThread() == app->thread())
        showOnApplicationThread(absolutePath, isFolder, fallback);
    else
        QMetaObject::invokeMethod(
            app, [absolutePath, isFolder, fallback] { showOnApplicationThread(absolutePath, isFolder, fallback); },
            Qt::QueuedConnection);
    return true;
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
