#include "BFileTransferWorker.h"

#include "BActionFinishedCaller.h"
#include "BFileOperationHandlers.h"
#include "BTransferDownloadHandler.h"
#include "BTransferResumeRecord.h"

#include <TRVDocument.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFileTransferItem;
using TRVService::TRVDocument;

namespace {
QAtomicInt gIdleTimeoutMs { 300000 };
// A download at least this large records what its partial file is a prefix of as soon as
// its reply is accepted, so that even a crash leaves a partial file that can be continued.
// A smaller one records it only when it ends leaving its partial file behind (failed,
// stopped, timed out): a crash costs it no more than a fresh start.
constexpr qint64 kEarlyRecordBytes = 4 * 1024 * 1024;
} // namespace

const QString BFileTransferWorker::PARTIAL_SUFFIX = QStringLiteral(".trv");

BFileTransferWorker::BFileTransferWorker(MFileTransferItem* item, const MFileTransferItem& itemCopy,
                                         const QString& accessToken, QObject* parent)
    : QThread(parent)
    , mItem(item)
    , mItemCopy(itemCopy)
    , mAccessToken(accessToken)
    , mItemId(itemCopy.getId())
{
}

BFileTransferWorker::~BFileTransferWorker()
{
    // run() releases the file; this only covers a worker destroyed without running.
    if (mFile) {
        mFile->close();
        if (mRemovePartial.loadAcquire())
            mFile->remove();
        delete mFile;
        mFile = nullptr;
    }
}

int BFileTransferWorker::idleTimeoutMs()
{
    return gIdleTimeoutMs.loadAcquire();
}

void BFileTransferWorker::setIdleTimeoutMs(int ms)
{
    gIdleTimeoutMs.storeRelease(ms > 0 ? ms : 300000);
}

void BFileTransferWorker::stop()
{
    mRemovePartial.storeRelease(mItemCopy.getIsDownload() ? 1 : 0);
    mStopRequested.storeRelease(1);
    if (mLane)
        postEndOnLane();
    else
        exit(0);
}

void BFileTransferWorker::interrupt()
{
    mStopRequested.storeRelease(1);
    if (mLane)
        postEndOnLane();
    else
        exit(0);
}

QString BFileTransferWorker::partialPath() const
{
    return mItemCopy.getLocalPath() + PARTIAL_SUFFIX;
}

void BFileTransferWorker::run()
{
    // Everything the transfer uses is made here, so it lives on this thread.
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(idleTimeoutMs());
    QObject::connect(&idleTimer, &QTimer::timeout, &idleTimer, [this]() { slotTimeout(); });
    mIdleTimer = &idleTimer;

    if (beginTransfer())
        exec();
    endTransfer();
}

void BFileTransferWorker::startOnLane(QObject* laneContext, std::function<void()> done)
{
    mLane = laneContext;
    mLaneDone = std::move(done);
    mLaneOpen = std::make_shared<bool>(true);
    QMetaObject::invokeMethod(mLane, [this]() { beginOnLane(); }, Qt::QueuedConnection);
}

void BFileTransferWorker::beginOnLane()
{
    // Made here, so the timer lives on the lane.
    mLaneTimer = std::make_unique<QTimer>();
    mLaneTimer->setSingleShot(true);
    mLaneTimer->setInterval(idleTimeoutMs());
    QObject::connect(mLaneTimer.get(), &QTimer::timeout, mLaneTimer.get(), [this]() { slotTimeout(); });
    mIdleTimer = mLaneTimer.get();
    if (!beginTransfer())
        endOnLane();
}

void BFileTransferWorker::postEndOnLane()
{
    // Queued, so the step that asked for the end returns first, as it would from exec().
    // The worker may be gone when this runs: only the shared flag is read before it.
    const std::shared_ptr<bool> open = mLaneOpen;
    QMetaObject::invokeMethod(
        mLane,
        [this, open]() {
            if (*open)
                endOnLane();
        },
        Qt::QueuedConnection);
}

void BFileTransferWorker::endOnLane()
{
    *mLaneOpen = false;
    endTransfer();
    mLaneTimer.reset();
    const std::function<void()> done = std::move(mLaneDone);
    // Deleted through a queued call rather than a deferred delete posted from here: the
    // call arrives after the reports above, while a deferred delete may be sent ahead of
    // them (sendPostedEvents for deferred deletes alone). Nothing of this object is
    // touched after this line: its own thread may delete it at once.
    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
    if (done)
        done();
}

bool BFileTransferWorker::beginTransfer()
{
    if (mStopRequested.loadAcquire())
        return false;
    return mItemCopy.getIsDownload() ? startDownload() : startUpload();
}

void BFileTransferWorker::endTransfer()
{
    releaseFile();
    mIdleTimer = nullptr;
    report();
}

void BFileTransferWorker::releaseFile()
{
    const bool removePartial = mRemovePartial.loadAcquire() || mDiscardPartial;
    // A download that leaves its partial file behind records what it is a prefix of.
    if (auto* download = qobject_cast<BTransferDownloadHandler*>(mHandler.data()); download && !removePartial)
        recordPartialOrigin(download);
    // A reply still running (stopped or timed out) is ended without calling back.
    if (mHandler)
        mHandler->slotCancel();

    if (mFile) {
        mFile->close();
        if (removePartial) {
            mFile->remove();
            BTransferResumeRecord::remove(mFile->fileName());
        }
        delete mFile;
        mFile = nullptr;
    }
    // Only now may another download write these files: the queue hears of the end after this.
    mClaim.release();
}

void BFileTransferWorker::report(const QString& fileId)
{
    if (mItemCopy.getStatus() == MFileTransferItem::StatusFailed)
        emit transferFailed(this, mFailureReason.isEmpty() ? QStringLiteral("传输中断") : mFailureReason);
    emit transferFinished(this, mItem, static_cast<int>(mItemCopy.getStatus()), fileId);
}

QString BFileTransferWorker::failureReasonOf(const BReplyHandlerBase& handler)
{
    const int statusCode = handler.getStatusCode();
    if (statusCode >= 400 && statusCode < 600) {
        switch (statusCode) {
        case 401:
            return QStringLiteral("登录已失效");
        case 403:
            return QStringLiteral("没有权限");
        case 404:
            return QStringLiteral("文件或目录不存在");
        case 413:
            return QStringLiteral("文件太大");
        default:
            return QStringLiteral("服务器拒绝了请求（%1）").arg(statusCode);
        }
    }
    // A status of 0 is an answer that never began (refused, reset, timed out); a success
    // status here is one whose body broke off.
    if (statusCode == 0 || handler.getNetworkError() != QNetworkReply::NoError || !handler.isComplete())
        return QStringLiteral("与服务器的连接中断");
    // Whole, but neither a success this transfer takes nor a refusal (a redirect, say).
    return QStringLiteral("服务器的回答无法使用（%1）").arg(statusCode);
}

void BFileTransferWorker::restartIdleTimer()
{
    if (mIdleTimer)
        mIdleTimer->start();
}

void BFileTransferWorker::endLoop()
{
    if (mIdleTimer)
        mIdleTimer->stop();
    if (mLane)
        postEndOnLane();
    else
        exit(0);
}

void BFileTransferWorker::failNow(const QString& reason)
{
    mFailureReason = reason;
    mItemCopy.setStatus(MFileTransferItem::StatusFailed);
    releaseFile();
    report();
}

bool BFileTransferWorker::startDownload()
{
    const QString partial = partialPath();
    mFile = new QFile(partial);
    const QFileInfo partialInfo(partial);

    qint64 start = 0;
    BTransferResumeRecord record;
    if (partialInfo.exists() && partialInfo.size() > 0 && partialInfo.size() < mItemCopy.getSize()
        && BTransferResumeRecord::read(partial, record) && record.size == mItemCopy.getSize())
        start = partialInfo.size();
    else
        record = BTransferResumeRecord();

    if (!partialInfo.exists() && !QDir().mkpath(partialInfo.absolutePath())) {
        failNow(QStringLiteral("无法创建本地文件夹"));
        return false;
    }
    return sendDownload(start, record);
}

bool BFileTransferWorker::sendDownload(qint64 start, const BTransferResumeRecord& record)
{
    // Unbuffered: the reply is written in large pieces, each straight to the file.
    const QIODevice::OpenMode mode = QIODevice::Unbuffered
        | (start > 0 ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate));
    if (mFile->isOpen())
        mFile->close();
    if (!mFile->open(mode)) {
        failNow(QStringLiteral("无法写入本地文件"));
        return false;
    }
    // A record of an earlier partial file must not outlive it.
    if (start == 0)
        BTransferResumeRecord::remove(mFile->fileName());
    mRecordOnDisk = start > 0;
    mRecordWritten = false;
    mStartPosition = start;
    mLastReportedBytes = 0;

    auto* caller = new BActionFinishedCaller<BFileTransferWorker>(this, &BFileTransferWorker::onDownloadFileFinished);
    caller->setDownloadProgressMember(&BFileTransferWorker::onDownloadProgress);
    auto* handler = new BTransferDownloadHandler(caller, mFile, start, start > 0 ? record.size : -1, record.tag);
    mHandler = handler;
    TRVDocument::DownloadFile(mAccessToken, mItemCopy.getWorkspaceId(), mItemCopy.getFileId(), start, 0, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler)) {
        mFile->close();
        failNow(QStringLiteral("请求未能发出"));
        return false;
    }
    restartIdleTimer();
    return true;
}

void BFileTransferWorker::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    auto* handler = qobject_cast<BTransferDownloadHandler*>(mHandler.data());
    if (handler)
        mStartPosition = handler->getEffectiveStart();
    const qint64 offset = bytesReceived - mLastReportedBytes;
    mLastReportedBytes = bytesReceived;
    restartIdleTimer();

    const qint64 done = mStartPosition + bytesReceived;
    mItemCopy.setBytesCompleted(done);
    // A reply of unknown length leaves the size as it was known.
    qint64 full = mItemCopy.getSize();
    if (bytesTotal >= 0)
        full = mStartPosition + bytesTotal;
    if (full != mItemCopy.getSize())
        mItemCopy.setSize(full);
    if (handler && handler->getAnnouncedTotal() >= kEarlyRecordBytes)
        recordPartialOrigin(handler);
    emit transferProgress(mItem, offset, done, qMax(full, done));
}

void BFileTransferWorker::recordPartialOrigin(BTransferDownloadHandler* handler)
{
    if (mRecordWritten || handler->getVerdict() == BTransferDownloadHandler::Pending)
        return;
    mRecordWritten = true;
    // Only a body that begins at byte 0 fixes what the partial file is a prefix of.
    if (handler->getEffectiveStart() != 0)
        return;
    const qint64 total = handler->getAnnouncedTotal();
    if (total < 0 || !mFile)
        return;
    BTransferResumeRecord record;
    record.size = total;
    record.tag = handler->getEntityTag();
    mRecordOnDisk = BTransferResumeRecord::write(mFile->fileName(), record) || mRecordOnDisk;
}

void BFileTransferWorker::onDownloadFileFinished(BReplyHandlerBase* baseHandler)
{
    restartIdleTimer();
    auto* handler = dynamic_cast<BTransferDownloadHandler*>(baseHandler);
    if (!handler || mReported)
        return;
    mHandler = nullptr;

    if (handler->getVerdict() == BTransferDownloadHandler::Mismatch && !mRestarted) {
        // The partial file belongs to another version of the remote file: start afresh.
        mRestarted = true;
        if (sendDownload(0, BTransferResumeRecord()))
            return;
        mReported = true;
        endLoop();
        return;
    }

    const qint64 start = handler->getEffectiveStart();
    const bool replyOk = handler->isSucceeded() && !handler->hasWriteFailed();
    qint64 expected = -1;
    if (replyOk) {
        expected = handler->getAnnouncedTotal();
        if (expected < 0) // unknown length: the whole body arrived, it is the file
            expected = start + handler->getBytesWritten();
        mItemCopy.setSize(expected);
    }
    const QString partial = partialPath();
    const qint64 onDisk = QFileInfo(partial).size();
    mItemCopy.setBytesCompleted(qMin(onDisk, qMax<qint64>(expected, onDisk)));

    const bool complete = replyOk && QFileInfo::exists(partial) && onDisk == expected;
    bool success = complete;
    if (success) {
        mFile->close();
        const QString target = mItemCopy.getLocalPath();
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            success = QFile::remove(target);
        if (success)
            success = QFile::rename(partial, target);
        if (success) {
            const QFileInfo targetInfo(target);
            success = targetInfo.isFile() && targetInfo.size() == expected;
        }
        if (success) {
            if (mRecordOnDisk)
                BTransferResumeRecord::remove(partial);
            delete mFile;
            mFile = nullptr;
        }
    }
    if (!success) {
        // More bytes than the file has, or a reply that still does not fit after a fresh
        // start: the partial file is no prefix of the file and must never be continued.
        mDiscardPartial = (replyOk && onDisk > expected)
            || handler->getVerdict() == BTransferDownloadHandler::Mismatch;
        if (!mDiscardPartial)
            recordPartialOrigin(handler);
        mFailureReason = handler->hasWriteFailed() || complete ? QStringLiteral("无法写入本地文件")
            : handler->getVerdict() == BTransferDownloadHandler::Mismatch
            ? QStringLiteral("下载的内容与服务器上的文件不符")
            : !replyOk ? failureReasonOf(*handler)
                       : QStringLiteral("下载的文件不完整");
    }
    mItemCopy.setStatus(success ? MFileTransferItem::StatusFinished : MFileTransferItem::StatusFailed);
    mReported = true;
    releaseFile();
    report();
    endLoop();
}

bool BFileTransferWorker::startUpload()
{
    mFile = new QFile(mItemCopy.getLocalPath());
    if (!mFile->open(QIODevice::ReadOnly)) {
        failNow(QStringLiteral("无法读取本地文件"));
        return false;
    }
    mStartPosition = 0;
    mLastReportedBytes = 0;
    auto* caller = new BActionFinishedCaller<BFileTransferWorker>(this, &BFileTransferWorker::onUploadFileFinished);
    caller->setUploadProgressMember(&BFileTransferWorker::onUploadProgress);
    auto* handler = new BUploadFileHandler(caller);
    mHandler = handler;
    TRVDocument::UploadFile(mAccessToken, mItemCopy.getWorkspaceId(), mItemCopy.getRemoteParentPath(),
                            mItemCopy.getRemotePath(), mFile->size(), 0, mFile, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler)) {
        failNow(QStringLiteral("请求未能发出"));
        return false;
    }
    restartIdleTimer();
    return true;
}

void BFileTransferWorker::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    const qint64 offset = bytesSent - mLastReportedBytes;
    mLastReportedBytes = bytesSent;
    restartIdleTimer();
    if (bytesSent != 0) {
        const qint64 done = mStartPosition + bytesSent;
        mItemCopy.setBytesCompleted(done);
        emit transferProgress(mItem, offset, done, bytesTotal);
    }
}

void BFileTransferWorker::onUploadFileFinished(BReplyHandlerBase* baseHandler)
{
    restartIdleTimer();
    auto* handler = dynamic_cast<BUploadFileHandler*>(baseHandler);
    if (!handler || mReported)
        return;
    mHandler = nullptr;
    QString fileId;
    if (handler->getStatusCode() == 200 && handler->isSucceeded()) {
        if (const MFilePtr file = handler->getFile())
            fileId = file->getId();
    }
    // A reply without the file it created names nothing that was stored: a failure.
    const bool success = !fileId.isEmpty();
    if (!success)
        mFailureReason = handler->isSucceeded() ? QStringLiteral("服务器的回答不完整") : failureReasonOf(*handler);
    mItemCopy.setStatus(success ? MFileTransferItem::StatusFinished : MFileTransferItem::StatusFailed);
    if (success) {
        mItemCopy.setBytesCompleted(mItemCopy.getSize());
        emit cacheFile(fileId, handler->getFile()->getDigest(), mItemCopy.getLocalPath());
    }
    mReported = true;
    report(fileId);
    endLoop();
}

void BFileTransferWorker::slotTimeout()
{
    if (mReported)
        return;
    // Silence is never a finished transfer, whatever the byte count says.
    mFailureReason = QStringLiteral("长时间没有响应");
    mItemCopy.setStatus(MFileTransferItem::StatusFailed);
    mReported = true;
    releaseFile();
    report();
    endLoop();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
