#include "LinuxDesktopPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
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
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace

// Waits for the file manager's answer on the application's thread; an error answer (no
// file manager on the bus, or none in time) opens the folder instead. Deletes itself
// once answered.
class FileManagerCall : public QObject
{
    Q_OBJECT
public:
    explicit FileManagerCall(const QStringList& fallback, QObject* parent) : QObject(parent), m_fallback(fallback) {}

public slots:
    void answered() { deleteLater(); }
    void failed(const QDBusError&)
    {
        startDetachedQuietly(m_fallback);
        deleteLater();
    }

private:
    QStringList m_fallback;
};

namespace {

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
    auto* receiver = new FileManagerCall(fallback, QCoreApplication::instance());
    if (!bus.callWithCallback(call, receiver, SLOT(answered()), SLOT(failed(QDBusError)), kFileManagerTimeoutMs)) {
        delete receiver;
        startDetachedQuietly(fallback);
    }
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

#include "ShowInFolder.moc"
