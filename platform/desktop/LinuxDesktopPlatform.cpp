#include "LinuxDesktopPlatform.h"

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// How long one `xdg-mime` query may take before the type counts as unclaimed.
constexpr int kQueryTimeoutMs = 10000;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QStringList LinuxDesktopPlatform::candidateMimeTypes(const QString& fileType)
{
    if (!fileType.startsWith(QLatin1Char('.')) || fileType.size() < 2)
        return {};
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file") + fileType, QMimeDatabase::MatchExtension);
    // The catch-all type of unclaimed files does not count as an association.
    if (!type.isValid() || type.isDefault())
        return {};
    QStringList result{type.name()};
    const QString fallback = database.mimeTypeForName(QStringLiteral("application/octet-stream")).name();
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor != fallback && !result.contains(ancestor))
            result.append(ancestor);
    }
    return result;
}

QString LinuxDesktopPlatform::defaultApplicationFor(const QString& mimeType)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType}, QIODevice::ReadOnly);
    if (!process.waitForStarted(kQueryTimeoutMs))
        return QString();
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished(kQueryTimeoutMs);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool LinuxDesktopPlatform::hasAssociatedApplication(const QString& fileType) const
{
    for (const QString& mimeType : candidateMimeTypes(fileType)) {
        if (!defaultApplicationFor(mimeType).isEmpty())
            return true;
    }
    return false;
}

IDesktopPlatform::FileHold LinuxDesktopPlatform::fileHold(const QString& path) const
{
    if (path.isEmpty())
        return FileHold::Unreadable;
    // Non-blocking so that a FIFO cannot stall the caller.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return FileHold::Unreadable;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileHold::Unknown;
    // A write lease is granted only while no other descriptor of the file is open.
    if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
        return FileHold::Free;
    }
    if (errno == EAGAIN || errno == EBUSY)
        return FileHold::Held;
    // EACCES/EPERM: the file belongs to another user and we lack CAP_LEASE;
    // EINVAL: the file system has no leases.
    return FileHold::Unknown;
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
