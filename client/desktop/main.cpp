/*
 * Runs the event loop unless isRunning() holds or start() fails.
 */
#include "TRVApplication.h"

int main(int argc, char* argv[])
{
    Brevik::Pav::TRVDesktop::TRVApplication app(argc, argv);
    if (app.isRunning())
        return 0;
    if (!app.start())
        return 0;
    return app.exec();
}
