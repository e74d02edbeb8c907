#pragma once

#include <QPointer>
#include <QString>
#include <QThread>

class QFile;

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;
class BDownloadFileHandler;

// Owner of the update requests. It is a thread object whose thread is never started: its
// requests and signals run on the thread that made it.
//
// Both documents are fetched only over verified https and only from the configured
// service hosts. The installer goes into a partial file created exclusively beside its
// final name; it takes that name only when the whole body arrived and, when the release
// document gave a digest, matches it. A failed or cancelled download leaves no file.
class BVersionUpdateManager : public QThread {
    Q_OBJECT
public:
    explicit BVersionUpdateManager(QObject* parent = nullptr);
    ~BVersionUpdateManager() override;

    void queryLatestVersion(const QString& releaseInfoUrl, const QString& currentVersion);
    // installFile: the final path; sha256: the expected digest in hex, empty for none.
    void downloadLatestVersion(const QString& url, const QString& installFile, const QString& sha256);

    // The installer digest named by the last successful check, empty when none.
    const QString& getLatestDigest() const { return mLatestDigest; }

    // https, and a host (with its port) that is one of the configured service hosts.
    static bool isAllowedAddress(const QString& url);

    // Reply callbacks.
    void onQueryLatestVersionFinished(BReplyHandlerBase* handler);
    void onDownloadLatestVersionFinished(BReplyHandlerBase* handler);
    void onDownloadLatestVersionProgress(qint64 received, qint64 total);

signals:
    void queryLatestVersionFinished(bool ok, const QString& version, const QString& url, bool forceUpdate);
    void downloadLatestVersionFinished(bool ok);
    void downloadLatestVersionProgress(qint64 received, qint64 total);
    void requestCancelDownloadLatestVersion();

protected:
    void run() override {}

private slots:
    void slotDownloadCancelled();

private:
    static QString partialPathOf(const QString& installFile);
    bool verifyInstaller() const;
    void endDownload(bool ok);
    void reportLater(bool ok);

    QFile* mInstallerFile = nullptr;
    qint64 mProgressMark = 0;
    qint64 mAnnouncedTotal = -1;
    QString mInstallFile;
    QString mExpectedDigest;
    QString mLatestDigest;
    QPointer<BDownloadFileHandler> mDownloadHandler;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
