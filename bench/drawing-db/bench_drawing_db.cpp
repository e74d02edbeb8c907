// Creates lines in model space of a new drawing database, then opens each by its
// handle and reads its points, and prints
//   bench_drawing_db [lines=1000000]
// the time of each phase and the heap bytes per line (glibc's allocated bytes before
// and after creating them). Run it from a Release build without sanitizers.

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbLine.h"
#include "OdRxSystemServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>
#include <vector>

namespace {

std::size_t heapBytes()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_drawing_db [lines]\n");
        return 2;
    }

    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    {
        OdStaticRxObject<OdDbHostAppServices> services;
        OdDbDatabasePtr db = services.createDatabase();
        std::vector<OdDbHandle> handles;
        // Reserved before the count starts: the benchmark's own list is not the database's.
        handles.reserve(static_cast<std::size_t>(count));
        const std::size_t before = heapBytes();

        QElapsedTimer timer;
        timer.start();
        {
            OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            for (long i = 0; i < count; ++i) {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(double(i), 0.0, 0.0));
                line->setEndPoint(OdGePoint3d(double(i), 1.0, 0.0));
                handles.push_back(space->appendOdDbEntity(line).getHandle());
            }
        }
        const qint64 createMs = timer.restart();
        const std::size_t after = heapBytes();

        double sum = 0.0;
        for (const OdDbHandle& handle : handles) {
            OdDbLinePtr line = db->getOdDbObjectId(handle).safeOpenObject();
            sum += line->startPoint().x + line->endPoint().y;
        }
        const qint64 readMs = timer.elapsed();
        const double expected = double(count) * double(count - 1) / 2.0 + double(count);
        if (sum != expected) {
            std::fprintf(stderr, "read back %.0f, expected %.0f\n", sum, expected);
            result = 1;
        }
        const double perLine = double(after - before) / double(count);
        std::printf("lines: %ld\n", count);
        std::printf("create and append: %lld ms (%.0f lines/s)\n", static_cast<long long>(createMs),
                    createMs > 0 ? count * 1000.0 / createMs : 0.0);
        std::printf("open by handle and read: %lld ms (%.0f lines/s)\n", static_cast<long long>(readMs),
                    readMs > 0 ? count * 1000.0 / readMs : 0.0);
        std::printf("heap per line: %.1f bytes\n", perLine);
    }
    odUninitialize();
    return result;
}
