/*
 * Runs one backup pass on its own thread: it reads the user's profile and the workspace list,
 * walks each chosen workspace folder by folder through the document service, and copies or
 * downloads every file into that workspace's registered local folder. Requests go out one at a
 * time through mRequest; folders wait in mFoldersToList and downloads in mPendingDownloads, and
 * the run completes when both are empty. An idle timer, restarted by every answer and transfer
 * event, ends a stalled run, and a retry timer paces resends of the profile and workspace queries.
 */
#include "BFileBackupWorker.h"

#include "BAccountHandlers.h"
#include "BActionFinishedCaller.h"
#include "BBackupLocalPath.h"
#include "BFileCacheManager.h"
#include "BFileTransferManager.h"
#include "BFileTransferWorker.h"
#include "BQueryHandlers.h"
#include "BReplyHandlerBase.h"
#include "BWorkspaceHandlers.h"

#include <FileUtils.h>
#include <MFileCacheItem.h>
#include <MUser.h>
#include <MWorkspace.h>
#include <TRVAccount.h>
#include <TRVDocument.h>
#include <TRVWorkspace.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::FileUtils;
using TRVModel::MFile;
using TRVModel::MFileCacheItem;
using TRVModel::MFileTransferItem;
using TRVService::TRVAccount;
using TRVService::TRVDocument;
using TRVService::TRVWorkspace;

namespace {

// 300000 ms is five minutes without any answer or transfer event; the retry delay is 30 seconds.
constexpr int kDefaultIdleTimeoutMs = 300000;
constexpr int kDefaultRetryDelayMs = 30000;
// Cache records of a run are written together, in batches of this many and at its end: a
// record lost to a crash costs a download in the next run, never a wrong file.
constexpr int kCacheRecordBatch = 256;

// Shared by every worker and read with acquire ordering, so a value stored from any thread applies
// from the next timer start.
QAtomicInt gIdleTimeoutMs { kDefaultIdleTimeoutMs };
QAtomicInt gRetryDelayMs { kDefaultRetryDelayMs };

} // namespace

BFileBackupWorker::BFileBackupWorker() = default;

BFileBackupWorker::BFileBackupWorker(const QString& userId, const QString& accessToken, const QString& backupDir,
                                     const QSet<QString>& workspaceIds)
    : mUserId(userId)
    , mAccessToken(accessToken)
    , mBackupDir(backupDir)
    , mWorkspaceIds(workspaceIds)
{
}

BFileBackupWorker::~BFileBackupWorker()
{
    // A run always clears before it ends; this covers a thread torn down otherwise.
    delete mTransferQueue;
    mTransferQueue = nullptr;
    delete mFileCache;
    mFileCache = nullptr;
}

int BFileBackupWorker::idleTimeoutMs()
{
    return gIdleTimeoutMs.loadAcquire();
}

void BFileBackupWorker::setIdleTimeoutMs(int ms)
{
    // Zero or a negative value restores the default, so the idle timer never runs with a zero
    // interval.
    gIdleTimeoutMs.storeRelease(ms > 0 ? ms : kDefaultIdleTimeoutMs);
}

int BFileBackupWorker::retryDelayMs()
{
    return gRetryDelayMs.loadAcquire();
}

void BFileBackupWorker::setRetryDelayMs(int ms)
{
    // Zero is kept here: a resend then fires on the next turn of the event loop.
    gRetryDelayMs.storeRelease(ms >= 0 ? ms : kDefaultRetryDelayMs);
}

// ---------------------------------------------------------------------------------------------
// Settings

void BFileBackupWorker::setUserId(const QString& userId)
{
    // Each setting is ignored during a run, since run() reads these members without a lock.
    if (!isRunning())
        mUserId = userId;
}

void BFileBackupWorker::setAccessToken(const QString& accessToken)
{
    if (!isRunning())
        mAccessToken = accessToken;
}

void BFileBackupWorker::setBackupDir(const QString& backupDir)
{
    if (!isRunning())
        mBackupDir = backupDir;
}

void BFileBackupWorker::setWorkspaceIdsToBackup(const QSet<QString>& workspaceIds)
{
    if (!isRunning())
        mWorkspaceIds = workspaceIds;
}

void BFileBackupWorker::addWorkspaceSyncPath(const QString& workspaceId, const QString& path)
{
    QMutexLocker lock(&mSyncPathsLock);
    // The sync paths are the one setting that may change during a run, hence the mutex; a second
    // path for the same workspace replaces the first.
    mSyncPaths.insert(workspaceId, path);
}

QString BFileBackupWorker::GetWorkspaceSyncPath(const QString& workspaceId) const
{
    QMutexLocker lock(&mSyncPathsLock);
    return mSyncPaths.value(workspaceId);
}

void BFileBackupWorker::setBackupSuccess(bool success)
{
    mSuccess.storeRelease(success ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// The run

void BFileBackupWorker::run()
{
    // Without a user, token or workspace no request is made; an empty workspace set counts as
    // success, a missing user or token as failure.
    if (mUserId.isEmpty() || mAccessToken.isEmpty() || mWorkspaceIds.isEmpty()) {
        emit backupFinished(mWorkspaceIds.isEmpty());
        return;
    }

    // Everything the run uses is made here, so it lives on the backup thread.
    mEnding = Ending::None;
    mProblems = 0;
    mRetries = 0;
    mFileCache = new BFileCacheManager();
    // One read of the cache index instead of one query per file of the walk.
    mFileCache->loadAllRecords();
    mTransferQueue = new BFileTransferManager(mUserId, false);
    mTransferQueue->setAccessToken(mAccessToken);
    // Direct connections: the queue emits on this thread, and this object belongs to
    // the thread that made it.
    connect(mTransferQueue, &BFileTransferManager::transferItemStatusUpdated, this,
            &BFileBackupWorker::slotTransferItemStatusUpdated, Qt::DirectConnection);
    connect(mTransferQueue, &BFileTransferManager::transferItemProgressUpdated, this,
            &BFileBackupWorker::slotTransferItemProgressUpdated, Qt::DirectConnection);

    // Both timers live on this stack frame on the backup thread; their pointers are cleared after
    // clear() so no later call reaches them.
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, &BFileBackupWorker::slotTimeout, Qt::DirectConnection);
    mIdleTimer = &idleTimer;
    QTimer retryTimer;
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &BFileBackupWorker::resendAfterPause, Qt::DirectConnection);
    mRetryTimer = &retryTimer;

    queryUserInfo();
    startTimeoutTimer();
    // Skipped when the first request has already ended the run.
    if (mEnding == Ending::None)
        exec();

    // An ending still at None means the loop was left without endRun and counts as a stop. A
    // timed-out run still counts as done when both queues were already empty, and any reported
    // problem fails the run: one skipped duplicate file makes it unsuccessful even when everything
    // else was copied.
    const bool stopped = mEnding == Ending::None;
    const bool done = mEnding == Ending::Completed || (mEnding == Ending::TimedOut && isDone());
    const bool success = !stopped && done && mProblems == 0;

    clear();
    mIdleTimer = nullptr;
    mRetryTimer = nullptr;
    // The transfer workers ended above; their own deletion was queued to this thread.
    QCoreApplication::sendPostedEvents();

    mSuccess.storeRelease(success ? 1 : 0);
    if (stopped)
        emit backupStopped();
    emit backupFinished(success);
}

void BFileBackupWorker::startTimeoutTimer()
{
    if (mIdleTimer)
        mIdleTimer->start(idleTimeoutMs());
}

void BFileBackupWorker::endRun(Ending ending)
{
    // The first ending wins; a timeout after completion, for example, is ignored.
    if (mEnding != Ending::None)
        return;
    mEnding = ending;
    if (mIdleTimer)
        mIdleTimer->stop();
    if (mRetryTimer)
        mRetryTimer->stop();
    exit(0);
}

void BFileBackupWorker::recordCopy(const QString& fileId, const QString& digest, const QString& localPath)
{
    TRVModel::MFileCacheItem record;
    BFileCacheManager::buildCacheItem(fileId, digest, localPath, record);
    mPendingCacheRecords.append(record);
    // With a batch of 256, the 256th record of a run triggers the first write.
    if (mPendingCacheRecords.size() >= kCacheRecordBatch)
        writeCacheRecords();
}

void BFileBackupWorker::writeCacheRecords()
{
    if (mPendingCacheRecords.isEmpty() || !mFileCache)
        return;
    // A failed write drops the batch anyway; those files are fetched again on the next run instead
    // of being retried now.
    if (!mFileCache->addCacheItems(mPendingCacheRecords))
        qWarning("Backup: the file cache index could not be written; those files will be fetched again");
    mPendingCacheRecords.clear();
}

void BFileBackupWorker::clear()
{
    writeCacheRecords();
    // A reply still in flight is ended without calling back.
    if (mRequest)
        mRequest->slotCancel();
    mRequest = nullptr;
    if (mIdleTimer)
        mIdleTimer->stop();
    if (mRetryTimer)
        mRetryTimer->stop();
    // The queue ends its transfer workers and waits for them, each for a bounded time;
    // unfinished downloads keep their partial files for the next run.
    delete mTransferQueue;
    mTransferQueue = nullptr;
    delete mFileCache;
    mFileCache = nullptr;
    // The walk state is reset here so a later run() on the same object starts empty.
    mPendingDownloads.clear();
    mTargetsInFlight.clear();
    mFoldersToList.clear();
    mFolderPaths.clear();
    mWalkedFolders.clear();
    mWorkspaceRoots.clear();
    mCurrentFolder = FolderKey();
    mRetryStep = nullptr;
}

void BFileBackupWorker::reportProblem(const QString& description)
{
    // Every problem counts against the run's success, whatever its kind.
    ++mProblems;
    qWarning("Backup: %s", qUtf8Printable(description));
    emit backupProblem(description);
}

bool BFileBackupWorker::isDone() const
{
    // The folder being listed stays in mFoldersToList until its answer is handled, so an
    // outstanding listing keeps the run from looking done.
    return mFoldersToList.isEmpty() && mPendingDownloads.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Profile and workspaces

void BFileBackupWorker::queryUserInfo()
{
    auto* caller =
        new BActionFinishedCaller<BFileBackupWorker>(this, &BFileBackupWorker::onQueryUserInfoFinished);
    auto* handler = new BQueryUserInfoHandler(caller);
    // Kept so clear() can cancel the reply; a request that could not be sent gives up at once,
    // without a retry.
    mRequest = handler;
    TRVAccount::GetUserInfo(mAccessToken, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        endRun(Ending::GaveUp);
}

void BFileBackupWorker::queryWorkspaces()
{
    // Cleared first because a retry calls this again.
    mWorkspaceNames.clear();
    auto* caller =
        new BActionFinishedCaller<BFileBackupWorker>(this, &BFileBackupWorker::onQueryAllWorkspaceFinished);
    auto* handler = new BQueryAllWorkspaceHandler(caller, true);
    mRequest = handler;
    TRVWorkspace::GetAllWorkspaces(mAccessToken, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        endRun(Ending::GaveUp);
}

bool BFileBackupWorker::takeRetry(void (BFileBackupWorker::*resend)())
{
    // One counter serves both the profile and the workspace query, so together they get at most
    // MAX_QUERY_RETRIES resends.
    if (mRetries >= MAX_QUERY_RETRIES) {
        reportProblem(QStringLiteral("The profile or the workspace list could not be read."));
        endRun(Ending::GaveUp);
        return false;
    }
    ++mRetries;
    // A timer rather than a sleep, so the thread stays responsive to a stop.
    mRetryStep = resend;
    if (mRetryTimer)
        mRetryTimer->start(retryDelayMs());
    return true;
}

void BFileBackupWorker::resendAfterPause()
{
    // The stored step is skipped once the run has ended, such as by a timeout before the pause was
    // over.
    if (mRetryStep && mEnding == Ending::None)
        (this->*mRetryStep)();
}

void BFileBackupWorker::onQueryUserInfoFinished(BReplyHandlerBase* baseHandler)
{
    // Restarted first, so the wait for this answer does not count against the next step.
    startTimeoutTimer();
    mRequest = nullptr;
    auto* handler = dynamic_cast<BQueryUserInfoHandler*>(baseHandler);
    TRVModel::MUser* user = handler && handler->isSucceeded() ? handler->takeUser(false) : nullptr;
    if (!user) {
        takeRetry(&BFileBackupWorker::queryUserInfo);
        return;
    }
    mDisplayName = user->getDisplayName();
    queryWorkspaces();
}

void BFileBackupWorker::onQueryAllWorkspaceFinished(BReplyHandlerBase* baseHandler)
{
    startTimeoutTimer();
    mRequest = nullptr;
    auto* handler = dynamic_cast<BQueryAllWorkspaceHandler*>(baseHandler);
    if (!handler || !handler->isSucceeded()) {
        takeRetry(&BFileBackupWorker::queryWorkspaces);
        return;
    }
    for (const TRVModel::MWorkspace* workspace : qAsConst(*handler->getWorkspaces())) {
        if (workspace && mWorkspaceIds.contains(workspace->getId()))
            mWorkspaceNames.insert(workspace->getId(), workspace->getName());
    }
    // Workspaces the user no longer sees leave the run.
    if (mWorkspaceNames.size() < mWorkspaceIds.size()) {
        const QList<QString> visible = mWorkspaceNames.keys();
        mWorkspaceIds = QSet<QString>(visible.begin(), visible.end());
    }
    backupWorkspaces();
}

// ---------------------------------------------------------------------------------------------
// The folder walk

void BFileBackupWorker::backupWorkspaces()
{
    QStringList ids = mWorkspaceIds.values();
    // mFoldersToList orders folders by key, so listing goes by workspace id and then folder id
    // whatever the order here.
    ids.sort();
    for (const QString& id : qAsConst(ids))
        backupWorkspace(id);
    queryFolderChildren();
}

QString BFileBackupWorker::workspaceRoot(const QString& workspaceId) const
{
    return mWorkspaceRoots.value(workspaceId);
}

void BFileBackupWorker::backupWorkspace(const QString& workspaceId)
{
    const QString registered = GetWorkspaceSyncPath(workspaceId);
    if (registered.isEmpty()) {
        reportProblem(QStringLiteral("The workspace \"%1\" has no backup folder.").arg(workspaceId));
        return;
    }
    const QString root = QDir::cleanPath(FileUtils::formatPath(registered));
    // A workspace whose folder is unregistered or cannot be made is reported and left out, while
    // the others still run.
    if (!QDir().mkpath(root) || !QFileInfo(root).isDir()) {
        reportProblem(QStringLiteral("The backup folder \"%1\" cannot be created.").arg(root));
        return;
    }
    mWorkspaceRoots.insert(workspaceId, root);
    // The root's local path is kept under the workspace id, matching the key
    // FolderKey(workspaceId, workspaceId) is looked up with after its listing; the id also enters
    // mWalkedFolders so a child with that id is not walked again.
    mFolderPaths.insert(workspaceId, root);
    mWalkedFolders.insert(workspaceId);
    // The value is the folder's count of failed listings.
    mFoldersToList.insert(FolderKey(workspaceId, workspaceId), 0);
}

void BFileBackupWorker::queryFolderChildren()
{
    if (mEnding != Ending::None)
        return;
    if (mFoldersToList.isEmpty()) {
        if (mPendingDownloads.isEmpty()) {
            renameUserAndWorkspaceFolder();
            endRun(Ending::Completed);
        }
        return;
    }
    // Always the smallest key, so a folder whose listing failed is asked for again straight away.
    mCurrentFolder = mFoldersToList.firstKey();
    auto* caller =
        new BActionFinishedCaller<BFileBackupWorker>(this, &BFileBackupWorker::onQueryChildrenFinished);
    auto* handler = new BQueryChildrenHandler(caller, mCurrentFolder.first, MFileWeak());
    mRequest = handler;
    TRVDocument::GetChildFiles(mAccessToken, mCurrentFolder.first, mCurrentFolder.second, handler, false);
    // A request that could not be sent counts as a failed listing and uses the same failure count.
    if (BReplyHandlerBase::disposeIfUnsent(handler)) {
        mRequest = nullptr;
        listingFailed();
    }
}

void BFileBackupWorker::onQueryChildrenFinished(BReplyHandlerBase* baseHandler)
{
    startTimeoutTimer();
    mRequest = nullptr;
    auto* handler = dynamic_cast<BQueryChildrenHandler*>(baseHandler);
    if (!handler || !handler->isSucceeded()) {
        listingFailed();
        return;
    }
    // A folder's local path is kept under its id, or under the workspace id when the id is empty.
    const QString key = mCurrentFolder.second.isEmpty() ? mCurrentFolder.first : mCurrentFolder.second;
    const QString localPath = mFolderPaths.value(key);
    // A folder with no recorded path is dropped without its children being queued.
    if (!localPath.isEmpty())
        backupFolder(mCurrentFolder.first, localPath, handler->getChildren());
    mFolderPaths.remove(key);
    // Removed only after its children are queued, so isDone never sees an empty walk in between.
    mFoldersToList.remove(mCurrentFolder);
    mCurrentFolder = FolderKey();
    queryFolderChildren();
}

void BFileBackupWorker::listingFailed()
{
    const FolderKey current = mCurrentFolder;
    mCurrentFolder = FolderKey();
    auto it = mFoldersToList.find(current);
    // Each failure raises the count; if MAX_LISTING_FAILURES were 3, the fourth failure would drop
    // the folder after four requests.
    if (it != mFoldersToList.end() && ++it.value() > MAX_LISTING_FAILURES) {
        // Its children were never listed, so nothing below it is queued: the whole
        // subtree goes with it.
        const QString key = current.second.isEmpty() ? current.first : current.second;
        reportProblem(QStringLiteral("The folder \"%1\" could not be listed; it was not backed up.")
                          .arg(mFolderPaths.value(key)));
        mFolderPaths.remove(key);
        mFoldersToList.erase(it);
    }
    queryFolderChildren();
}

void BFileBackupWorker::backupFolder(const QString& workspaceId, const QString& localPath,
                                     const QList<QSharedPointer<MFile>>& children)
{
    const QString root = workspaceRoot(workspaceId);
    for (const QSharedPointer<MFile>& child : children) {
        if (!child)
            continue;
        QString reason;
        // The checked path is used for folders; files get the same name, so a refused name skips a
        // file too.
        const QString path = BBackupLocalPath::childPath(root, localPath, child->getFileName(), &reason);
        if (path.isEmpty()) {
            reportProblem(reason);
            continue;
        }
        if (!child->getIsFolder()) {
            backupFile(workspaceId, localPath, child);
            continue;
        }
        // An empty id or one already walked is skipped, since the same id would be listed again.
        if (child->getId().isEmpty() || mWalkedFolders.contains(child->getId())) {
            // A folder listed twice would make the walk endless.
            reportProblem(QStringLiteral("The folder \"%1\" appears more than once; it was skipped.").arg(path));
            continue;
        }
        const QFileInfo existing(path);
        // A link or a file standing where the folder belongs is never replaced.
        if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
            reportProblem(QStringLiteral("\"%1\" is in the way of a folder of the backup.").arg(path));
            continue;
        }
        mWalkedFolders.insert(child->getId());
        mFolderPaths.insert(child->getId(), path);
        // A child may belong to another workspace and is then listed under that workspace's id.
        const QString childWorkspace = child->getWorkspaceId().isEmpty() ? workspaceId : child->getWorkspaceId();
        mFoldersToList.insert(FolderKey(childWorkspace, child->getId()), 0);
    }
    // Local entries that are gone remotely are left in place: the backup never deletes.
}

void BFileBackupWorker::backupFile(const QString& workspaceId, const QString& localDir,
                                   const QSharedPointer<MFile>& file)
{
    Q_UNUSED(workspaceId);
    const QString name = file->getFileName();
    // The name has already passed childPath in backupFolder, the only caller, before it is joined
    // here.
    const QString target = localDir + QLatin1Char('/') + name;
    const QString partial = target + BFileTransferWorker::PARTIAL_SUFFIX;

    const QFileInfo targetInfo(target);
    const QFileInfo partialInfo(partial);
    if (targetInfo.isSymLink() || partialInfo.isSymLink()) {
        reportProblem(QStringLiteral("\"%1\" is a link; the backup does not write through it.").arg(target));
        return;
    }
    if (targetInfo.isDir() || partialInfo.isDir()) {
        // A folder is never removed to make room for a file.
        reportProblem(QStringLiteral("A folder is in the way of the file \"%1\".").arg(target));
        return;
    }
    // mTargetsInFlight catches two remote files that map to one local path; mPendingDownloads
    // catches the same file id listed twice.
    if (mTargetsInFlight.contains(target) || mPendingDownloads.contains(file->getId())) {
        reportProblem(QStringLiteral("The file \"%1\" appears more than once; it was skipped.").arg(target));
        return;
    }

    MFileCacheItem cached;
    // When the cache index holds a copy at this very path there is nothing to do; a copy elsewhere
    // is copied over locally instead of being downloaded.
    if (mFileCache->getCacheItem(file.toWeakRef(), cached, localDir, name)) {
        const QString cachedPath = FileUtils::concat(cached.getLocalDir(), cached.getLocalName());
        if (QDir::cleanPath(cachedPath) == QDir::cleanPath(target))
            return;
        // An empty result from copyFile means the copy failed and the file is downloaded instead.
        if (!FileUtils::copyFile(cached.getLocalDir(), cached.getLocalName(), localDir, name, true).isEmpty()) {
            recordCopy(file->getId(), file->getDigest(), target);
            return;
        }
    }

    // The old copy stays until the download has arrived complete; the transfer worker
    // writes to the partial file and replaces the target only then.
    mPendingDownloads.insert(file->getId(), file->getDigest());
    mTargetsInFlight.insert(target);
    mTransferQueue->download(file.toWeakRef(), localDir, name);
}

void BFileBackupWorker::renameUserAndWorkspaceFolder()
{
    // The scheduler registers the folder of each workspace and the run writes into those
    // folders as they are: no folder is renamed, so none can be lost to a rename.
}

// ---------------------------------------------------------------------------------------------
// Downloads and the end

void BFileBackupWorker::slotTransferItemProgressUpdated(MFileTransferItem*)
{
    startTimeoutTimer();
}

void BFileBackupWorker::slotTransferItemStatusUpdated(MFileTransferItem* item, int, int newStatus)
{
    startTimeoutTimer();
    // Only final statuses are handled; queued and running ones just keep the run alive.
    if (!item || newStatus == MFileTransferItem::StatusQueued || newStatus == MFileTransferItem::StatusRunning)
        return;
    const QString fileId = item->getFileId();
    const auto pending = mPendingDownloads.constFind(fileId);
    // Items that this run did not queue, or whose end was already handled, are ignored.
    if (pending == mPendingDownloads.constEnd())
        return;
    if (newStatus == MFileTransferItem::StatusFinished)
        recordCopy(fileId, pending.value(), item->getLocalPath());
    else
        reportProblem(QStringLiteral("The file \"%1\" could not be downloaded.").arg(item->getLocalPath()));
    // The target path is freed for later files whether the download succeeded or failed.
    mTargetsInFlight.remove(item->getLocalPath());
    mPendingDownloads.remove(fileId);
    // The queue reports an item's end a moment after it ended, so only the item whose
    // end was just reported can go; removing every finished one would lose reports.
    mTransferQueue->removeItem(item);
    checkBackupFinished();
}

void BFileBackupWorker::checkBackupFinished()
{
    // Guards against ending twice when an end was already reached by another path.
    if (!isDone() || mEnding != Ending::None)
        return;
    renameUserAndWorkspaceFolder();
    endRun(Ending::Completed);
}

void BFileBackupWorker::slotTimeout()
{
    renameUserAndWorkspaceFolder();
    // Whether a timed-out run still counts as done is decided in run(), from isDone.
    endRun(Ending::TimedOut);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
