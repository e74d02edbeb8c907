#pragma once

#include "BActionFinishedCaller.h"
#include "INetworkReplyHandler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The controller's receiver of one reply. It records the outcome, lets the subclass read
// the body when the request succeeded, calls the requester back once and then frees the
// reply and itself.
//
// Success means: an accepted status (200; subclasses may accept 206), no network error,
// and the whole body arrived (a body cut short, or a connection dropped after the status
// line, is a failure). A failed reply's body is never read.
//
// A handler whose service call refused to send (an empty required argument) is never bound
// to a reply; the requester frees it with disposeIfUnsent().
class BReplyHandlerBase : public TRVInterface::INetworkReplyHandler {
    Q_OBJECT
public:
    explicit BReplyHandlerBase(BActionFinishedCallerBase* caller);
    ~BReplyHandlerBase() override;

    QNetworkReply* getNetworkReply() override;
    void setNetworkReply(QNetworkReply* reply) override;

    quint16 getStatusCode() const { return mStatusCode; }
    void setStatusCode(quint16 statusCode) { mStatusCode = statusCode; }
    int getNetworkError() const { return mNetworkError; }
    void setNetworkError(int error) { mNetworkError = error; }
    const QString& getErrorString() const { return mErrorString; }
    void setErrorString(const QString& text) { mErrorString = text; }
    bool isCancelled() const { return mCancelled; }

    // An accepted status, no network error, the whole body.
    bool isSucceeded() const;
    // False when fewer body bytes arrived than the reply announced.
    bool isComplete() const { return mComplete; }

    // Frees a handler that was never bound to a reply because its call was refused.
    // Returns true when it did so; the handler must not be used afterwards.
    static bool disposeIfUnsent(BReplyHandlerBase* handler);

public slots:
    void slotError(QNetworkReply::NetworkError error) override;
    void slotSslErrors(const QList<QSslError>& sslErrors) override;
    virtual void slotCancel();
    void slotReadyRead() override;
    void slotFinished() override;
    void slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) override;
    void slotUploadProgress(qint64 bytesSent, qint64 bytesTotal) override;

protected:
    virtual void parseReply();
    // Reads what the service said when it answered with a refusal (a 4xx or 5xx status
    // and a whole body); most requests need no more than the status.
    virtual void parseRefusal() {}
    virtual bool acceptsStatus(int statusCode) const { return statusCode == 200; }
    BActionFinishedCallerBase* getCaller() const { return mCaller; }

    // Readers of the body; each reads the whole body, so a parse step uses one of them once.
    bool parseJsonObject(QJsonObject& object);
    bool getDataValue(QJsonValue& value);
    bool getDataObject(QJsonObject& object);
    bool getDataArray(QJsonArray& array);
    bool parseCodeData(QJsonObject& object);
    // The "message" of a refusal's body, simplified and kept short; empty when it gave none.
    QString readRefusalMessage();

private:
    void checkComplete();

    QPointer<QNetworkReply> mReply;
    BActionFinishedCallerBase* mCaller = nullptr;
    quint16 mStatusCode = 200;
    int mNetworkError = 0;
    QString mErrorString;
    bool mCancelled = false;
    bool mComplete = true;
    qint64 mBytesReceived = 0;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
