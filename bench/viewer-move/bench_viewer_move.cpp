// MoveStretch over the generated drawing of the drawing benchmarks at 1600 x 1000, run
// through the command stack with a stream that answers as a user would: a window
// around about 2,000 and then about 20,000 entities, a base point, then 200 cursor
// steps before the target is clicked. Figures: the set-up of the drag (the copies
// made and shown, from the base point's answer to the first paint), one cursor step (the
// copies' new place and the device's repaint: the median and 99th percentile), the
// move itself (from the target's answer to the command's end), and how often the
// drawing's own model drew its entities again during the steps (it should not).
//
//   bench_viewer_move [--entities N] [--steps N]

#include "EditorFixture.h"
#include "ExDbCommandContext.h"
#include "GeneratedDrawing.h"
#include "OdAbstractViewPE.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdRxSystemServices.h"
#include "SketvonCommands.h"
#include "StepFigures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace EditorTest;
using namespace BenchSteps;

namespace {

// Answers the command's prompts and times the drag.
class DragIO : public OdEdBaseIO {
public:
    OdGsLayoutHelper* layout = nullptr;
    OdGePoint3d corners[2];
    OdGePoint3d base;
    OdGePoint3d target;
    int steps = 200;

    std::vector<double> stepMs;
    double setupMs = 0.0;
    OdUInt64 redrawn = 0;
    std::size_t copies = 0;
    QElapsedTimer clock;

    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
    OdString getString(const OdString&, int, OdEdStringTracker*) override { throw OdEdCancel(); }
    void putString(const OdString&) override {}

    OdGePoint3d getPoint(const OdString&, int, OdEdPointTracker* tracker) override
    {
        switch (m_answer++) {
        // A window, typed as its keyword: a pick in a dense drawing would hit an entity.
        case 0: throw OdEdOtherInput(OD_T("W"));
        case 1: return corners[0];
        case 2: return corners[1];
        case 3: throw OdEdEmptyInput();
        case 4:
            clock.restart();
            return base;
        case 5: {
            if (auto* transform = dynamic_cast<TransformTracker*>(tracker))
                copies = transform->dragEntities().size();
            OdGsView* view = layout->activeView();
            tracker->addDrawables(view);
            layout->update();
            setupMs = double(clock.nsecsElapsed()) / 1e6;
            const OdUInt64 before = mainRecords(view);
            for (int i = 1; i <= steps; ++i) {
                const double t = double(i) / steps;
                const OdGePoint3d cursor = base + (target - base) * t +
                                           OdGeVector3d(0.0, std::sin(t * 6.0 * M_PI), 0.0) * (target - base).length() * 0.1;
                QElapsedTimer step;
                step.start();
                tracker->setValue(cursor);
                view->invalidateOverlays();
                layout->update();
                stepMs.push_back(double(step.nsecsElapsed()) / 1e6);
            }
            redrawn = mainRecords(view) - before;
            tracker->removeDrawables(view);
            clock.restart();
            return target;
        }
        default: throw OdEdCancel();
        }
    }

private:
    int m_answer = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    long entities = 200000;
    int steps = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--entities") && i + 1 < args.size())
            entities = args[++i].toLong();
        else if (args[i] == QLatin1String("--steps") && i + 1 < args.size())
            steps = args[++i].toInt();
    }
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder())
        odedRegCmds()->addCommand(command);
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
        OdAbstractViewPE::cast(view)->zoomExtents(view);
        clock.restart();
        screen.layout->update();
        std::printf("first paint %lld ms\n", static_cast<long long>(clock.elapsed()));
        const OdGeMatrix3d toWorld = view->eyeToWorldMatrix();
        auto at = [&](double fx, double fy) {
            return toWorld * OdGePoint3d((fx - 0.5) * view->fieldWidth(), (fy - 0.5) * view->fieldHeight(), 0.0);
        };

        // Windows around about 2,000 and about 20,000 entities.
        for (const double side : {0.077, 0.245}) {
            OdStaticRxObject<DragIO> io;
            io.layout = screen.layout.get();
            io.steps = steps;
            io.corners[0] = at(0.5 - side / 2, 0.5 - side / 2);
            io.corners[1] = at(0.5 + side / 2, 0.5 + side / 2);
            io.base = at(0.5, 0.5);
            io.target = at(0.6, 0.45);
            ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, db, nullptr);
            db->startUndoRecord();
            odedRegCmds()->executeCommand(OD_T("MoveStretch"), context);
            const double moveMs = double(io.clock.nsecsElapsed()) / 1e6;
            const Figures f = figuresOf(io.stepMs);
            std::printf("window %4.1f %%: %6zu copies  %zu steps  set-up %8.1f ms  step median %7.2f ms  p99 %7.2f ms  "
                        "max %7.2f ms  move %8.1f ms  drawing's entities drawn again during the steps: %llu\n",
                        side * side * 100.0, io.copies, io.stepMs.size(), io.setupMs, f.median, f.p99, f.max, moveMs,
                        static_cast<unsigned long long>(io.redrawn));
            // The drawing as it was for the next window.
            db->undo();
            screen.layout->update();
        }
        screen.close();
    } catch (const OdError& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description().toQString()));
        result = 1;
    }
    for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder())
        odedRegCmds()->removeCmd(command);
    odUninitialize();
    return result;
}
