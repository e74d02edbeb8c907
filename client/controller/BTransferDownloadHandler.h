#pragma once

#include "BDownloadFileHandler.h"

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The transfer worker's download handler. Before any byte reaches the partial file it
// checks that the reply continues exactly what the partial file holds:
// - a 206 must start at the partial file's size and describe the same remote file (size
//   and entity tag as recorded when the partial file was begun), else the reply is
//   aborted and the partial file is known to be unusable; so is a 416 (the file ends before
//   the partial file does);
// - a 200 to a request for the rest of the file carries the whole file, so the partial
//   file is emptied first and the download counts from byte 0.
class BTransferDownloadHandler : public BDownloadFileHandler {
    Q_OBJECT
public:
    enum Verdict {
        Pending,        // no reply head seen yet
        Continues,      // the body continues the partial file at the requested start
        RestartedAtZero, // a whole-file answer: the partial file was emptied
        Mismatch,       // the reply does not fit the partial file: discard it and start again
        NotAccepted,    // an error status; nothing was written
    };

    // expectedSize and expectedTag describe the remote file the partial file was begun
    // from (expectedSize < 0 / empty tag: unknown).
    BTransferDownloadHandler(BActionFinishedCallerBase* caller, QFile* targetFile, qint64 start,
                             qint64 expectedSize, const QString& expectedTag);

    Verdict getVerdict() const { return mVerdict; }
    // The file offset the body's first byte goes to.
    qint64 getEffectiveStart() const { return mEffectiveStart; }
    // The remote file's full size as the reply announced it; -1 when the length is unknown.
    qint64 getAnnouncedTotal() const { return mAnnouncedTotal; }
    const QString& getEntityTag() const { return mEntityTag; }

    // Parses "bytes first-last/total"; false when the text is not of that form. total is -1
    // for "*".
    static bool parseContentRange(const QByteArray& value, qint64& first, qint64& last, qint64& total);

public slots:
    void slotReadyRead() override;
    void slotFinished() override;
    void slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) override;

private:
    // Reads the reply's status and headers once; false when nothing may be written.
    bool inspect();

    QPointer<QFile> mFile;
    qint64 mStart = 0;
    qint64 mExpectedSize = -1;
    QString mExpectedTag;
    Verdict mVerdict = Pending;
    qint64 mEffectiveStart = 0;
    qint64 mAnnouncedTotal = -1;
    QString mEntityTag;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
