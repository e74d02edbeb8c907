// The viewer program, started by the client with eight positional arguments: the
// local drawing, the access token (empty: it comes in SKETVON_ACCESS_TOKEN), the
// workspace and file ids, the user's id and name, the file name and its revision.

#include "FirstPaintReport.h"
#include "LaunchArguments.h"
#include "SketvonApp.h"
#include "StartReport.h"

#include <QElapsedTimer>

#include <memory>

int main(int argc, char** argv)
{
    // Before the application object exists: Qt would take options out of the
    // arguments, and the environment is changed while no thread runs yet.
    QElapsedTimer sinceStart;
    sinceStart.start();
    const LaunchArguments launch = takeLaunchArguments(argc, argv);

    // Every window is painted by QPainter: without this the first window asks the
    // display for OpenGL visuals, which loads the whole GL driver stack before the
    // splash can show.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    // Qt gets the program name alone: the client's values are never Qt options.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    CSketvonApp app(qtArgc, qtArgv, launch.arguments, launch.token);

    std::unique_ptr<StartReport> report = StartReport::fromEnvironment(app);
    std::unique_ptr<FirstPaintReport> paintReport = FirstPaintReport::fromEnvironment(app, sinceStart);
    const int code = app.run();
    if (report)
        report->finish(code);
    if (paintReport)
        paintReport->finish(code);
    return code;
}
