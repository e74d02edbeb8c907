// Adds layers to the layer table of a new drawing, then finds each by name (in
// another letter case), at 10,000, 20,000 and 40,000 layers (or the counts given):
//   bench_drawing_tables [count ...]
// and prints the time of each phase and per layer. Linear work shows as flat
// times per layer. Run it from a Release build without sanitizers.

#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdRxSystemServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atol(argv[i]));
    if (counts.empty())
        counts = {10000, 20000, 40000};
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    {
        OdStaticRxObject<OdDbHostAppServices> services;
        std::printf("%10s %12s %14s %12s %14s\n", "layers", "add ms", "add us/layer", "find ms", "find us/layer");
        for (long count : counts) {
            if (count <= 0) {
                std::fprintf(stderr, "usage: bench_drawing_tables [count ...]\n");
                result = 2;
                break;
            }
            OdDbDatabasePtr db = services.createDatabase();
            QElapsedTimer timer;
            timer.start();
            {
                OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
                for (long i = 0; i < count; ++i) {
                    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
                    layer->setName(OdString(QStringLiteral("Layer %1").arg(i)));
                    layers->add(layer);
                }
            }
            const qint64 addNs = timer.nsecsElapsed();
            timer.restart();
            long found = 0;
            {
                OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
                for (long i = 0; i < count; ++i)
                    found += layers->getAt(OdString(QStringLiteral("LAYER %1").arg(i))).isNull() ? 0 : 1;
            }
            const qint64 findNs = timer.nsecsElapsed();
            if (found != count) {
                std::fprintf(stderr, "found %ld of %ld layers\n", found, count);
                result = 1;
            }
            std::printf("%10ld %12.1f %14.3f %12.1f %14.3f\n", count, addNs / 1e6, addNs / 1e3 / count, findNs / 1e6,
                        findNs / 1e3 / count);
        }
    }
    odUninitialize();
    return result;
}
