/*
 * Answers IDesktopPlatform for freedesktop.org desktops. A file's MIME type and its ancestors come
 * from the shared MIME database, `xdg-mime query default` names a desktop id for each, and
 * DesktopEntry turns the first usable entry into an argument list. openWithDefaultApplication runs
 * that list and, when it returns quickly, polls the file's size and modification time until it is
 * quiet and not held; fileHold judges holding by trying to take a write lease.
 */
#include "LinuxDesktopPlatform.h"

#include "DesktopEntry.h"
#include "DetachedStart.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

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

// What identifies one state of a file's content for the change test.
struct FileState {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileState& other) const
    {
        return exists == other.exists && size == other.size && mtimeNs == other.mtimeNs;
    }
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

FileState stateOf(const QString& path)
{
    FileState state;
    struct stat status {};
    // A failed stat leaves exists false with zero size and time, so a file that disappears differs
    // from any state in which it existed.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return state;
    state.exists = true;
    state.size = status.st_size;
    // Seconds and nanoseconds in one count, e.g. 2 s and 5 ns give 2000000005, so changes within
    // one second are seen too.
    state.mtimeNs = static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return state;
}

} // namespace

QStringList LinuxDesktopPlatform::candidateMimeTypes(const QString& fileType)
{
    // Needs the dot and at least one more character: "." and "txt" give an empty list.
    if (!fileType.startsWith(QLatin1Char('.')) || fileType.size() < 2)
        return {};
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file") + fileType, QMimeDatabase::MatchExtension);
    // The catch-all type of unclaimed files does not count as an association.
    if (!type.isValid() || type.isDefault())
        return {};
    QStringList result{type.name()};
    // The catch-all is left out of the ancestors too, so its default program cannot make a known
    // type count as claimed.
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
    // No shell: the MIME type is one argument. Only a normal exit with code 0 counts, and the
    // answer is the trimmed desktop id printed on standard output.
    process.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType}, QIODevice::ReadOnly);
    if (!process.waitForStarted(kQueryTimeoutMs))
        return QString();
    // An overrunning query is killed and waited for before giving up, so the process is not left
    // running when QProcess goes out of scope.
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

QStringList LinuxDesktopPlatform::defaultCommandFor(const QString& path)
{
    static const QMimeDatabase database;
    // Here the file's content may decide the type, and the catch-all type and its default program
    // are tried as well, unlike in candidateMimeTypes.
    const QMimeType type = database.mimeTypeForFile(path);
    if (!type.isValid())
        return {};
    QStringList types{type.name()};
    for (const QString& ancestor : type.allAncestors()) {
        if (!types.contains(ancestor))
            types.append(ancestor);
    }
    for (const QString& mimeType : types) {
        // An empty id, or one with no entry file, is skipped, and so is an entry whose Exec value
        // gives no command; the first type that yields a command wins.
        const QString entry = DesktopEntry::locate(defaultApplicationFor(mimeType));
        if (entry.isEmpty())
            continue;
        const QStringList command = DesktopEntry::command(DesktopEntry::value(entry, QStringLiteral("Exec")), path,
                                                          DesktopEntry::value(entry, QStringLiteral("Name")), entry);
        if (!command.isEmpty())
            return command;
    }
    return {};
}

IDesktopPlatform::OpenOutcome LinuxDesktopPlatform::openWithDefaultApplication(const QString& path) const
{
    OpenOutcome outcome;
    outcome.error = refusalToOpen(path);
    if (!outcome.error.isEmpty())
        return outcome;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList command = defaultCommandFor(absolute);
    if (command.isEmpty()) {
        outcome.error = QStringLiteral("no program is set to open this type of file: ") + path;
        return outcome;
    }
    const FileState before = stateOf(absolute);

    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    // Nobody reads the program's output: a full pipe must not stall it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer running;
    running.start();
    process.start();
    if (!process.waitForStarted(-1)) {
        outcome.error = QStringLiteral("the program for this file could not be started: ") + command.first();
        return outcome;
    }
    process.waitForFinished(-1);
    const bool failed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    // A program that ends within quickExitMs (3000 ms by default) is taken to have handed the file
    // on: a failure then means the file was not opened, a success starts the settle wait. A slower
    // program had the file, whatever its exit status.
    if (running.elapsed() < m_policy.quickExitMs) {
        if (failed) {
            outcome.error = QStringLiteral("the program for this file ended with an error: ") + command.first();
            return outcome;
        }
        waitUntilSettled(absolute);
    }
    outcome.opened = true;
    // Compares the state from before the start with the state now, so a file deleted meanwhile
    // also counts as modified.
    outcome.modified = stateOf(absolute) != before;
    return outcome;
}

void LinuxDesktopPlatform::waitUntilSettled(const QString& path) const
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceChange;
    sinceChange.start();
    FileState last = stateOf(path);
    // With the defaults: a look every 500 ms, done after 30000 ms without change while nobody is
    // seen holding the file, and never past four hours.
    while (total.elapsed() < m_policy.boundMs) {
        // qMax keeps a pollMs of zero or less from turning the loop into a busy spin.
        QThread::msleep(static_cast<unsigned long>(qMax(1, m_policy.pollMs)));
        const FileState now = stateOf(path);
        if (now != last) {
            last = now;
            sinceChange.restart();
            continue;
        }
        // Unknown and Unreadable end the wait as well; only Held keeps it going.
        if (sinceChange.elapsed() >= m_policy.quietMs && fileHold(path) != FileHold::Held)
            return;
    }
}

bool LinuxDesktopPlatform::startDetachedProgram(const QString& program, const QStringList& arguments,
                                                const QMap<QString, QString>& extraEnvironment) const
{
    if (program.isEmpty())
        return false;
    // The extras are laid over the whole inherited environment, replacing variables of the same
    // name, and the result goes to the program as its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    DetachedStart start;
    start.program = program;
    start.arguments = arguments;
    start.environment = environment.toStringList();
    start.ownEnvironment = true;
    return startDetached(start);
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
    // Leases exist for regular files only, so a folder or a FIFO is Unknown.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileHold::Unknown;
    // A write lease is granted only while no other descriptor of the file is open.
    if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
        // The lease was only a test and has just been dropped; FileDescriptor closes the file on
        // return.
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
