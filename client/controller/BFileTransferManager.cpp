/*
 * A queue of uploads and downloads for one user. New items start as queued in an unfinished list,
 * which is mirrored by a pointer set and an id map. They get BFileTransferWorker objects on at
 * most MAX_THREAD_COUNT lanes and move to a finished list when a worker reports success. A report
 * is matched to its item through the worker's running record, not the item pointer it carries, and
 * status changes reach observers after a short delay. When persisting, store inserts, updates and
 * cache records are batched and flushed on a timer. A download claims its local file before it
 * starts, so a second item aiming at a claimed file waits or fails.
 */
#include "BFileTransferManager.h"

#include "BActionFinishedCaller.h"
#include "BFileTransferWorker.h"
#include "BLocalFileClaim.h"
#include "BQueryHandlers.h"
#include "BReplyHandlerBase.h"
#include "BTransferLanes.h"
#include "BTransferLocalName.h"

#include <FileUtils.h>
#include <TRVDocument.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::FileUtils;
using TRVModel::MFile;
using TRVModel::MFileTransferItem;
using TRVService::TRVDocument;

namespace {

// The speed is recomputed on each tick of this interval.
constexpr int kSpeedIntervalMs = 500;
// Pending store writes are flushed in one batch at most every five seconds while writes keep
// coming.
constexpr int kFlushIntervalMs = 5000;
// How long a status change waits before observers are told of it.
constexpr int kStatusSignalDelayMs = 100;
// At most this many finished rows are loaded from the store for the transfer list.
constexpr int kFinishedRowsToLoad = 200;

// Marks an item whose local name from the service cannot be used; it never gets a worker.
const QString kInvalidNameCode = QStringLiteral("InvalidLocalName");

// Why a download is refused whose local file another download is writing.
QString targetBusyMessage()
{
    return QStringLiteral("另一个下载正在写入同一个本地文件");
}

bool isTargetClaimed(const QString& localPath)
{
    // The path is checked together with the partial-file suffix that a download writes to.
    return BLocalFileClaim::isClaimed(localPath, BFileTransferWorker::PARTIAL_SUFFIX);
}

// A fresh item with a new uuid id, zero bytes done, creation and update time set to now, and
// queued status. The caller owns the raw pointer until the item enters a list.
MFileTransferItem* newItem(const QString& userId, bool isDownload)
{
    auto* item = new MFileTransferItem();
    const QDateTime now = QDateTime::currentDateTime();
    item->setId(QUuid::createUuid().toString());
    item->setUserId(userId);
    item->setIsDownload(isDownload);
    item->setBytesCompleted(0);
    item->setCreateTime(now);
    item->setUpdateTime(now);
    item->setStatus(MFileTransferItem::StatusQueued);
    return item;
}

} // namespace

// Without a user id nothing is loaded from the store; the user is set later through setUserId.
BFileTransferManager::BFileTransferManager(bool persist)
    : mPersist(persist)
{
    init();
}

BFileTransferManager::BFileTransferManager(const QString& userId, bool persist)
    : mUserId(userId)
    , mPersist(persist)
{
    init();
    // Loading may start workers for items that were left unfinished earlier.
    loadItemsFromDB();
}

BFileTransferManager::~BFileTransferManager()
{
    // Flushes pending writes, ends every worker and deletes all items.
    clear();
}

void BFileTransferManager::init()
{
    // Parented to this manager, so it is deleted together with it.
    mUploadFolderNames = new BUploadFolderNames(this);
    // The type names are registered so that signals carrying these pointers can cross threads
    // through queued connections.
    qRegisterMetaType<MFileTransferItem*>("Brevik::Pav::TRVModel::MFileTransferItem*");
    qRegisterMetaType<BFileTransferWorker*>("Brevik::Pav::TRVController::BFileTransferWorker*");

    connect(&mSpeedTimer, &QTimer::timeout, this, &BFileTransferManager::slotSpeedCheckTimerTriggered);
    // Every announced status change is also written to the store through this connection.
    connect(this, &BFileTransferManager::transferItemStatusUpdated, this,
            &BFileTransferManager::slotTransferItemStatusUpdated);
    // Worker reports reach slotWorkerFinished only through fillRemoteInfoFinished, so an upload's
    // completion waits until its remote path has been asked for.
    connect(this, &BFileTransferManager::fillRemoteInfoFinished, this, &BFileTransferManager::slotWorkerFinished);
    connect(&mFlushTimer, &QTimer::timeout, this, &BFileTransferManager::executeDBOperation);
    // Never before its delay is over: a coarse timer may fire early.
    mStatusTimer.setSingleShot(true);
    mStatusTimer.setTimerType(Qt::PreciseTimer);
    connect(&mStatusTimer, &QTimer::timeout, this, [this]() { emitDueStatusSignals(); });
    // Due times of delayed status signals are measured on this clock.
    mClock.start();
    mSpeed = 0;
    mProgressAccumulator = 0;
    mSpeedTimer.setInterval(kSpeedIntervalMs);
    mFlushTimer.setInterval(kFlushIntervalMs);
}

// newName replaces name when it is given. For example, name "a.txt", parentPath "ws\docs" and an
// empty newName give "ws/docs/a.txt"; an empty parentPath gives just "a.txt".
QString BFileTransferManager::generateTargetPath(const QString& name, const QString& parentPath,
                                                 const QString& newName)
{
    QString path = parentPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += newName.isEmpty() ? name : newName;
    return path;
}

// ---------------------------------------------------------------------------------------------
// Uploads

void BFileTransferManager::upload(const QStringList& localPaths, const QString& workspaceId,
                                  const QString& remoteParentPath)
{
    // Folders can add many items. These are inserted into the store in one call here instead of
    // through the delayed batch, because addTransferItem is called without storing.
    QList<Item*> created;
    for (const QString& path : localPaths)
        uploadPath(path, workspaceId, remoteParentPath, QString(), created);
    if (mPersist && !created.isEmpty())
        addItemsToDB(created);
}

void BFileTransferManager::upload(const QString& localPath, const QString& workspaceId,
                                  const QString& remoteParentPath, const QString& remoteName)
{
    QList<Item*> created;
    uploadPath(localPath, workspaceId, remoteParentPath, remoteName, created);
    if (mPersist && !created.isEmpty())
        addItemsToDB(created);
}

void BFileTransferManager::uploadPath(const QString& localPath, const QString& workspaceId,
                                      const QString& remoteParentPath, const QString& remoteName,
                                      QList<Item*>& created)
{
    // An empty path, an empty workspace or a path that does not exist adds nothing.
    if (localPath.isEmpty() || workspaceId.isEmpty())
        return;
    const QString path = FileUtils::formatPath(localPath);
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (info.isDir())
        uploadFolder(path, workspaceId, remoteParentPath, remoteName, created);
    else
        uploadFile(path, workspaceId, remoteParentPath, remoteName, created);
}

void BFileTransferManager::uploadFile(const QString& localPath, const QString& workspaceId,
                                      const QString& remoteParentPath, const QString& remoteName,
                                      QList<Item*>& created)
{
    const QFileInfo info(localPath);
    // Example: file "b.png" under remoteParentPath "ws1/photos" with no remoteName gets the remote
    // path "ws1/photos/b.png". The file id is unknown until the upload is done.
    Item* item = newItem(mUserId, false);
    item->setLocalPath(info.absoluteFilePath());
    item->setRemoteParentPath(remoteParentPath);
    item->setRemotePath(generateTargetPath(info.fileName(), remoteParentPath, remoteName));
    item->setSize(info.size());
    item->setWorkspaceId(workspaceId);
    created.append(item);
    addTransferItem(item, false);
}

void BFileTransferManager::uploadFolder(const QString& localPath, const QString& workspaceId,
                                        const QString& remoteParentPath, const QString& remoteName,
                                        QList<Item*>& created)
{
    const QDir dir(localPath);
    // The folder gets no item of its own; its remote path becomes the parent of its entries, so an
    // empty folder uploads nothing.
    const QString folderRemotePath = generateTargetPath(dir.dirName(), remoteParentPath, remoteName);
    // Links inside the folder are not followed: one that points at an ancestor would repeat
    // the tree until the kernel's link limit, and one that points elsewhere would upload
    // what the user did not drop. Only regular files and folders come along.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        uploadPath(entry.absoluteFilePath(), workspaceId, folderRemotePath, QString(), created);
}

// ---------------------------------------------------------------------------------------------
// Downloads

void BFileTransferManager::download(const QList<QWeakPointer<MFile>>& files, const QString& localDir)
{
    // An empty list or an empty local folder adds nothing.
    if (files.isEmpty() || localDir.isEmpty())
        return;
    for (const QWeakPointer<MFile>& file : files)
        download(file, localDir, QString());
}

void BFileTransferManager::download(const QWeakPointer<MFile>& file, const QString& localDir,
                                    const QString& localName)
{
    const QSharedPointer<MFile> strong = file.toStrongRef();
    if (!strong || localDir.isEmpty())
        return;
    // A folder is expanded through a query for its children; a file gets an item at once.
    if (strong->getIsFolder())
        downloadFolder(*strong, localDir, localName);
    else
        downloadFile(*strong, localDir, localName);
}

void BFileTransferManager::downloadFile(const MFile& file, const QString& localDir, const QString& localName)
{
    // The name checked follows the same rule as the local path below: localName when given,
    // otherwise the file's own name.
    const QString name = localName.isEmpty() ? file.getFileName() : localName;
    Item* item = newItem(mUserId, true);
    item->setFileId(file.getId());
    item->setLocalPath(generateTargetPath(file.getFileName(), localDir, localName));
    // For downloads the remote path holds only the file name.
    item->setRemotePath(file.getFileName());
    item->setSize(file.getSize());
    item->setWorkspaceId(file.getWorkspaceId());
    QString refusal;
    if (!BTransferLocalName::isUsable(name)) {
        // A name that is not one plain path component could write outside the folder.
        item->setErrorCode(kInvalidNameCode);
        refusal = BTransferLocalName::refusalMessage(name);
    } else if (isTargetClaimed(item->getLocalPath()) && !isReleasedSoon(item->getLocalPath())) {
        // Never a second writer beside the download that is writing this file now.
        refusal = targetBusyMessage();
    }
    // Listed, announced and queued for the store even when refused, so the item shows as a failed
    // row.
    appendUnfinished(item);
    emit transferItemAdded(item);
    addItemToDB(item, true);
    if (!refusal.isEmpty()) {
        // Added as queued and then failed, so that observers count the failure.
        if (findUnfinishedItem(item))
            refuseItem(item, refusal);
        return;
    }
    tryStartTransferWorker(false);
}

void BFileTransferManager::downloadFolder(const MFile& folder, const QString& localDir, const QString& localName)
{
    const QString name = localName.isEmpty() ? folder.getFileName() : localName;
    if (!BTransferLocalName::isUsable(name)) {
        // The folder cannot be made locally: it shows up as one failed item.
        downloadFile(folder, localDir, localName);
        return;
    }
    // A copy, so the local path can be set without touching the caller's file. It is kept alive in
    // mPendingFolders because the handler holds only a weak reference to it.
    auto copy = QSharedPointer<MFile>::create(folder);
    copy->setLocalPath(generateTargetPath(folder.getFileName(), localDir, localName));
    mPendingFolders.append(copy);

    auto* caller = new BActionFinishedCaller<BFileTransferManager>(this, &BFileTransferManager::onQueryChildrenFinished);
    auto* handler = new BQueryChildrenHandler(caller, folder.getWorkspaceId(), copy.toWeakRef());
    TRVDocument::GetChildFiles(mAccessToken, folder.getWorkspaceId(), folder.getId(), handler, false);
    // When the request could not be sent, the copy is dropped so that nothing waits for a reply.
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        mPendingFolders.removeAll(copy);
}

void BFileTransferManager::onQueryChildrenFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = dynamic_cast<BQueryChildrenHandler*>(baseHandler);
    if (!handler)
        return;
    // After clear() has emptied mPendingFolders the copy is gone, and a late reply is ignored
    // here.
    const QSharedPointer<MFile> folder = handler->getFolder().toStrongRef();
    if (!folder)
        return;
    // A failed query adds no items for the folder's content; the folder is only dropped from the
    // pending list.
    if (handler->isSucceeded()) {
        const QList<MFilePtr> children = handler->getChildren();
        for (const MFilePtr& child : children) {
            if (!child)
                continue;
            // A child without a workspace id takes the queried one. Each subfolder starts its own
            // query, so a tree is expanded one level per reply.
            if (child->getWorkspaceId().isEmpty())
                child->setWorkspaceId(handler->getWorkspaceId());
            if (child->getIsFolder())
                downloadFolder(*child, folder->getLocalPath(), QString());
            else
                downloadFile(*child, folder->getLocalPath(), QString());
        }
    }
    mPendingFolders.removeAll(folder);
}

// ---------------------------------------------------------------------------------------------
// Scheduling and worker results

void BFileTransferManager::addTransferItem(Item* item, bool toStore)
{
    // The status is set to queued even when the caller set something else, because only queued
    // items are scheduled.
    item->setStatus(MFileTransferItem::StatusQueued);
    appendUnfinished(item);
    emit transferItemAdded(item);
    if (toStore)
        addItemToDB(item, true);
    tryStartTransferWorker(false);
}

void BFileTransferManager::tryStartTransferWorker(bool includeInterrupted, QObject* freedLane)
{
    // Example: with MAX_THREAD_COUNT 3 and one running worker, up to two items are taken, in list
    // order.
    int free = MAX_THREAD_COUNT - mRunningWorkers.size();
    if (free <= 0)
        return;
    struct Taken {
        Item* item;
        BLocalFileClaim claim;
    };
    std::vector<Taken> taken;
    // Refused items with their status before; they are told of after the loop.
    QList<QPair<Item*, int>> refused;
    for (Item* item : qAsConst(mUnfinishedItems)) {
        if (int(taken.size()) >= free)
            break;
        const int status = item->getStatus();
        // Failed, finished and running items are skipped. Interrupted items are resumed only when
        // includeInterrupted is set, which happens when items are loaded from the store.
        if (status != MFileTransferItem::StatusQueued
            && !(includeInterrupted && status == MFileTransferItem::StatusInterrupted))
            continue;
        if (isItemRunning(item))
            continue;
        // Failed here without a new message: the refusal text set when the item was created stays.
        if (item->getErrorCode() == kInvalidNameCode) {
            refused.append({ item, status });
            markRefused(item, QString());
            continue;
        }
        BLocalFileClaim claim;
        if (item->getIsDownload()) {
            // Claimed now, before any other item is looked at: of two items that would
            // write one file, only the first gets a worker.
            claim = BLocalFileClaim::forDownload(item->getLocalPath(), BFileTransferWorker::PARTIAL_SUFFIX);
            if (!claim.isHeld()) {
                // Its writer was stopped and is ending: the item starts once it has.
                if (isReleasedSoon(item->getLocalPath()))
                    continue;
                refused.append({ item, status });
                markRefused(item, targetBusyMessage());
                continue;
            }
        }
        // The claim moves into the list and then into the worker, so the file stays claimed while
        // the worker runs.
        taken.push_back(Taken { item, std::move(claim) });
    }
    // Workers are made only after the scan, so items set to running here do not change what the
    // scan saw.
    for (Taken& next : taken) {
        Item* item = next.item;
        auto* worker = new BFileTransferWorker(item, *item, mAccessToken);
        worker->setLocalFileClaim(std::move(next.claim));
        connect(worker, &BFileTransferWorker::transferProgress, this,
                &BFileTransferManager::slotUpdateTransferProgress);
        connect(worker, &BFileTransferWorker::transferFailed, this, &BFileTransferManager::slotTransferFailed);
        connect(worker, &BFileTransferWorker::transferFinished, this, &BFileTransferManager::slotFillRemoteInfo);
        connect(worker, &BFileTransferWorker::cacheFile, this, &BFileTransferManager::slotCacheFile);
        // Lanes are made on the first start, one for each possible worker.
        if (!mLanes)
            mLanes = std::make_unique<BTransferLanes>(int { MAX_THREAD_COUNT });
        BTransferLanes* lanes = mLanes.get();
        // A lane given up by a finished worker is reused by the first new worker only; the others
        // take any free lane.
        QObject* lane = lanes->take(freedLane);
        freedLane = nullptr;
        // The callback returns the lane once the worker is done on it.
        worker->startOnLane(lane, [lanes, lane]() { lanes->giveBack(lane); });
        item->setStatus(MFileTransferItem::StatusRunning);
        // The record holds the item's id and a guarded worker pointer; reports are matched to
        // items through it.
        mRunningWorkers.append(RunningWorker { worker, item->getId(), lane });
    }
    if (!taken.empty())
        updateSpeedTimerStatus();
    // Told last: an observer may change the queue.
    for (const auto& refusal : qAsConst(refused)) {
        Item* item = findUnfinishedItem(refusal.first);
        // Signalled only while the item is still listed and still failed, since an earlier
        // receiver may have removed or retried it.
        if (item && item->getStatus() == MFileTransferItem::StatusFailed)
            emit transferItemStatusUpdated(item, refusal.second, MFileTransferItem::StatusFailed);
    }
}

// Sets failure without telling anyone; callers choose when to emit. An empty reason keeps the
// current message.
void BFileTransferManager::markRefused(Item* item, const QString& reason)
{
    item->setStatus(MFileTransferItem::StatusFailed);
    if (!reason.isEmpty())
        item->setErrorMessage(reason);
}

void BFileTransferManager::refuseItem(Item* item, const QString& reason)
{
    const int oldStatus = item->getStatus();
    markRefused(item, reason);
    emit transferItemStatusUpdated(item, oldStatus, MFileTransferItem::StatusFailed);
}

void BFileTransferManager::slotTransferFailed(BFileTransferWorker* pWorker, QString reason)
{
    // Kept on the item for the transfer list; the worker is named, never dereferenced.
    const int index = findRunningWorker(pWorker);
    // Only the message is stored; the status is not changed here.
    if (Item* item = index >= 0 ? findUnfinishedItem(mRunningWorkers.at(index).itemId) : nullptr)
        item->setErrorMessage(reason);
}

void BFileTransferManager::slotFillRemoteInfo(BFileTransferWorker* pWorker, MFileTransferItem*, int status,
                                              QString fileId)
{
    // The report names the item through its worker; the pointer it carries is never trusted.
    const int index = findRunningWorker(pWorker);
    Item* item = index >= 0 ? findUnfinishedItem(mRunningWorkers.at(index).itemId) : nullptr;
    if (!item) {
        // An unknown worker is still passed on, with no item, so that slotWorkerFinished releases
        // its lane and running record.
        emit fillRemoteInfoFinished(pWorker, nullptr, status, fileId);
        return;
    }
    if (item->getIsDownload()) {
        // Downloads need no remote path and are passed on at once.
        emit fillRemoteInfoFinished(pWorker, item, status, fileId);
        return;
    }
    if (fileId.isEmpty()) {
        if (status != MFileTransferItem::StatusFinished)
            emit fillRemoteInfoFinished(pWorker, item, status, fileId);
        return;
    }
    auto* caller =
        new BActionFinishedCaller<BFileTransferManager>(this, &BFileTransferManager::onQueryFilePathByIdFinished);
    // The handler carries the item's id rather than its pointer, so the reply finds the item only
    // if it is still unfinished.
    auto* handler = new BQueryFilePathHandler(caller, pWorker, item->getId(), status, fileId);
    TRVDocument::GetFilePathById(mAccessToken, fileId, handler);
    // If the query could not be sent, the report goes on without the remote path.
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        emit fillRemoteInfoFinished(pWorker, item, status, fileId);
}

void BFileTransferManager::onQueryFilePathByIdFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = qobject_cast<BQueryFilePathHandler*>(baseHandler);
    if (!handler)
        return;
    auto* worker = qobject_cast<BFileTransferWorker*>(handler->getWorker());
    Item* item = findUnfinishedItem(handler->getTransferItem());
    // The remote path is replaced only by a successful, non-empty answer; the report is passed on
    // in every case.
    if (item && handler->isSucceeded() && !handler->getRemotePath().isEmpty()) {
        item->setRemotePath(handler->getRemotePath());
        item->setRemoteParentPath(handler->getRemoteParentPath());
    }
    // slotWorkerFinished cannot match a null worker to its record, so that record is removed here
    // by item id instead.
    if (!worker) {
        // The worker object is gone already; its slot is found by the item.
        for (int i = 0; i < mRunningWorkers.size(); ++i) {
            if (mRunningWorkers.at(i).itemId == handler->getTransferItem() && mRunningWorkers.at(i).worker.isNull()) {
                mRunningWorkers.removeAt(i);
                break;
            }
        }
    }
    emit fillRemoteInfoFinished(worker, item, handler->getStatus(), handler->getFileId());
}

void BFileTransferManager::slotWorkerFinished(BFileTransferWorker* pWorker, MFileTransferItem* pFileTransferItem,
                                              int status, QString fileId)
{
    Item* item = findUnfinishedItem(pFileTransferItem);
    // A report that repeats the current status changes nothing about the item, but the worker's
    // record and lane are still released below.
    if (item && item->getStatus() != status) {
        const int oldStatus = item->getStatus();
        item->setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        if (status == MFileTransferItem::StatusFinished) {
            moveToFinished(item);
            if (!item->getIsDownload()) {
                if (!fileId.isEmpty())
                    item->setFileId(fileId);
                emit fileUploaded(item->getWorkspaceId(), item->getRemotePath());
            }
        }
        // Observers hear of the change a moment later, without blocking this thread.
        const qint64 due = mClock.elapsed() + kStatusSignalDelayMs;
        // Example: if the clock reads 1000 ms, the change is due at 1100 ms. Entries are appended
        // in due order because every entry waits the same delay.
        mPendingStatus.append(PendingStatus { item->getId(), oldStatus, status, due });
        if (!mStatusTimer.isActive())
            mStatusTimer.start(kStatusSignalDelayMs);
    }
    // Every report comes after the worker let go of its files.
    mStoppingDownloads.remove(pWorker);
    const int index = findRunningWorker(pWorker);
    QObject* freedLane = nullptr;
    if (index >= 0) {
        freedLane = mRunningWorkers.at(index).lane;
        mRunningWorkers.removeAt(index);
    }
    // The lane that was just freed goes to the next item started.
    tryStartTransferWorker(false, freedLane);
    updateSpeedTimerStatus();
}

void BFileTransferManager::emitDueStatusSignals()
{
    const qint64 now = mClock.elapsed();
    int due = 0;
    // Only the leading entries are checked; this relies on the list being in due order.
    while (due < mPendingStatus.size() && mPendingStatus.at(due).dueMs <= now)
        ++due;
    // Taken out first: a receiver may add, remove or retry items meanwhile.
    const QList<PendingStatus> ready = mPendingStatus.mid(0, due);
    mPendingStatus.erase(mPendingStatus.begin(), mPendingStatus.begin() + due);
    // Example: due times 1100, 1150 and 1300 with now at 1160 send the first two, and the timer
    // restarts for 140 ms.
    if (!mPendingStatus.isEmpty() && !mStatusTimer.isActive())
        mStatusTimer.start(int(qMax<qint64>(0, mPendingStatus.first().dueMs - now)));
    for (const PendingStatus& change : ready) {
        // Items that went meanwhile are not signalled.
        if (Item* current = findItem(change.itemId)) {
            emit transferItemStatusUpdated(current, change.oldStatus, change.newStatus);
        }
    }
}

void BFileTransferManager::slotUpdateTransferProgress(MFileTransferItem*, qint64 bytesTransferedOffset,
                                                      qint64 bytesTransfered, qint64 bytesTotal)
{
    // mBytesSinceTick feeds the speed; mProgressAccumulator only throttles the progress signal and
    // is shared by all workers.
    mBytesSinceTick += bytesTransferedOffset;
    mProgressAccumulator += bytesTransferedOffset;
    // The item is found through the sending worker's record, not through the pointer in the
    // report.
    BFileTransferWorker* worker = qobject_cast<BFileTransferWorker*>(sender());
    const int index = findRunningWorker(worker);
    Item* item = index >= 0 ? findUnfinishedItem(mRunningWorkers.at(index).itemId) : nullptr;
    if (!item)
        return;
    item->setBytesCompleted(bytesTransfered);
    // The total reported by a download replaces the size known from the service.
    if (item->getIsDownload() && item->getSize() != bytesTotal) {
        item->setSize(bytesTotal);
        emit transferItemSizeUpdated(item);
    }
    // A signal is sent once at least 1% of this item's total has built up, or when the transfer
    // completes or its total is unknown. With a total of 1,000,000, 9,000 bytes give 0 and wait,
    // while 10,000 give 1 and signal.
    if (bytesTransfered < bytesTotal && bytesTotal > 0 && mProgressAccumulator * 100 / bytesTotal <= 0)
        return;
    mProgressAccumulator = 0;
    emit transferItemProgressUpdated(item);
}

void BFileTransferManager::slotCacheFile(QString fileId, QString digest, QString localPath)
{
    TRVModel::MFileCacheItem record;
    // The record is buffered and written to the file cache with the next flush.
    BFileCacheManager::buildCacheItem(fileId, digest, localPath, record);
    mPendingCacheRecords.append(record);
    startDBOperationTimer();
}

void BFileTransferManager::slotTransferItemProgressUpdated(MFileTransferItem* pFileTransferItem)
{
    // The store row is updated in the next batch, not at once.
    if (pFileTransferItem)
        updateItemInDB(pFileTransferItem, true);
}

void BFileTransferManager::slotTransferItemStatusUpdated(MFileTransferItem* pFileTransferItem, int, int)
{
    if (pFileTransferItem)
        updateItemInDB(pFileTransferItem, true);
}

void BFileTransferManager::slotSpeedCheckTimerTriggered()
{
    // Example: a 500 ms interval with 250,000 bytes gives 500,000 B/s; averaged with a previous
    // 300,000 this gives 400,000, clamped to the int range.
    const qint64 perSecond = mBytesSinceTick * 1000 / mSpeedTimer.interval();
    mSpeed = static_cast<int>(qBound<qint64>(0, (perSecond + mSpeed) / 2, std::numeric_limits<int>::max()));
    mBytesSinceTick = 0;
}

void BFileTransferManager::updateSpeedTimerStatus()
{
    // The speed timer runs only while workers run, and the speed restarts from 0 both when the
    // timer stops and when it starts.
    if (mRunningWorkers.isEmpty()) {
        mSpeedTimer.stop();
        mSpeed = 0;
    } else if (!mSpeedTimer.isActive()) {
        mSpeedTimer.start();
        mSpeed = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups

MFileTransferItem* BFileTransferManager::findUnfinishedItem(const QString& itemId) const
{
    Item* item = findItem(itemId);
    return item && mUnfinishedSet.contains(item) ? item : nullptr;
}

MFileTransferItem* BFileTransferManager::findUnfinishedItem(const Item* item) const
{
    // Only compared, never read: the pointer may name an item that is gone.
    return item && mUnfinishedSet.contains(item) ? const_cast<Item*>(item) : nullptr;
}

// An upload is unsettled while it is unfinished, or while its status change still waits to be
// signalled.
bool BFileTransferManager::hasUploadsUnsettled() const
{
    for (const Item* item : mUnfinishedItems) {
        if (item && !item->getIsDownload())
            return true;
    }
    for (const PendingStatus& change : mPendingStatus) {
        const Item* item = findItem(change.itemId);
        if (item && !item->getIsDownload())
            return true;
    }
    return false;
}

MFileTransferItem* BFileTransferManager::findItem(const QString& itemId) const
{
    // An empty id never matches.
    return itemId.isEmpty() ? nullptr : mItemsById.value(itemId, nullptr);
}

// The three structures are kept in step. The list order is the scheduling order, the set answers
// pointer checks, and the map finds unfinished and finished items by id.
void BFileTransferManager::appendUnfinished(Item* item)
{
    mUnfinishedItems.append(item);
    mUnfinishedSet.insert(item);
    mItemsById.insert(item->getId(), item);
}

void BFileTransferManager::appendFinished(Item* item)
{
    mFinishedItems.append(item);
    mItemsById.insert(item->getId(), item);
}

void BFileTransferManager::moveToFinished(Item* item)
{
    // The id map keeps its entry, so a finished item is still found by id.
    mUnfinishedItems.removeOne(item);
    mUnfinishedSet.remove(item);
    mFinishedItems.append(item);
}

void BFileTransferManager::takeUnfinished(Item* item)
{
    mUnfinishedItems.removeOne(item);
    mUnfinishedSet.remove(item);
    // The id entry is removed only while it points at this object, so another object with the same
    // id keeps its entry.
    if (mItemsById.value(item->getId()) == item)
        mItemsById.remove(item->getId());
}

void BFileTransferManager::takeFinished(Item* item)
{
    mFinishedItems.removeOne(item);
    if (mItemsById.value(item->getId()) == item)
        mItemsById.remove(item->getId());
}

void BFileTransferManager::forgetAllUnfinished()
{
    for (Item* item : qAsConst(mUnfinishedItems)) {
        if (mItemsById.value(item->getId()) == item)
            mItemsById.remove(item->getId());
    }
    mUnfinishedSet.clear();
    // The items are deleted here, so any pointer to them held elsewhere is dangling afterwards.
    qDeleteAll(mUnfinishedItems);
    mUnfinishedItems.clear();
}

void BFileTransferManager::forgetAllFinished()
{
    for (Item* item : qAsConst(mFinishedItems)) {
        if (mItemsById.value(item->getId()) == item)
            mItemsById.remove(item->getId());
    }
    qDeleteAll(mFinishedItems);
    mFinishedItems.clear();
}

int BFileTransferManager::findRunningWorker(const QString& itemId) const
{
    for (int i = 0; i < mRunningWorkers.size(); ++i) {
        if (mRunningWorkers.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

int BFileTransferManager::findRunningWorker(const BFileTransferWorker* worker) const
{
    if (!worker)
        return -1;
    for (int i = 0; i < mRunningWorkers.size(); ++i) {
        // The pointers are only compared, so a deleted worker simply matches nothing.
        if (mRunningWorkers.at(i).worker.data() == worker)
            return i;
    }
    return -1;
}

bool BFileTransferManager::isItemRunning(const Item* item) const
{
    return item && findRunningWorker(item->getId()) >= 0;
}

bool BFileTransferManager::isReleasedSoon(const QString& localPath) const
{
    // Paths are compared through fileKey. The result is true only while a stopped download on the
    // same file has not yet reported its end.
    if (mStoppingDownloads.isEmpty())
        return false;
    const QString key = BLocalFileClaim::fileKey(localPath);
    return std::find(mStoppingDownloads.cbegin(), mStoppingDownloads.cend(), key) != mStoppingDownloads.cend();
}

void BFileTransferManager::noteStopping(const BFileTransferWorker* worker, const Item* item)
{
    // Keyed by the worker, so its final report removes the entry; uploads write no local file and
    // are not noted.
    if (worker && item && item->getIsDownload())
        mStoppingDownloads.insert(worker, BLocalFileClaim::fileKey(item->getLocalPath()));
}

// ---------------------------------------------------------------------------------------------
// Removal, retry, owner change

void BFileTransferManager::stopWorker(const Item* item)
{
    if (!item)
        return;
    // The running record is dropped at once, so the next scheduling counts the slot as free while
    // the stopped worker may still be ending. Its lane comes back through the callback given at
    // start.
    const int index = findRunningWorker(item->getId());
    if (index < 0)
        return;
    if (BFileTransferWorker* worker = mRunningWorkers.at(index).worker.data()) {
        noteStopping(worker, item);
        worker->stop();
    }
    mRunningWorkers.removeAt(index);
    updateSpeedTimerStatus();
}

void BFileTransferManager::stopAllWorkers()
{
    for (const RunningWorker& running : qAsConst(mRunningWorkers)) {
        if (BFileTransferWorker* worker = running.worker.data()) {
            noteStopping(worker, findItem(running.itemId));
            worker->stop();
        }
    }
    mRunningWorkers.clear();
    updateSpeedTimerStatus();
}

void BFileTransferManager::endAllWorkers()
{
    for (const RunningWorker& running : qAsConst(mRunningWorkers)) {
        // Interrupted rather than stopped; unlike stopWorker, no file is noted as being released
        // soon.
        if (BFileTransferWorker* worker = running.worker.data())
            worker->interrupt();
    }
    mRunningWorkers.clear();
    updateSpeedTimerStatus();
    // The workers (also those stopped before) are waited for, so nothing of this queue's
    // items is in use afterwards; then the lanes end with their connections.
    if (mLanes) {
        // Waits at most workerStopWaitMs for every lane to become idle.
        if (!mLanes->waitUntilIdle(workerStopWaitMs()))
            qWarning("Transfer queue: a transfer did not end in time; waiting on");
        mLanes.reset();
    }
    mStoppingDownloads.clear();
}

bool BFileTransferManager::removeItem(MFileTransferItem* item)
{
    if (!item)
        return false;
    // Returns false for a pointer in neither list. Otherwise the item's worker stops, its pending
    // writes and store row go, and the object is deleted.
    if (mUnfinishedSet.contains(item)) {
        stopWorker(item);
        takeUnfinished(item);
    } else if (mFinishedItems.contains(item)) {
        takeFinished(item);
    } else {
        return false;
    }
    removeItemsFromCache({ item });
    removeItemFromDB(item);
    delete item;
    return true;
}

bool BFileTransferManager::removeUnfinishedItem(const QString& fileId, bool downloadsOnly, bool all)
{
    QList<Item*> matching;
    for (Item* item : qAsConst(mUnfinishedItems)) {
        // Only items with this file id are considered. When all is false, only the first such item
        // is looked at, whether or not it can be removed.
        if (item->getFileId() != fileId)
            continue;
        // Finished and failed items stay; with downloadsOnly set, uploads stay too.
        const bool removable = item->getStatus() != MFileTransferItem::StatusFinished
            && item->getStatus() != MFileTransferItem::StatusFailed && (!downloadsOnly || item->getIsDownload());
        if (removable)
            matching.append(item);
        if (!all)
            break;
    }
    for (Item* item : qAsConst(matching)) {
        stopWorker(item);
        takeUnfinished(item);
        removeItemsFromCache({ item });
        removeItemFromDB(item);
        delete item;
    }
    return true;
}

void BFileTransferManager::removeUnfinishedItems()
{
    stopAllWorkers();
    // Pending writes are dropped before the rows are deleted, so a later flush cannot write them
    // back.
    removeItemsFromCache(mUnfinishedItems);
    if (mPersist && !mUnfinishedItems.isEmpty())
        removeItemsFromDB(mUnfinishedItems);
    forgetAllUnfinished();
}

void BFileTransferManager::removeFinishedItems()
{
    removeItemsFromCache(mFinishedItems);
    if (mPersist && !mFinishedItems.isEmpty())
        removeItemsFromDB(mFinishedItems);
    forgetAllFinished();
}

void BFileTransferManager::removeAllItems()
{
    // The pending writes are dropped first, so no deleted item is written by a later flush.
    removeAllCachedItems();
    removeUnfinishedItems();
    removeFinishedItems();
}

void BFileTransferManager::resetItemForRetry(Item* item)
{
    // A running item keeps its worker; it is not started a second time.
    if (isItemRunning(item) || item->getStatus() == MFileTransferItem::StatusRunning)
        return;
    const int oldStatus = item->getStatus();
    const QDateTime now = QDateTime::currentDateTime();
    item->setCreateTime(now);
    item->setUpdateTime(now);
    item->setStatus(MFileTransferItem::StatusQueued);
    emit transferItemStatusUpdated(item, oldStatus, MFileTransferItem::StatusQueued);
}

void BFileTransferManager::retryFailedItems()
{
    // A copy, because receivers of the status signal may change the list during the loop.
    const QList<Item*> items = mUnfinishedItems;
    for (Item* item : items)
        resetItemForRetry(item);
    tryStartTransferWorker(false);
}

bool BFileTransferManager::retryItem(MFileTransferItem* item)
{
    // Only items still in the unfinished list can be retried.
    if (!findUnfinishedItem(item))
        return false;
    resetItemForRetry(item);
    tryStartTransferWorker(false);
    return true;
}

void BFileTransferManager::setUserId(const QString& userId, const QString& accessToken)
{
    // The same user changes nothing. For the first user nothing is cleared and the token is not
    // set here; items are only loaded.
    if (userId == mUserId)
        return;
    const QString oldId = mUserId;
    mUserId = userId;
    if (!oldId.isEmpty()) {
        clear();
        setAccessToken(accessToken);
    }
    loadItemsFromDB();
}

void BFileTransferManager::setAccessToken(const QString& accessToken)
{
    mAccessToken = accessToken;
    mUploadFolderNames->setAccessToken(accessToken);
}

void BFileTransferManager::clear()
{
    // Pending writes are flushed first. The workers are then ended, so that nothing uses the items
    // while they are changed and deleted below.
    executeDBOperation();
    mFlushTimer.stop();
    endAllWorkers();
    for (Item* item : qAsConst(mUnfinishedItems)) {
        if (item->getStatus() == MFileTransferItem::StatusRunning) {
            // Saved as interrupted, so that loadItemsFromDB resumes these items later.
            item->setStatus(MFileTransferItem::StatusInterrupted);
            if (mPersist)
                mTransferTable.updateItem(*item);
        }
    }
    removeAllCachedItems();
    // Their items are gone; reloaded items of the same ids are new objects.
    mPendingStatus.clear();
    mStatusTimer.stop();
    forgetAllUnfinished();
    forgetAllFinished();
    // Dropping the folder copies makes late child query replies find nothing.
    mPendingFolders.clear();
}

void BFileTransferManager::loadItemsFromDB()
{
    // Nothing is loaded for a queue that does not persist, or before a user is known.
    if (!mPersist || mUserId.isEmpty())
        return;
    QList<Item> unfinished;
    if (mTransferTable.getUnfinishedItems(mUserId, unfinished)) {
        for (const Item& row : qAsConst(unfinished)) {
            auto* item = new Item(row);
            // A row saved as running had no worker left, so it becomes interrupted and the store
            // is corrected at once.
            if (item->getStatus() == MFileTransferItem::StatusRunning) {
                item->setStatus(MFileTransferItem::StatusInterrupted);
                mTransferTable.updateItem(*item);
            }
            appendUnfinished(item);
        }
    }
    QList<Item> finished;
    // Only the last kFinishedRowsToLoad finished rows are loaded.
    if (mTransferTable.getFinishedItems(mUserId, finished, kFinishedRowsToLoad)) {
        for (const Item& row : qAsConst(finished))
            appendFinished(new Item(row));
    }
    if (!mUnfinishedItems.isEmpty())
        tryStartTransferWorker(true);
    // Reported as true even when either store query failed.
    emit loadTransferItemsFromDBFinished(true);
}

// ---------------------------------------------------------------------------------------------
// Store writes

void BFileTransferManager::addItemToDB(Item* item, bool delayed)
{
    if (!mPersist || !item)
        return;
    // Without delay the row is inserted at once; otherwise it joins the batch, at most once per
    // item.
    if (!delayed) {
        mTransferTable.insertItem(*item);
        return;
    }
    if (!mPendingInsertSet.contains(item)) {
        mPendingInserts.append(item);
        mPendingInsertSet.insert(item);
    }
    startDBOperationTimer();
}

void BFileTransferManager::updateItemInDB(Item* item, bool delayed)
{
    if (!mPersist || !item)
        return;
    if (!delayed) {
        mTransferTable.updateItem(*item);
        return;
    }
    // A row still waiting for its insert gets the item as it is then: an update of it in
    // the same batch would write the same values a second time.
    if (!mPendingInsertSet.contains(item) && !mPendingUpdateSet.contains(item)) {
        mPendingUpdates.append(item);
        mPendingUpdateSet.insert(item);
    }
    startDBOperationTimer();
}

void BFileTransferManager::addItemsToDB(const QList<Item*>& items)
{
    if (mPersist && !items.isEmpty())
        mTransferTable.insertItems(items);
}

void BFileTransferManager::updateItemsInDB(const QList<Item*>& items)
{
    if (mPersist && !items.isEmpty())
        mTransferTable.updateItems(items);
}

void BFileTransferManager::removeItemFromDB(Item* item)
{
    if (mPersist && item)
        mTransferTable.deleteItem(*item);
}

void BFileTransferManager::removeItemsFromDB(const QList<Item*>& items)
{
    if (mPersist && !items.isEmpty())
        mTransferTable.deleteItems(items);
}

void BFileTransferManager::removeItemFromCache(Item* item)
{
    // The sets say whether a list needs a search, so an item with no pending write costs no list
    // pass.
    if (mPendingInsertSet.remove(item))
        mPendingInserts.removeAll(item);
    if (mPendingUpdateSet.remove(item))
        mPendingUpdates.removeAll(item);
}

void BFileTransferManager::removeItemsFromCache(const QList<Item*>& items)
{
    // A single item goes through the faster removal path.
    if (items.size() == 1) {
        removeItemFromCache(items.first());
        return;
    }
    // One pass over each pending list, however many items go.
    QSet<const Item*> going;
    for (Item* item : items) {
        mPendingInsertSet.remove(item);
        mPendingUpdateSet.remove(item);
        going.insert(item);
    }
    const auto gone = [&going](Item* item) { return going.contains(item); };
    mPendingInserts.erase(std::remove_if(mPendingInserts.begin(), mPendingInserts.end(), gone), mPendingInserts.end());
    mPendingUpdates.erase(std::remove_if(mPendingUpdates.begin(), mPendingUpdates.end(), gone), mPendingUpdates.end());
}

void BFileTransferManager::removeAllCachedItems()
{
    mPendingInserts.clear();
    mPendingUpdates.clear();
    mPendingInsertSet.clear();
    mPendingUpdateSet.clear();
}

void BFileTransferManager::startDBOperationTimer()
{
    // The first write happens at once. While the timer runs, later writes wait for the next tick.
    // Example: an update at 0 s is written at once, and updates at 1 to 4 s are written together
    // at 5 s.
    if (mFlushTimer.isActive())
        return;
    executeDBOperation();
    mFlushTimer.start();
}

void BFileTransferManager::executeDBOperation()
{
    if (mPendingInserts.isEmpty() && mPendingUpdates.isEmpty() && mPendingCacheRecords.isEmpty()) {
        // A tick with nothing pending stops the timer, so the next write is again done at once.
        mFlushTimer.stop();
        return;
    }
    if (!mPendingInserts.isEmpty()) {
        // Inserts go before updates, so that every row exists before it is updated.
        addItemsToDB(mPendingInserts);
        mPendingInserts.clear();
        mPendingInsertSet.clear();
    }
    if (!mPendingUpdates.isEmpty()) {
        updateItemsInDB(mPendingUpdates);
        mPendingUpdates.clear();
        mPendingUpdateSet.clear();
    }
    if (!mPendingCacheRecords.isEmpty()) {
        // Cache records from finished downloads are written in the same flush.
        mFileCache.addCacheItems(mPendingCacheRecords);
        mPendingCacheRecords.clear();
    }
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
