/*
 * Records, for the tests, every callback a network reply handler receives. setNetworkReply counts
 * its calls and keeps the reply in a guarded pointer, and the error and progress slots append to
 * or overwrite public fields. slotReadyRead and slotFinished drain that reply into body.
 * slotFinished also stores the HTTP status and the finishing thread, schedules the reply for
 * deletion, then emits done so a test on any thread can react.
 */
#pragma once

#include "INetworkReplyHandler.h"

#include <QNetworkReply>
#include <QPointer>
#include <QThread>

// A reply handler that keeps everything it was told, for the tests to look at.
class RecordingHandler : public Brevik::Pav::TRVInterface::INetworkReplyHandler
{
    Q_OBJECT

public:
    QNetworkReply* getNetworkReply() override { return mReply; }
    void setNetworkReply(QNetworkReply* reply) override
    {
        ++setReplyCount;
        mReply = reply;
    }

    QList<QNetworkReply::NetworkError> errors;
    int sslErrorCount = 0;
    int finishedCount = 0;
    int setReplyCount = 0;
    int status = 0;
    QByteArray body;
    QThread* finishedOn = nullptr;
    QThread* errorOn = nullptr;
    qint64 lastDownloaded = 0;

    bool touched() const
    {
        // True once setNetworkReply, an error, a TLS error, a finish or download progress has left
        // a trace; status and body are not consulted.
        return setReplyCount || finishedCount || !errors.isEmpty() || sslErrorCount || lastDownloaded;
    }

signals:
    void done();
    void readSome(qint64 receivedSoFar);

public slots:
    void slotError(QNetworkReply::NetworkError error) override
    {
        errors.append(error);
        errorOn = QThread::currentThread();
    }
    void slotSslErrors(const QList<QSslError>& list) override { sslErrorCount += list.size(); }
    void slotReadyRead() override
    {
        if (mReply && mReply->isOpen())
            body += mReply->readAll();
        // Reports the running total in body, not the size of this chunk.
        emit readSome(body.size());
    }
    void slotFinished() override
    {
        ++finishedCount;
        finishedOn = QThread::currentThread();
        if (mReply) {
            if (mReply->isOpen())
                body += mReply->readAll();
            status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            mReply->deleteLater();
        }
        emit done();
    }
    void slotDownloadProgress(qint64 received, qint64 total) override
    {
        Q_UNUSED(total);
        lastDownloaded = received;
    }
    void slotUploadProgress(qint64 sent, qint64 total) override
    {
        Q_UNUSED(sent);
        Q_UNUSED(total);
    }

private:
    // QPointer turns null once the reply object is destroyed, so the slots' null checks skip a
    // reply that is already gone.
    QPointer<QNetworkReply> mReply;
};
