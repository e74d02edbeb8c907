// "Select objects:" over the generated drawing of the drawing benchmarks at
// 1600 x 1000, answered by a scripted stream: ALL, a crossing box over about a tenth
// of the view, and Remove then ALL on a full selection; each timed from the first
// answer to the device's update that paints the highlight. The processor time of the
// same span is given too (on a shared machine the elapsed time also counts others'
// work), and how many entities were drawn again meanwhile.
//
//   bench_viewer_select [--entities N]

#include "EditorFixture.h"
#include "ExDbCommandContext.h"
#include "GeneratedDrawing.h"
#include "OdAbstractViewPE.h"
#include "OdRxSystemServices.h"
#include "ScriptedIO.h"
#include "StepFigures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <ctime>

namespace {

double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

using namespace EditorTest;
using CommandsTest::Answer;
using CommandsTest::ScriptedIO;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    long entities = 200000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == QLatin1String("--entities") && i + 1 < args.size())
            entities = args[++i].toLong();
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    try {
        OdDbDatabasePtr db = BenchDrawing::generate(services(), entities);
        Screen screen;
        if (!screen.open(db, 1600, 1000)) {
            std::fprintf(stderr, "no graphics device\n");
            return 1;
        }
        OdGsView* view = screen.layout->activeView();
        OdAbstractViewPE::cast(view)->zoomExtents(view);
        screen.layout->update();
        const OdGeMatrix3d toWorld = view->eyeToWorldMatrix();
        auto at = [&](double fx, double fy) {
            return toWorld * OdGePoint3d((fx - 0.5) * view->fieldWidth(), (fy - 0.5) * view->fieldHeight(), 0.0);
        };
        OdStaticRxObject<ScriptedIO> io;
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, db, nullptr);
        QElapsedTimer clock;
        auto timed = [&](const char* name, const OdDbSelectionSet* start) {
            const OdUInt64 records = BenchSteps::mainRecords(view);
            const double processor = processorMs();
            clock.restart();
            OdDbSelectionSetPtr set = context->select(OdString(), 0x40, start);
            screen.layout->update();
            std::printf("%-14s %8lld ms  (processor %6.0f ms)  %u selected, %llu drawn again\n", name,
                        static_cast<long long>(clock.elapsed()), processorMs() - processor, set->numEntities(),
                        static_cast<unsigned long long>(BenchSteps::mainRecords(view) - records));
            return set;
        };
        auto unlight = [&](OdDbSelectionSet* set) {
            context->highlight(set, false);
            screen.layout->update();
        };

        io << "ALL" << Answer::empty();
        OdDbSelectionSetPtr all = timed("ALL", nullptr);
        unlight(all);

        io.reset();
        io << "C" << Answer::pointAt(at(0.65, 0.35)) << Answer::pointAt(at(0.35, 0.68)) << Answer::empty();
        unlight(timed("crossing box", nullptr));

        io.reset();
        io << "ALL" << Answer::empty();
        OdDbSelectionSetPtr full = context->select(OdString(), 0x40);
        screen.layout->update();
        io.reset();
        io << "R" << "ALL" << Answer::empty();
        timed("R then ALL", full);
        screen.close();
    } catch (const OdError& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}
