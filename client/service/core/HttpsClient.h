#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVCore {

using TRVInterface::INetworkReplyHandler;

// Sends every HTTPS request of the client and hands each reply to the caller's
// handler: setNetworkReply() first, then the reply's readyRead, error, sslErrors,
// finished, downloadProgress and uploadProgress signals connected to the handler's
// slots of the same kind. It never reads a reply, waits, retries or times out.
//
// Threads: each thread that sends gets its own network access manager, made on its
// first request and deleted when the thread ends; replies belong to the thread that
// sent them. A handler on another thread receives its slots queued.
//
// TLS: peer verification on, TLS 1.2 or newer, the system's CA certificates plus
// those of the configured PEM file. SSL errors are never ignored: they reach the
// handler and the request fails.
//
// The handler may be null: the request is still sent, nobody observes it and its
// reply is deleted when it finishes. The handler is never owned here.
class HttpsClient
{
public:
    using HeaderMap = QMap<QByteArray, QByteArray>;

    static void get(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler);
    // A download of file content: over a kept connection of this thread, the body read in
    // large blocks (DirectHttpsReply); other than https addresses through get().
    static void getFile(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler);
    static void deleteResource(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler);
    static void post(const QString& url, const HeaderMap& headers, const QString& body, INetworkReplyHandler* handler);
    static void post(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler);
    // The body is read from device, which the caller keeps open and alive until the
    // reply has finished.
    static void post(const QString& url, const HeaderMap& headers, QIODevice* device, INetworkReplyHandler* handler);
    // A multipart form: one part per form field in key order, then the file part read
    // from device (kept open and alive by the caller until the reply has finished). A
    // random-access device goes over a kept connection of this thread, written in large
    // blocks (DirectHttpsReply); any other through the network manager.
    static void post(const QString& url, const HeaderMap& headers, const QMap<QByteArray, QByteArray>& formFields,
                     QIODevice* device, INetworkReplyHandler* handler);
    static void put(const QString& url, const HeaderMap& headers, const QString& body, INetworkReplyHandler* handler);
    static void put(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler);

    // A plain GET without any header of an address the service handed out (an avatar,
    // a logo, the release document, the installer). Only https addresses are fetched;
    // any other address is refused without a request and reported to the handler as a
    // failed reply (error ProtocolUnknownError, then finished).
    static void getHttpsOnly(const QString& url, INetworkReplyHandler* handler);

    // Ends every request in flight, on every thread: each running reply is aborted on
    // its own thread, so its handler still receives error OperationCanceledError and
    // finished (queued when the reply belongs to another thread). Requests sent after
    // the call are not affected.
    static void cancel();

private:
    static QNetworkAccessManager* getNetworkManager();
    static void configSsl(QNetworkRequest& request);
    static void setRequestHeaders(QNetworkRequest& request, const HeaderMap& headers);
    static QNetworkRequest buildRequest(const QString& url, const HeaderMap& headers);
    static void sendWithoutBody(const QByteArray& verb, const QString& url, const HeaderMap& headers,
                                INetworkReplyHandler* handler);
    static void connectNetworkReplySlots(QNetworkReply* reply, INetworkReplyHandler* handler);
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
