// Layer manager and thumbnail timings; see CMakeLists.txt.

#include "LayerDialogs.h"
#include "OdDbBlockTable.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLine.h"
#include "OdRxSystemServices.h"
#include "PreviewDIB.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

// Builds a drawing of 2000 layers and 200,000 lines in memory, times the layer manager from its
// creation to its event loop and an On toggle over every row, then times repeated thumbnail reads
// of a sample file.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    OdStaticRxObject<OdPlainSystemServices> system;
    // The runtime must be up before any database is created; odUninitialize at the end pairs with
    // this.
    odInitialize(&system);
    {
        // This scope releases the database and services before odUninitialize runs.
        OdStaticRxObject<OdDbHostAppServices> services;
        OdDbDatabasePtr db = services.createDatabase(true, OdDb::kEnglish);
        std::vector<OdDbObjectId> layerIds;
        {
            OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
            for (int i = 0; i < 2000; ++i) {
                OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
                layer->setName(OdString(QStringLiteral("L%1").arg(i)));
                // Colour indices cycle through 1 to 255: i = 254 gives 255, i = 255 gives 1 again.
                layer->setColorIndex(OdInt16(1 + i % 255));
                layerIds.push_back(layers->add(layer));
            }
        }
        {
            OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            for (int i = 0; i < 200000; ++i) {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(i, 0, 0));
                line->setEndPoint(OdGePoint3d(i, 10, 0));
                // Lines go to the layers round-robin, so each of the 2000 layers holds 100 lines.
                line->setLayer(layerIds[std::size_t(i) % layerIds.size()]);
                model->appendOdDbEntity(line);
            }
        }

        QElapsedTimer timer;
        qint64 showMs = -1;
        qint64 toggleMs = -1;
        timer.start();
        auto* dialog = new OdaLayerPropManagerDlg(db);
        // A zero-delay timer fires only once runModal's loop is running, so showMs spans
        // construction up to that loop's first pass.
        QTimer::singleShot(0, [&] {
            showMs = timer.elapsed();
            QTreeWidget* list = dialog->layerList();
            list->selectAll();
            QElapsedTimer toggle;
            toggle.start();
            dialog->clickCell(0, OdaLayerPropManagerDlg::OnColumn);
            // Pending events are processed so the toggle's queued work falls inside the timed
            // span.
            QCoreApplication::processEvents();
            toggleMs = toggle.elapsed();
            // Rejecting ends runModal so the thumbnail timing can follow.
            dialog->reject();
        });
        dialog->runModal();
        delete dialog;
        std::printf("layer manager, 2000 layers, 200000 entities: shown in %lld ms, On toggled on every row in %lld ms\n",
                    static_cast<long long>(showMs), static_cast<long long>(toggleMs));
    }
    {
        const QString path = QStringLiteral(SKETVON_SAMPLE_DIR) + QStringLiteral("/2018/Dynblocks.dwg");
        CPreviewDIB preview;
        QElapsedTimer timer;
        const int runs = 20;
        timer.start();
        for (int i = 0; i < runs; ++i)
            preview.LoadFile(path);
        // The time is the mean over the 20 reads, and only the last read's bitmap is checked.
        std::printf("thumbnail of %s: %.2f ms a read (%d reads), %s\n", qPrintable(path),
                    double(timer.nsecsElapsed()) / 1e6 / runs, runs,
                    preview.thumbnail().bmp.isEmpty() ? "none found" : "bitmap");
    }
    odUninitialize();
    return 0;
}
