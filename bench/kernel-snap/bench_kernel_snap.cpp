// The editor's object snap on the generated drawing of the drawing benchmarks at
// 1600 x 1000: 2000 cursor positions along a path, at the drawing's extents and at
// two closer zooms, with the masks 0x006 and 0x7FE and a base point; the median,
// 99th percentile and maximum of one snap, and of a left click and a wheel step
// (without repainting) for reference.
//
//   bench_kernel_snap [--entities N] [--positions N]

#include "EditorFixture.h"
#include "ExGlobal.h"
#include "GeneratedDrawing.h"
#include "OdAbstractViewPE.h"
#include "OdRxSystemServices.h"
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

// A point tracker that draws nothing and ignores every value it is given. The snap reads only
// basePoint(), which returns whatever is in base.
class BaseTracker : public OdEdPointDefTracker {
public:
    // Set to the extents target before snapping starts and left there through every zoom and mask,
    // so each pass snaps against the same base point.
    OdGePoint3d base;
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d&) override {}
    OdGePoint3d basePoint() const override { return base; }
};

// Prints one result row: the label padded to 44 columns, the sample count, and the median, 99th
// percentile and maximum that figuresOf computed, all in milliseconds.
void print(const char* what, const Figures& f, std::size_t n)
{
    std::printf("%-44s n=%5zu  median %8.3f ms  p99 %8.3f ms  max %8.3f ms\n", what, n, f.median, f.p99, f.max);
}

// Device pixels along a wavy diagonal across the view.
std::vector<std::pair<int, int>> cursorPath(int count, int width, int height)
{
    // t runs from 0 to 1 over the path. std::max(1, count - 1) keeps a single position from
    // dividing by zero (t stays 0), and a count of 0 gives an empty path.
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / std::max(1, count - 1);
        const int x = int(40 + t * (width - 80));
        // x crosses from 40 to width - 40. y makes three full sine periods (6π) around the middle
        // row with an amplitude of height/2 - 40. At 1000 pixels high and t = 1/12, sin is 1 and y
        // = 500 + 460 = 960.
        const int y = int(height / 2 + (height / 2 - 40) * std::sin(t * 6.0 * M_PI));
        path.emplace_back(x, y);
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    // Forces the offscreen platform only when none is set, so the benchmark runs without a display
    // but a caller can still pick another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    long entities = 200000;
    int positions = 2000;
    const QStringList args = app.arguments();
    // Unknown arguments are skipped, and a flag given as the last argument has no value and is
    // ignored. Text that does not parse as a number becomes 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--entities") && i + 1 < args.size())
            entities = args[++i].toLong();
        else if (args[i] == QLatin1String("--positions") && i + 1 < args.size())
            positions = args[++i].toInt();
    }
    // The system services must be initialised before the drawing is generated; odUninitialize at
    // the end pairs with this call on both the normal and the error path.
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    try {
        const int width = 1600;
        const int height = 1000;
        QElapsedTimer clock;
        clock.start();
        OdDbDatabasePtr db = BenchDrawing::generate(services(), entities);
        std::printf("generated %ld entities in %lld ms\n", entities, static_cast<long long>(clock.elapsed()));
        Screen screen;
        if (!screen.open(db, width, height)) {
            std::fprintf(stderr, "no graphics device\n");
            return 1;
        }
        OdGsView* view = screen.layout->activeView();
        // Fits the whole drawing into the view. The timed update that follows is the first paint
        // at that zoom.
        OdAbstractViewPE::cast(view)->zoomExtents(view);
        clock.restart();
        screen.layout->update();
        std::printf("first paint %lld ms\n", static_cast<long long>(clock.elapsed()));
        // The extents view is saved so that each zoom below can be rebuilt from it rather than
        // from whatever state the previous pass left.
        const OdGePoint3d extentsTarget = view->target();
        const double extentsWidth = view->fieldWidth();
        const double extentsHeight = view->fieldHeight();

        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        ctx.io.db = db;
        OdExEditorObject* editor = ExGlobal::getViewEditor(viewKey(1));
        // The editor is bound to the screen's layout and the command context before the tracker is
        // set. initSnapping receives that same tracker, so the snap draws its base point from it.
        editor->initialize(screen.layout, &ctx, viewKey(1));
        OdStaticRxObject<BaseTracker> tracker;
        tracker.base = extentsTarget;
        editor->setTracker(&tracker);
        editor->initSnapping(editor->activeTopView(), &tracker);

        const std::vector<std::pair<int, int>> path = cursorPath(positions, width, height);
        // Each factor divides the extents field. At 8 the field is one eighth as wide and high, so
        // the same pixel path crosses one eighth of the drawing.
        const std::pair<const char*, double> zooms[3] = {{"extents", 1.0}, {"8x closer", 8.0}, {"64x closer", 64.0}};
        std::vector<double> all;
        for (const auto& [zoomName, factor] : zooms) {
            // A plan view, with the eye one unit above the extents target along Z and Y up. The
            // update afterwards brings the graphics state up to date before any snap is timed.
            view->setView(extentsTarget + OdGeVector3d::kZAxis, extentsTarget, OdGeVector3d::kYAxis,
                          extentsWidth / factor, extentsHeight / factor);
            screen.layout->update();
            for (const OdUInt32 mask : {0x006u, 0x7FEu}) {
                // Turns snapping on with this mask. Each mask gets a full pass over the path at
                // the current zoom.
                editor->setSnapModes(true, mask);
                std::vector<double> ms;
                ms.reserve(path.size());
                int snapped = 0;
                for (const auto& [x, y] : path) {
                    // The pixel is converted to a world point before the clock restarts, so the
                    // timed span holds only the snap.
                    OdGePoint3d point = editor->toEyeToWorld(x, y);
                    const OdGePoint3d cursor = point;
                    clock.restart();
                    // snap rewrites point in place when it finds a snap point.
                    editor->snap(point, nullptr);
                    ms.push_back(double(clock.nsecsElapsed()) / 1e6);
                    // A point that moved counts as snapped. The count appears in the row's label.
                    if (!point.isEqualTo(cursor))
                        ++snapped;
                }
                // all gathers the samples of every zoom and mask: 3 zooms × 2 masks × 2000
                // positions gives 12000 samples at the default settings.
                all.insert(all.end(), ms.begin(), ms.end());
                char what[96];
                std::snprintf(what, sizeof what, "snap, %s, mask 0x%03X (%d snapped)", zoomName, mask, snapped);
                print(what, figuresOf(ms), ms.size());
            }
        }
        print("snap, all", figuresOf(all), all.size());
        // Snapping is shut down and the tracker detached before the clicks, so those runs do not
        // go through the benchmark's tracker.
        editor->uninitSnapping(editor->activeTopView());
        editor->setTracker(nullptr);

        view->setView(extentsTarget + OdGeVector3d::kZAxis, extentsTarget, OdGeVector3d::kYAxis, extentsWidth / 8.0,
                      extentsHeight / 8.0);
        screen.layout->update();
        std::vector<double> clicks;
        // Every tenth path position: 2000 positions give 200 clicks, and the wheel loop below
        // gives 200 steps.
        for (std::size_t i = 0; i < path.size(); i += 10) {
            clock.restart();
            editor->OnMouseLeftButtonClick(0, path[i].first, path[i].second, nullptr);
            clicks.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        print("left click (no repaint), 8x closer", figuresOf(clicks), clicks.size());
        // Clears any selection the clicks made before the wheel steps are timed.
        editor->unselect();
        std::vector<double> wheels;
        for (std::size_t i = 0; i < path.size(); i += 10) {
            clock.restart();
            // (i / 10) % 2 alternates +120 and -120 (i = 0 gives +120, i = 10 gives -120), so the
            // view zooms in and back out instead of drifting away from the 8x zoom.
            editor->OnMouseWheel(0, path[i].first, path[i].second, (i / 10) % 2 ? -120 : 120);
            wheels.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        print("wheel step (no repaint)", figuresOf(wheels), wheels.size());

        // The editor is torn down, its registration removed and the context's data cleared before
        // the screen closes. All of this happens before odUninitialize.
        editor->uninitialize();
        ExGlobal::removeViewEditor(viewKey(1));
        ctx.data.clear();
        screen.close();
    } catch (const OdError& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}
