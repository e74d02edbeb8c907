/*
 * Starts a program through a throwaway child so that it never becomes this process's child.
 * Arrays, the null device and the spawn settings are all prepared before fork; the go-between
 * calls posix_spawn and writes its error code into a close-on-exec pipe, which the caller reads
 * before reaping the go-between. A watched start adds a second fork whose survivor waits for the
 * program and writes its wait status into another pipe, whose read end goes to the caller.
 */
#include "DetachedStart.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// Owns one descriptor, -1 for none, closing it on destruction or reset; moves hand it over, so
// each descriptor has a single owner.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Destroys only what init set up, and valid() reports whether it did so the caller can refuse to
// spawn; SpawnAttributes below does the same for posix_spawnattr_t.
class SpawnActions
{
public:
    SpawnActions() : m_error(posix_spawn_file_actions_init(&m_actions)) {}
    ~SpawnActions()
    {
        if (m_error == 0)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool valid() const { return m_error == 0; }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    int m_error;
};

class SpawnAttributes
{
public:
    SpawnAttributes() : m_error(posix_spawnattr_init(&m_attributes)) {}
    ~SpawnAttributes()
    {
        if (m_error == 0)
            posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool valid() const { return m_error == 0; }
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
    int m_error;
};

// The strings as a null-terminated array of pointers into storage that outlives it.
std::vector<char*> pointersTo(std::vector<QByteArray>& storage)
{
    std::vector<char*> pointers;
    // One slot more for the terminating nullptr; the pointers stay valid only while storage is not
    // resized or destroyed.
    pointers.reserve(storage.size() + 1);
    for (QByteArray& item : storage)
        pointers.push_back(item.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

namespace {

bool startDetachedImpl(const DetachedStart& start, int* exitReport);

} // namespace

bool startDetached(const DetachedStart& start)
{
    return startDetachedImpl(start, nullptr);
}

bool startDetachedWatched(const DetachedStart& start, int* exitReport)
{
    if (!exitReport)
        return false;
    *exitReport = -1;
    return startDetachedImpl(start, exitReport);
}

namespace {

bool startDetachedImpl(const DetachedStart& start, int* exitReport)
{
    if (start.program.isEmpty())
        return false;
    // posix_spawn does not search PATH, so a bare name is resolved here; a name with a slash is
    // used as given, relative to the working folder.
    const QString path = start.program.contains(QLatin1Char('/')) ? start.program
                                                                 : QStandardPaths::findExecutable(start.program);
    if (path.isEmpty())
        return false;

    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(static_cast<size_t>(start.arguments.size()) + 1);
    argumentBytes.push_back(QFile::encodeName(path));
    for (const QString& argument : start.arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv = pointersTo(argumentBytes);
    std::vector<QByteArray> environmentBytes;
    for (const QString& item : start.environment)
        environmentBytes.push_back(item.toLocal8Bit());
    std::vector<char*> ownEnvironment = pointersTo(environmentBytes);
    // With ownEnvironment and an empty list the program starts with no variables at all.
    char** envp = start.ownEnvironment ? ownEnvironment.data() : environ;

    // Opened before fork; its close-on-exec flag keeps this descriptor from the program, while the
    // dup2 copies on 0 (and 1 and 2 when quiet) lose the flag and stay open.
    const Descriptor nullDevice(::open("/dev/null", O_RDWR | O_CLOEXEC));
    SpawnActions actions;
    SpawnAttributes attributes;
    if (nullDevice.get() < 0 || !actions.valid() || !attributes.valid())
        return false;
    bool prepared = posix_spawn_file_actions_adddup2(actions.get(), nullDevice.get(), STDIN_FILENO) == 0;
    if (start.quiet) {
        prepared = prepared && posix_spawn_file_actions_adddup2(actions.get(), nullDevice.get(), STDOUT_FILENO) == 0
            && posix_spawn_file_actions_adddup2(actions.get(), nullDevice.get(), STDERR_FILENO) == 0;
    }
    // Whatever this process ignores or blocks (a broken pipe, say) is no business of the
    // program's.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // POSIX_SPAWN_SETSID gives the program a new session and process group, away from the caller's
    // terminal; the other two flags make the empty mask and SIGPIPE's default handling apply.
    prepared = prepared && posix_spawnattr_setsigmask(attributes.get(), &none) == 0
        && posix_spawnattr_setsigdefault(attributes.get(), &defaults) == 0
        && posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK
                                                          | POSIX_SPAWN_SETSIGDEF) == 0;
    if (!prepared)
        return false;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    Descriptor reportRead(report[0]);
    Descriptor reportWrite(report[1]);
    Descriptor endRead;
    Descriptor endWrite;
    if (exitReport) {
        int ending[2];
        if (::pipe2(ending, O_CLOEXEC) != 0)
            return false;
        endRead = Descriptor(ending[0]);
        endWrite = Descriptor(ending[1]);
    }

    // The go-between starts the program and ends at once, so the program is handed to
    // init and nobody here has to wait for it. A watched start puts a second go-between
    // between the two that stays, waits for the program and writes its status. They make
    // system calls only.
    const pid_t between = ::fork();
    if (between == 0) {
        if (endWrite.get() >= 0) {
            const pid_t watcher = ::fork();
            // The go-between exits at once (with 1 when this fork failed, leaving no report); the
            // watcher, now reparented, spawns the program as its own child and later waits for it.
            if (watcher != 0)
                ::_exit(watcher > 0 ? 0 : 1);
        }
        pid_t program = 0;
        const int error = posix_spawn(&program, argv[0], actions.get(), attributes.get(), argv.data(), envp);
        const ssize_t written = ::write(reportWrite.get(), &error, sizeof error);
        // Only a watcher whose spawn succeeded stays: it waits through EINTR and forwards the raw
        // status, exiting 1 if its own wait or write fails.
        if (error == 0 && endWrite.get() >= 0) {
            ::close(reportWrite.get());
            int status = 0;
            pid_t waited = 0;
            do {
                waited = ::waitpid(program, &status, 0);
            } while (waited < 0 && errno == EINTR);
            if (waited == program) {
                const ssize_t told = ::write(endWrite.get(), &status, sizeof status);
                ::_exit(told == static_cast<ssize_t>(sizeof status) ? 0 : 1);
            }
            ::_exit(1);
        }
        ::_exit(written == static_cast<ssize_t>(sizeof error) ? 0 : 1);
    }
    // Without closing the parent's write ends, a child that ended without writing would leave the
    // read below blocked for ever instead of seeing end-of-file.
    reportWrite.reset();
    endWrite.reset();
    if (between < 0)
        return false;

    // Any short read or end-of-file, such as from a go-between whose second fork failed, counts as
    // ECHILD and so as a failed start.
    int error = ECHILD; // when the go-between ended without a word
    ssize_t got = 0;
    do {
        got = ::read(reportRead.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof error))
        error = ECHILD;
    // Reaps the go-between, which exits right after reporting, so it does not stay a zombie; the
    // program is never waited for here.
    while (::waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (error != 0)
        return false;
    // The caller owns the ending read end from here; on every false return endRead closes it
    // instead.
    if (exitReport)
        *exitReport = endRead.release();
    return true;
}

} // namespace

} // namespace Platform
} // namespace Pav
} // namespace Brevik
