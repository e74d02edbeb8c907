// The markup tag preview following the cursor over the generated drawing of the
// drawing benchmarks at 1600 x 1000: 500 cursor steps per shape, one step being the
// shape recomputed from the first point and the cursor and the device's update (the
// repaint of the shape's overlay); the median, 99th percentile and maximum of one
// step, the overlay and main painting passes, and how often the drawing's own model
// drew its entities again meanwhile (it should not).
//
//   bench_viewer_markup_preview [--entities N] [--steps N]

#include "EditorFixture.h"
#include "GeneratedDrawing.h"
#include "GsQtDevice.h"
#include "Markup.h"
#include "OdAbstractViewPE.h"
#include "OdDbEllipse.h"
#include "OdDbPolyline.h"
#include "OdRxSystemServices.h"
#include "TagCommands.h"
#include "StepFigures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace EditorTest;
using namespace BenchSteps;

namespace {

} // namespace

// Runs the five shapes in turn over one generated drawing and one screen, and prints one line of
// figures per shape. It returns 1 when an OdError escapes, and 0 when every shape finishes.
int main(int argc, char** argv)
{
    // With no display platform named, Qt uses its offscreen platform, so the benchmark can run
    // without a display; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    long entities = 200000;
    int steps = 500;
    const QStringList args = app.arguments();
    // A flag as the last argument, with no value after it, is ignored. A value that does not parse
    // becomes 0 through toLong or toInt.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--entities") && i + 1 < args.size())
            entities = args[++i].toLong();
        else if (args[i] == QLatin1String("--steps") && i + 1 < args.size())
            steps = args[++i].toInt();
    }
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    InitMarkupPen();
    int result = 0;
    try {
        const int width = 1600;
        const int height = 1000;
        QElapsedTimer clock;
        clock.start();
        // The clock first times generation alone, then is restarted for the first paint and for
        // each step.
        OdDbDatabasePtr db = BenchDrawing::generate(services(), entities);
        std::printf("generated %ld entities in %lld ms\n", entities, static_cast<long long>(clock.elapsed()));
        Screen screen;
        if (!screen.open(db, width, height)) {
            std::fprintf(stderr, "no graphics device\n");
            return 1;
        }
        OdGsView* view = screen.layout->activeView();
        // The view is zoomed to the drawing's extents before the first paint, and toWorld is read
        // only after this zoom, so the points from at fall inside what is shown.
        OdAbstractViewPE::cast(view)->zoomExtents(view);
        clock.restart();
        screen.layout->update();
        std::printf("first paint %lld ms\n", static_cast<long long>(clock.elapsed()));
        const OdGeMatrix3d toWorld = view->eyeToWorldMatrix();
        // Maps a fraction of the view's field to a world point, with 0.5, 0.5 at the centre. For
        // example, fx 0.1 lies (0.1 - 0.5) × fieldWidth = 0.4 field widths to one side of the
        // centre.
        auto at = [&](double fx, double fy) {
            return toWorld * OdGePoint3d((fx - 0.5) * view->fieldWidth(), (fy - 0.5) * view->fieldHeight(), 0.0);
        };
        // This is null when the screen's device is not a GsQtDevice. The before and after
        // statistics are then both default-constructed, so the pass counts printed are differences
        // of defaults.
        auto* device = dynamic_cast<DrawingRuntime::GsQtDevice*>(screen.device.get());

        // Each shape gets a fresh polyline and ellipse but draws with only one of them: the
        // ellipse for "circle", the polyline for the others.
        for (const char* kind : {"arrow", "rectangle", "circle", "rect cloud", "ellipse cloud"}) {
            const std::string name(kind);
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
            OdDbEntity* entity = name == "circle" ? static_cast<OdDbEntity*>(ellipse.get()) : polyline.get();
            entity->setColor(markupPenColor());
            // The callback captures polyline and ellipse by reference. Both are declared before
            // the tracker in the same scope, so they are destroyed after it.
            Cr3PointTracker tracker(entity, [&](const OdGePoint3d& f, const OdGePoint3d& c) {
                if (name == "arrow")
                    setArrowGeometry(f, c, polyline.get());
                else if (name == "rectangle")
                    setRectGeometry(f, c, polyline.get());
                else if (name == "circle")
                    setCircleGeometry(f, c, ellipse.get());
                else if (name == "rect cloud")
                    setRectCloudGeometry(f, c, polyline.get());
                else
                    setEllipseCloudGeometry(f, c, polyline.get());
            });
            tracker.addDrawables(view);
            // The first point stays fixed at 0.1, 0.2 of the view. hasFirst lets each setValue
            // rebuild the shape from this point and the cursor.
            tracker.firstPoint = at(0.1, 0.2);
            tracker.hasFirst = 1;
            // This paint puts the overlay on screen before the baseline is taken, so its cost
            // falls outside the steps and the pass counts.
            screen.layout->update();
            const OdUInt64 before = mainRecords(view);
            const DrawingRuntime::GsPaintStats statsBefore = device ? device->paintStats() : DrawingRuntime::GsPaintStats();
            std::vector<double> ms;
            ms.reserve(std::size_t(steps));
            for (int i = 0; i < steps; ++i) {
                // t runs from 0 to 1 inclusive. The max keeps steps = 1 from dividing by zero,
                // which gives t = 0. With 500 steps, i = 499 gives t = 1.
                const double t = double(i) / std::max(1, steps - 1);
                // The cursor moves from 0.15 to 0.95 across the view while it swings from 0.1 to
                // 0.9 the other way over three sine periods. For example, t = 1/12 gives sin(π/2)
                // = 1, so fy = 0.9.
                const OdGePoint3d cursor = at(0.15 + 0.8 * t, 0.5 + 0.4 * std::sin(t * 6.0 * M_PI));
                clock.restart();
                tracker.setValue(cursor);
                screen.layout->update();
                ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            // The count is taken before the drawables are removed, so the removal's repaint does
            // not add to the "drawn again" figure.
            const OdUInt64 redrawn = mainRecords(view) - before;
            const DrawingRuntime::GsPaintStats statsAfter = device ? device->paintStats() : DrawingRuntime::GsPaintStats();
            // The shape is taken off and the view repainted, so the next shape starts from the
            // bare drawing.
            tracker.removeDrawables(view);
            screen.layout->update();
            const Figures f = figuresOf(ms);
            std::printf("%-13s steps=%4d  median %8.3f ms  p99 %8.3f ms  max %8.3f ms  main passes %llu  overlay "
                        "passes %llu  drawing's entities drawn again: %llu\n",
                        kind, steps, f.median, f.p99, f.max,
                        static_cast<unsigned long long>(statsAfter.mainPasses - statsBefore.mainPasses),
                        static_cast<unsigned long long>(statsAfter.overlayPasses - statsBefore.overlayPasses),
                        static_cast<unsigned long long>(redrawn));
        }
        screen.close();
    } catch (const OdError& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}
