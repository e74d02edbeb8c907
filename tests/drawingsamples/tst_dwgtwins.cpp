// Every sample DWG of R13 and later beside the DXF its own program saved of the
// same drawing: the DWG, opened through the import, shows what the DXF shows.
// Per pair:
// - per entity type, as many entities of the layouts have something to draw
//   (twin_facts.py; a proxy of the import counts as the type it stands for when
//   the DXF has that type, and only when it carries the entity's graphics);
// - every layer is as frozen, locked, off and plotting as in the DXF;
// - the DWG's ink, the pixels of sketvon-render at 1200x800 that differ from the
//   picture's background, is at least 95 % of the DXF's.
// Pairs that still fall short are listed in kShortfalls with their reason; they
// may fall short in just that way and no other. One that comes out better than
// listed (a mend, or a machine that draws its text otherwise) passes with a
// warning to take it off the list; a pair only fails for getting worse.
// The programs run in parallel first; the rows then check the results.

#include "ParallelWork.h"
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kImportSeconds = 600;
constexpr int kProcessTimeoutMs = 900 * 1000;
constexpr double kInkShare = 0.95;

// A pair known to fall short, and why: a kind the import cannot hand over.
struct Shortfall {
    const char* pair;
    const char* reason;
    bool inkShort;            // its ink may stay under the share
    QStringList missingKinds; // the types whose drawn count may differ
    bool layersDiffer;
};

const std::vector<Shortfall> kShortfalls = {
    {"2018/Leader",
     "the DXF has a layer \"0 @ 1\" that its program adds when it breaks annotative objects down for the file; "
     "the DWG holds no such layer",
     false, {}, true},
    {"2007/Text",
     "the text is drawn in another face: the DXF's text style names its typeface in extended data, which the "
     "package does not give for table records",
     true, {}, false},
    {"2000/TS1",
     "the package gives the region and the 3D solid without their body data and the OLE frame without its corners, "
     "and the file keeps no graphics of them: they are proxies that draw nothing (the rest makes up the ink)",
     false, {"3DSOLID", "OLE2FRAME", "REGION"}, false},
};

const Shortfall* shortfallOf(const QString& pair)
{
    for (const Shortfall& s : kShortfalls) {
        if (pair == QLatin1String(s.pair))
            return &s;
    }
    return nullptr;
}

struct Run {
    bool ok = false;
    QString problem;
    QByteArray out;
    QByteArray err;
};

Run runProcess(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(60 * 1000)) {
        run.problem = program + QStringLiteral(" did not start");
        return run;
    }
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.problem = program + QStringLiteral(" did not finish");
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        run.problem = QStringLiteral("%1 %2 failed (exit %3): %4")
                          .arg(QFileInfo(program).fileName(), arguments.join(' '))
                          .arg(process.exitCode())
                          .arg(QString::fromUtf8(run.err.right(1500)).trimmed());
    return run;
}

// Pixels that differ from the picture's background (its corner pixel).
qint64 inkOf(const QString& png, QString& problem)
{
    QImage image(png);
    if (image.isNull()) {
        problem = png + QStringLiteral(": no picture");
        return -1;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink += line[x] != background ? 1 : 0;
    }
    return ink;
}

struct Side {
    QString problem;
    QJsonObject facts; // twin_facts.py
    qint64 ink = -1;
};

struct Pair {
    QString name; // "2000/TS1"
    QString dwg;
    QString dxf;
    Side dwgSide;
    Side dxfSide;
    QJsonObject summary; // the import's stderr line
};

std::map<QString, int> countsOf(const QJsonObject& object)
{
    std::map<QString, int> counts;
    for (auto it = object.begin(); it != object.end(); ++it)
        counts[it.key()] = it.value().toInt();
    return counts;
}

QString describeCounts(const std::map<QString, int>& counts)
{
    QStringList parts;
    for (const auto& [kind, count] : counts)
        parts << QStringLiteral("%1 %2").arg(kind).arg(count);
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestDwgTwins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pairs_data();
    void pairs();

private:
    void runPair(Pair& pair);
    QJsonObject factsOf(const QString& path, QString& problem) const;

    QString m_node;
    QString m_importer;
    std::unique_ptr<QTemporaryDir> m_work;
    std::vector<Pair> m_pairs;
};

void TestDwgTwins::initTestCase()
{
    const QString samples = QStringLiteral(SKETVON_SAMPLE_DIR);
    if (!QFileInfo(samples).isDir())
        QSKIP(qPrintable(QStringLiteral("no sample drawings at %1").arg(samples)));
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/python3")), "python3 with ezdxf is needed (scripts/setup)");
    m_node = QStandardPaths::findExecutable(QStringLiteral(SKETVON_NODE_PROGRAM));
    m_importer = QStringLiteral(SKETVON_DWGIMPORT_DIR "/dwgimport.mjs");
    if (m_node.isEmpty())
        QSKIP("node is not installed: no DWG can be imported");
    if (!QFileInfo::exists(QStringLiteral(SKETVON_DWGIMPORT_DIR
                                          "/node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm")))
        QSKIP("the import program's package is not installed at " SKETVON_DWGIMPORT_DIR);
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());

    // The folders of R13 and later; older DWGs are refused by the import.
    const QStringList versions{"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};
    for (const QString& version : versions) {
        QDirIterator it(samples + '/' + version, {QStringLiteral("*.dwg")}, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo dwg(it.next());
            const QString dxf = dwg.dir().filePath(dwg.completeBaseName() + QStringLiteral(".dxf"));
            if (!QFileInfo::exists(dxf))
                continue;
            Pair pair;
            pair.name = version + '/' + dwg.completeBaseName();
            pair.dwg = dwg.filePath();
            pair.dxf = dxf;
            m_pairs.push_back(pair);
        }
    }
    std::sort(m_pairs.begin(), m_pairs.end(), [](const Pair& a, const Pair& b) { return a.name < b.name; });
    if (m_pairs.empty())
        QSKIP("no DWG with a DXF of the same drawing among the samples");
    const int jobs = std::clamp(QThread::idealThreadCount(), 2, 3);
    forEachParallel(m_pairs.size(), jobs, [this](std::size_t i) { runPair(m_pairs[i]); });
}

QJsonObject TestDwgTwins::factsOf(const QString& path, QString& problem) const
{
    const Run run = runProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TWIN_FACTS), path});
    if (!run.ok) {
        problem = run.problem;
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
}

void TestDwgTwins::runPair(Pair& pair)
{
    const QString stem = m_work->filePath(QString(pair.name).replace('/', QStringLiteral("__")));
    // The picture tool's own leaks are not what this test looks at.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));

    for (auto [side, source, suffix] : {std::tuple{&pair.dwgSide, pair.dwg, QStringLiteral(".dwg.png")},
                                        std::tuple{&pair.dxfSide, pair.dxf, QStringLiteral(".dxf.png")}}) {
        // The import's own time limit is for people waiting at a window; here the
        // machine may be busy with other tests, and the pictures are what is compared.
        const Run render = runProcess(QStringLiteral(RENDER_TOOL),
                                      {source, stem + suffix, QStringLiteral("--size"), QStringLiteral("1200x800"),
                                       QStringLiteral("--import-seconds"), QString::number(kImportSeconds)},
                                      environment);
        if (!render.ok) {
            side->problem = render.problem;
            continue;
        }
        side->ink = inkOf(stem + suffix, side->problem);
    }

    // What the import writes, and what it says of it, straight from the import program.
    const QString imported = stem + QStringLiteral(".import.dxf");
    const Run import = runProcess(m_node, {m_importer, pair.dwg, imported});
    if (!import.ok) {
        pair.dwgSide.problem = import.problem;
    } else {
        pair.summary = QJsonDocument::fromJson(import.err.trimmed()).object();
        if (pair.dwgSide.problem.isEmpty())
            pair.dwgSide.facts = factsOf(imported, pair.dwgSide.problem);
    }
    if (pair.dxfSide.problem.isEmpty())
        pair.dxfSide.facts = factsOf(pair.dxf, pair.dxfSide.problem);
}

void TestDwgTwins::pairs_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
        QTest::newRow(qPrintable(m_pairs[i].name)) << int(i);
}

void TestDwgTwins::pairs()
{
    QFETCH(int, index);
    const Pair& pair = m_pairs[std::size_t(index)];
    const Shortfall* shortfall = shortfallOf(pair.name);
    if (QFileInfo(pair.dxf).size() == 0)
        QSKIP(qPrintable(pair.dxf + QStringLiteral(" is an empty file: there is nothing to compare with")));
    QVERIFY2(pair.dxfSide.problem.isEmpty(), qPrintable(pair.dxfSide.problem));
    QVERIFY2(pair.dwgSide.problem.isEmpty(), qPrintable(pair.dwgSide.problem));

    // A proxy of the import that carries graphics stands for the kind it was,
    // where the DXF has that kind; others compare with the DXF's proxies.
    const QString proxy = QStringLiteral("ACAD_PROXY_ENTITY");
    const std::map<QString, int> theirs = countsOf(pair.dxfSide.facts.value("drawn").toObject());
    std::map<QString, int> mine = countsOf(pair.dwgSide.facts.value("drawn").toObject());
    for (const auto& [kind, count] : countsOf(pair.summary.value("proxyGraphics").toObject())) {
        const QString dxfKind = kind == QLatin1String("TABLE") ? QStringLiteral("ACAD_TABLE") : kind;
        if (dxfKind == proxy || !theirs.count(dxfKind))
            continue;
        const int moved = std::min(count, mine[proxy]);
        mine[proxy] -= moved;
        mine[dxfKind] += moved;
    }
    const std::map<QString, int>& theirsCompared = theirs;
    QStringList differing;
    std::map<QString, int> all = theirsCompared;
    all.insert(mine.begin(), mine.end());
    for (const auto& entry : all) {
        const QString& kind = entry.first;
        const int a = mine.count(kind) ? mine.at(kind) : 0;
        const int b = theirsCompared.count(kind) ? theirsCompared.at(kind) : 0;
        if (a != b)
            differing << kind;
    }
    std::sort(differing.begin(), differing.end());
    const QStringList listedKinds = shortfall ? shortfall->missingKinds : QStringList();
    QStringList unexpected;
    for (const QString& kind : qAsConst(differing)) {
        if (!listedKinds.contains(kind))
            unexpected << kind;
    }
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(QStringLiteral("drawn entities differ in %1 (listed: %2)\n  DWG: %3\n  DXF: %4")
                            .arg(unexpected.join(' '), listedKinds.join(' '), describeCounts(mine),
                                 describeCounts(theirsCompared))));
    QStringList mended;
    for (const QString& kind : listedKinds) {
        if (!differing.contains(kind))
            mended << kind;
    }
    if (!mended.isEmpty())
        QWARN(qPrintable(QStringLiteral("%1: %2 drawn as in the DXF now; take them off the list")
                             .arg(pair.name, mended.join(' '))));

    // Layers.
    const QJsonObject myLayers = pair.dwgSide.facts.value("layers").toObject();
    const QJsonObject theirLayers = pair.dxfSide.facts.value("layers").toObject();
    QStringList layerDifferences;
    for (auto it = theirLayers.begin(); it != theirLayers.end(); ++it) {
        if (myLayers.value(it.key()) != it.value())
            layerDifferences << QStringLiteral("%1: DWG %2, DXF %3")
                                    .arg(it.key(),
                                         QString::fromUtf8(QJsonDocument(myLayers.value(it.key()).toObject())
                                                               .toJson(QJsonDocument::Compact)),
                                         QString::fromUtf8(QJsonDocument(it.value().toObject())
                                                               .toJson(QJsonDocument::Compact)));
    }
    if (shortfall && shortfall->layersDiffer) {
        if (layerDifferences.isEmpty())
            QWARN(qPrintable(pair.name + QStringLiteral(": the layers are as the DXF's now; take the pair off the list")));
    } else {
        QVERIFY2(layerDifferences.isEmpty(), qPrintable(layerDifferences.join('\n')));
    }

    // Ink.
    QVERIFY2(pair.dxfSide.ink >= 0 && pair.dwgSide.ink >= 0, "no ink measured");
    const bool enough = pair.dwgSide.ink >= kInkShare * double(pair.dxfSide.ink);
    const QString inkText = QStringLiteral("DWG ink %1, DXF ink %2 (%3 %)")
                                .arg(pair.dwgSide.ink)
                                .arg(pair.dxfSide.ink)
                                .arg(pair.dxfSide.ink ? 100.0 * double(pair.dwgSide.ink) / double(pair.dxfSide.ink)
                                                      : 100.0,
                                     0, 'f', 1);
    qInfo("%s: %s", qPrintable(pair.name), qPrintable(inkText));
    if (shortfall && shortfall->inkShort) {
        if (enough)
            QWARN(qPrintable(pair.name + QStringLiteral(": ") + inkText
                             + QStringLiteral(": the ink is enough now; take the pair off the list")));
    } else {
        QVERIFY2(enough, qPrintable(inkText));
    }
}

TRV_TEST_MAIN(TestDwgTwins)
#include "tst_dwgtwins.moc"
