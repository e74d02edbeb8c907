#pragma once

#include "BReplyHandlerBase.h"

#include <QFile>
#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Streams a reply's body into a file the requester owns, in large pieces straight from the
// reply, whose own buffer is bounded so that a large download does not pile up in memory.
// Only the body of a 200 or 206 reply is written: an error page never ends up in a download.
class BDownloadFileHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BDownloadFileHandler(BActionFinishedCallerBase* caller, QFile* targetFile);
    qint64 getBytesWritten() const { return mBytesWritten; }
    bool hasWriteFailed() const { return mWriteFailed; }

    void setNetworkReply(QNetworkReply* reply) override;

public slots:
    void slotReadyRead() override;
    void slotFinished() override;
    void slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) override;

protected:
    bool acceptsStatus(int statusCode) const override { return statusCode == 200 || statusCode == 206; }

private:
    void writeAvailableData();

    QPointer<QFile> mTargetFile;
    QByteArray mPiece;
    qint64 mBytesWritten = 0;
    bool mWriteFailed = false;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
