// Writes the generated drawing of `count` entities twice (the second moved by
// (1000, 500)), opens both as the comparison's drawings and prints the time from the
// compare command to the first paint of the result's view:
//   bench_compare_command [count=20000]
// Run it offscreen from a Release build without sanitizers.

#include "CommandRouter.h"
#include "GeneratedDrawing.h"
#include "MainFrm.h"
#include "OdDbDxfWriter.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// A single static set of host services that every generated drawing is created with; it lives
// until the program ends.
OdDbHostAppServices& services()
{
    static OdStaticRxObject<OdDbHostAppServices> plain;
    return plain;
}

} // namespace

int main(int argc, char* argv[])
{
    // atol gives 0 for a non-numeric argument, and the check below rejects that.
    const long count = argc > 1 ? std::atol(argv[1]) : 20000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_compare_command [count]\n");
        return 2;
    }
    // The application is given only the program name, so it never sees the count argument.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp app(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    QTemporaryDir dir;
    // Set before InitInstance so that the application's settings are read and written inside the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    if (!dir.isValid() || !app.InitInstance())
        return 1;
    app.mainFrame()->resize(1280, 800);
    app.mainFrame()->show();
    // Side 0 is the source drawing; side 1 is the destination, the same drawing with every
    // model-space entity moved by (1000, 500).
    for (int side = 0; side < 2; ++side) {
        OdDbDatabasePtr db = BenchDrawing::generate(services(), count);
        if (side == 1) {
            OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
            const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(1000.0, 500.0, 0.0));
            for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
                OdDbEntityPtr entity = it->objectId().safeOpenObject(OdDb::kForWrite);
                entity->transformBy(shift);
            }
        }
        const QString path = dir.filePath(side == 0 ? QStringLiteral("source.dxf") : QStringLiteral("dest.dxf"));
        // Each drawing is written to DXF and opened as an ordinary document, then registered as
        // the comparison drawing for its side.
        odDbWriteDxf(db.get(), OdString(path));
        app.SetCompareDoc(side, qobject_cast<CSketvonDoc*>(app.openDocumentFile(path)));
        if (!app.GetCompareDoc(side))
            return 1;
    }
    // Handles the events queued by opening both documents, so that this work is not counted in the
    // timing.
    QApplication::processEvents();

    QElapsedTimer timer;
    qint64 routed = 0;
    qint64 painted = -1;
    // Fires on every view paint but keeps only the first paint of the result document's view
    // (compare document 2). It then quits the event loop on its next turn.
    CSketvonView::paintedHook() = [&](CSketvonView* view) {
        CSketvonDoc* result = app.GetCompareDoc(2);
        if (painted < 0 && result && view == result->GetView()) {
            painted = timer.nsecsElapsed();
            QTimer::singleShot(0, &app, &QApplication::quit);
        }
    };
    // The command is routed from inside the running event loop. routed is the time until route
    // returns; painted, set by the hook, is the time until the result's first paint.
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        app.commandRouter().route(CMainFrame::CompareBeginCommand);
        routed = timer.nsecsElapsed();
    });
    // Ten-minute guard: if the result is never painted, painted stays -1 and the program exits
    // with 1.
    QTimer::singleShot(600000, &app, &QApplication::quit);
    app.exec();
    // Cleared before shutdown because the hook captures this function's locals by reference.
    CSketvonView::paintedHook() = nullptr;
    std::printf("compare command 2 x %ld: command %.1f ms, first paint of the result %.1f ms\n", count, routed / 1e6,
                painted / 1e6);
    app.ExitInstance();
    return painted < 0 ? 1 : 0;
}
