#include "LinuxDesktopPlatform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// A file manager that does not answer within this time counts as absent.
constexpr int kFileManagerTimeoutMs = 5000;

bool showThroughFileManager(const QString& absolutePath, bool isFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"),
        isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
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
    if (showThroughFileManager(info.absoluteFilePath(), info.isDir()))
        return true;
    const QStringList command = folderOpenCommand(path);
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
