#pragma once

#include "BLocalFileClaim.h"

#include <MFileTransferItem.h>

#include <QAtomicInt>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QFile;
class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;
class BTransferDownloadHandler;
struct BTransferResumeRecord;

// Carries out one transfer item: a download into a partial file beside its target (renamed
// to the target only when complete and verified on disk), or an upload of a local file as
// one multipart request. It runs either on its own thread (start()) or on a long-lived
// thread that carries one item after another (startOnLane()); requests, replies, handlers
// and timers are made on the thread that runs it. The queue's item is only named in the
// signals, never touched; the worker reads and updates its own copy.
class BFileTransferWorker : public QThread {
    Q_OBJECT
public:
    // Suffix of a download that is not finished yet.
    static const QString PARTIAL_SUFFIX;

    BFileTransferWorker(TRVModel::MFileTransferItem* item, const TRVModel::MFileTransferItem& itemCopy,
                        const QString& accessToken, QObject* parent = nullptr);
    ~BFileTransferWorker() override;

    // Runs the transfer on the thread of laneContext instead of a thread of its own. After
    // its last report the worker calls done on that thread and deletes itself later on its
    // own thread (it never starts as a thread, so finished() is not emitted). Call once,
    // on the worker's own thread, instead of start().
    void startOnLane(QObject* laneContext, std::function<void()> done);

    // Ends the transfer; a stopped download deletes its partial file. Safe from any thread.
    void stop();
    // Ends the transfer and keeps what was downloaded so far. Safe from any thread.
    void interrupt();

    // The local files a download writes, claimed by the queue before it starts the worker.
    // The worker gives them back once it has let go of them, before its report of the end.
    void setLocalFileClaim(BLocalFileClaim claim) { mClaim = std::move(claim); }

    TRVModel::MFileTransferItem* getTransferItem() const { return mItem; }
    // The id of the item; fixed at construction, safe to read from any thread.
    const QString& getTransferItemId() const { return mItemId; }

    // No progress and no result for this long ends the transfer.
    static int idleTimeoutMs();
    static void setIdleTimeoutMs(int ms);

signals:
    void transferProgress(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, qint64 bytesTransferedOffset,
                          qint64 bytesTransfered, qint64 bytesTotal);
    void transferFinished(Brevik::Pav::TRVController::BFileTransferWorker* pWorker,
                          Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int status, QString fileId);
    void cacheFile(QString fileId, QString digest, QString localPath);
    // Just before transferFinished of a failure: why, in words for the user.
    void transferFailed(Brevik::Pav::TRVController::BFileTransferWorker* pWorker, QString reason);

protected:
    void run() override;

public:
    // Reply callbacks, reached through the worker's caller objects on the worker's thread.
    virtual void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    virtual void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    virtual void onUploadFileFinished(BReplyHandlerBase* handler);
    virtual void onDownloadFileFinished(BReplyHandlerBase* handler);

private slots:
    void slotTimeout();

private:
    // The steps both ways of running share: send the request (false when nothing was
    // sent), and, once the transfer ended, release what it held and report.
    bool beginTransfer();
    void endTransfer();
    void beginOnLane();
    void endOnLane();
    void postEndOnLane();
    bool startDownload();
    bool sendDownload(qint64 start, const BTransferResumeRecord& record);
    void recordPartialOrigin(BTransferDownloadHandler* handler);
    bool startUpload();
    // Lets go of the local file (recording, keeping or removing the partial file) and gives
    // back the claim; every path to a report of the end runs it first.
    void releaseFile();
    void report(const QString& fileId = QString());
    void failNow(const QString& reason);
    // Why a reply that did not succeed ended a transfer, in the words the transfer list
    // shows. Only a status the service sent as a refusal (4xx, 5xx) speaks of a refusal;
    // no status at all, or an answer that began as a success and broke off, is a
    // connection that broke.
    static QString failureReasonOf(const BReplyHandlerBase& handler);
    void restartIdleTimer();
    void endLoop();
    QString partialPath() const;

    TRVModel::MFileTransferItem* mItem = nullptr;
    TRVModel::MFileTransferItem mItemCopy;
    QString mAccessToken;
    QString mItemId;
    QFile* mFile = nullptr;
    qint64 mStartPosition = 0;
    QTimer* mIdleTimer = nullptr;
    QAtomicInt mRemovePartial { 0 };
    QAtomicInt mStopRequested { 0 };
    qint64 mLastReportedBytes = 0;
    // The reply in flight (lives on this thread).
    QPointer<BReplyHandlerBase> mHandler;
    // The step that ends the transfer has reported.
    bool mReported = false;
    QString mFailureReason;
    // A partial file that did not fit the remote file was started afresh once.
    bool mRestarted = false;
    // The reply in flight was considered for a resume record; a record may be on disk.
    bool mRecordWritten = false;
    bool mRecordOnDisk = false;
    // The partial file is known not to be a prefix of the remote file: it goes with its record.
    bool mDiscardPartial = false;
    BLocalFileClaim mClaim;

    // Running on a lane: its context object, what to call there at the end, the idle timer
    // made there, and whether the transfer is still open (read and written on the lane
    // only; shared so that a step queued after the end can see it without the worker).
    QObject* mLane = nullptr;
    std::function<void()> mLaneDone;
    std::unique_ptr<QTimer> mLaneTimer;
    std::shared_ptr<bool> mLaneOpen;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik

Q_DECLARE_METATYPE(Brevik::Pav::TRVController::BFileTransferWorker*)
