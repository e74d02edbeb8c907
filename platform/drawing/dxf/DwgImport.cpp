#include "OdDbDxfReader.h"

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

#include <mutex>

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

// The importer's stderr: one line, a reason on failure; kept short for the message.
QString reasonOf(const QByteArray& errorOutput)
{
    QString text = lastLine(errorOutput);
    if (text.size() > 400)
        text = text.left(400) + QStringLiteral("...");
    return text;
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

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QStringList arguments{QStringLiteral("--max-old-space-size=%1").arg(settings.nodeMemoryLimitMb), script,
                                QFileInfo(fileName).absoluteFilePath(), QStringLiteral("-")};
    process.start(node, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        importFailed(fileName, QStringLiteral("Node.js could not be started: %1").arg(process.errorString()));
    const int limitMs = settings.timeLimitSeconds > 0 ? settings.timeLimitSeconds * 1000 : -1;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(5000);
        importFailed(fileName, QStringLiteral("the import took longer than %1 s").arg(settings.timeLimitSeconds));
    }
    const QByteArray errorOutput = process.readAllStandardError();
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
