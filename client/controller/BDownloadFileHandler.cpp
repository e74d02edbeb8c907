#include "BDownloadFileHandler.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {
// One read from the reply and one write to the file.
constexpr int kPieceSize = 256 * 1024;
// What the reply may hold unread; the network layer waits while it is full.
constexpr qint64 kReplyBufferSize = 1024 * 1024;
} // namespace

BDownloadFileHandler::BDownloadFileHandler(BActionFinishedCallerBase* caller, QFile* targetFile)
    : BReplyHandlerBase(caller)
    , mTargetFile(targetFile)
{
}

void BDownloadFileHandler::setNetworkReply(QNetworkReply* reply)
{
    BReplyHandlerBase::setNetworkReply(reply);
    if (reply)
        reply->setReadBufferSize(kReplyBufferSize);
}

void BDownloadFileHandler::slotReadyRead()
{
    writeAvailableData();
}

void BDownloadFileHandler::slotFinished()
{
    writeAvailableData();
    if (mTargetFile)
        mTargetFile->close();
    BReplyHandlerBase::slotFinished();
}

void BDownloadFileHandler::slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    BReplyHandlerBase::slotDownloadProgress(bytesReceived, bytesTotal);
    if (BActionFinishedCallerBase* caller = getCaller())
        caller->callDownloadProgress(bytesReceived, bytesTotal);
}

void BDownloadFileHandler::writeAvailableData()
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply || !reply->isReadable() || reply->bytesAvailable() <= 0 || !mTargetFile)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!acceptsStatus(status)) {
        reply->readAll(); // an error body: drop it
        return;
    }
    if (mPiece.size() != kPieceSize)
        mPiece.resize(kPieceSize);
    char* buffer = mPiece.data();
    for (;;) {
        const qint64 read = reply->read(buffer, kPieceSize);
        if (read == 0)
            break;
        if (read < 0) {
            reply->abort();
            break;
        }
        if (mTargetFile->write(buffer, read) != read) {
            // A full disk must not look like a finished download.
            mWriteFailed = true;
            reply->abort();
            break;
        }
        mBytesWritten += read;
    }
    mTargetFile->flush();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
