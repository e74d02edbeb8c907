/*
 * Decides, from a ranged download's first reply head, whether the body may be written into the
 * partial file, and keeps that verdict for the rest of the reply. Each of the three slots calls
 * inspect() first. While the verdict allows writing, they pass on to the file-writing base;
 * otherwise they drain the reply so nothing reaches the file.
 */
#include "BTransferDownloadHandler.h"

#include <QNetworkReply>

namespace Brevik {
namespace Pav {
namespace TRVController {

BTransferDownloadHandler::BTransferDownloadHandler(BActionFinishedCallerBase* caller, QFile* targetFile, qint64 start,
                                                   qint64 expectedSize, const QString& expectedTag)
    : BDownloadFileHandler(caller, targetFile)
    , mFile(targetFile)
    , mStart(start)
    , mExpectedSize(expectedSize)
    , mExpectedTag(expectedTag)
    , mEffectiveStart(start)
{
}

bool BTransferDownloadHandler::parseContentRange(const QByteArray& value, qint64& first, qint64& last, qint64& total)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return false;
    const QByteArray spec = text.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    const int slash = spec.indexOf('/');
    // dash <= 0 rejects a missing first offset, and slash <= dash + 1 rejects a missing last one.
    if (dash <= 0 || slash <= dash + 1)
        return false;
    bool okFirst = false;
    bool okLast = false;
    first = spec.left(dash).toLongLong(&okFirst);
    last = spec.mid(dash + 1, slash - dash - 1).toLongLong(&okLast);
    if (!okFirst || !okLast || first < 0 || last < first)
        return false;
    // E.g. "bytes 100-199/1000" gives first 100, last 199, total 1000; a total not above last is
    // refused.
    const QByteArray totalText = spec.mid(slash + 1);
    if (totalText == "*") {
        total = -1;
        return true;
    }
    bool okTotal = false;
    total = totalText.toLongLong(&okTotal);
    return okTotal && total > last;
}

bool BTransferDownloadHandler::inspect()
{
    // Once a verdict is reached it is returned unchanged, so the headers are read and the file
    // resized at most once per reply.
    if (mVerdict != Pending)
        return mVerdict == Continues || mVerdict == RestartedAtZero;
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return false;
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return false; // no head yet
    const int status = statusValue.toInt();
    mEntityTag = QString::fromLatin1(reply->rawHeader("ETag"));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool encoded = !reply->rawHeader("Content-Encoding").isEmpty();
    const qint64 bodyLength = (length.isValid() && !encoded) ? length.toLongLong() : -1;

    if (status == 206) {
        qint64 first = 0;
        qint64 last = 0;
        qint64 total = -1;
        const bool parsed = parseContentRange(reply->rawHeader("Content-Range"), first, last, total);
        // An unknown tag on either side counts as the same file; only two known, differing tags
        // reject the reply.
        const bool sameTag = mExpectedTag.isEmpty() || mEntityTag.isEmpty() || mEntityTag == mExpectedTag;
        const bool sameSize = mExpectedSize < 0 || total < 0 || total == mExpectedSize;
        if (!parsed || first != mStart || !sameTag || !sameSize) {
            mVerdict = Mismatch;
            reply->abort();
            return false;
        }
        mAnnouncedTotal = total;
        mEffectiveStart = mStart;
        mVerdict = Continues;
        return true;
    }
    if (status == 200) {
        mAnnouncedTotal = bodyLength;
        if (mStart > 0) {
            // The whole file came back: what the partial file held is replaced.
            if (!mFile || !mFile->resize(0)) {
                mVerdict = Mismatch;
                reply->abort();
                return false;
            }
            mFile->seek(0);
            mEffectiveStart = 0;
            mVerdict = RestartedAtZero;
            return true;
        }
        // A plain download from offset 0: the body simply starts the file.
        mEffectiveStart = 0;
        mVerdict = Continues;
        return true;
    }
    // Nothing is aborted here; the 416 body is drained by the slots and never written.
    if (status == 416 && mStart > 0) {
        // The service has nothing from the partial file's size on: the file is shorter than
        // the partial file, which therefore holds no prefix of it.
        mVerdict = Mismatch;
        return false;
    }
    // Any other status, including a 416 to a request from offset 0, writes nothing.
    mVerdict = NotAccepted;
    return false;
}

void BTransferDownloadHandler::slotReadyRead()
{
    if (!inspect()) {
        // Nothing of a rejected reply may reach the file.
        if (QNetworkReply* reply = getNetworkReply(); reply && reply->isReadable())
            reply->readAll();
        return;
    }
    BDownloadFileHandler::slotReadyRead();
}

void BTransferDownloadHandler::slotFinished()
{
    if (!inspect()) {
        if (QNetworkReply* reply = getNetworkReply(); reply && reply->isReadable())
            reply->readAll();
    }
    // The base still runs for a rejected reply, so its outcome is recorded and the caller called
    // back.
    BDownloadFileHandler::slotFinished();
}

void BTransferDownloadHandler::slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // Progress is reported only for a body that goes into the file.
    if (!inspect()) {
        // Only the base handler's progress runs, which does nothing; the byte count made in
        // setNetworkReply() is connected separately and keeps counting.
        BReplyHandlerBase::slotDownloadProgress(bytesReceived, bytesTotal);
        return;
    }
    BDownloadFileHandler::slotDownloadProgress(bytesReceived, bytesTotal);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
