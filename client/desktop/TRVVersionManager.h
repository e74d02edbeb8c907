#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVController {
class BVersionUpdater;
}
namespace TRVDesktop {

class AMainWindow;

// The program's side of self-update: checks for a newer release within a time limit,
// asks the user when one is known, downloads its installer and hands it to the desktop,
// then ends the client. One per start of the client. GUI thread only.
class TRVVersionManager : public QObject
{
    Q_OBJECT
public:
    // The version of this client, as the release document compares it.
    static const QString CURRENT_VERSION;

    explicit TRVVersionManager(AMainWindow* mainWindow, QObject* parent = nullptr);
    ~TRVVersionManager() override;

    // Starts one check; it answers once by versionAvailable, at the latest when the
    // time limit runs out (then without a new version).
    void checkNewVersion();
    // Whether the last check ended without an answer: its request failed or the time
    // limit ran out first. An answer naming no newer release is not a failure.
    bool isLastCheckFailed() const { return mLastCheckFailed; }
    // Whether a check has been started and has not answered yet.
    bool isChecking() const { return mChecking; }

    // Asks the user when a newer release is known. True when the caller must not go on:
    // the installer was handed over or a forced update was refused (the client ends).
    bool runUpdateDialog(QWidget* parent);
    // Downloads the installer under a progress dialog and hands it over.
    void runDownloadDialog(QWidget* parent);

    // The release document's address: the setting, else the collaboration host's.
    static QString releaseInfoUrl();

    TRVController::BVersionUpdater* getUpdater() const { return mUpdater; }

    // What ends the client; the main window's exitApp unless replaced (tests).
    void setExitHandler(std::function<void()> handler) { mExitHandler = std::move(handler); }

signals:
    void versionAvailable(bool hasNewVersion, const QString& newVersion, bool forceUpdate);
    void downloadNewVersionProgressUpdated(bool statusOk, int value);

public slots:
    bool updateNewVersion();
    void cancelUpdateNewVersion();

private slots:
    void slotCheckNewVersionFinished(bool hasNewVersion, const QString newVersion, bool forceUpdate);
    void slotCheckNewVersionTimeout();
    void slotDownloadNewVersionProgressUpdated(bool statusOk, int value);

private:
    void endCheck();
    void connectDownloadProgress();
    // Hands the verified installer to the desktop; false when there is none or the
    // desktop did not take it.
    bool handOverInstaller() const;
    void showHandOverFailure(QWidget* parent) const;
    void exitClient();

    AMainWindow* mMainWindow = nullptr;
    TRVController::BVersionUpdater* mUpdater = nullptr;
    QTimer mTimer;
    bool mChecking = false;
    bool mLastCheckFailed = false;
    // A download this manager started and has not seen end; reports outside one (the
    // end report of a cancelled download) are not passed on.
    bool mDownloading = false;
    std::function<void()> mExitHandler;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
