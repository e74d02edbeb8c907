#include "HttpClient.h"

#include "HttpKitSettings.h"
#include "ServiceConfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
// The thread a manager runs its exchanges on is Qt's private record (see ThreadManager).
#include <private/qnetworkaccessmanager_p.h>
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
#include <cstring>
#include <functional>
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

// A thread's network manager. Qt runs a manager's exchanges on a thread of the manager's
// own, and when the manager goes it gives that thread five seconds to end and then goes
// on without it: on a busy machine the thread outlives the one that made the manager, and
// what it still holds (the manager's replies, connections and caches on that side, and
// the thread object itself, left to a thread that is gone) goes nowhere. This manager
// ends that thread itself and waits for it, however long that takes, whatever became of
// its exchanges: it takes the thread from Qt's own record of it (a private member of
// Qt 5.15's manager, read through Qt's private headers), not from what an exchange
// happened to show of it. Qt's five seconds then find the thread ended.
class ThreadManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    ~ThreadManager() override
    {
        // Gone replies also release a call of the exchange thread that waits on one of them
        // (Qt's side waits on the reply for a TLS handshake's outcome or a body's rewind).
        qDeleteAll(findChildren<QNetworkReply*>());
        if (QThread* thread = exchangeThread()) {
            thread->quit();
            thread->wait();
        }
    }

    // The thread Qt runs this manager's exchanges on; null before its first exchange, and
    // under a Qt of another version than the private headers' (its record may lie elsewhere:
    // Qt's own five seconds then hold). (Qt's library does not export the type information
    // of its private classes, which the undefined behaviour sanitizer's check of a downcast
    // would need.)
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    QThread* exchangeThread() const
    {
        static const bool sameQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
        if (!sameQt)
            return nullptr;
        return static_cast<const QNetworkAccessManagerPrivate*>(QObjectPrivate::get(this))->thread;
    }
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

// A request body that lets Qt read only as far as the caller has allowed: each opening
// lets so many bytes more go out, so that a body goes out in the caller's steps.
//
// Qt may take the body back to its start: when a kept connection turns out closed just as
// the request went out on it, Qt sends the request again on a new connection and rewinds
// the body first (reset(), which is seek(0)); so the body is no sequential device. A
// rewind starts the body again from its first byte: what was read for the closed
// connection counts for nothing, and the new round waits for the caller's next opening.
// The pacing counts the bytes handed to Qt since the last opening, never the position, so
// no rewind lets a step read more than the step allows.
//
// How Qt reads it (QNonContiguousByteDeviceIoDeviceImpl, on the exchange's thread, for
// Qt's network thread): it reads what read() gives; a read of nothing is the end only when
// atEnd() says so, and an end once seen stays with Qt's resend too, so atEnd() never says
// so (Qt stops at the announced length). And a piece read before a rewind may still go
// out after it, as the new round's first bytes: Qt then reports them sent and reads over
// them with getChar(). Those bytes went out already and were counted in their own step:
// they are given without an opening, and whatever of them an opening does not cover is
// taken from the next one. Qt reports each piece sent before it reads over it, so every
// report must reach the body (EmitAllUploadProgressSignalsAttribute).
class GatedBody : public QIODevice {
public:
    explicit GatedBody(const QByteArray& data)
        : mData(data)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return mData.size(); }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return readable(); }

    bool seek(qint64 position) override
    {
        if (position == mPosition)
            return QIODevice::seek(position);
        // Qt goes back to the start and nowhere else.
        if (position != 0 || !QIODevice::seek(0))
            return false;
        mPosition = 0;
        mSent = 0;
        mStepLeft = std::min<qint64>(mStepLeft, 0);
        if (mOnRewind)
            mOnRewind();
        return true;
    }

    // Opens the body by `bytes` from where it is; what is left of the last opening lapses.
    void allow(std::int64_t bytes)
    {
        mStepLeft = std::min<qint64>(mStepLeft, 0) + std::max<std::int64_t>(bytes, 0);
        emit readyRead();
    }
    // Qt's report of how much of this round it has sent.
    void noteSent(std::int64_t sent) { mSent = std::max<qint64>(mSent, std::min<qint64>(sent, mData.size())); }

    std::int64_t total() const { return mData.size(); }
    // Sent in this round.
    std::int64_t sent() const { return mSent; }
    // Whether this round has read the whole body.
    bool wholeRead() const { return mPosition >= mData.size(); }
    // Whether the last opening is spent (or the body all read) and what was read is sent.
    bool stepDone() const { return (mStepLeft <= 0 || wholeRead()) && mSent >= mPosition; }
    void setOnRewind(std::function<void()> onRewind) { mOnRewind = std::move(onRewind); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min(max, readable());
        if (n <= 0)
            return 0;
        std::copy(mData.constData() + mPosition, mData.constData() + mPosition + n, data);
        mPosition += n;
        mStepLeft -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // What may be read now: the opening, or more where Qt has sent that much already.
    qint64 readable() const
    {
        const qint64 left = qint64(mData.size()) - mPosition;
        return std::max<qint64>(0, std::min(left, std::max(mStepLeft, mSent - mPosition)));
    }

    QByteArray mData;
    qint64 mPosition = 0;    // of the next byte to hand out in this round
    qint64 mStepLeft = 0;    // what the last opening still lets out; below 0, what the next one owes
    qint64 mSent = 0;        // sent in this round, as Qt reports it
    std::function<void()> mOnRewind;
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
    std::int64_t bodyRead = 0;
    bool lengthChecked = false;

    // Ends the wait the exchange is in now, from its own thread.
    void wake()
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->loop)
            link->loop->quit();
    }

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
            gate->setOnRewind([this] { wake(); });
            request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
            reply = verb == "PUT" ? manager->put(request, gate.get()) : manager->post(request, gate.get());
        }
        // Qt reads ahead only this far: a large body waits in the network, not in memory.
        reply->setReadBufferSize(1024 * 1024);
        if (gate) {
            GatedBody* body = gate.get();
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [body](qint64 sent, qint64) { body->noteSent(sent); });
        }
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

void CHttpClientT::beginBody(const QByteArray& verb, const QString& url, const QByteArray& body)
{
    mPost = std::make_unique<Exchange>(mLink);
    mPost->verb = verb;
    mPost->url = url;
    mPost->body = body;
    mStat = CHttpPostStatT{body.size(), 0};
}

void CHttpClientT::checkCanBegin() const
{
    if (mLink->cancelled)
        throw httpclientexceptionW(QStringLiteral("the request was cancelled"));
    if (mPost)
        throw httpclientexceptionW(QStringLiteral("a post of this client is under way"));
}

void CHttpClientT::beginForm(const QByteArray& verb, const QString& url)
{
    checkCanBegin();
    if (!hasHeader(QStringLiteral("Content-Type")))
        SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    beginBody(verb, url, FormBody());
}

void CHttpClientT::BeginPost(const QString& url)
{
    beginForm("POST", url);
}

void CHttpClientT::BeginPut(const QString& url)
{
    beginForm("PUT", url);
}

void CHttpClientT::BeginUpload(const QString& url)
{
    checkCanBegin();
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
    beginBody("POST", url, body);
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
        httpkit::GatedBody& body = *ex.gate;
        const auto answered = [&ex] { return ex.hasStatus() || ex.reply->isFinished(); };
        // The caller's progress: never back (a new round starts below it), never past the body.
        const auto noteProgress = [this, &body] { mStat.sent = std::max(mStat.sent, body.sent()); };
        if (!answered() && !body.wholeRead()) {
            // One step: the body opened by `bytes`, until they are sent or the answer came.
            body.allow(bytes);
            ex.waitUntil([&body, &ex] { return body.stepDone() || ex.hasStatus(); });
        }
        ex.failIfBroken();
        noteProgress();
        if (!answered()) {
            if (!body.wholeRead())
                return nullptr;
            // The whole body is out: the answer comes, or Qt takes the body back to send it
            // on a new connection, in the caller's steps again.
            ex.waitUntil([&body, &ex] { return ex.hasStatus() || !body.wholeRead(); });
            ex.failIfBroken();
            noteProgress();
            if (!answered())
                return nullptr;
        }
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
