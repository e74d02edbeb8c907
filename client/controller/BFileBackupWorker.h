#pragma once

#include <MFile.h>
#include <MFileCacheItem.h>
#include <MFileTransferItem.h>

#include <QAtomicInt>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVController {

class BFileCacheManager;
class BFileTransferManager;
class BReplyHandlerBase;

// One backup run: mirrors the chosen workspaces of a user into their registered local
// folders. It reads the profile and the workspace list, walks each workspace's folder
// tree one listing at a time and brings every remote file into the matching local folder,
// copied from the file cache when a usable local copy exists, else downloaded through a
// private transfer queue.
//
// The object lives on the thread that made it; the run lives on the backup thread: the
// file cache, the queue, the timers and every reply handler are made inside run(), and
// all the maps of the run are touched by that thread alone. Other threads only call
// setBackupSuccess() and QThread::exit() during a run; ending the loop from outside
// counts as a stop.
//
// Names from the service become local paths only as one plain component inside the
// workspace's folder. An old local copy is replaced only once its new content arrived
// complete. A run reports success only when every listed folder was walked and every
// file was brought over; a stopped run reports backupStopped() and then failure.
class BFileBackupWorker : public QThread {
    Q_OBJECT
public:
    BFileBackupWorker();
    BFileBackupWorker(const QString& userId, const QString& accessToken, const QString& backupDir,
                      const QSet<QString>& workspaceIds);
    ~BFileBackupWorker() override;

    // These store the value only while the thread is not running.
    void setUserId(const QString& userId);
    void setAccessToken(const QString& accessToken);
    void setBackupDir(const QString& backupDir);
    void setWorkspaceIdsToBackup(const QSet<QString>& workspaceIds);

    void addWorkspaceSyncPath(const QString& workspaceId, const QString& path);
    QString GetWorkspaceSyncPath(const QString& workspaceId) const;

    // Kept for the scheduler; what a run reports is decided by how the run ended.
    void setBackupSuccess(bool success);

    // No reply and no transfer event for this long ends a run.
    static int idleTimeoutMs();
    static void setIdleTimeoutMs(int ms);
    // The pause before a failed profile or workspace query is sent again.
    static int retryDelayMs();
    static void setRetryDelayMs(int ms);
    static const int MAX_QUERY_RETRIES = 10;
    static const int MAX_LISTING_FAILURES = 5;

signals:
    void backupFinished(bool success);
    // The run was ended from outside before it was done; backupFinished(false) follows.
    void backupStopped();
    // Something of the chosen workspaces could not be backed up (a refused name, a failed
    // download, a dropped folder); the run will report failure.
    void backupProblem(QString description);

protected:
    void run() override;

public:
    // Reply callbacks, reached through the worker's caller objects on the backup thread.
    virtual void onQueryUserInfoFinished(BReplyHandlerBase* handler);
    virtual void onQueryAllWorkspaceFinished(BReplyHandlerBase* handler);
    virtual void onQueryChildrenFinished(BReplyHandlerBase* handler);

public slots:
    void slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int oldStatus,
                                       int newStatus);
    void slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void slotTimeout();

private:
    using FolderKey = QPair<QString, QString>; // workspace id, folder id

    enum class Ending { None, Completed, GaveUp, TimedOut };

    void startTimeoutTimer();
    void queryUserInfo();
    void queryWorkspaces();
    bool takeRetry(void (BFileBackupWorker::*resend)());
    void resendAfterPause();
    void backupWorkspaces();
    void backupWorkspace(const QString& workspaceId);
    void queryFolderChildren();
    void backupFolder(const QString& workspaceId, const QString& localPath,
                      const QList<QSharedPointer<TRVModel::MFile>>& children);
    void backupFile(const QString& workspaceId, const QString& localDir,
                    const QSharedPointer<TRVModel::MFile>& file);
    void listingFailed();
    void checkBackupFinished();
    void renameUserAndWorkspaceFolder();
    // Records a local copy of a remote file in the file cache (batched).
    void recordCopy(const QString& fileId, const QString& digest, const QString& localPath);
    void writeCacheRecords();
    void endRun(Ending ending);
    void clear();
    void reportProblem(const QString& description);
    QString workspaceRoot(const QString& workspaceId) const;
    bool isDone() const;

    QString mUserId;
    QString mAccessToken;
    QString mBackupDir;
    QSet<QString> mWorkspaceIds;
    QString mDisplayName;
    QMap<QString, QString> mWorkspaceNames;
    QString mUserFolderInUse;
    QMap<QString, QString> mFolderPaths;
    QMap<FolderKey, int> mFoldersToList;
    FolderKey mCurrentFolder;
    QMap<QString, QString> mPendingDownloads;
    BFileCacheManager* mFileCache = nullptr;
    BFileTransferManager* mTransferQueue = nullptr;
    QAtomicInt mSuccess { 0 };
    QTimer* mIdleTimer = nullptr;
    int mRetries = 0;
    QMap<QString, QString> mSyncPaths;
    mutable QMutex mSyncPathsLock;

    // What the run keeps besides: the local folder of each workspace's root, the folders
    // already walked (a listing that names one again would loop), the local targets of
    // the downloads under way, the retry pause, the request in flight and how it ended.
    QMap<QString, QString> mWorkspaceRoots;
    QSet<QString> mWalkedFolders;
    QSet<QString> mTargetsInFlight;
    QTimer* mRetryTimer = nullptr;
    void (BFileBackupWorker::*mRetryStep)() = nullptr;
    QPointer<BReplyHandlerBase> mRequest;
    QList<TRVModel::MFileCacheItem> mPendingCacheRecords;
    int mProblems = 0;
    Ending mEnding = Ending::None;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
