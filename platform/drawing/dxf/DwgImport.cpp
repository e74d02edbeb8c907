#include "OdDbDxfReader.h"

#include "DxfText.h"

#include "OdError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include <sys/resource.h>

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

// The importer's stderr: one line, a reason on failure; kept short for the
// message. It may quote the file, so its control characters are shown escaped.
QString reasonOf(const QByteArray& errorOutput)
{
    QString text = lastLine(errorOutput);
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

// The import process with its writable memory bounded. RLIMIT_DATA, unlike
// Node's heap option, also counts the reader's WebAssembly memory, which is
// where a damaged file makes the import grow.
class LimitedProcess : public QProcess {
public:
    explicit LimitedProcess(int memoryLimitMb) : m_memoryLimitMb(memoryLimitMb) {}

protected:
    void setupChildProcess() override
    {
        // Between fork and exec: a system call only.
        if (m_memoryLimitMb > 0) {
            const rlim_t bytes = static_cast<rlim_t>(m_memoryLimitMb) * 1024 * 1024;
            struct rlimit limit;
            if (getrlimit(RLIMIT_DATA, &limit) == 0 && (limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max)) {
                limit.rlim_cur = bytes;
                limit.rlim_max = bytes;
                setrlimit(RLIMIT_DATA, &limit);
            }
        }
    }

private:
    int m_memoryLimitMb;
};

// Node says so when the script's heap reached the size it was given. A heap
// that cannot grow because the process ran out of memory is "out of memory"
// too, but not "near" or "reached" its limit.
bool reachedHeapLimit(const QByteArray& errorOutput)
{
    return errorOutput.contains("heap limit") && errorOutput.contains("JavaScript heap out of memory");
}

// Node and its reader say so in several ways when memory runs out: a fatal
// heap error with a stack, or the reader's own abort.
bool ranOutOfMemory(const QByteArray& errorOutput)
{
    const QByteArray text = errorOutput.toLower();
    return text.contains("out of memory") || text.contains("allocation failed") || text.contains("cannot allocate")
        || text.contains("unable to grow") || text.contains("(oom)");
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
    LimitedProcess process(memoryLimitMb);
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments;
    if (heapLimitMb > 0)
        arguments << QStringLiteral("--max-old-space-size=%1").arg(heapLimitMb);
    arguments << script << QFileInfo(fileName).absoluteFilePath() << QStringLiteral("-");
    process.start(node, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        importFailed(fileName, QStringLiteral("Node.js could not be started: %1").arg(process.errorString()));
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(5000);
        importFailed(fileName, QStringLiteral("the import took longer than %1 s").arg((limitMs + 500) / 1000));
    }
    const QByteArray errorOutput = process.readAllStandardError();
    const bool failed = process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0;
    if (failed && reachedHeapLimit(errorOutput))
        importFailed(fileName, heapLimitMb > 0
                                   ? QStringLiteral("the import needed more than its %1 MB of JavaScript heap").arg(heapLimitMb)
                                   : QStringLiteral("the import ran out of JavaScript heap"));
    if (failed && ranOutOfMemory(errorOutput))
        importFailed(fileName, memoryLimitMb > 0
                                   ? QStringLiteral("the import needed more than its %1 MB of memory").arg(memoryLimitMb)
                                   : QStringLiteral("the import ran out of memory"));
    QString reason = reasonOf(errorOutput);
    // The importer names the file it was given; the message names it already.
    const QString namedInput = QFileInfo(fileName).absoluteFilePath() + QStringLiteral(": ");
    if (reason.startsWith(namedInput))
        reason = reason.mid(namedInput.size());
    if (process.exitStatus() == QProcess::CrashExit)
        importFailed(fileName, QStringLiteral("the import program crashed%1").arg(reason.isEmpty() ? QString() : ": " + reason));
    if (process.exitCode() != 0)
        importFailed(fileName, reason.isEmpty() ? QStringLiteral("the import program failed (exit code %1)").arg(process.exitCode())
                                                : reason);
    const QByteArray data = process.readAllStandardOutput();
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
        for (const QString& line : undecodedKinds(lastLine(errorOutput)))
            services->warning("dwg", OdString(QStringLiteral("%1: %2").arg(fileName, line)));
    }
    return database;
}
