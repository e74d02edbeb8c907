#include "HttpsClient.h"

#include "DirectHttpsReply.h"
#include "INetworkReplyHandler.h"
#include "RefusedReply.h"
#include "RequestText.h"
#include "ServiceConfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QHttpMultiPart>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVector>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVCore {

namespace {

// The managers of all threads that have sent a request, so that cancel() reaches
// every one of them. A manager is used only on its own thread.
class ManagerRegistry
{
public:
    static ManagerRegistry& instance()
    {
        static ManagerRegistry registry;
        return registry;
    }

    QNetworkAccessManager* managerForCurrentThread();
    void unregister(QNetworkAccessManager* manager);
    void abortAll();
    // The manager of the application's thread, freed while the application object exists.
    static void releaseApplicationThreadManager();

private:
    QMutex mMutex;
    QHash<QThread*, QNetworkAccessManager*> mManagers;
};

// Leaves the registry before anything of the manager is torn down, so cancel() never
// posts to a manager that is being destroyed.
class ThreadNetworkManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    ~ThreadNetworkManager() override { ManagerRegistry::instance().unregister(this); }
};

void abortReplies(QNetworkAccessManager* manager)
{
    QVector<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly))
        replies.append(reply);
    // A handler may delete or start replies from its slots while we go through them.
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

QNetworkAccessManager* ManagerRegistry::managerForCurrentThread()
{
    QThread* thread = QThread::currentThread();
    QMutexLocker lock(&mMutex);
    if (QNetworkAccessManager* manager = mManagers.value(thread))
        return manager;

    auto* manager = new ThreadNetworkManager();
    mManagers.insert(thread, manager);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // A manager carries its requests on a thread of its own, whose objects are freed by
        // events; those are delivered only while the application object exists. As a child
        // of the application the manager would go after that, and every request still in
        // flight would leave its connection and TLS state behind. Post routines run at the
        // start of the application's destructor.
        qAddPostRoutine(&ManagerRegistry::releaseApplicationThreadManager);
    } else {
        // Freed by the ending thread itself as it emits finished(), neither through an event
        // (the thread's loop has ended, and after the application object is gone none is
        // delivered) nor left to a loop that may not run again. Replies still running go
        // with it without calling their handlers; events posted to it go too.
        QObject::connect(
            thread, &QThread::finished, manager, [manager] { delete manager; }, Qt::DirectConnection);
    }
    return manager;
}

void ManagerRegistry::releaseApplicationThreadManager()
{
    ManagerRegistry& registry = instance();
    QNetworkAccessManager* manager = nullptr;
    {
        QMutexLocker lock(&registry.mMutex);
        manager = registry.mManagers.value(QThread::currentThread());
    }
    // Unregisters itself on the way.
    delete manager;
}

void ManagerRegistry::unregister(QNetworkAccessManager* manager)
{
    QMutexLocker lock(&mMutex);
    for (auto it = mManagers.begin(); it != mManagers.end(); ++it) {
        if (it.value() == manager) {
            mManagers.erase(it);
            return;
        }
    }
}

void ManagerRegistry::abortAll()
{
    QThread* current = QThread::currentThread();
    QNetworkAccessManager* own = nullptr;
    {
        QMutexLocker lock(&mMutex);
        for (auto it = mManagers.cbegin(); it != mManagers.cend(); ++it) {
            if (it.key() == current) {
                own = it.value();
            } else {
                // Posted under the lock: a manager leaves the registry before it is
                // destroyed, and its destruction drops this event with it.
                QNetworkAccessManager* manager = it.value();
                QMetaObject::invokeMethod(manager, [manager] { abortReplies(manager); }, Qt::QueuedConnection);
            }
        }
    }
    // Our own replies are aborted at once, outside the lock: their handlers run now
    // and may send new requests.
    if (own)
        abortReplies(own);
}

QSslConfiguration clientSslConfiguration()
{
    static const QSslConfiguration configuration = [] {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
        const QString caFile = ServiceConfig::caCertificatesFile();
        if (!caFile.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
            if (extra.isEmpty())
                qWarning("HttpsClient: no CA certificate could be read from %s", qPrintable(caFile));
            certificates += extra;
        }
        // The system list names most authorities twice (their own file and the bundle);
        // each connection adds every entry to its store, so each goes in once.
        QList<QSslCertificate> distinct;
        QSet<QByteArray> seen;
        for (const QSslCertificate& certificate : qAsConst(certificates)) {
            const QByteArray digest = certificate.digest(QCryptographicHash::Sha256);
            if (!seen.contains(digest)) {
                seen.insert(digest);
                distinct.append(certificate);
            }
        }
        ssl.setCaCertificates(distinct);
        return ssl;
    }();
    return configuration;
}

// TLS sessions of earlier connections, one per host and port. Every thread has its own
// network manager and so its own connections; handing a new connection the last session
// of its host lets it resume instead of repeating the full handshake, which is most of
// the cost of the many short transfers that run one per worker thread. A resumed session
// keeps the peer that was verified when it was made.
class SessionTickets
{
public:
    static SessionTickets& instance()
    {
        static SessionTickets tickets;
        return tickets;
    }

    QByteArray ticketFor(const QUrl& url) const
    {
        QMutexLocker locker(&mMutex);
        return mTickets.value(keyOf(url));
    }

    void remember(const QUrl& url, const QByteArray& ticket)
    {
        if (ticket.isEmpty() || url.scheme() != QLatin1String("https"))
            return;
        QMutexLocker locker(&mMutex);
        mTickets.insert(keyOf(url), ticket);
    }

private:
    static QString keyOf(const QUrl& url) { return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(443)); }

    mutable QMutex mMutex;
    QHash<QString, QByteArray> mTickets;
};

void rememberSessionOf(QNetworkReply* reply)
{
    // The session ticket of TLS 1.3 arrives after the handshake: read it at the end.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply]() {
        if (reply->error() == QNetworkReply::NoError)
            SessionTickets::instance().remember(reply->url(), reply->sslConfiguration().sessionTicket());
    });
}

} // namespace

QNetworkAccessManager* HttpsClient::getNetworkManager()
{
    return ManagerRegistry::instance().managerForCurrentThread();
}

void HttpsClient::configSsl(QNetworkRequest& request)
{
    QSslConfiguration ssl = clientSslConfiguration();
    ssl.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    const QByteArray ticket = SessionTickets::instance().ticketFor(request.url());
    if (!ticket.isEmpty())
        ssl.setSessionTicket(ticket);
    request.setSslConfiguration(ssl);
}

void HttpsClient::setRequestHeaders(QNetworkRequest& request, const HeaderMap& headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
}

QNetworkRequest HttpsClient::buildRequest(const QString& url, const HeaderMap& headers)
{
    QNetworkRequest request{QUrl(url)};
    configSsl(request);
    setRequestHeaders(request, headers);
    return request;
}

// The handler's class lives in a library this one does not link: keep the sanitizer's
// dynamic type check, which would need that class's type information, off this call.
__attribute__((no_sanitize("vptr"))) void HttpsClient::connectNetworkReplySlots(QNetworkReply* reply,
                                                                               INetworkReplyHandler* handler)
{
    if (!reply)
        return;
    rememberSessionOf(reply);
    if (!handler) {
        // Nobody reads this reply; do not let it pile up under the manager.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return;
    }
    handler->setNetworkReply(reply);
    QObject::connect(reply, SIGNAL(readyRead()), handler, SLOT(slotReadyRead()));
    QObject::connect(reply, SIGNAL(error(QNetworkReply::NetworkError)), handler,
                     SLOT(slotError(QNetworkReply::NetworkError)));
    QObject::connect(reply, SIGNAL(sslErrors(QList<QSslError>)), handler, SLOT(slotSslErrors(QList<QSslError>)));
    QObject::connect(reply, SIGNAL(finished()), handler, SLOT(slotFinished()));
    QObject::connect(reply, SIGNAL(downloadProgress(qint64, qint64)), handler,
                     SLOT(slotDownloadProgress(qint64, qint64)));
    QObject::connect(reply, SIGNAL(uploadProgress(qint64, qint64)), handler, SLOT(slotUploadProgress(qint64, qint64)));
}

void HttpsClient::get(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    connectNetworkReplySlots(getNetworkManager()->get(request), handler);
}

void HttpsClient::getFile(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    if (request.url().scheme() != QLatin1String("https")) {
        connectNetworkReplySlots(getNetworkManager()->get(request), handler);
        return;
    }
    connectNetworkReplySlots(new DirectHttpsReply(request, getNetworkManager()), handler);
}

void HttpsClient::deleteResource(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    connectNetworkReplySlots(getNetworkManager()->deleteResource(request), handler);
}

void HttpsClient::post(const QString& url, const HeaderMap& headers, const QString& body,
                       INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    connectNetworkReplySlots(getNetworkManager()->post(request, body.toUtf8()), handler);
}

void HttpsClient::post(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler)
{
    sendWithoutBody(QByteArrayLiteral("POST"), url, headers, handler);
}

void HttpsClient::post(const QString& url, const HeaderMap& headers, QIODevice* device,
                       INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    connectNetworkReplySlots(getNetworkManager()->post(request, device), handler);
}

void HttpsClient::post(const QString& url, const HeaderMap& headers, const QMap<QByteArray, QByteArray>& formFields,
                       QIODevice* device, INetworkReplyHandler* handler)
{
    QNetworkRequest request{QUrl(url)};
    configSsl(request);

    const QByteArray boundary = QUuid::createUuid().toString().toLatin1();
    const QByteArray fileDisposition = QByteArrayLiteral("form-data; name=\"file\"; filename=\"aaaa.doc\"");
    if (DirectHttpsReply::canSend(device) && request.url().scheme() == QLatin1String("https")) {
        // A file body goes over a connection of this thread in large blocks (see there).
        DirectHttpsReply::Form form;
        form.boundary = boundary;
        for (auto it = formFields.cbegin(); it != formFields.cend(); ++it)
            form.fields.append({it.key(), it.value()});
        form.fileDisposition = fileDisposition;
        request.setRawHeader(QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("multipart/form-data;boundary=") + boundary);
        setRequestHeaders(request, headers);
        connectNetworkReplySlots(new DirectHttpsReply(request, form, device, getNetworkManager()), handler);
        return;
    }
    auto multiPart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);
    for (auto it = formFields.cbegin(); it != formFields.cend(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QString::fromUtf8(it.key())));
        part.setBody(it.value());
        multiPart->append(part);
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader, QString::fromLatin1(fileDisposition));
    filePart.setBodyDevice(device);
    multiPart->append(filePart);

    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data;boundary=") + boundary);
    setRequestHeaders(request, headers);

    QNetworkReply* reply = getNetworkManager()->post(request, multiPart.get());
    multiPart.release()->setParent(reply);
    connectNetworkReplySlots(reply, handler);
}

void HttpsClient::put(const QString& url, const HeaderMap& headers, const QString& body,
                      INetworkReplyHandler* handler)
{
    const QNetworkRequest request = buildRequest(url, headers);
    connectNetworkReplySlots(getNetworkManager()->put(request, body.toUtf8()), handler);
}

void HttpsClient::put(const QString& url, const HeaderMap& headers, INetworkReplyHandler* handler)
{
    sendWithoutBody(QByteArrayLiteral("PUT"), url, headers, handler);
}

void HttpsClient::sendWithoutBody(const QByteArray& verb, const QString& url, const HeaderMap& headers,
                                  INetworkReplyHandler* handler)
{
    // Sent without a body device, so that no content type is made up for an empty
    // body; the explicit zero length tells the server that no body follows.
    QNetworkRequest request = buildRequest(url, headers);
    request.setRawHeader(QByteArrayLiteral("Content-Length"), QByteArrayLiteral("0"));
    connectNetworkReplySlots(getNetworkManager()->sendCustomRequest(request, verb), handler);
}

void HttpsClient::getHttpsOnly(const QString& url, INetworkReplyHandler* handler)
{
    if (RequestText::isHttpsUrl(url)) {
        get(url, HeaderMap(), handler);
        return;
    }
    auto* reply = new RefusedReply(QUrl(url), QNetworkReply::ProtocolUnknownError,
                                   QStringLiteral("Only https addresses are fetched"), getNetworkManager());
    connectNetworkReplySlots(reply, handler);
}

void HttpsClient::cancel()
{
    ManagerRegistry::instance().abortAll();
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
