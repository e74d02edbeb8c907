#include "LinuxDesktopPlatform.h"

#include "DetachedStart.h"
#include "ExitReportWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// A file manager that has not answered by then counts as absent.
constexpr int kFileManagerTimeoutMs = 5000;

// Opens the folder with the desktop's opener; with an outcome, tells how the opener ended.
bool openFolder(const QStringList& command, QObject* context, const IDesktopPlatform::OpenedOutcome& outcome)
{
    if (command.isEmpty())
        return false;
    DetachedStart start;
    start.program = command.first();
    start.arguments = command.mid(1);
    start.quiet = true;
    return startDetachedReported(start, context, outcome);
}

// On the application's thread: sends the call, or opens the folder at once when no
// session bus can carry it. With a context and an outcome, the outcome is told once
// (unless the context goes first); false when nothing could be asked.
bool showOnApplicationThread(const QString& absolutePath, bool isFolder, const QStringList& fallback,
                             QObject* context, const IDesktopPlatform::OpenedOutcome& outcome)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolder(fallback, context, outcome);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"),
        isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
    // An error answer (no file manager on the bus, or none in time) opens the folder
    // instead. The watcher lives on this thread and goes with its answer, or with the
    // context that waits for the outcome.
    const bool watched = context && outcome;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs),
                                                watched ? context : QCoreApplication::instance());
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback, guard, watched, outcome](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         if (!answer->isError()) {
                             if (watched)
                                 outcome(true);
                             return;
                         }
                         if (!watched) {
                             openFolder(fallback, nullptr, {});
                             return;
                         }
                         if (guard && !openFolder(fallback, guard, outcome))
                             outcome(false);
                     });
    return true;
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
        return openFolder(fallback, nullptr, {});
    if (QThread::currentThread() == app->thread())
        return showOnApplicationThread(absolutePath, isFolder, fallback, nullptr, {});
    QMetaObject::invokeMethod(
        app, [absolutePath, isFolder, fallback] { showOnApplicationThread(absolutePath, isFolder, fallback, nullptr, {}); },
        Qt::QueuedConnection);
    return true;
}

bool LinuxDesktopPlatform::showInFolderWatched(const QString& path, QObject* context,
                                               const OpenedOutcome& outcome) const
{
    QCoreApplication* app = QCoreApplication::instance();
    // The answers come through the application's event loop: watched only on its thread.
    if (!context || !outcome || !app || QThread::currentThread() != app->thread())
        return showInFolder(path);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return showOnApplicationThread(info.absoluteFilePath(), info.isDir(), folderOpenCommand(path), context, outcome);
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
