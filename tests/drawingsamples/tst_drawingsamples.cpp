// The sample drawings read by the runtime and by ezdxf side by side. For every
// sample DXF, and for every sample DWG through the import process:
// - sketvon-drawinginfo and ezdxf_info.py agree on the version, the top-level
//   entity counts per type and per layout, the block and layer names and the
//   model-space extents (within 1% of the diagonal, texts left out of both);
// - ezdxf reads what our writer makes of the drawing with the same counts;
// - a DWG with a DXF of the same drawing beside it gives the DXF's counts, but
//   for the kinds the import package cannot read (listed below);
// - a file that cannot be read is refused with one line naming it, never a
//   crash; a DWG's import leaves nothing in the temporary folder.
// The external programs run in parallel first; the rows then check the results.
// A DWG is opened by sketvon-drawinginfo through the runtime's import; a stand-in
// for node (node-keeping-import.sh) keeps the DXF that import wrote, which is
// what ezdxf reads and our writer rewrites, so each drawing is imported once.

#include "ParallelWork.h"
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int kProcessTimeoutMs = 900 * 1000;

struct ProcessResult {
    bool started = false;
    bool finished = false; // false: killed after the time limit
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    result.started = process.waitForStarted(30 * 1000);
    if (!result.started)
        return result;
    result.finished = process.waitForFinished(kProcessTimeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool succeeded(const ProcessResult& run)
{
    return run.started && run.finished && !run.crashed && run.exitCode == 0;
}

QString describeRun(const ProcessResult& run)
{
    if (!run.started)
        return QStringLiteral("did not start");
    if (!run.finished)
        return QStringLiteral("timed out");
    if (run.crashed)
        return QStringLiteral("crashed");
    return QStringLiteral("exit %1: %2").arg(run.exitCode).arg(QString::fromUtf8(run.err.left(2000)).trimmed());
}

// A refusal is exit code 1 with one line that names the file, not a sanitizer report.
QString cleanRefusalProblem(const ProcessResult& run, const QString& fileName)
{
    if (!run.started || !run.finished || run.crashed || run.exitCode != 1)
        return QStringLiteral("not a clean refusal: ") + describeRun(run);
    const QString err = QString::fromUtf8(run.err).trimmed();
    if (err.isEmpty() || err.contains('\n'))
        return QStringLiteral("the reason is not one line: ") + err.left(2000);
    if (!err.contains(fileName))
        return QStringLiteral("the reason does not name the file: ") + err;
    return QString();
}

// Kinds the import package cannot read or hand over: the import holds proxies in
// their place (or, where even that fails, fewer of them) than the DXF the
// drawing's own program saved. Each DXF type names the kinds of the importer's
// "proxies" and "unwritten" counts that account for the shortfall.
const std::map<QString, QStringList>& knownImportGaps()
{
    static const std::map<QString, QStringList> gaps{
        {"3DSOLID", {"3DSOLID"}},
        {"REGION", {"REGION"}},
        {"BODY", {"BODY"}},
        {"EXTRUDEDSURFACE", {"EXTRUDEDSURFACE"}},
        {"LOFTEDSURFACE", {"LOFTEDSURFACE"}},
        {"REVOLVEDSURFACE", {"REVOLVEDSURFACE"}},
        {"SWEPTSURFACE", {"SWEPTSURFACE"}},
        {"PLANESURFACE", {"PLANESURFACE"}},
        {"MESH", {"MESH"}},
        {"HELIX", {"HELIX"}},
        {"MLINE", {"MLINE"}},
        {"MULTILEADER", {"MULTILEADER"}},
        {"ACAD_TABLE", {"TABLE"}},
        {"OLE2FRAME", {"OLE2FRAME"}},
        {"SECTIONOBJECT", {"SECTIONOBJECT"}},
        {"PDFUNDERLAY", {"PDFUNDERLAY"}},
        {"POLYLINE", {"POLYLINE_PFACE", "POLYLINE_MESH"}},
    };
    return gaps;
}

// How many of the DXF's entities of a kind the importer's "unwritten" counts
// account for. A DXF keeps an entity its program could not write (a custom
// class, a kind newer than the file) as ACAD_PROXY_ENTITY, where the package
// reads the real kind and cannot write it: unwritten kinds the DXF has none of.
int explainedShortfall(const QString& kind, const QJsonObject& unwritten, const QJsonObject& proxies,
                       const QJsonObject& pairedCounts)
{
    int explained = 0;
    if (kind == QLatin1String("ACAD_PROXY_ENTITY")) {
        for (auto it = unwritten.begin(); it != unwritten.end(); ++it) {
            if (!pairedCounts.contains(it.key()))
                explained += it.value().toInt();
        }
        return explained;
    }
    const auto gap = knownImportGaps().find(kind);
    if (gap != knownImportGaps().end()) {
        for (const QString& raw : gap->second)
            explained += unwritten.value(raw).toInt() + proxies.value(raw).toInt();
    }
    return explained;
}

QJsonObject withoutZeros(const QJsonObject& counts)
{
    QJsonObject result;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value().toInt() != 0)
            result.insert(it.key(), it.value());
    }
    return result;
}

QJsonObject layoutCounts(const QJsonObject& info)
{
    QJsonObject result;
    const QJsonObject layouts = info.value("layouts").toObject();
    for (auto it = layouts.begin(); it != layouts.end(); ++it)
        result.insert(it.key(), withoutZeros(it.value().toObject()));
    return result;
}

QString compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

QStringList sortedNames(const QJsonValue& value)
{
    QStringList names;
    for (const QJsonValue& name : value.toArray())
        names << name.toString();
    std::sort(names.begin(), names.end());
    return names;
}

QString extentsProblem(const QJsonValue& ours, const QJsonValue& theirs)
{
    if (ours.isNull() && theirs.isNull())
        return QString();
    if (ours.isNull() || theirs.isNull()) {
        // A degenerate figure (a polyline whose vertices coincide) is a point to
        // us and nothing to ezdxf.
        const QJsonObject box = (ours.isNull() ? theirs : ours).toObject();
        if (box.value("min") == box.value("max"))
            return QString();
        return QStringLiteral("extents: ours %1, ezdxf %2").arg(compact(ours), compact(theirs));
    }
    auto point = [](const QJsonValue& box, const char* key) {
        const QJsonArray p = box.toObject().value(key).toArray();
        return std::vector<double>{p.at(0).toDouble(), p.at(1).toDouble(), p.at(2).toDouble()};
    };
    const auto theirMin = point(theirs, "min");
    const auto theirMax = point(theirs, "max");
    const auto ourMin = point(ours, "min");
    const auto ourMax = point(ours, "max");
    double diagonal = std::hypot(theirMax[0] - theirMin[0], theirMax[1] - theirMin[1], theirMax[2] - theirMin[2]);
    if (diagonal == 0.0)
        diagonal = 1.0;
    double deviation = 0.0;
    for (int i = 0; i < 3; ++i)
        deviation = std::max({deviation, std::abs(ourMin[i] - theirMin[i]), std::abs(ourMax[i] - theirMax[i])});
    if (deviation > 0.01 * diagonal) {
        return QStringLiteral("extents differ by %1% of the diagonal: ours %2, ezdxf %3")
            .arg(100.0 * deviation / diagonal, 0, 'f', 2)
            .arg(compact(ours), compact(theirs));
    }
    return QString();
}

// What ezdxf adds of its own when it loads a drawing: the layer "Defpoints", and
// the arrow blocks when it brings an R13 or R14 file up to R2000 (which it then
// reports as its version). Names only ezdxf lists and that are among these are
// not differences.
bool ezdxfMadeLayer(const QString& name)
{
    return name.compare(QLatin1String("Defpoints"), Qt::CaseInsensitive) == 0;
}

bool ezdxfMadeBlock(const QString& name)
{
    static const QSet<QString> arrows{"_ARCHTICK", "_BOXBLANK", "_BOXFILLED",  "_CLOSED",  "_CLOSEDBLANK",
                                      "_CLOSEDFILLED", "_DATUMBLANK", "_DATUMFILLED", "_DOT", "_DOTBLANK",
                                      "_DOTSMALL", "_INTEGRAL", "_NONE", "_OBLIQUE", "_OPEN", "_OPEN30",
                                      "_OPEN90", "_ORIGIN", "_ORIGIN2", "_SMALL"};
    return arrows.contains(name.toUpper());
}

// ezdxf brings files older than R12 up to R12, and R13 and R14 up to R2000.
QString ezdxfVersion(const QString& ours)
{
    if (ours < QLatin1String("AC1009"))
        return QStringLiteral("AC1009");
    if (ours == QLatin1String("AC1012") || ours == QLatin1String("AC1014"))
        return QStringLiteral("AC1015");
    return ours;
}

// The kinds the runtime models and draws. Others (solids, surfaces, multi-line
// leaders, tables, multi-lines, ...) are kept whole but opaque, so ezdxf's
// extents are taken over these kinds only.
const char* const kModelledKinds = "LINE,POINT,CIRCLE,ARC,ELLIPSE,SPLINE,TEXT,MTEXT,ATTDEF,ATTRIB,INSERT,POLYLINE,"
                                   "LWPOLYLINE,HATCH,SOLID,TRACE,3DFACE,LEADER,RAY,XLINE,VIEWPORT,DIMENSION,"
                                   "ARC_DIMENSION,WIPEOUT,IMAGE";

QStringList withoutEzdxfOwn(QStringList theirs, const QStringList& ours, bool (*madeByEzdxf)(const QString&))
{
    theirs.erase(std::remove_if(theirs.begin(), theirs.end(),
                                [&](const QString& name) {
                                    return madeByEzdxf(name) && !ours.contains(name, Qt::CaseInsensitive);
                                }),
                 theirs.end());
    return theirs;
}

// Where our summary and ezdxf's differ; the extents only when ezdxf could give them.
QStringList infoDifferences(const QJsonObject& ours, const QJsonObject& theirs, bool compareExtents)
{
    QStringList problems;
    const QString ourVersion = ours.value("version").toString();
    if (ezdxfVersion(ourVersion) != theirs.value("version").toString())
        problems << QStringLiteral("version: ours %1, ezdxf %2").arg(ourVersion, theirs.value("version").toString());
    const QJsonObject ourCounts = withoutZeros(ours.value("entities").toObject());
    const QJsonObject theirCounts = withoutZeros(theirs.value("entities").toObject());
    if (ourCounts != theirCounts)
        problems << QStringLiteral("entities: ours %1, ezdxf %2").arg(compact(ourCounts), compact(theirCounts));
    if (layoutCounts(ours) != layoutCounts(theirs))
        problems << QStringLiteral("layouts: ours %1, ezdxf %2")
                        .arg(compact(layoutCounts(ours)), compact(layoutCounts(theirs)));
    const QStringList ourBlocks = sortedNames(ours.value("blocks"));
    const QStringList theirBlocks = withoutEzdxfOwn(sortedNames(theirs.value("blocks")), ourBlocks, ezdxfMadeBlock);
    if (ourBlocks != theirBlocks)
        problems << QStringLiteral("blocks: ours %1, ezdxf %2").arg(ourBlocks.join('|'), theirBlocks.join('|'));
    const QStringList ourLayers = sortedNames(ours.value("layers"));
    const QStringList theirLayers = withoutEzdxfOwn(sortedNames(theirs.value("layers")), ourLayers, ezdxfMadeLayer);
    if (ourLayers != theirLayers)
        problems << QStringLiteral("layers: ours %1, ezdxf %2").arg(ourLayers.join('|'), theirLayers.join('|'));
    if (compareExtents) {
        const QString problem = extentsProblem(ours.value("extents"), theirs.value("extents"));
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

struct Sample {
    QString name; // relative to the sample folder, the row's name
    QString path;
    bool dwg = false;
    QString pairedDxf; // a DWG's DXF of the same drawing, when there is one

    // DWG: what the import process the runtime started did, kept by the stand-in for node.
    bool importRan = false;
    int importStatus = -1;
    QString importPath;
    QString importReason;
    QJsonObject importSummary;
    QStringList leftovers; // files the runtime's import left in its temporary folder
    ProcessResult info; // sketvon-drawinginfo on the sample itself
    QJsonObject ourInfo;
    ProcessResult write; // our writer on the sample, or on the import's DXF
    QString writtenPath;
};

struct EzdxfResult {
    QJsonObject info;
    QString error;
    QString extentsError;
    bool present = false;
};

} // namespace

class TestDrawingSamples : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void samples_data();
    void samples();

private:
    bool importerAvailable() const { return m_importerMissing.isEmpty(); }
    void runSample(Sample& sample);
    void runEzdxf();
    EzdxfResult ezdxf(const QString& path) const { return m_ezdxf.value(path); }

    QString m_sampleDir;
    QString m_node;
    QString m_nodeStandIn;
    QString m_importer;
    QString m_importerMissing;
    std::unique_ptr<QTemporaryDir> m_work;
    std::vector<Sample> m_samples;
    QHash<QString, std::size_t> m_byName;
    QHash<QString, EzdxfResult> m_ezdxf;
    int m_jobs = 2;
};

void TestDrawingSamples::initTestCase()
{
    m_sampleDir = QStringLiteral(SKETVON_SAMPLE_DIR);
    if (!QFileInfo(m_sampleDir).isDir())
        QSKIP(qPrintable(QStringLiteral("no sample drawings at %1 (set SKETVON_SAMPLE_DIR)").arg(m_sampleDir)));
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/python3")), "python3 with ezdxf is needed (scripts/setup)");

    m_node = QStandardPaths::findExecutable(QStringLiteral(SKETVON_NODE_PROGRAM));
    m_importer = QStringLiteral(SKETVON_DWGIMPORT_DIR "/dwgimport.mjs");
    const QString wasm = QStringLiteral(SKETVON_DWGIMPORT_DIR "/node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm");
    if (m_node.isEmpty())
        m_importerMissing = QStringLiteral("node is not installed");
    else if (!QFileInfo::exists(m_importer) || !QFileInfo::exists(wasm))
        m_importerMissing = QStringLiteral("the import program or its package is not installed at " SKETVON_DWGIMPORT_DIR);

    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(m_work->path(), ownerOnly);
    // The runtime finds node on the PATH; the stand-in found first keeps what the import wrote.
    m_nodeStandIn = m_work->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_nodeStandIn));
    QVERIFY(QFile::copy(QStringLiteral(NODE_STAND_IN), m_nodeStandIn + QStringLiteral("/node")));
    QVERIFY(QFile::setPermissions(m_nodeStandIn + QStringLiteral("/node"), ownerOnly));

    QDirIterator it(m_sampleDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix != QLatin1String("dxf") && suffix != QLatin1String("dwg"))
            continue;
        Sample sample;
        sample.path = path;
        sample.name = QDir(m_sampleDir).relativeFilePath(path);
        sample.dwg = suffix == QLatin1String("dwg");
        if (sample.dwg) {
            const QFileInfo file(path);
            for (const QString& candidate : {file.completeBaseName() + ".dxf", file.completeBaseName() + ".DXF"}) {
                if (QFileInfo::exists(file.dir().filePath(candidate)))
                    sample.pairedDxf = file.dir().filePath(candidate);
            }
        }
        m_samples.push_back(sample);
    }
    std::sort(m_samples.begin(), m_samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
    if (m_samples.empty())
        QSKIP(qPrintable(QStringLiteral("no DXF or DWG files under %1").arg(m_sampleDir)));
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        m_byName.insert(m_samples[i].name, i);

    // The programs are started from a small pool: the test must stay quick on two cores.
    m_jobs = std::clamp(QThread::idealThreadCount(), 2, 4);
    QElapsedTimer timer;
    timer.start();
    forEachParallel(m_samples.size(), m_jobs, [this](std::size_t i) { runSample(m_samples[i]); });
    const qint64 programs = timer.elapsed();
    runEzdxf();
    qInfo("%zu samples: our programs and the importer %.1f s, ezdxf %.1f s, %d at a time", m_samples.size(),
          programs / 1000.0, (timer.elapsed() - programs) / 1000.0, m_jobs);
}

void TestDrawingSamples::runSample(Sample& sample)
{
    const QString stem = QString(sample.name).replace('/', "__");
    QString source = sample.path;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (sample.dwg) {
        if (!importerAvailable())
            return;
        sample.importPath = m_work->filePath(stem + ".import.dxf");
        // A temporary folder of the drawing's own shows what the import leaves behind.
        const QString temporary = m_work->filePath(stem + ".tmp");
        QDir().mkpath(temporary);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("PATH"), m_nodeStandIn + ':' + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("SKETVON_REAL_NODE"), m_node);
        environment.insert(QStringLiteral("SKETVON_KEEP_IMPORT"), sample.importPath);
    }
    sample.info = runProcess(QStringLiteral(DRAWINGINFO_TOOL), {sample.path}, environment);
    if (succeeded(sample.info))
        sample.ourInfo = QJsonDocument::fromJson(sample.info.out).object();
    if (sample.dwg) {
        sample.leftovers = QDir(m_work->filePath(stem + ".tmp"))
                               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QFile status(sample.importPath + ".status");
        sample.importRan = status.open(QIODevice::ReadOnly);
        sample.importStatus = sample.importRan ? status.readAll().trimmed().toInt() : -1;
        QFile err(sample.importPath + ".err");
        const QByteArray errText = err.open(QIODevice::ReadOnly) ? err.readAll().trimmed() : QByteArray();
        if (sample.importStatus == 0 && QFileInfo::exists(sample.importPath)) {
            sample.importSummary = QJsonDocument::fromJson(errText).object();
            source = sample.importPath;
        } else {
            sample.importReason = QString::fromUtf8(errText);
        }
    }
    if (succeeded(sample.info) && (!sample.dwg || sample.importStatus == 0)) {
        sample.writtenPath = m_work->filePath(stem + ".written.dxf");
        sample.write = runProcess(QStringLiteral(DRAWING_WRITER), {source, sample.writtenPath});
    }
}

void TestDrawingSamples::runEzdxf()
{
    QStringList files;
    for (const Sample& sample : m_samples) {
        if (!sample.dwg)
            files << sample.path;
        if (sample.importStatus == 0)
            files << sample.importPath;
        if (succeeded(sample.write))
            files << sample.writtenPath;
    }
    std::vector<QStringList> batches(static_cast<std::size_t>(m_jobs));
    for (int i = 0; i < files.size(); ++i)
        batches[static_cast<std::size_t>(i % m_jobs)] << files.at(i);
    std::vector<ProcessResult> runs(batches.size());
    forEachParallel(batches.size(), m_jobs, [&](std::size_t i) {
        runs[i] = runProcess(QStringLiteral("/usr/bin/python3"),
                             QStringList{QStringLiteral(EZDXF_BATCH), QStringLiteral("--extents-kinds"),
                                         QString::fromLatin1(kModelledKinds), QStringLiteral(EZDXF_INFO)}
                                 + batches[i]);
    });
    for (const ProcessResult& run : runs) {
        QVERIFY2(succeeded(run), qPrintable(QStringLiteral("ezdxf_batch.py ") + describeRun(run)));
        for (const QByteArray& line : run.out.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            EzdxfResult result;
            result.present = true;
            result.info = object.value("info").toObject();
            result.error = object.value("error").toString();
            result.extentsError = object.value("extentsError").toString();
            m_ezdxf.insert(object.value("file").toString(), result);
        }
    }
}

void TestDrawingSamples::samples_data()
{
    QTest::addColumn<QString>("name");
    for (const Sample& sample : m_samples)
        QTest::newRow(qPrintable(sample.name)) << sample.name;
}

void TestDrawingSamples::samples()
{
    QFETCH(QString, name);
    const Sample& sample = m_samples.at(m_byName.value(name));
    QStringList problems;
    QStringList notes;

    // What ezdxf says of the drawing we read: the sample DXF, or the import's DXF.
    EzdxfResult reference;
    if (sample.dwg) {
        if (!importerAvailable())
            QSKIP(qPrintable(m_importerMissing));
        QVERIFY2(sample.leftovers.isEmpty(),
                 qPrintable("the import left temporary files: " + sample.leftovers.join(", ")));
        if (sample.importStatus != 0) {
            // The importer refuses this drawing: the runtime must refuse it cleanly too,
            // and the importer must have ended by itself, not by a signal.
            const QString problem = cleanRefusalProblem(sample.info, sample.path);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY2(sample.importRan, "the runtime did not run the importer");
            QVERIFY2(sample.importStatus < 128,
                     qPrintable(QStringLiteral("the importer ended by signal %1: %2")
                                    .arg(sample.importStatus - 128)
                                    .arg(sample.importReason)));
            qInfo("refused: %s", qPrintable(QString::fromUtf8(sample.info.err).trimmed()));
            return;
        }
        reference = ezdxf(sample.importPath);
    } else {
        reference = ezdxf(sample.path);
    }
    QVERIFY2(reference.present, "ezdxf gave no result");
    if (!reference.error.isEmpty()) {
        // A file ezdxf cannot read at all: ours must refuse it cleanly as well.
        const QString problem = cleanRefusalProblem(sample.info, sample.path);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + " (ezdxf: " + reference.error + ")"));
        qInfo("refused: %s", qPrintable(QString::fromUtf8(sample.info.err).trimmed()));
        return;
    }
    QVERIFY2(succeeded(sample.info), qPrintable("sketvon-drawinginfo " + describeRun(sample.info)));
    if (!reference.extentsError.isEmpty())
        notes << "extents not compared, ezdxf cannot give them: " + reference.extentsError;
    problems << infoDifferences(sample.ourInfo, reference.info, reference.extentsError.isEmpty());

    // Our writer's output, read by ezdxf.
    if (!succeeded(sample.write)) {
        problems << "writer " + describeRun(sample.write);
    } else {
        const EzdxfResult written = ezdxf(sample.writtenPath);
        if (!written.present || !written.error.isEmpty()) {
            problems << "ezdxf cannot read our writer's output: " + written.error;
        } else {
            const QJsonObject want = withoutZeros(reference.info.value("entities").toObject());
            const QJsonObject got = withoutZeros(written.info.value("entities").toObject());
            if (want != got)
                problems << QStringLiteral("written entities: %1, read %2").arg(compact(got), compact(want));
            if (layoutCounts(written.info) != layoutCounts(reference.info))
                problems << QStringLiteral("written layouts: %1, read %2")
                                .arg(compact(layoutCounts(written.info)), compact(layoutCounts(reference.info)));
        }
    }

    // A DWG against the DXF its own program saved.
    if (sample.dwg && !sample.pairedDxf.isEmpty()) {
        const EzdxfResult paired = ezdxf(sample.pairedDxf);
        if (!paired.error.isEmpty()) {
            notes << "the paired DXF is unreadable by ezdxf: " + paired.error;
        } else {
            const QJsonObject ours = sample.ourInfo.value("entities").toObject();
            const QJsonObject theirs = paired.info.value("entities").toObject();
            const QJsonObject unwritten = sample.importSummary.value("unwritten").toObject();
            const QJsonObject proxies = sample.importSummary.value("proxies").toObject();
            // The import's proxies that stand for kinds the DXF holds as themselves.
            int proxiesForKnownKinds = 0;
            for (auto it = proxies.begin(); it != proxies.end(); ++it)
                proxiesForKnownKinds += it.value().toInt();
            QStringList kinds = ours.keys() + theirs.keys();
            kinds.removeDuplicates();
            kinds.sort();
            QStringList known;
            for (const QString& kind : kinds) {
                const int got = ours.value(kind).toInt();
                const int want = theirs.value(kind).toInt();
                if (got == want)
                    continue;
                if (got < want && want - got <= explainedShortfall(kind, unwritten, proxies, theirs))
                    known << QStringLiteral("%1 %2/%3").arg(kind).arg(got).arg(want);
                else if (kind == QLatin1String("ACAD_PROXY_ENTITY") && got > want && got - want <= proxiesForKnownKinds)
                    known << QStringLiteral("%1 %2/%3").arg(kind).arg(got).arg(want);
                else
                    problems << QStringLiteral("%1: import %2, paired DXF %3").arg(kind).arg(got).arg(want);
            }
            if (!known.isEmpty())
                notes << "the package cannot read: " + known.join(", ");
        }
    }

    for (const QString& note : notes)
        qInfo("%s", qPrintable(note));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n    ")));
}

TRV_TEST_MAIN(TestDrawingSamples)
#include "tst_drawingsamples.moc"
