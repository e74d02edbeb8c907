#pragma once

#include <QObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BVersionUpdateManager;

// Checks whether a newer release of the client exists and downloads its installer into
// the client's private temporary folder. Runs on the thread that made it.
class BVersionUpdater : public QObject {
    Q_OBJECT
public:
    explicit BVersionUpdater(QObject* parent = nullptr);
    ~BVersionUpdater() override;

    void checkNewVersion(const QString& releaseInfoUrl, const QString& currentVersion);
    // False when no newer release is known; otherwise the download starts and its outcome
    // arrives by downloadNewVersionProgressUpdated.
    bool updateNewVersion();
    void cancelUpdateNewVersion();

    QString getNewVersion() const { return mNewVersion; }
    QString getNewVersionUrl() const { return mNewVersionUrl; }
    // The installer's path; the file exists there only once a download has succeeded.
    QString getInstallFile() const { return mInstallFile; }
    bool getIsForceUpdate() const { return mForceUpdate; }
    // Whether the last check ended without an answer (no document, an error status, a
    // document that could not be read), as opposed to an answer naming no newer release.
    bool isLastCheckFailed() const { return mLastCheckFailed; }

    // The file name the installer of a release is stored under: the last element of its
    // address when that ends with ".exe", else "TRVDesktopSetup-<version>.exe". Empty when
    // the result would not be a single plain file name.
    static QString installerFileName(const QString& url, const QString& version);

signals:
    void versionAvailable(bool hasNewVersion, const QString& newVersion, bool forceUpdate);
    // While the download runs: (true, 0..99). At its end, once: (ok, 100); the installer
    // exists at getInstallFile only after (true, 100).
    void downloadNewVersionProgressUpdated(bool statusOK, int value);

private slots:
    void slotCheckNewVersionFinished(bool ok, const QString& version, const QString& url, bool forceUpdate);
    void slotDownloadNewVersionFinished(bool ok);
    void slotDownloadNewVersionPrgress(qint64 received, qint64 total);

private:
    void init();
    void downloadNewVersion();

    BVersionUpdateManager* mManager = nullptr;
    QString mCurrentVersion;
    QString mNewVersion;
    QString mNewVersionUrl;
    bool mForceUpdate = false;
    bool mLastCheckFailed = false;
    QString mInstallFile;
    QString mNewVersionDigest;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
