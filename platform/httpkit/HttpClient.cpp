#include "HttpClient.h"

#include "HttpKitSettings.h"
#include "ServiceConfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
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
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace httpkit {
namespace detail {

// What a client shares with the exchange it runs, so that Cancel() can reach the
// exchange's thread while it waits.
struct CancelLink {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    QEventLoop* loop = nullptr;   // the loop the exchange waits in right now, on its thread
};

} // namespace detail

namespace {

// QObject::sender() of another object: the object whose signal runs the slot that
// `receiver` is in right now.
QObject* senderOf(const QObject& receiver)
{
    struct Access : QObject {
        using QObject::sender;
    };
    return (receiver.*&Access::sender)();
}

// A thread's network manager. Qt runs a manager's exchanges on a thread of the manager's
// own, and when the manager goes it gives that thread five seconds to end and then goes
// on without it: on a busy machine the thread outlives the one that made the manager,
// and what it still holds (the manager's replies, connections and caches on that side)
// goes nowhere. This manager learns that thread from its first secured connection and,
// when it goes, ends the thread and waits for it, however long that takes. (A manager
// whose exchanges all ended before a connection was secured never learns it; its thread
// has only little to end then, within Qt's five seconds.)
class ThreadManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    ~ThreadManager() override
    {
        // Gone replies also release a call of the exchange thread that waits on one of them.
        qDeleteAll(findChildren<QNetworkReply*>());
        if (mExchangeThread) {
            mExchangeThread->quit();
            mExchangeThread->wait();
        }
    }

    // From a reply's encrypted() or sslErrors(): Qt's side of the exchange sends them and
    // waits until the reply has handled them, so it is there to be asked for its thread.
    void learnExchangeThread(const QNetworkReply& reply)
    {
        if (mExchangeThread)
            return;
        const QObject* sender = senderOf(reply);
        QThread* thread = sender ? sender->thread() : nullptr;
        const QCoreApplication* app = QCoreApplication::instance();
        if (thread && thread != QThread::currentThread() && (!app || thread != app->thread()))
            mExchangeThread = thread;
    }

private:
    QPointer<QThread> mExchangeThread;
};

// Every thread that runs an exchange gets its own manager, made at first use and deleted
// when the thread ends (on that thread); the main thread's goes with the application.
struct ManagerOfThread {
    ThreadManager* manager = nullptr;
    ~ManagerOfThread() { delete manager; }
};
thread_local ManagerOfThread tManager;

ThreadManager* managerOfThisThread()
{
    QThread* thread = QThread::currentThread();
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        static QPointer<ThreadManager> mainManager;
        if (!mainManager)
            mainManager = new ThreadManager(app);
        return mainManager;
    }
    if (!tManager.manager) {
        tManager.manager = new ThreadManager();
        // A QThread ends its event handling before its thread-local objects go: the
        // manager goes with its finished(), while the thread's data is all still there.
        QObject::connect(
            thread, &QThread::finished, tManager.manager,
            [] {
                delete tManager.manager;
                tManager.manager = nullptr;
            },
            Qt::DirectConnection);
    }
    return tManager.manager;
}

// Peer and host verified, TLS 1.2 or newer, the system's authorities and the configured ones.
QSslConfiguration sslConfiguration()
{
    static QMutex mutex;
    static bool made = false;
    static QString madeFor;
    static QSslConfiguration configuration;
    const QString caFile = Brevik::Pav::ServiceConfig::caCertificatesFile();
    QMutexLocker lock(&mutex);
    if (made && madeFor == caFile)
        return configuration;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qWarning("httpkit: no CA certificate could be read from %s", qPrintable(caFile));
        certificates += extra;
    }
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
    configuration = ssl;
    madeFor = caFile;
    made = true;
    return configuration;
}

// Whether a finished reply failed in the network or the protocol, rather than carrying
// an HTTP status that Qt also reports as an error code.
bool brokenExchange(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError e = reply.error();
    if (e == QNetworkReply::NoError)
        return false;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    const int code = static_cast<int>(e);
    if (code < 100 || code == QNetworkReply::ProtocolUnknownError || code == QNetworkReply::ProtocolFailure)
        return true;
    if (code > 100 && code < 200 && e != QNetworkReply::ProxyAuthenticationRequiredError)
        return true;
    return false;
}

// A request body that lets Qt read only as far as the caller has allowed: each Proceed
// opens it by so many bytes more, so that a post goes out in the caller's steps.
class GatedBody : public QIODevice {
public:
    explicit GatedBody(const QByteArray& data)
        : mData(data)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return mAllowed - mPosition; }
    bool atEnd() const override { return mPosition >= mData.size(); }
    std::int64_t total() const { return mData.size(); }
    std::int64_t allowed() const { return mAllowed; }

    void allow(std::int64_t bytes)
    {
        mAllowed = std::min<qint64>(mData.size(), mAllowed + bytes);
        emit readyRead();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min(max, mAllowed - mPosition);
        if (n <= 0)
            return 0;
        std::copy(mData.constData() + mPosition, mData.constData() + mPosition + n, data);
        mPosition += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray mData;
    qint64 mAllowed = 0;
    qint64 mPosition = 0;
};

} // namespace

namespace detail {

struct Exchange {
    explicit Exchange(std::shared_ptr<CancelLink> cancelLink)
        : link(std::move(cancelLink))
        , thread(QThread::currentThread())
    {
    }

    ~Exchange()
    {
        if (reply) {
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            if (reply->isRunning())
                reply->abort();
            delete reply.data();
        }
    }

    std::shared_ptr<CancelLink> link;
    QThread* thread = nullptr;
    QPointer<QNetworkReply> reply;   // a child of this thread's manager
    QByteArray verb;
    QString url;
    QByteArray body;
    std::unique_ptr<GatedBody> gate;   // a post's body, opened step by step
    std::int64_t uploaded = 0;
    std::int64_t bodyRead = 0;
    bool lengthChecked = false;

    [[noreturn]] void fail(const QString& message)
    {
        if (reply && reply->isRunning())
            reply->abort();
        throw httpclientexceptionW(message);
    }

    void checkUsable()
    {
        if (QThread::currentThread() != thread)
            throw httpclientexceptionW(QStringLiteral("an exchange is used on another thread than its own"));
        if (link->cancelled)
            fail(QStringLiteral("the request was cancelled"));
        if (!reply)
            throw httpclientexceptionW(QStringLiteral("the exchange has ended"));
    }

    bool hasStatus() const { return reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

    // Runs this thread's events (no user input) until done() holds or the reply finished.
    // Every sign of progress restarts the stall limit; a cancel ends the wait at once.
    template <typename Done>
    void waitUntil(Done done)
    {
        while (!done() && !reply->isFinished()) {
            QEventLoop loop;
            bool stalled = false;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, [&stalled, &loop] {
                stalled = true;
                loop.quit();
            });
            QNetworkReply* r = reply;
            QObject::connect(r, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
            QObject::connect(r, &QNetworkReply::uploadProgress, &loop, &QEventLoop::quit);
            QObject::connect(r, &QNetworkReply::downloadProgress, &loop, &QEventLoop::quit);
            QObject::connect(r, &QNetworkReply::encrypted, &loop, &QEventLoop::quit);
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                if (link->cancelled)
                    fail(QStringLiteral("the request was cancelled"));
                link->loop = &loop;
            }
            timer.start(stallLimitMs());
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                link->loop = nullptr;
            }
            if (link->cancelled)
                fail(QStringLiteral("the request was cancelled"));
            if (!reply)
                throw httpclientexceptionW(QStringLiteral("the exchange ended while it was waited for"));
            if (stalled)
                fail(QStringLiteral("no progress within %1 ms from %2").arg(stallLimitMs()).arg(url));
        }
    }

    void failIfBroken()
    {
        if (reply->isFinished() && brokenExchange(*reply))
            fail(QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(verb), url, reply->errorString()));
    }

    // Waits for the status line and headers.
    void awaitHeaders()
    {
        waitUntil([this] { return hasStatus(); });
        failIfBroken();
        if (!hasStatus())
            fail(QStringLiteral("%1 %2 got no answer").arg(QString::fromLatin1(verb), url));
    }

    void launch(const QVector<QPair<QString, QString>>& headers)
    {
        const QUrl address(url, QUrl::TolerantMode);
        if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty())
            throw httpclientexceptionW(QStringLiteral("not an https address: %1").arg(url));
        QNetworkRequest request(address);
        request.setSslConfiguration(sslConfiguration());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        for (const auto& header : headers)
            request.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
        ThreadManager* manager = managerOfThisThread();
        if (verb == "GET")
            reply = manager->get(request);
        else if (verb == "DELETE")
            reply = manager->deleteResource(request);
        else {
            // Streamed as the gate opens, never buffered first: that needs the length.
            gate = std::make_unique<GatedBody>(body);
            request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            reply = manager->post(request, gate.get());
        }
        // Qt reads ahead only this far: a large body waits in the network, not in memory.
        reply->setReadBufferSize(1024 * 1024);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [this](qint64 sent, qint64) { uploaded = std::max<std::int64_t>(uploaded, sent); });
        // The manager is the context here, not the reply: the reply's own sender is asked.
        QNetworkReply* r = reply;
        QObject::connect(reply, &QNetworkReply::encrypted, manager, [manager, r] { manager->learnExchangeThread(*r); });
        QObject::connect(reply, &QNetworkReply::sslErrors, manager, [manager, r] { manager->learnExchangeThread(*r); });
    }
};

} // namespace detail
} // namespace httpkit

using httpkit::detail::CancelLink;
using httpkit::detail::Exchange;

httpclientexceptionW::httpclientexceptionW(const QString& message)
    : std::runtime_error(message.toStdString())
    , mMessage(message)
{
}

// ---------------------------------------------------------------------------------------------

CHttpResponseT::CHttpResponseT(std::unique_ptr<Exchange> exchange)
    : mExchange(std::move(exchange))
{
}

CHttpResponseT::~CHttpResponseT() = default;

int CHttpResponseT::GetStatus() const
{
    return mExchange->reply ? mExchange->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString CHttpResponseT::GetHeader(const QString& name) const
{
    if (!mExchange->reply)
        return QString();
    return QString::fromUtf8(mExchange->reply->rawHeader(name.toUtf8()));
}

std::uint32_t CHttpResponseT::ReadContent(std::uint8_t* buffer, std::uint32_t max)
{
    Exchange& ex = *mExchange;
    ex.checkUsable();
    if (!buffer || max == 0)
        return 0;
    QNetworkReply& reply = *ex.reply;
    if (!ex.lengthChecked) {
        ex.lengthChecked = true;
        bool known = false;
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > httpkit::bodyLimit())
            ex.fail(QStringLiteral("the answer of %1 announces %2 bytes, more than the %3 allowed")
                        .arg(ex.url)
                        .arg(announced)
                        .arg(httpkit::bodyLimit()));
    }
    for (;;) {
        const qint64 available = reply.bytesAvailable();
        if (available > 0) {
            const qint64 n = reply.read(reinterpret_cast<char*>(buffer), std::min<qint64>(max, available));
            if (n < 0)
                ex.fail(QStringLiteral("reading the answer of %1 failed: %2").arg(ex.url, reply.errorString()));
            ex.bodyRead += n;
            if (ex.bodyRead > httpkit::bodyLimit())
                ex.fail(QStringLiteral("the answer of %1 is longer than the %2 bytes allowed")
                            .arg(ex.url)
                            .arg(httpkit::bodyLimit()));
            return static_cast<std::uint32_t>(n);
        }
        if (reply.isFinished()) {
            ex.failIfBroken();
            bool known = false;
            const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            // Qt unpacks a compressed body, whose announced length is the packed one.
            const bool packed = reply.hasRawHeader("Content-Encoding")
                && reply.rawHeader("Content-Encoding").trimmed().toLower() != "identity";
            if (known && !packed && announced != ex.bodyRead)
                ex.fail(QStringLiteral("the answer of %1 ended after %2 of %3 bytes").arg(ex.url).arg(ex.bodyRead).arg(announced));
            return 0;
        }
        ex.waitUntil([&reply] { return reply.bytesAvailable() > 0; });
    }
}

// ---------------------------------------------------------------------------------------------

CHttpClientT::CHttpClientT()
    : mLink(std::make_shared<CancelLink>())
{
}

CHttpClientT::~CHttpClientT() = default;

void CHttpClientT::SetHeader(const QString& name, const QString& value)
{
    for (auto& header : mHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    mHeaders.append(qMakePair(name, value));
}

bool CHttpClientT::hasHeader(const QString& name) const
{
    return std::any_of(mHeaders.cbegin(), mHeaders.cend(), [&name](const QPair<QString, QString>& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void CHttpClientT::AddParam(const QString& name, const QString& value, unsigned attributes)
{
    mParams.append(Param{name, value, attributes});
}

QString CHttpClientT::UrlEncode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray CHttpClientT::FormBody() const
{
    QByteArray body;
    for (const Param& p : mParams) {
        if (!body.isEmpty())
            body += '&';
        if (p.attributes & ParamEncoded)
            body += p.name.toUtf8() + '=' + p.value.toUtf8();
        else
            body += QUrl::toPercentEncoding(p.name) + '=' + QUrl::toPercentEncoding(p.value);
    }
    return body;
}

QString CHttpClientT::QueryString() const
{
    return QString::fromUtf8(FormBody());
}

std::unique_ptr<CHttpResponseT> CHttpClientT::start(const QByteArray& verb, const QString& url, const QByteArray& body)
{
    if (mLink->cancelled)
        throw httpclientexceptionW(QStringLiteral("the request was cancelled"));
    if (mPost)
        throw httpclientexceptionW(QStringLiteral("a post of this client is under way"));
    auto exchange = std::make_unique<Exchange>(mLink);
    exchange->verb = verb;
    exchange->url = url;
    exchange->body = body;
    exchange->launch(mHeaders);
    exchange->awaitHeaders();
    return std::unique_ptr<CHttpResponseT>(new CHttpResponseT(std::move(exchange)));
}

std::unique_ptr<CHttpResponseT> CHttpClientT::RequestGet(const QString& url)
{
    QString address = url;
    if (!mParams.isEmpty())
        address += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QueryString();
    return start("GET", address, QByteArray());
}

std::unique_ptr<CHttpResponseT> CHttpClientT::RequestDelete(const QString& url)
{
    return start("DELETE", url, QByteArray());
}

void CHttpClientT::BeginPost(const QString& url)
{
    if (mLink->cancelled)
        throw httpclientexceptionW(QStringLiteral("the request was cancelled"));
    if (mPost)
        throw httpclientexceptionW(QStringLiteral("a post of this client is under way"));
    if (!hasHeader(QStringLiteral("Content-Type")))
        SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    mPost = std::make_unique<Exchange>(mLink);
    mPost->verb = "POST";
    mPost->url = url;
    mPost->body = FormBody();
    mStat = CHttpPostStatT{mPost->body.size(), 0};
}

void CHttpClientT::BeginUpload(const QString& url)
{
    if (mLink->cancelled)
        throw httpclientexceptionW(QStringLiteral("the request was cancelled"));
    if (mPost)
        throw httpclientexceptionW(QStringLiteral("a post of this client is under way"));
    const QByteArray boundary = "----httpkit" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    for (const Param& p : mParams) {
        // Quotes and line breaks would end the name early: they go percent-encoded.
        QByteArray name = p.name.toUtf8();
        name.replace('%', "%25").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n"
            + p.value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    SetHeader(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary));
    mPost = std::make_unique<Exchange>(mLink);
    mPost->verb = "POST";
    mPost->url = url;
    mPost->body = body;
    mStat = CHttpPostStatT{body.size(), 0};
}

bool CHttpClientT::IsPosting() const
{
    return mPost != nullptr;
}

void CHttpClientT::Query(CHttpPostStatT& stat) const
{
    stat = mStat;
}

std::unique_ptr<CHttpResponseT> CHttpClientT::Proceed(std::uint32_t bytes)
{
    if (!mPost)
        throw httpclientexceptionW(QStringLiteral("no post under way"));
    Exchange& ex = *mPost;
    try {
        if (mLink->cancelled)
            ex.fail(QStringLiteral("the request was cancelled"));
        if (!ex.reply)
            ex.launch(mHeaders);
        else
            ex.checkUsable();
        if (ex.gate->allowed() < ex.gate->total()) {
            ex.gate->allow(bytes);
            const std::int64_t target = ex.gate->allowed();
            ex.waitUntil([&ex, target] { return ex.uploaded >= target || ex.hasStatus(); });
        }
        ex.failIfBroken();
        mStat.sent = std::min<std::int64_t>(ex.gate->allowed(), ex.uploaded);
        if (mStat.sent < mStat.total && !ex.hasStatus() && !ex.reply->isFinished())
            return nullptr;
        ex.awaitHeaders();
        mStat.sent = mStat.total;
    } catch (...) {
        mPost.reset();
        throw;
    }
    return std::unique_ptr<CHttpResponseT>(new CHttpResponseT(std::move(mPost)));
}

void CHttpClientT::Cancel()
{
    std::lock_guard<std::mutex> lock(mLink->mutex);
    mLink->cancelled = true;
    if (mLink->loop)
        QMetaObject::invokeMethod(mLink->loop, "quit", Qt::QueuedConnection);
}
