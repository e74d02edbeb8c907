#include "BDownloadFileHandler.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {
constexpr qint64 kPieceSize = 10240;
}

BDownloadFileHandler::BDownloadFileHandler(BActionFinishedCallerBase* caller, QFile* targetFile)
    : BReplyHandlerBase(caller)
    , mTargetFile(targetFile)
{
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
    char buffer[kPieceSize];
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
