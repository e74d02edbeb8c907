// Compares the generated drawing of `count` entities with three destinations and prints
// the time of each phase and the heap growth per entity of the two drawings:
//   bench_compare [count=20000]
// same: the same drawing; moved: moved by (1000, 500) with 5 % changed, 5 % erased and
// 5 % added; reversed: the same entities made in reverse order, so their handles pair
// other entities. Run it from a Release build without sanitizers, on one core.

#include "CompareEngine.h"
#include "GeneratedDrawing.h"

#include "OdDbBlockReference.h"
#include "OdRxSystemServices.h"

#include <QApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Heap in use according to glibc: bytes in ordinary allocations (uordblks) plus bytes in mmapped
// blocks (hblkhd).
std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

OdDbHostAppServices& services()
{
    static OdStaticRxObject<OdDbHostAppServices> plain;
    return plain;
}

// Ids of the model-space entities, in the order the block's iterator visits them.
std::vector<OdDbObjectId> modelSpaceIds(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

// Entities are handled by index modulo 20. Remainder 5 is erased and remainder 10 is nudged 0.5 in
// x before the shift, so 5 % are erased and 5 % changed. Then count / 20 new lines are added near
// (1000, 400), 3 units apart. For 20000 entities that makes 1000 erased, 1000 changed and 1000
// added.
OdDbDatabasePtr moved(long count)
{
    OdDbDatabasePtr db = BenchDrawing::generate(services(), count);
    const std::vector<OdDbObjectId> ids = modelSpaceIds(db);
    const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(1000.0, 500.0, 0.0));
    const OdGeMatrix3d change = OdGeMatrix3d::translation(OdGeVector3d(0.5, 0.0, 0.0));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        OdDbEntityPtr entity = ids[i].safeOpenObject(OdDb::kForWrite);
        // Erased entities skip the shift below.
        if (i % 20 == 5) {
            entity->erase();
            continue;
        }
        if (i % 20 == 10)
            entity->transformBy(change);
        entity->transformBy(shift);
    }
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (long i = 0; i < count / 20; ++i) {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1000.0 + 3.0 * double(i), 400.0, 0.0));
        line->setEndPoint(OdGePoint3d(1001.0 + 3.0 * double(i), 401.0, 0.0));
        space->appendOdDbEntity(line);
    }
    return db;
}

OdDbDatabasePtr reversed(OdDbDatabase* source)
{
    // A drawing whose only block comes first, as in the source, then the source's
    // entities copied from last to first.
    OdDbDatabasePtr db = BenchDrawing::generate(services(), 0);
    // The lambda closes the block table as soon as the id of "Mark" is found.
    const OdDbObjectId blockId = [&db]() {
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
        return blocks->getAt(OD_T("Mark"));
    }();
    const std::vector<OdDbObjectId> ids = modelSpaceIds(source);
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        OdDbEntityPtr entity = it->safeOpenObject();
        // The clone is given this database's defaults before it is appended here.
        OdDbEntityPtr copy = OdDbEntity::cast(entity->clone());
        copy->setDatabaseDefaults(db);
        // A cloned insert would still name the source's block, so it is pointed at this drawing's
        // own "Mark".
        if (auto* reference = OdDbBlockReference::cast(copy).get())
            reference->setBlockTableRecord(blockId);
        space->appendOdDbEntity(copy);
    }
    return db;
}

// The run's steps one by one, timed; the engine's own run gives the heap figure.
class PhasedEngine : public CCompareEngine {
public:
    // Runs the engine's steps one by one on a fresh result: table copies from both drawings, then
    // the entities (pass 0 copies the source with the flag true, pass 1 the destination with it
    // false), then alignment, classification, colouring and the view. The timestamps add up from
    // the start, and each phase printed is the difference of two of them.
    void run(OdDbDatabase* source, OdDbDatabase* destination, OdDbDatabase* result, const char* name, long count)
    {
        QElapsedTimer timer;
        timer.start();
        const OdDbObjectId style = GetOrCreateTextStyle(result, OD_T("OdaShxStyle"), 0.0, 1.0, 0.2, 0.0, false,
                                                        OdString(), false, false, 0, 0);
        CopyLinetypes(source, result);
        CopyLayers(source, result);
        CopyDimStyles(source, result);
        CopyMaterials(source, result);
        CopyLayouts(source, result);
        CopyLinetypes(destination, result);
        CopyLayers(destination, result);
        CopyDimStyles(destination, result);
        CopyMaterials(destination, result);
        for (int pass = 0; pass < 2; ++pass) {
            OdDbDatabase* from = pass == 0 ? source : destination;
            OdDbBlockTableRecordPtr space = from->getModelSpaceId().safeOpenObject();
            for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
                CopyEntity(result->getModelSpaceId(), it->entity(), style, pass == 0);
        }
        const qint64 copied = timer.nsecsElapsed();
        ComputeAlignment();
        // The destination is transformed only when ComputeAlignment set m_aligned.
        if (m_aligned)
            TransformDest(true);
        const qint64 aligned = timer.nsecsElapsed();
        Classify(result);
        const qint64 classified = timer.nsecsElapsed();
        ColorByCategory(result);
        const qint64 coloured = timer.nsecsElapsed();
        SetResultView(result);
        const qint64 done = timer.nsecsElapsed();
        // Counts how many entities landed in each of the six category values of m_categoryMap.
        int categories[6] = {};
        for (const auto& entry : m_categoryMap)
            ++categories[entry.second];
        std::printf("%-9s 2 x %6ld  copy %8.1f ms  align %7.1f ms  classify %8.1f ms  colour %7.1f ms  view "
                    "%6.1f ms  total %8.1f ms  aligned %d  categories %d/%d/%d/%d/%d/%d\n",
                    name, count, copied / 1e6, (aligned - copied) / 1e6, (classified - aligned) / 1e6,
                    (coloured - classified) / 1e6, (done - coloured) / 1e6, done / 1e6, int(m_aligned),
                    categories[0], categories[1], categories[2], categories[3], categories[4], categories[5]);
    }
};

// First times the phases on a result that is then thrown away. Then it times a whole Compare into
// a new result and measures heap growth. The heap is sampled after the empty result exists, so
// only the comparison's growth counts. It is divided by the entities of both drawings: with 20000
// per drawing, by 40000.
void measure(OdDbDatabase* source, OdDbDatabase* destination, const char* name, long count)
{
    {
        OdDbDatabasePtr result = services().createDatabase();
        PhasedEngine engine;
        engine.run(source, destination, result, name, count);
    }
    OdDbDatabasePtr result = services().createDatabase();
    const std::size_t before = heapBytes();
    QElapsedTimer timer;
    timer.start();
    {
        CCompareEngine engine;
        engine.Compare(source, destination, result);
        const qint64 elapsed = timer.nsecsElapsed();
        const std::size_t after = heapBytes();
        std::printf("%-9s 2 x %6ld  Compare %8.1f ms  heap growth %6.0f bytes per entity\n", name, count,
                    elapsed / 1e6, double(after - before) / double(2 * count));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 20000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_compare [count]\n");
        return 2;
    }
    // The source is built once and shared by all three measurements. Each destination lives in its
    // own scope, so it is freed before the next one is built.
    OdDbDatabasePtr source = BenchDrawing::generate(services(), count);
    {
        OdDbDatabasePtr same = BenchDrawing::generate(services(), count);
        measure(source, same, "same", count);
    }
    {
        OdDbDatabasePtr other = moved(count);
        measure(source, other, "moved", count);
    }
    {
        // Built from the source's entities, so it is compared with the very drawing it was copied
        // from.
        OdDbDatabasePtr other = reversed(source);
        measure(source, other, "reversed", count);
    }
    return 0;
}
