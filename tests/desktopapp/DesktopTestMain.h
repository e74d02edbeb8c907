#pragma once

// The main function of the program's tests: like TRV_TEST_MAIN, but qApp is the
// program's own application object. Before it is built the test gets private folders:
// a runtime folder (mode 0700) for the single-instance socket, and an empty folder in
// place of the program's folder for "configuration.ini".

#include "TRVApplication.h"
#include "TRVStartupParameters.h"
#include "TestMain.h"

#include <QTemporaryDir>

namespace TrvTest {

struct DesktopTestFolders
{
    QTemporaryDir runtime;
    QTemporaryDir configuration;

    bool prepare()
    {
        if (!runtime.isValid() || !configuration.isValid())
            return false;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        Brevik::Pav::TRVDesktop::TRVStartupParameters::setConfigurationFolder(configuration.path());
        return true;
    }
};

inline DesktopTestFolders& desktopTestFolders()
{
    static DesktopTestFolders folders;
    return folders;
}

} // namespace TrvTest

#define TRV_DESKTOP_TEST_MAIN(TestObject)                                                                              \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);                                 \
        if (!TrvTest::desktopTestFolders().prepare())                                                                  \
            return 1;                                                                                                  \
        Brevik::Pav::TRVDesktop::TRVApplication app(argc, argv);                                                      \
        TRV_TEST_KEEP_SCREENS();                                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TrvTest::finish(TrvTest::exec(&tc, argc, argv));                                                       \
    }
