// Load time and memory of DXF files, next to ezdxf on the same files, and the
// time of the DWG import of each sample DWG (process start and our read of its
// DXF included), then the goals next to what the run measured.
//   bench_drawing_load [--samples DIR] [--entities N] [--keep DIR] [--no-import] [--no-ezdxf]
// The files are 2000/TS1.dxf of the samples and a generated DXF of N mixed
// entities (lines, arcs, polylines, texts, inserts, hatches; 200,000 by default)
// written by the runtime. Each load runs in a child process of its own, so that
// its peak memory is its own. Run it from a Release build without sanitizers.

#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDatabase.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include "OdDbLine.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include "GeneratedDrawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// Each child-process measurement in measureOurs runs this many times. measureEzdxf does the same
// for files of at most 20 MB. Only the fastest time is kept.
constexpr int kRepeats = 3;

// These are the bytes glibc has handed out and not yet freed. uordblks counts the ones in the
// arenas and hblkhd the ones in separately mapped blocks, so large allocations are counted too.
std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
std::size_t statusBytes(const char* field)
{
    // Returns 0 when the file cannot be opened or the field is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    // A line reads like "VmRSS:   123456 kB". The prefix and its colon are cut, the unit is
    // dropped and the number is trimmed, so that line gives 123456 * 1024 bytes.
    for (QByteArray line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).replace("kB", "").trimmed().toULongLong() * 1024;
    }
    return 0;
}

// Sums the entities of every block table record, block definitions as well as layouts. A block's
// contents therefore count once, however often the block is inserted.
std::size_t entityCount(OdDbDatabase* db)
{
    std::size_t count = 0;
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = it->getRecordId().safeOpenObject();
        count += block->numEntities();
    }
    return count;
}

// Child mode: loads one file and prints "seconds entities retained-heap-bytes peak-rss-growth".
int loadOne(const QString& fileName)
{
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    try {
        OdStaticRxObject<OdDbHostAppServices> services;
        // VmHWM, read after the load, is the high-water mark of the process since it started. Peak
        // growth is that mark less the resident size taken here, just before the read.
        const std::size_t rssBefore = statusBytes("VmRSS");
        const std::size_t heapBefore = heapBytes();
        QElapsedTimer timer;
        timer.start();
        OdDbDatabasePtr db = services.readFile(OdString(fileName));
        const double seconds = timer.nsecsElapsed() / 1e9;
        const std::size_t heapAfter = heapBytes();
        const std::size_t peak = statusBytes("VmHWM");
        // Both differences are clamped at zero. If the heap shrank during the read, heapAfter -
        // heapAfter gives 0 instead of wrapping around as unsigned.
        std::printf("%.6f %zu %zu %zu\n", seconds, entityCount(db), heapAfter - std::min(heapAfter, heapBefore),
                    peak - std::min(peak, rssBefore));
    } catch (const OdError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}


// One load's figures, parsed from a child's output line. ok is false and error holds the reason
// when the child failed.
struct Load {
    bool ok = false;
    double seconds = 0.0;
    std::size_t entities = 0;
    std::size_t heap = 0;
    std::size_t peak = 0;
    QString error;
};

Load parseLoad(QProcess& process, bool finished)
{
    Load load;
    // A child that did not finish, crashed or exited non-zero yields its trimmed stderr. When
    // stderr is empty, it yields "exit N".
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        load.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (load.error.isEmpty())
            load.error = QStringLiteral("exit %1").arg(process.exitCode());
        return load;
    }
    // simplified collapses whitespace and drops the trailing newline, so "0.812345 200000 51200000
    // 90000000\n" splits into exactly four fields. Any extra fields are ignored.
    const QList<QByteArray> fields = process.readAllStandardOutput().simplified().split(' ');
    if (fields.size() < 4) {
        load.error = QStringLiteral("no figures");
        return load;
    }
    load.ok = true;
    load.seconds = fields.at(0).toDouble();
    load.entities = fields.at(1).toULongLong();
    load.heap = fields.at(2).toULongLong();
    load.peak = fields.at(3).toULongLong();
    return load;
}

// The best time of a few loads in child processes; memory from the first.
Load measureOurs(const QString& fileName)
{
    Load best;
    for (int i = 0; i < kRepeats; ++i) {
        QProcess process;
        // Runs this same executable with "--load file", which main routes to loadOne, so each read
        // starts in a fresh process.
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), fileName});
        const Load load = parseLoad(process, process.waitForFinished(-1));
        // The first failure ends the series and is returned as it is.
        if (!load.ok)
            return load;
        // Memory comes from the first successful run, while the time becomes the minimum. Runs of
        // 1.2, 0.9 and 1.0 s give 0.9 s, with the first run's heap and peak.
        if (!best.ok) {
            best = load;
        } else {
            best.seconds = std::min(best.seconds, load.seconds);
        }
    }
    return best;
}

// Times ezdxf.readfile; with "memory" it reads once more under tracemalloc and
// gives the peak of Python's allocations during the read instead of 0.
const char* const kEzdxfLoad = R"(
import sys, time, tracemalloc
import ezdxf
start = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
seconds = time.perf_counter() - start
count = sum(len(block) for block in doc.blocks)
peak = 0
if len(sys.argv) > 2:
    del doc
    tracemalloc.start()
    doc = ezdxf.readfile(sys.argv[1])
    peak = tracemalloc.get_traced_memory()[1]
print(f"{seconds:.6f} {count} 0 {peak}")
)";

// Follows the scheme of measureOurs with the Python script. Only the first run gets the extra
// argument and does the second, traced read. best keeps that run's peak, while later runs report
// 0.
Load measureEzdxf(const QString& fileName, int repeats)
{
    Load best;
    for (int i = 0; i < repeats; ++i) {
        QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kEzdxfLoad), fileName};
        if (i == 0)
            arguments << QStringLiteral("memory");
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"), arguments);
        const Load load = parseLoad(process, process.waitForFinished(-1));
        if (!load.ok)
            return load;
        if (!best.ok)
            best = load;
        else
            best.seconds = std::min(best.seconds, load.seconds);
    }
    return best;
}

// What the goal table needs of a run.
struct Goals {
    double ezdxfRatio = -1.0;      // ezdxf's time over ours, generated drawing
    double peakPerEntity = -1.0;   // our peak growth per entity, generated drawing
    double importMedian = -1.0;    // DWG import, process start included
    double importSlowest = -1.0;   // the slowest import but 2018/Dynblocks.dwg
    QString importSlowestName;
};

// reportLoads and reportImports fill this in as they run. A value stays at -1 when its measurement
// is skipped or fails, and reportGoals prints that as "-".
Goals goals;

void reportLoads(const QString& label, const QString& fileName, bool withEzdxf, bool generated = false)
{
    // Size in MiB. Above 20 it limits ezdxf to a single run.
    const double megabytes = QFileInfo(fileName).size() / 1048576.0;
    std::printf("\n%s (%.1f MB)\n", qPrintable(label), megabytes);
    const Load ours = measureOurs(fileName);
    if (!ours.ok) {
        std::printf("  runtime: failed: %s\n", qPrintable(ours.error));
        return;
    }
    // Clamped to 1, so a file read with no entities divides by 1 instead of 0.
    const double entities = double(std::max<std::size_t>(ours.entities, 1));
    std::printf("  runtime: %.3f s, %zu entities, %.2f us/entity, heap kept %.1f MB (%.0f B/entity), "
                "peak growth %.1f MB (%.0f B/entity)\n",
                ours.seconds, ours.entities, ours.seconds * 1e6 / entities, ours.heap / 1048576.0,
                ours.heap / entities, ours.peak / 1048576.0, ours.peak / entities);
    // Only the generated drawing feeds the goals; TS1's figures are printed only.
    if (generated)
        goals.peakPerEntity = ours.peak / entities;
    if (!withEzdxf)
        return;
    const Load theirs = measureEzdxf(fileName, megabytes > 20.0 ? 1 : kRepeats);
    if (!theirs.ok) {
        std::printf("  ezdxf:   failed: %s\n", qPrintable(theirs.error));
        return;
    }
    std::printf("  ezdxf:   %.3f s, %zu entities, peak of Python allocations %.1f MB (%.0f B/entity)\n", theirs.seconds,
                theirs.entities, theirs.peak / 1048576.0, theirs.peak / double(std::max<std::size_t>(theirs.entities, 1)));
    // The ratio is ezdxf's time over ours, with ours floored at 1e-9 s. For example, 2.0 s against
    // 0.1 s gives 20.0, which just meets the goal in reportGoals.
    if (generated)
        goals.ezdxfRatio = theirs.seconds / std::max(ours.seconds, 1e-9);
    // The memory ratio divides our peak growth by ezdxf's traced peak, floored at 1 byte.
    std::printf("  runtime is %.1f times as fast as ezdxf; its peak growth is %.2f of ezdxf's peak\n",
                theirs.seconds / std::max(ours.seconds, 1e-9),
                double(ours.peak) / double(std::max<std::size_t>(theirs.peak, 1)));
}

// Each sample DWG as the viewer imports it: the import process run the way
// odDbImportDwg runs it (its drawing on stdout), then our read of that DXF
// from memory. The two are timed apart; the goal is on their sum.
void reportImports(const QString& sampleDir, const QString& importerDir)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString importer = importerDir + QStringLiteral("/dwgimport.mjs");
    // The node executable on PATH and the import script must both exist. Otherwise the whole DWG
    // section is skipped and both import goals stay at -1.
    if (node.isEmpty() || !QFileInfo::exists(importer)) {
        std::printf("\nDWG import: skipped (node or %s missing)\n", qPrintable(importer));
        return;
    }
    QStringList samples;
    // Collects every .dwg file under the sample directory at any depth, matched
    // case-insensitively. It is sorted so the table comes out in path order.
    QDirIterator it(sampleDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
            samples << path;
    }
    samples.sort();
    QProcess version;
    version.start(node, {QStringLiteral("--version")});
    version.waitForFinished(60000);
    std::printf("\nDWG import, one process per file, start included (node %s %s)\n", qPrintable(node),
                version.readAllStandardOutput().trimmed().constData());
    std::printf("  %-34s %8s %8s %8s\n", "", "process", "our read", "import");
    OdStaticRxObject<OdPlainSystemServices> system;
    // main shuts the runtime down before the reports, so this section initializes it again for its
    // own reads and shuts it down at the end.
    odInitialize(&system);
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDwgImportSettings importSettings = odDbDwgImportSettings();
    double total = 0.0;
    double slowest = 0.0;
    QString slowestName;
    int refused = 0;
    std::vector<double> times;
    std::vector<double> processTimes;
    std::vector<double> readTimes;
    for (const QString& sample : samples) {
        const QString name = QDir(sampleDir).relativeFilePath(sample);
        // Each import gets a fresh temporary working directory, which is removed at the end of its
        // iteration.
        QTemporaryDir work;
        QProcess process;
        process.setWorkingDirectory(work.path());
        QElapsedTimer timer;
        // The timer starts before the heap limit is worked out and the process is started, so
        // process start-up is part of processSeconds.
        timer.start();
        // The old-space limit passed to node depends on the sample's file size, through the
        // runtime's import settings.
        const int heapLimitMb = odDbDwgImportHeapLimitMb(importSettings, QFileInfo(sample).size());
        process.start(node, {QStringLiteral("--max-old-space-size=%1").arg(heapLimitMb), importer,
                             QFileInfo(sample).absoluteFilePath(), QStringLiteral("-")});
        // A run past 300 s is killed and counted as refused. Its time of about 300 s still enters
        // the figures.
        const bool finished = process.waitForFinished(300 * 1000);
        const double processSeconds = timer.nsecsElapsed() / 1e9;
        bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!finished)
            process.kill();
        double readSeconds = 0.0;
        if (ok) {
            const QByteArray dxf = process.readAllStandardOutput();
            timer.restart();
            try {
                // The DXF is read from memory, so file I/O is not part of readSeconds. The
                // database goes out of scope before readSeconds is taken, so its release is timed
                // too.
                OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(dxf, OdString(name));
                OdDbDatabasePtr db = odDbReadDxf(&services, stream.get());
            } catch (const OdError& error) {
                std::printf("  %s: our read failed: %s\n", qPrintable(name), qPrintable(error.description().toQString()));
                ok = false;
            }
            readSeconds = timer.nsecsElapsed() / 1e9;
        }
        // Refused files still count in the total, the median and the slowest. readTimes holds only
        // the files that were imported.
        const double seconds = processSeconds + readSeconds;
        refused += ok ? 0 : 1;
        total += seconds;
        times.push_back(seconds);
        processTimes.push_back(processSeconds);
        if (ok)
            readTimes.push_back(readSeconds);
        // Dynblocks.dwg is left out of the goal's slowest, but not out of the slowest printed in
        // the summary.
        if (name != QLatin1String("2018/Dynblocks.dwg") && seconds > goals.importSlowest) {
            goals.importSlowest = seconds;
            goals.importSlowestName = name;
        }
        if (seconds > slowest) {
            slowest = seconds;
            slowestName = name;
        }
        std::printf("  %-34s %6.3f s %6.3f s %6.3f s  %s  %.0f KB\n", qPrintable(name), processSeconds, readSeconds,
                    seconds, ok ? "imported" : "refused ", QFileInfo(sample).size() / 1024.0);
    }
    odUninitialize();
    // Sorts a copy. For an even count it returns the upper of the two middle values, so {0.1, 0.2,
    // 0.3, 0.4} gives 0.3. An empty list gives -1, which reportGoals shows as not measured.
    auto median = [](std::vector<double> values) {
        if (values.empty())
            return -1.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("  %lld files, %d refused, %.1f s in all, %.2f s on average, slowest %s %.2f s\n",
                static_cast<long long>(samples.size()), refused, total, total / std::max<qsizetype>(samples.size(), 1),
                qPrintable(slowestName), slowest);
    std::printf("  medians: process %.3f s, our read %.4f s (imported files), import %.3f s\n", median(processTimes),
                median(readTimes), median(times));
    goals.importMedian = median(times);
}

void reportGoals()
{
    std::printf("\n%-52s %12s %12s %6s\n", "goal", "now", "goal", "met");
    // A negative value means the figure was not measured, so the row shows "-" under both now and
    // met.
    auto row = [](const QString& name, double now, const char* nowText, const char* goalText, bool met) {
        if (now < 0.0)
            std::printf("%-52s %12s %12s %6s\n", qPrintable(name), "-", goalText, "-");
        else
            std::printf("%-52s %12s %12s %6s\n", qPrintable(name), nowText, goalText, met ? "yes" : "no");
    };
    // The goals are: at least 20 times ezdxf's speed, at most 400 B of peak growth per entity, a
    // median import of at most 0.40 s, and a slowest import, Dynblocks aside, of at most 2 s.
    row(QStringLiteral("DXF load of the generated drawing vs ezdxf"), goals.ezdxfRatio,
        qPrintable(QStringLiteral("%1x").arg(goals.ezdxfRatio, 0, 'f', 1)), ">= 20x", goals.ezdxfRatio >= 20.0);
    row(QStringLiteral("peak growth per entity"), goals.peakPerEntity,
        qPrintable(QStringLiteral("%1 B").arg(goals.peakPerEntity, 0, 'f', 0)), "<= 400 B", goals.peakPerEntity <= 400.0);
    row(QStringLiteral("DWG import, median"), goals.importMedian,
        qPrintable(QStringLiteral("%1 s").arg(goals.importMedian, 0, 'f', 2)), "<= 0.40 s", goals.importMedian <= 0.4);
    row(QStringLiteral("DWG import, slowest but Dynblocks (%1)").arg(goals.importSlowestName), goals.importSlowest,
        qPrintable(QStringLiteral("%1 s").arg(goals.importSlowest, 0, 'f', 2)), "<= 2 s", goals.importSlowest <= 2.0);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    // Child mode needs exactly two arguments, "--load" and a path. Anything else is the parent
    // run.
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("--load"))
        return loadOne(arguments.at(1));

    QString sampleDir = QStringLiteral(SKETVON_SAMPLE_DIR);
    QString keepDir;
    long entities = 200000;
    bool imports = true;
    bool ezdxf = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        // An option that needs a value but comes last falls through to the usage branch, and so
        // does any unknown option.
        const bool hasValue = i + 1 < arguments.size();
        if (option == QLatin1String("--samples") && hasValue) {
            sampleDir = arguments.at(++i);
        } else if (option == QLatin1String("--entities") && hasValue) {
            entities = arguments.at(++i).toLong();
        } else if (option == QLatin1String("--keep") && hasValue) {
            keepDir = arguments.at(++i);
        } else if (option == QLatin1String("--no-import")) {
            imports = false;
        } else if (option == QLatin1String("--no-ezdxf")) {
            ezdxf = false;
        } else {
            std::fprintf(stderr, "usage: bench_drawing_load [--samples DIR] [--entities N] [--keep DIR] "
                                 "[--no-import] [--no-ezdxf]\n");
            return 2;
        }
    }
    // toLong gives 0 for text that is not a number, so "--entities abc" ends here too.
    if (entities <= 0) {
        std::fprintf(stderr, "bench_drawing_load: --entities must be positive\n");
        return 2;
    }

    QTemporaryDir work;
    // The file is named after the count, e.g. mixed-200000.dxf. In the temporary directory it is
    // deleted when work goes out of scope at the end of main; in --keep's directory it stays.
    const QString generated =
        QDir(keepDir.isEmpty() ? work.path() : keepDir).filePath(QStringLiteral("mixed-%1.dxf").arg(entities));
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    try {
        OdStaticRxObject<OdDbHostAppServices> services;
        QElapsedTimer timer;
        timer.start();
        // Generation and writing are timed separately. An OdError from either ends the run with 1
        // before anything is measured.
        OdDbDatabasePtr db = BenchDrawing::generate(services, entities);
        const double made = timer.nsecsElapsed() / 1e9;
        timer.restart();
        odDbWriteDxf(db, OdString(generated));
        std::printf("generated %ld entities in %.2f s, wrote %s in %.2f s\n", entities, made, qPrintable(generated),
                    timer.nsecsElapsed() / 1e9);
    } catch (const OdError& error) {
        std::fprintf(stderr, "bench_drawing_load: %s\n", qPrintable(error.description().toQString()));
        result = 1;
    }
    // The runtime is shut down before the loads, which run in child processes, and before
    // reportImports, which initializes it again.
    odUninitialize();
    if (result != 0)
        return result;

    const QString ts1 = QDir(sampleDir).filePath(QStringLiteral("2000/TS1.dxf"));
    // TS1 is optional, but the generated file is always measured.
    if (QFileInfo::exists(ts1))
        reportLoads(QStringLiteral("2000/TS1.dxf"), ts1, ezdxf);
    else
        std::printf("\n2000/TS1.dxf: skipped, no samples at %s\n", qPrintable(sampleDir));
    reportLoads(QStringLiteral("generated, %1 mixed entities").arg(entities), generated, ezdxf, true);
    if (imports && QFileInfo(sampleDir).isDir())
        reportImports(sampleDir, QStringLiteral(SKETVON_DWGIMPORT_DIR));
    reportGoals();
    // Returns 0 whatever the goals show. Only usage errors and generation failures change the exit
    // code.
    return 0;
}
