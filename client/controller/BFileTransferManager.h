#pragma once

#include "BFileCacheManager.h"
#include "BFileInfoHandlerBase.h"
#include "BUploadFolderNames.h"

#include <MFile.h>
#include <MFileCacheItem.h>
#include <MFileTransferItem.h>
#include <TransferItemDBManager.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWeakPointer>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BFileTransferWorker;
class BReplyHandlerBase;
class BTransferLanes;

// The upload and download queue of one signed-in user. At most MAX_THREAD_COUNT items run
// at once, each through its own worker object; the workers run on MAX_THREAD_COUNT
// long-lived threads of the queue, which keep their connections from item to item. Every item is either unfinished (queued, running,
// failed or interrupted) or finished. With persist set the items are mirrored into the
// transfer table, mostly in batches.
//
// Items are owned by the queue. Workers only ever name an item; the queue looks items up
// by their id, so a report about an item that was removed meanwhile finds nothing. The
// lookups go through an index, so that a queue of many thousand items spends no time
// per item searching its lists.
class BFileTransferManager : public QObject {
    Q_OBJECT
public:
    static const int MAX_THREAD_COUNT = 5;

    explicit BFileTransferManager(bool persist);
    BFileTransferManager(const QString& userId, bool persist);
    ~BFileTransferManager() override;

    void upload(const QStringList& localPaths, const QString& workspaceId, const QString& remoteParentPath);
    void upload(const QString& localPath, const QString& workspaceId, const QString& remoteParentPath,
                const QString& remoteName);
    void download(const QList<QWeakPointer<TRVModel::MFile>>& files, const QString& localDir);
    void download(const QWeakPointer<TRVModel::MFile>& file, const QString& localDir, const QString& localName);

    bool removeItem(TRVModel::MFileTransferItem* item);
    bool removeUnfinishedItem(const QString& fileId, bool downloadsOnly, bool all);
    void removeUnfinishedItems();
    void removeFinishedItems();
    void removeAllItems();

    void retryFailedItems();
    bool retryItem(TRVModel::MFileTransferItem* item);

    const QList<TRVModel::MFileTransferItem*>& getUnfinishedItems() const { return mUnfinishedItems; }
    // An upload still runs, or one has ended and its observers have not heard it yet: for
    // them the batch goes on.
    bool hasUploadsUnsettled() const;
    const QList<TRVModel::MFileTransferItem*>& getFinishedItems() const { return mFinishedItems; }

    int getTransferByteSpeed() const { return mSpeed; }
    void resetTransferByteSpeed() { mSpeed = 0; }

    void setUserId(const QString& userId, const QString& accessToken);
    void setUserName(const QString& userName) { mUserName = userName; }
    void setAccessToken(const QString& accessToken);
    QString getUserId() const { return mUserId; }
    QString getUserName() const { return mUserName; }

    // The names of the folders uploads are addressed to by id, for showing them.
    BUploadFolderNames* getUploadFolderNames() const { return mUploadFolderNames; }

    // How long clear() and the destructor wait for the running workers to end.
    static int workerStopWaitMs() { return 10000; }

signals:
    void transferItemUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void transferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void transferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int oldStatus,
                                   int newStatus);
    void transferItemSizeUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void loadTransferItemsFromDBFinished(bool success);
    void fileUploaded(QString workspaceId, QString remotePath);
    void fillRemoteInfoFinished(Brevik::Pav::TRVController::BFileTransferWorker* pWorker,
                                Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int status,
                                QString fileId);

private slots:
    void slotUpdateTransferProgress(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem,
                                    qint64 bytesTransferedOffset, qint64 bytesTransfered, qint64 bytesTotal);
    void slotWorkerFinished(Brevik::Pav::TRVController::BFileTransferWorker* pWorker,
                            Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int status, QString fileId);
    void slotTransferFailed(Brevik::Pav::TRVController::BFileTransferWorker* pWorker, QString reason);
    void slotFillRemoteInfo(Brevik::Pav::TRVController::BFileTransferWorker* pWorker,
                            Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int status, QString fileId);
    void slotCacheFile(QString fileId, QString digest, QString localPath);
    void slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int oldStatus,
                                       int newStatus);
    void slotSpeedCheckTimerTriggered();
    void executeDBOperation();

public:
    // Reply callbacks, reached through the queue's caller object.
    virtual void onQueryChildrenFinished(BReplyHandlerBase* handler);
    virtual void onQueryFilePathByIdFinished(BReplyHandlerBase* handler);

private:
    using Item = TRVModel::MFileTransferItem;

    // A running worker, the id of the item it carries and the lane it runs on; the pointer
    // clears itself when the worker object goes away.
    struct RunningWorker {
        QPointer<BFileTransferWorker> worker;
        QString itemId;
        QObject* lane = nullptr;
    };

    // A status change whose signal is due at dueMs of the queue's clock.
    struct PendingStatus {
        QString itemId;
        int oldStatus = 0;
        int newStatus = 0;
        qint64 dueMs = 0;
    };

    void init();
    void loadItemsFromDB();
    void clear();

    static QString generateTargetPath(const QString& name, const QString& parentPath, const QString& newName);

    void uploadPath(const QString& localPath, const QString& workspaceId, const QString& remoteParentPath,
                    const QString& remoteName, QList<Item*>& created);
    void uploadFile(const QString& localPath, const QString& workspaceId, const QString& remoteParentPath,
                    const QString& remoteName, QList<Item*>& created);
    void uploadFolder(const QString& localPath, const QString& workspaceId, const QString& remoteParentPath,
                      const QString& remoteName, QList<Item*>& created);
    void downloadFile(const TRVModel::MFile& file, const QString& localDir, const QString& localName);
    void downloadFolder(const TRVModel::MFile& folder, const QString& localDir, const QString& localName);

    void addTransferItem(Item* item, bool toStore);
    // freedLane: the lane of a worker that has just reported its end; the next item goes
    // there, onto the connection that worker leaves idle.
    void tryStartTransferWorker(bool includeInterrupted, QObject* freedLane = nullptr);
    // Fails an item that must not run, saying why (an empty reason keeps the item's own);
    // markRefused only marks it, refuseItem also tells the observers.
    void markRefused(Item* item, const QString& reason);
    void refuseItem(Item* item, const QString& reason);
    void emitDueStatusSignals();
    void updateSpeedTimerStatus();
    void resetItemForRetry(Item* item);

    // The two item lists and their index change only through these.
    void appendUnfinished(Item* item);
    void appendFinished(Item* item);
    void moveToFinished(Item* item);
    void takeUnfinished(Item* item);
    void takeFinished(Item* item);
    void forgetAllUnfinished();
    void forgetAllFinished();

    Item* findUnfinishedItem(const QString& itemId) const;
    Item* findUnfinishedItem(const Item* item) const;
    Item* findItem(const QString& itemId) const;
    int findRunningWorker(const QString& itemId) const;
    int findRunningWorker(const BFileTransferWorker* worker) const;
    bool isItemRunning(const Item* item) const;
    // Whether the download to localPath that holds its files is one this queue stopped and
    // that is letting go of them now: a new download there waits for it, it is not refused.
    bool isReleasedSoon(const QString& localPath) const;
    void noteStopping(const BFileTransferWorker* worker, const Item* item);
    void stopWorker(const Item* item);
    void stopAllWorkers();
    // Ends every worker's loop without removing partial downloads and waits, bounded, for
    // their threads.
    void endAllWorkers();

    void addItemToDB(Item* item, bool delayed);
    void updateItemInDB(Item* item, bool delayed);
    void addItemsToDB(const QList<Item*>& items);
    void updateItemsInDB(const QList<Item*>& items);
    void removeItemFromDB(Item* item);
    void removeItemsFromDB(const QList<Item*>& items);
    void removeItemFromCache(Item* item);
    void removeItemsFromCache(const QList<Item*>& items);
    void removeAllCachedItems();
    void startDBOperationTimer();

    QString mUserId;
    QString mUserName;
    QString mAccessToken;
    BUploadFolderNames* mUploadFolderNames = nullptr; // a child of this queue
    QList<Item*> mUnfinishedItems;
    QList<Item*> mFinishedItems;
    // Every item of both lists by its id, and which of them are unfinished.
    QHash<QString, Item*> mItemsById;
    QSet<const Item*> mUnfinishedSet;
    QList<RunningWorker> mRunningWorkers;
    // Downloads stopped and not yet ended, each with the key of its local file; only
    // compared, never dereferenced. An entry goes with the worker's report of its end.
    QHash<const BFileTransferWorker*, QString> mStoppingDownloads;
    // Made with the first worker; ended (after its items) by clear().
    std::unique_ptr<BTransferLanes> mLanes;
    bool mPersist = false;
    TRVCommon::TransferItemDBManager mTransferTable;
    BFileCacheManager mFileCache;
    int mSpeed = 0;
    qint64 mBytesSinceTick = 0;
    qint64 mProgressAccumulator = 0;
    QTimer mSpeedTimer;
    QList<QSharedPointer<TRVModel::MFile>> mPendingFolders;
    QList<Item*> mPendingInserts;
    QList<Item*> mPendingUpdates;
    // What the two pending lists hold, for a check that does not walk them.
    QSet<const Item*> mPendingInsertSet;
    QSet<const Item*> mPendingUpdateSet;
    QList<TRVModel::MFileCacheItem> mPendingCacheRecords;
    QTimer mFlushTimer;
    // Status signals wait their delay in one list under one timer, not a timer each.
    QList<PendingStatus> mPendingStatus;
    QTimer mStatusTimer;
    QElapsedTimer mClock;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MFileTransferItem*)
