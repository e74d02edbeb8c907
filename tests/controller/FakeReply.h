/*
 * A scripted QNetworkReply that plays back a fixed Answer through the event loop. play() queues
 * step(). The first step sets the status attribute and the Content-Length header. Each step then
 * appends one piece of the body and emits readyRead and downloadProgress, so a handler sees the
 * body arrive in parts. Once the whole body is buffered, step() reports the scripted error if
 * there is one and finishes. readData serves bytes from mBuffer at mReadPos, and abort() ends
 * playback at any point before the reply has finished.
 */
#pragma once

#include <QNetworkReply>
#include <QTimer>

// A reply that plays back a fixed answer, so handlers can be driven without a server.
class FakeReply : public QNetworkReply {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        qint64 announcedLength = -1;           // Content-Length header; -1: none
        NetworkError error = NoError;          // reported before finished
        int pieces = 1;                        // body delivered in this many readyRead steps
    };

    explicit FakeReply(const Answer& answer, QObject* parent = nullptr)
        : QNetworkReply(parent)
        , mAnswer(answer)
    {
        setOperation(QNetworkAccessManager::GetOperation);
        setUrl(QUrl(QStringLiteral("https://127.0.0.1/fake")));
        // Opened unbuffered, so each read goes straight to readData over mBuffer instead of
        // through QIODevice's own buffer.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Starts the playback from the event loop, as a real reply would.
    void play() { QTimer::singleShot(0, this, &FakeReply::step); }

    void abort() override
    {
        if (isFinished())
            return;
        // The flag makes any step already queued on the event loop return at once, so nothing
        // arrives after the cancel.
        mAborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        reportError(OperationCanceledError);
        finishNow();
    }

    qint64 bytesAvailable() const override { return mBuffer.size() - mReadPos + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, mBuffer.size() - mReadPos);
        // With no bytes left, -1 after finishing signals end of data, and 0 before finishing means
        // wait for the next readyRead.
        if (n <= 0)
            return isFinished() ? -1 : 0;
        memcpy(data, mBuffer.constData() + mReadPos, static_cast<size_t>(n));
        mReadPos += n;
        return n;
    }

private:
    void step()
    {
        if (mAborted || isFinished())
            return;
        if (!mHeadersSent) {
            mHeadersSent = true;
            if (mAnswer.status > 0)
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, mAnswer.status);
            if (mAnswer.announcedLength >= 0)
                setHeader(QNetworkRequest::ContentLengthHeader, mAnswer.announcedLength);
        }
        const int pieces = qMax(1, mAnswer.pieces);
        // Ceiling division puts the remainder in the last piece: 30000 bytes in 4 pieces gives
        // four pieces of 7500, and 10 bytes in 3 gives 4, 4 and 2. An empty body skips straight to
        // finishing.
        const qint64 pieceSize = (mAnswer.body.size() + pieces - 1) / pieces;
        if (mSent < mAnswer.body.size()) {
            const QByteArray piece = mAnswer.body.mid(static_cast<int>(mSent), static_cast<int>(pieceSize));
            mBuffer.append(piece);
            mSent += piece.size();
            emit readyRead();
            // The total is the announced length when there is one, so a body shorter than
            // announced ends with mSent below total, for example 5 of 10.
            const qint64 total = mAnswer.announcedLength >= 0 ? mAnswer.announcedLength : mAnswer.body.size();
            emit downloadProgress(mSent, total);
            if (mSent < mAnswer.body.size()) {
                QTimer::singleShot(0, this, &FakeReply::step);
                return;
            }
        }
        if (mAnswer.error != NoError) {
            setError(mAnswer.error, QStringLiteral("scripted failure"));
            reportError(mAnswer.error);
        }
        finishNow();
    }

    void reportError(NetworkError code)
    {
        // Emits both the current and the deprecated error signal, because bindReply connects
        // handlers by the old error(NetworkError) signature.
        emit errorOccurred(code);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        emit error(code);
        QT_WARNING_POP
    }

    void finishNow()
    {
        setFinished(true);
        emit finished();
    }

    Answer mAnswer;
    QByteArray mBuffer;
    qint64 mReadPos = 0;
    qint64 mSent = 0;
    bool mHeadersSent = false;
    bool mAborted = false;
};
