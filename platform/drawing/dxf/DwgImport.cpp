#include "OdDbDxfReader.h"

#include "DxfText.h"

#include "OdError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex g_settingsMutex;
OdDbDwgImportSettings g_settings;

[[noreturn]] void importFailed(const QString& fileName, const QString& reason)
{
    throw OdError(OdString(QStringLiteral("%1: the DWG file could not be imported: %2").arg(fileName, reason)),
                  eCantOpenFile);
}

QString importerScript(const OdDbDwgImportSettings& settings)
{
    QString dir = settings.importerDir.toQString();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/sketvon/dwgimport");
    return QDir(dir).filePath(QStringLiteral("dwgimport.mjs"));
}

QString nodeExecutable(const OdDbDwgImportSettings& settings)
{
    const QString program = settings.nodeProgram.toQString();
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// The importer's stderr ends with its one line: the summary, or the reason it failed.
QString lastLine(const QByteArray& output)
{
    const QString text = QString::fromUtf8(output).trimmed();
    return text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
}

// The importer's stderr ends with its one line: on failure, the reason. A process
// that died may have printed more, from several threads at once: the reason is the
// last line in words, if there is one. Not words: the lines of a stack, native or
// JavaScript, numbered (" 15: 0x7f56b5d23979  [/lib/x86_64-linux-gnu/libnode.so.108]",
// " 2: run (node:internal/modules/esm/module_job:325:25)") or not ("    at run
// (file:///…)"), of the garbage collector's trace ("[1234:0x55d0c0a1b2c3]  950 ms:
// Mark-Compact …"), Node's banners ("----- Native stack trace -----", "<--- Last few
// GCs --->") and its version ("Node.js v20.11.1"), nor a line without a word of three
// letters once addresses and bracketed library paths are left out. Kept short for the
// message; it may quote the file, so its control characters are shown escaped.
QString reasonOf(const QByteArray& errorOutput)
{
    const QRegularExpression trace(
        QStringLiteral(R"(^(\s*\d+:\s|\s+at\s|\s*\[\d+:0x[0-9A-Fa-f]+\]|\s*-{3,}|\s*<-{2,}|\s*={3,}|Node\.js v\d))"));
    const QRegularExpression noise(QStringLiteral(R"(0x[0-9A-Fa-f]+|\[[^\]]*\])"));
    const QRegularExpression word(QStringLiteral(R"(\p{L}{3,})"));
    const QStringList lines = QString::fromUtf8(errorOutput).split(QLatin1Char('\n'));
    QString text;
    for (auto it = lines.crbegin(); it != lines.crend() && text.isEmpty(); ++it) {
        if (!trace.match(*it).hasMatch() && word.match(QString(*it).remove(noise)).hasMatch())
            text = it->trimmed();
    }
    if (text.size() > 400)
        text = text.left(400) + QStringLiteral("...");
    return DrawingRuntime::escapeControlCharacters(text);
}

// A size-scaled limit: base plus perMb for each MB of the file (in proportion),
// rounded up; none (-1) when the base is 0 or less.
long long scaledLimit(long long base, long long perMb, OdInt64 fileBytes)
{
    if (base <= 0)
        return -1;
    constexpr double kMb = 1024.0 * 1024.0;
    const double extra = std::ceil(double(std::max<long long>(0, perMb)) * double(std::max<OdInt64>(0, fileBytes)) / kMb);
    return base + static_cast<long long>(std::min(extra, 1e15));
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool makePipe(Descriptor& readEnd, Descriptor& writeEnd)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    return true;
}

// What a running process holds, in kB, from /proc/PID/status; -1 when it cannot be
// read (the process has let go of its memory on the way out).
struct MemoryHeld {
    long long dataKb = -1;         // VmData: its writable memory, what RLIMIT_DATA bounds
    long long peakResidentKb = -1; // VmHWM: the most it had resident, kept by the kernel
};

MemoryHeld memoryHeld(pid_t pid)
{
    MemoryHeld held;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    const Descriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return held;
    char text[8192];
    size_t size = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), text + size, sizeof text - 1 - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<size_t>(got);
        if (size == sizeof text - 1)
            break;
    }
    text[size] = '\0';
    if (const char* line = std::strstr(text, "\nVmData:"))
        held.dataKb = std::strtoll(line + 8, nullptr, 10);
    if (const char* line = std::strstr(text, "\nVmHWM:"))
        held.peakResidentKb = std::strtoll(line + 7, nullptr, 10);
    return held;
}

void keepLarger(MemoryHeld& kept, const MemoryHeld& seen)
{
    kept.dataKb = std::max(kept.dataKb, seen.dataKb);
    kept.peakResidentKb = std::max(kept.peakResidentKb, seen.peakResidentKb);
}

// How a run of the import program ended, and what it held.
struct ImportRun {
    QString startError; // set: it never ran
    bool timedOut = false;
    bool lost = false;   // its end was not seen: something else reaped it
    int signal = 0;      // the signal it died of; 0: it exited
    int exitCode = 0;
    QByteArray output;
    QByteArray errorOutput;
    // What it held when it ended, read while it stood stopped on its way out, and the
    // most seen while it ran: its writable memory, and the most it ever had resident
    // (which the kernel keeps, so that read at its end it misses nothing).
    MemoryHeld held;

    bool failed() const { return timedOut || lost || signal != 0 || exitCode != 0; }
};

// The signals that stop a process as a whole; an event stop that carries another
// (SIGTRAP after a continue, an interruption) is no group stop.
bool isGroupStop(int signal)
{
    return signal == SIGSTOP || signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
}

// Runs the program in the folder with its writable memory bounded (RLIMIT_DATA, which
// unlike Node's heap option also counts the reader's WebAssembly memory, where a
// damaged file makes the import grow), for at most limitMs (none when negative).
// What it held is measured, not taken from what it printed: a process that dies can
// say anything or nothing. A zombie has given its memory back and /proc shows none of
// it, so it is read before: the program is traced (PTRACE_O_TRACEEXIT) and stops on
// its way out, whatever ends it, with its memory still in place, read then whatever
// the pace of the machine. Where tracing is not allowed (a debugger already traces
// it, or the system forbids it), what is read every few milliseconds while it runs is
// all there is. The kernel's own counts of the child's resources do not serve: they
// include the copy of this process it was until its exec. Everything the child needs
// is prepared before the fork; between fork and exec it makes system calls only.
ImportRun runImportProgram(const QString& program, const QStringList& arguments, const QString& folder,
                           int memoryLimitMb, int limitMs)
{
    ImportRun run;
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray folderBytes = QFile::encodeName(folder);
    struct rlimit limit;
    bool setLimit = false;
    if (memoryLimitMb > 0) {
        const rlim_t bytes = static_cast<rlim_t>(memoryLimitMb) * 1024 * 1024;
        if (getrlimit(RLIMIT_DATA, &limit) == 0 && (limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max)) {
            limit.rlim_cur = bytes;
            limit.rlim_max = bytes;
            setLimit = true;
        }
    }
    const auto startFailed = [&run](int error) {
        run.startError = QString::fromLocal8Bit(std::strerror(error));
        return run;
    };
    const Descriptor nullDevice(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    Descriptor outRead, outWrite, errRead, errWrite, goRead, goWrite, execRead, execWrite;
    if (nullDevice.get() < 0 || !makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)
        || !makePipe(goRead, goWrite) || !makePipe(execRead, execWrite))
        return startFailed(errno);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Waits until the parent watches it, then becomes the program.
        char go = 0;
        while (::read(goRead.get(), &go, 1) < 0 && errno == EINTR) {
        }
        if (setLimit)
            ::setrlimit(RLIMIT_DATA, &limit);
        ::dup2(nullDevice.get(), STDIN_FILENO);
        ::dup2(outWrite.get(), STDOUT_FILENO);
        ::dup2(errWrite.get(), STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction defaultAction;
        std::memset(&defaultAction, 0, sizeof defaultAction);
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaultAction, nullptr);
        int error = 0;
        if (::chdir(folderBytes.constData()) != 0)
            error = errno;
        else {
            ::execve(argv[0], argv.data(), environ);
            error = errno;
        }
        while (::write(execWrite.get(), &error, sizeof error) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    if (pid < 0)
        return startFailed(errno);
    outWrite.reset();
    errWrite.reset();
    goRead.reset();
    execWrite.reset();
    // Traced, it stops on its way out (and on each signal, passed on at once). It dies
    // with this process.
    ::ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(intptr_t(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
    while (::write(goWrite.get(), "g", 1) < 0 && errno == EINTR) {
    }
    goWrite.reset();
    for (const Descriptor* end : {&outRead, &errRead, &execRead})
        ::fcntl(end->get(), F_SETFL, ::fcntl(end->get(), F_GETFL) | O_NONBLOCK);

    int execError = 0;
    QByteArray execReport;
    struct Channel {
        const Descriptor* fd;
        QByteArray* bytes;
        bool open;
    };
    constexpr size_t kChannels = 3;
    Channel channels[kChannels] = {
        {&outRead, &run.output, true}, {&errRead, &run.errorOutput, true}, {&execRead, &execReport, true}};
    const auto drain = [&channels](bool onlyReady, const struct pollfd* ready) {
        char buffer[65536];
        for (size_t i = 0; i < kChannels; ++i) {
            Channel& channel = channels[i];
            if (!channel.open || (onlyReady && ready[i].revents == 0))
                continue;
            for (;;) {
                const ssize_t got = ::read(channel.fd->get(), buffer, sizeof buffer);
                if (got > 0) {
                    channel.bytes->append(buffer, static_cast<int>(got));
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got == 0)
                    channel.open = false;
                break; // the end, or nothing more for now
            }
        }
    };

    // Until it has become the program, it is a copy of this process: what it holds
    // then is not the program's. Its end of the exec report closes as it becomes it.
    const auto isProgram = [&channels, &execReport]() { return !channels[2].open && execReport.isEmpty(); };
    QElapsedTimer clock;
    clock.start();
    qint64 sampledAt = -1;
    bool ended = false;
    int status = 0;
    while (!ended) {
        const qint64 now = clock.elapsed();
        // Killed, it always ends (SIGKILL takes a traced process out of any stop), and
        // the loop goes on until it is reaped: no child outlives this call.
        if (!run.timedOut && limitMs >= 0 && now >= limitMs) {
            ::kill(pid, SIGKILL);
            run.timedOut = true;
        }
        if (now - sampledAt >= 5 && isProgram()) {
            keepLarger(run.held, memoryHeld(pid));
            sampledAt = now;
        }
        struct pollfd ready[kChannels];
        for (size_t i = 0; i < kChannels; ++i)
            ready[i] = {channels[i].open ? channels[i].fd->get() : -1, POLLIN, 0};
        if (::poll(ready, kChannels, 5) > 0)
            drain(true, ready);
        for (;;) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG | __WALL);
            if (waited < 0 && errno == EINTR)
                continue;
            if (waited == 0)
                break;
            if (waited < 0) {
                run.lost = true;
                ended = true;
                break;
            }
            if (WIFSTOPPED(status)) {
                if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                    // On its way out, its memory still in place: what it held at the end.
                    drain(false, nullptr);
                    if (isProgram())
                        keepLarger(run.held, memoryHeld(pid));
                    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
                } else if (status >> 16 == PTRACE_EVENT_STOP) {
                    if (isGroupStop(WSTOPSIG(status))) {
                        // Stopped as a whole (SIGSTOP, a terminal's Ctrl-Z): it stays so
                        // until continued, its time limit counting on.
                        ::ptrace(PTRACE_LISTEN, pid, nullptr, nullptr);
                    } else {
                        // Any other event stop, the one that reports its continuing
                        // among them: it goes on.
                        ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
                    }
                } else {
                    // A signal for it: it gets it as it would untraced.
                    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(WSTOPSIG(status))));
                }
                continue;
            }
            ended = true;
            break;
        }
    }
    // What it wrote before it ended is in the pipes; whatever it started may still hold
    // them open, and is not waited for.
    drain(false, nullptr);
    if (execReport.size() >= static_cast<int>(sizeof execError)) {
        std::memcpy(&execError, execReport.constData(), sizeof execError);
        return startFailed(execError);
    }
    if (!run.lost) {
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
    return run;
}

// Whether a failed run ended at its memory bound, by what it did rather than what it
// printed: the writable memory it held at its end, or the most it had resident, came
// within a margin of the bound, where an allocation that does not fit is what ends a
// process, whether it then aborts, faults, is killed or exits with some other word.
// The margin, an eighth of the bound and 96 MB at least, is more than the import asks
// for at once (a page of its heap, a buffer, a step of WebAssembly growth) together
// with what Node gives back on its way out (its threads' stacks, some 40 MB); a crash
// well below the bound stays a crash.
bool endedAtMemoryBound(const ImportRun& run, int memoryLimitMb)
{
    if (memoryLimitMb <= 0)
        return false;
    const long long boundKb = static_cast<long long>(memoryLimitMb) * 1024;
    const long long marginKb = std::max<long long>(boundKb / 8, 96 * 1024);
    return std::max(run.held.dataKb, run.held.peakResidentKb) >= boundKb - marginKb;
}

// Node's words when its JavaScript heap could not grow, whichever part of its
// collector found out ("Reached heap limit", "Scavenger: semi-space copy", which of
// them depends on the collector's timing); several of its threads may say so at once,
// their lines among each other's.
bool saysHeapOutOfMemory(const QByteArray& errorOutput)
{
    return errorOutput.contains("JavaScript heap out of memory");
}

// Node and its reader say so in several ways when memory runs out: a fatal
// heap error with a stack, or the reader's own abort. A request larger than all the
// bound leaves fails far below it, so only the words tell of it; a process that died
// at its bound may have said nothing, which endedAtMemoryBound() tells.
bool ranOutOfMemory(const QByteArray& errorOutput)
{
    const QByteArray text = errorOutput.toLower();
    return text.contains("out of memory") || text.contains("allocation failed") || text.contains("cannot allocate")
        || text.contains("unable to grow") || text.contains("(oom)");
}

// Why a run failed, in the words of the message; empty when it did not. What the
// process did comes first: at its memory bound the bound is why, whatever it said.
// Its heap's bound is inside Node, and only Node can say it was reached; but a heap
// that reached its bound fills at least that much of the process's memory, which is
// what tells its words from the same words of a heap refused memory below its bound.
QString failureOf(const ImportRun& run, int memoryLimitMb, int heapLimitMb, int limitMs, const QString& fileName)
{
    if (!run.startError.isEmpty())
        return QStringLiteral("Node.js could not be started: %1").arg(run.startError);
    if (run.timedOut)
        return QStringLiteral("the import took longer than %1 s").arg((limitMs + 500) / 1000);
    if (!run.failed())
        return QString();
    const QByteArray& errorOutput = run.errorOutput;
    if (endedAtMemoryBound(run, memoryLimitMb))
        return QStringLiteral("the import needed more than its %1 MB of memory").arg(memoryLimitMb);
    const long long heldKb = std::max(run.held.dataKb, run.held.peakResidentKb);
    if (saysHeapOutOfMemory(errorOutput) && heapLimitMb > 0 && heldKb >= heapLimitMb * 1024LL)
        return QStringLiteral("the import needed more than its %1 MB of JavaScript heap").arg(heapLimitMb);
    if (saysHeapOutOfMemory(errorOutput) && heapLimitMb <= 0 && errorOutput.contains("heap limit"))
        return QStringLiteral("the import ran out of JavaScript heap");
    if (ranOutOfMemory(errorOutput))
        return memoryLimitMb > 0 ? QStringLiteral("the import needed more than its %1 MB of memory").arg(memoryLimitMb)
                                 : QStringLiteral("the import ran out of memory");
    QString reason = reasonOf(errorOutput);
    // The importer names the file it was given; the message names it already.
    const QString namedInput = QFileInfo(fileName).absoluteFilePath() + QStringLiteral(": ");
    if (reason.startsWith(namedInput))
        reason = reason.mid(namedInput.size());
    if (run.signal != 0)
        return QStringLiteral("the import program crashed%1").arg(reason.isEmpty() ? QString() : ": " + reason);
    if (run.lost)
        return QStringLiteral("the import program's end could not be seen");
    return reason.isEmpty() ? QStringLiteral("the import program failed (exit code %1)").arg(run.exitCode) : reason;
}

// What the import could not hand over, from its summary line: the kinds it wrote
// as proxies with nothing to draw, and those it left out, each with its count.
QStringList undecodedKinds(const QString& summaryLine)
{
    const QJsonObject summary = QJsonDocument::fromJson(summaryLine.toUtf8()).object();
    const QJsonObject proxies = summary.value(QStringLiteral("proxies")).toObject();
    const QJsonObject drawn = summary.value(QStringLiteral("proxyGraphics")).toObject();
    const QJsonObject unwritten = summary.value(QStringLiteral("unwritten")).toObject();
    QStringList lines;
    for (auto it = proxies.begin(); it != proxies.end(); ++it) {
        const int count = it.value().toInt() - drawn.value(it.key()).toInt();
        if (count > 0)
            lines << QStringLiteral("%1 %2: not decoded, kept as proxies that draw nothing").arg(count).arg(it.key());
    }
    for (auto it = unwritten.begin(); it != unwritten.end(); ++it) {
        if (it.value().toInt() > 0)
            lines << QStringLiteral("%1 %2: not decoded, left out").arg(it.value().toInt()).arg(it.key());
    }
    return lines;
}

bool looksLikeDwg(const QByteArray& head)
{
    if (head.size() < 6)
        return false;
    if (head.startsWith("MC0.0"))
        return true;
    if (!head.startsWith("AC"))
        return false;
    for (int i = 2; i < 6; ++i) {
        const char c = head[i];
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return true;
}

class DwgDatabaseReader : public OdDbDatabaseReader {
public:
    bool canRead(OdStreamBuf* stream) override
    {
        QByteArray head(6, '\0');
        if (stream->length() < 6)
            return false;
        stream->getBytes(head.data(), 6);
        return looksLikeDwg(head);
    }
    OdDbDatabasePtr read(OdDbHostAppServices* services, OdStreamBuf* stream, bool, bool, const OdString&) override
    {
        const QString name = stream->fileName().toQString();
        if (!name.isEmpty() && QFileInfo(name).isFile())
            return odDbImportDwg(services, OdString(name));
        // A stream without a file behind it: hand the importer a private copy.
        QTemporaryDir dir;
        if (!dir.isValid())
            importFailed(name, QStringLiteral("no temporary folder"));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString copy = dir.filePath(QStringLiteral("in.dwg"));
        QFile file(copy);
        QByteArray data(static_cast<int>(stream->length()), '\0');
        stream->rewind();
        if (!data.isEmpty())
            stream->getBytes(data.data(), static_cast<OdUInt32>(data.size()));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            importFailed(name, QStringLiteral("the drawing could not be copied"));
        file.close();
        OdDbDatabasePtr database = odDbImportDwg(services, OdString(copy));
        database->setFilename(OdString(name));
        return database;
    }
};

struct DwgReaderRegistration {
    DwgReaderRegistration()
    {
        static OdStaticRxObject<DwgDatabaseReader> reader;
        odAddDatabaseReader(&reader);
    }
};
const DwgReaderRegistration g_dwgReaderRegistration;

} // namespace

int odDbDwgImportTimeLimitMs(const OdDbDwgImportSettings& settings, OdInt64 fileBytes)
{
    const long long ms = scaledLimit(settings.timeLimitSeconds * 1000LL, settings.timeLimitSecondsPerMb * 1000LL, fileBytes);
    return ms < 0 ? -1 : static_cast<int>(std::min<long long>(ms, INT_MAX));
}

int odDbDwgImportMemoryLimitMb(const OdDbDwgImportSettings& settings, OdInt64 fileBytes)
{
    const long long mb = scaledLimit(settings.processMemoryLimitMb, settings.processMemoryLimitMbPerMb, fileBytes);
    // Beyond a terabyte it bounds nothing a machine has.
    return mb < 0 ? -1 : static_cast<int>(std::min<long long>(mb, 1LL << 20));
}

int odDbDwgImportHeapLimitMb(const OdDbDwgImportSettings& settings, OdInt64 fileBytes)
{
    const long long mb = scaledLimit(settings.nodeMemoryLimitMb, settings.nodeMemoryLimitMbPerMb, fileBytes);
    return mb < 0 ? -1 : static_cast<int>(std::min<long long>(mb, 1LL << 20));
}

OdDbDwgImportSettings odDbDwgImportSettings()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

void odDbSetDwgImportSettings(const OdDbDwgImportSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings = settings;
}

OdDbDatabasePtr odDbImportDwg(OdDbHostAppServices* services, const OdString& fileNameIn)
{
    const QString fileName = fileNameIn.toQString();
    const OdDbDwgImportSettings settings = odDbDwgImportSettings();
    const QString node = nodeExecutable(settings);
    if (node.isEmpty())
        importFailed(fileName, QStringLiteral("Node.js (\"%1\") was not found; it is needed to read DWG files")
                                   .arg(settings.nodeProgram.toQString()));
    const QString script = importerScript(settings);
    if (!QFileInfo(script).isFile())
        importFailed(fileName, QStringLiteral("the import program %1 is missing").arg(script));

    // The importer runs in a folder only this user can enter, which goes away
    // whatever happens. Its drawing comes back on stdout, written only once
    // complete: no file is written, synced and read back.
    QTemporaryDir dir;
    if (!dir.isValid())
        importFailed(fileName, QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const qint64 fileBytes = QFileInfo(fileName).size();
    const int limitMs = odDbDwgImportTimeLimitMs(settings, fileBytes);
    const int memoryLimitMb = odDbDwgImportMemoryLimitMb(settings, fileBytes);
    const int heapLimitMb = odDbDwgImportHeapLimitMb(settings, fileBytes);
    QStringList arguments;
    if (heapLimitMb > 0)
        arguments << QStringLiteral("--max-old-space-size=%1").arg(heapLimitMb);
    arguments << script << QFileInfo(fileName).absoluteFilePath() << QStringLiteral("-");
    const ImportRun run = runImportProgram(node, arguments, dir.path(), memoryLimitMb, limitMs);
    const QString failure = failureOf(run, memoryLimitMb, heapLimitMb, limitMs, fileName);
    if (!failure.isEmpty())
        importFailed(fileName, failure);
    const QByteArray& data = run.output;
    if (data.isEmpty())
        importFailed(fileName, QStringLiteral("the import program wrote no drawing"));
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(data, OdString(QStringLiteral("the import program's DXF")));
    OdDbDatabasePtr database;
    try {
        database = odDbReadDxf(services, stream.get());
    } catch (const OdError& error) {
        importFailed(fileName, error.description().toQString());
    }
    database->setFilename(fileNameIn);
    if (services) {
        for (const QString& line : undecodedKinds(lastLine(run.errorOutput)))
            services->warning("dwg", OdString(QStringLiteral("%1: %2").arg(fileName, line)));
    }
    return database;
}
