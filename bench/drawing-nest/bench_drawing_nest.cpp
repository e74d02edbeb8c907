// Wide nests of block references, written to DXF and read back as a file would be:
//   bench_drawing_nest [--shape NAME] [--keep DIR]
//   overlapping  12 blocks, each a line placing the next 4 times, copy k at (2k, 0):
//                16.7 million placements of the innermost block on few places
//   spread       the same with copy k scaled by 1/2 into a corner of its parent's
//                square: 16.7 million placements, each on a place of its own
//   array        one array reference of 30000 x 30000 cells of a one-line block
// For each: reading the file, the first picture (layout set up, zoom to extents,
// painted), the peak memory of the process, and wheel steps (in by 1.25 ten times,
// then out ten times: the slowest). Each shape runs in a process of its own so that
// its peak memory is its own. Release build.

#include "OdAbstractViewPE.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbDxfWriter.h"
#include "OdDbGsManager.h"
#include "OdDbHostAppServices.h"
#include "OdDbLine.h"
#include "OdError.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsModel.h"
#include "OdRxSystemServices.h"

#include "FirstPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// With 12 levels of 4 copies, NEST(i) is placed 4^i times under the one top reference. NEST11 is
// placed 4^11 = 4,194,304 times, and the lines of all levels total (4^12 - 1) / 3 = 5,592,405.
constexpr int kLevels = 12;
constexpr int kCopies = 4;
// 30000 x 30000 gives 900,000,000 cells in a single array reference.
constexpr int kArraySide = 30000;

// Opens the block table for write for each added block. The returned id is how later code reaches
// the record.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

void append(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    // Opens the record for write on every call, so each appended entity costs one open.
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    block->appendOdDbEntity(entity);
}

OdDbLinePtr line(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr entity = OdDbLine::createObject();
    entity->setStartPoint(a);
    entity->setEndPoint(b);
    return entity;
}

OdDbDatabasePtr makeNest(OdDbHostAppServices& services, bool spread)
{
    OdDbDatabasePtr db = services.createDatabase();
    std::vector<OdDbObjectId> blocks;
    for (int i = 0; i < kLevels; ++i) {
        blocks.push_back(addBlock(db, OdString(QString("NEST%1").arg(i))));
        // Every level, the innermost included, draws its own diagonal from (0,0) to (1,1) next to
        // the references it holds.
        append(blocks.back(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)));
    }
    // Level i holds 4 references to level i + 1; the last level holds only its line.
    for (int i = 0; i + 1 < kLevels; ++i) {
        for (int k = 0; k < kCopies; ++k) {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(blocks[std::size_t(i + 1)]);
            if (spread) {
                // k = 0..3 gives (0,0), (0.5,0), (0,0.5) and (0.5,0.5). With scale 0.5, each copy
                // fills one quadrant of its parent's unit square.
                reference->setPosition(OdGePoint3d(k % 2 * 0.5, k / 2 * 0.5, 0));
                reference->setScaleFactors(OdGeVector3d(0.5, 0.5, 0.5));
            } else {
                // Unscaled copies sit at x = 0, 2, 4 and 6. The offsets add up level by level, so
                // many placements land at the same x.
                reference->setPosition(OdGePoint3d(2.0 * k, 0, 0));
            }
            append(blocks[std::size_t(i)], reference);
        }
    }
    // This reference to NEST0, at the origin, is the only entity in model space.
    OdDbBlockReferencePtr top = OdDbBlockReference::createObject();
    top->setBlockTableRecord(blocks.front());
    append(db->getModelSpaceId(), top);
    return db;
}

OdDbDatabasePtr makeArray(OdDbHostAppServices& services)
{
    OdDbDatabasePtr db = services.createDatabase();
    const OdDbObjectId cell = addBlock(db, OD_T("CELL"));
    append(cell, line(OdGePoint3d(0, 0, 0), OdGePoint3d(0.5, 0.5, 0)));
    OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    array->setBlockTableRecord(cell);
    array->setColumns(kArraySide);
    array->setRows(kArraySide);
    // With spacing 1, the line to (0.5, 0.5) covers only the lower-left half of each cell.
    array->setColumnSpacing(1.0);
    array->setRowSpacing(1.0);
    append(db->getModelSpaceId(), array);
    return db;
}

// The process's peak resident memory, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1.0;
}

int runShape(const QString& shape, const QString& keep)
{
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    try {
        OdStaticRxObject<OdDbHostAppServices> services;
        QTemporaryDir temporary;
        const QString dir = keep.isEmpty() ? temporary.path() : keep;
        const QString file = dir + QStringLiteral("/nest-") + shape + QStringLiteral(".dxf");
        {
            // Built in its own scope so the generated database is released before the timed read,
            // which loads the file as a fresh document.
            OdDbDatabasePtr made = shape == QLatin1String("array") ? makeArray(services)
                                                                   : makeNest(services, shape == QLatin1String("spread"));
            odDbWriteDxf(made, OdString(file));
        }
        QElapsedTimer timer;
        timer.start();
        OdDbDatabasePtr db = services.readFile(OdString(file));
        const double read = timer.nsecsElapsed() / 1e9;

        BenchPicture::FirstPicture picture(db, kWidth, kHeight);
        const double first = picture.seconds();
        OdGsView* view = picture.view();
        OdGsLayoutHelper* layout = picture.layout();

        std::vector<double> steps;
        // Ten steps zoom in by 1.25, then ten zoom out. Each time covers only the update after the
        // zoom.
        for (int i = 0; i < 20; ++i) {
            view->zoom(i < 10 ? 1.25 : 1.0 / 1.25);
            timer.restart();
            layout->update();
            steps.push_back(timer.nsecsElapsed() / 1e9);
        }
        // The display-list bytes are read while the picture still holds its views, before release.
        const std::size_t lists = layout->gsModel() ? layout->gsModel()->memoryUsage() : 0;
        picture.release();
        // VmHWM is the high-water mark of the whole child process, so building and writing the
        // drawing count as much as reading and drawing it.
        const double peak = peakMegabytes();
        // Taken before sorting. After the sort, steps[10] of the 20 is the upper middle value,
        // printed as the median.
        const double slowest = *std::max_element(steps.begin(), steps.end());
        std::sort(steps.begin(), steps.end());
        std::printf("%-12s %8.3f s %10.3f s %9.0f MB %10.3f s %10.3f s %12zu\n", qPrintable(shape), read, first, peak,
                    steps[steps.size() / 2], slowest, lists);
        std::printf("%-12s %-30s %s\n", "", "goal: first picture <= 2 s", first <= 2.0 ? "met" : "NOT met");
        std::printf("%-12s %-30s %s\n", "", "goal: peak memory <= 300 MB", peak <= 300.0 ? "met" : "NOT met");
        std::printf("%-12s %-30s %s\n", "", "goal: wheel step <= 0.1 s", slowest <= 0.1 ? "met" : "NOT met");
    } catch (const OdError& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(shape), qPrintable(error.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the offscreen platform plugin is used, unless the caller has already
    // chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString shape;
    QString keep;
    // Only flag-value pairs are read; a flag in last place and any unknown argument are ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--shape"))
            shape = args[++i];
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    if (!shape.isEmpty())
        return runShape(shape, keep);
    std::printf("%-12s %10s %12s %12s %12s %12s %12s\n", "shape", "read", "first pic.", "peak mem.", "wheel med.",
                "wheel max", "lists (B)");
    // Flushed before any child starts, so the header comes before the children's rows, which are
    // forwarded straight to this process's output.
    std::fflush(stdout);
    int result = 0;
    for (const char* name : {"overlapping", "spread", "array"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArgs{QStringLiteral("--shape"), QString::fromLatin1(name)};
        if (!keep.isEmpty())
            childArgs << QStringLiteral("--keep") << keep;
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        // A failed shape sets the exit code to 1, but the remaining shapes still run.
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            result = 1;
    }
    return result;
}
