#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>

namespace Brevik {
namespace Pav {
namespace TRVInterface {

// The receiver of one network reply.
//
// The request layer binds a reply to a handler by calling setNetworkReply() once and
// then connecting the reply's signals, by signature, to the six slots below, so the
// request libraries never link the classes that implement this interface.
//
// Ownership: a handler is created by whoever makes a request and is never owned or
// deleted by the request layer. When a request function refuses a call (an empty
// required argument, a null handler), nothing is sent and the handler is not touched:
// it stays with its creator, who must free it.
//
// Every reply that was sent reaches slotFinished() exactly once, also when it failed,
// was refused before sending (an address that is not https) or was cancelled
// (error OperationCanceledError).
class INetworkReplyHandler : public QObject
{
    Q_OBJECT

public:
    INetworkReplyHandler();
    ~INetworkReplyHandler() override;

    virtual QNetworkReply* getNetworkReply() = 0;
    virtual void setNetworkReply(QNetworkReply* reply) = 0;

public slots:
    virtual void slotError(QNetworkReply::NetworkError error) = 0;
    virtual void slotSslErrors(const QList<QSslError>& errors) = 0;
    virtual void slotReadyRead() = 0;
    virtual void slotFinished() = 0;
    virtual void slotDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) = 0;
    virtual void slotUploadProgress(qint64 bytesSent, qint64 bytesTotal) = 0;
};

} // namespace TRVInterface
} // namespace Pav
} // namespace Brevik
