#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;
class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
class ACloudWorld;
}
namespace TRVDesktop {

class AMainWindow;
class TRVStartupParameters;
class TRVVersionManager;

// The client program's application object. One client runs per user session: a
// second start hands its last argument to the running client over a local socket
// that only this user can reach, and ends. The running client then logs in anew when
// "configuration.ini" is present, else brings its window forward.
//
// It owns the objects of a running client (start-up parameters, world, main window,
// version manager), builds them in start and tears them down in reverse order. A
// restart asked for while a dialog, menu or other nested event loop of the client
// runs would delete objects still in use: it is remembered once and runs from the
// main loop when the last nested loop has closed.
class TRVApplication : public QApplication
{
    Q_OBJECT
public:
    TRVApplication(int& argc, char** argv);
    ~TRVApplication() override;

    // The running application object, or null when the process runs another one (tests).
    static TRVApplication* instance();

    // The socket's address: the fixed name in the user's runtime folder.
    static QString serverName();

    bool start();

    // The one main loop. It hides QApplication::exec so that a remembered restart
    // knows when it runs from the main loop and is dropped once the loop has ended.
    int exec();

    TRVStartupParameters* getStartupParameters() const { return mStartupParameters; }
    TRVStudio::ACloudWorld* getWorld() const { return mWorld; }
    AMainWindow* getMainWindow() const { return mMainWindow; }
    TRVVersionManager* getVersionManager() const { return mVersionManager; }
    bool isRunning() const { return mRunning; }
    bool isRestartPending() const { return mRestartPending; }
    QLocalServer* getLocalServer() const { return mLocalServer; }

public slots:
    void newLocalConnection();

private slots:
    void runPendingRestart();

private:
    void installQtTranslations();
    void sendToRunningInstance();
    void listen();
    void releaseObjects();
    void showExistingWindow();
    void handleLocalWord(const QString& received);
    void requestRestart();
    bool canRestartNow() const;
    int mainLoopLevel() const;

    QLocalServer* mLocalServer = nullptr;
    bool mRunning = false;
    TRVStartupParameters* mStartupParameters = nullptr;
    TRVStudio::ACloudWorld* mWorld = nullptr;
    AMainWindow* mMainWindow = nullptr;
    TRVVersionManager* mVersionManager = nullptr;

    bool mInMainLoop = false;
    int mStartDepth = 0;
    bool mRestartPending = false;
    QTimer* mRestartTimer = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
