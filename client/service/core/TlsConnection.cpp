/*
 * Runs a TLS client connection over a nonblocking socket of its own, with OpenSSL doing the
 * encryption and Qt socket notifiers driving it from the event loop. connectToHost takes a literal
 * address or looks the name up, and connectNext starts a connect to one address after another.
 * Connect completion shows as writability, so onConnected builds an SSL object from a context
 * shared by every thread and runs handshake() until the state is Open. After that, onReadable and
 * onWritable call readSome and flush: read() drains mIn and queues more reading, and write()
 * appends to mOut and arms the write notifier. The crossed flags mWriteWantsRead and
 * mReadWantsWrite carry a direction that the library is waiting on over to the other notifier, and
 * fail, abort and closeSocket end everything.
 */
#include "TlsConnection.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslSocket>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace TRVCore {

namespace {

// One decrypting read at most; records are 16 KiB, so this takes several at once.
constexpr int kReadPiece = 256 * 1024;
// One encrypting write at most; partial writes are enabled on the context, so a piece may go out
// only in part.
constexpr int kWritePiece = 256 * 1024;

// A socket BIO that sends with MSG_NOSIGNAL: a peer that closed the connection must give
// an error, not SIGPIPE for the whole program.
int bioWrite(BIO* bio, const char* data, size_t size, size_t* written)
{
    // Clearing first keeps a would-block from an earlier call from colouring this call's result.
    BIO_clear_retry_flags(bio);
    // The descriptor is stored as the BIO's data pointer in onConnected.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0) {
        *written = static_cast<size_t>(sent);
        return 1;
    }
    // With the retry flag set, the library reports WANT_WRITE instead of a failure; any other
    // errno returns 0 without it and ends as an error in flush.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        BIO_set_retry_write(bio);
    return 0;
}

int bioRead(BIO* bio, char* data, size_t size, size_t* read)
{
    BIO_clear_retry_flags(bio);
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got > 0) {
        *read = static_cast<size_t>(got);
        return 1;
    }
    // The retry flag turns a would-block into WANT_READ for readSome and handshake.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    // 0 with no retry: the peer closed its side.
    return 0;
}

// Flush is the only control answered with success, since this BIO buffers nothing; every other
// control reports 0.
long bioCtrl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketMethod()
{
    static BIO_METHOD* method = []() {
        // Made once per process on first use; a fresh index keeps this type apart from the
        // library's own BIO types.
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "transfer socket");
        BIO_meth_set_write_ex(m, bioWrite);
        BIO_meth_set_read_ex(m, bioRead);
        BIO_meth_set_ctrl(m, bioCtrl);
        BIO_meth_set_create(m, bioCreate);
        return m;
    }();
    return method;
}

struct ContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// Qt keeps the certificates it read decoded by a TLS library it loads at run time. When that
// is the library this code links, its certificates go into a store as they are: decoding
// the system's authorities again costs tens of milliseconds.
bool sharesQtsLibrary()
{
    // Worked out once; the exact version numbers of the run-time library and the linked one must
    // match.
    static const bool same =
        QSslSocket::supportsSsl() && QSslSocket::sslLibraryVersionNumber() == long(OpenSSL_version_num());
    return same;
}

// The certificate as the library's own object, with a reference of the caller's; null when
// it cannot be had.
X509* libraryCertificate(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return nullptr;
    if (sharesQtsLibrary()) {
        // The handle is the linked library's X509 only when the libraries match; the up-ref gives
        // the caller a reference to free with X509_free.
        auto* x509 = static_cast<X509*>(certificate.handle());
        if (x509 && X509_up_ref(x509) == 1)
            return x509;
    }
    // Otherwise the certificate is decoded again from DER; malformed data yields null, which
    // contextFor skips.
    const QByteArray der = certificate.toDer();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &bytes, der.size());
}

// The context of the last configuration connected with, shared by every thread: building
// one decodes every CA certificate, tens of milliseconds of work that must happen neither
// per transfer nor once more on each thread that transfers. Connections are made from a
// context on any thread; the context itself is only changed while it is built.
struct SharedContext {
    QMutex mutex;
    QList<QSslCertificate> authorities;
    std::unique_ptr<SSL_CTX, ContextDeleter> context;
};

// A reference of the caller's own, so a context replaced meanwhile on another thread stays
// valid until the connection holds it.
std::unique_ptr<SSL_CTX, ContextDeleter> contextFor(const QSslConfiguration& configuration)
{
    static SharedContext shared;
    // Copied outside the lock and compared under it: an unchanged CA list reuses the context,
    // while two configurations with different lists that alternate rebuild it each time.
    const QList<QSslCertificate> authorities = configuration.caCertificates();
    QMutexLocker locker(&shared.mutex);
    if (!shared.context || shared.authorities != authorities) {
        std::unique_ptr<SSL_CTX, ContextDeleter> context(SSL_CTX_new(TLS_client_method()));
        // On failure the previous shared context stays in place.
        if (!context)
            return nullptr;
        SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
        // With no callback, any verification failure aborts the handshake; handshake() then reads
        // the verify result to tell which.
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
        // Moving-buffer mode lets a retried write come from another address, since mOut can be
        // resized or shifted between attempts.
        SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // A peer closing without a close_notify ends the stream as a close does (answers read
        // until the close end there); answers of a known length still find a cut short.
        SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
        X509_STORE* store = SSL_CTX_get_cert_store(context.get());
        for (const QSslCertificate& certificate : authorities) {
            X509* x509 = libraryCertificate(certificate);
            if (!x509)
                continue;
            X509_STORE_add_cert(store, x509); // a duplicate is refused harmlessly
            X509_free(x509);
        }
        // Drops errors queued by refused duplicates, so the next libraryError does not report
        // them.
        ERR_clear_error();
        shared.authorities = authorities;
        shared.context = std::move(context);
    }
    // The caller's unique_ptr frees only this extra reference; the shared one keeps its own.
    if (SSL_CTX_up_ref(shared.context.get()) != 1)
        return nullptr;
    return std::unique_ptr<SSL_CTX, ContextDeleter>(shared.context.get());
}

// Maps a verification result to the closest QSslError; codes not listed become UnspecifiedError.
QSslError::SslError sslErrorOf(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QSslError::HostNameMismatch;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    default:
        return QSslError::UnspecifiedError;
    }
}

QString libraryError()
{
    // Only the oldest queued error is reported and the rest are cleared; with none, the empty
    // string makes callers use their own text.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QString();
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

struct TlsConnection::Tls {
    SSL* ssl = nullptr;
    ~Tls() { SSL_free(ssl); }
};

TlsConnection::TlsConnection(const QSslConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , mConfiguration(configuration)
{
}

TlsConnection::~TlsConnection()
{
    // Closes the descriptor and frees the SSL object without emitting any signal.
    closeSocket();
}

void TlsConnection::connectToHost(const QString& host, quint16 port)
{
    mHost = host;
    mPort = port;
    QHostAddress literal;
    // A literal address skips the lookup.
    if (literal.setAddress(host)) {
        mAddresses = { literal };
        mState = State::Connecting;
        connectNext();
        return;
    }
    mState = State::Resolving;
    // The result is dropped if this object is gone or has left Resolving (aborted or failed)
    // before it arrives.
    QPointer<TlsConnection> self(this);
    QHostInfo::lookupHost(host, this, [self](const QHostInfo& info) {
        if (!self || self->mState != State::Resolving)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            self->fail(QAbstractSocket::HostNotFoundError, QStringLiteral("Host %1 not found").arg(self->mHost));
            return;
        }
        self->mAddresses = info.addresses();
        self->mState = State::Connecting;
        self->connectNext();
    });
}

void TlsConnection::connectNext()
{
    // Any earlier attempt's descriptor and notifiers go first.
    closeSocket();
    mState = State::Connecting;
    // Addresses are used front to back and removed as they are tried, so onConnected can fall back
    // to whatever is left.
    while (!mAddresses.isEmpty()) {
        const QHostAddress address = mAddresses.takeFirst();
        sockaddr_storage storage {};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(mPort);
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(mPort);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
            length = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        // Nonblocking, so connect gives EINPROGRESS and its outcome arrives as writability,
        // handled by onWritable's Connecting case.
        const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) < 0 && errno != EINPROGRESS) {
            ::close(fd);
            continue;
        }
        mFd = fd;
        mReadNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        mWriteNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        // Reading is off until the handshake asks for it; the write notifier stays on to catch
        // connect completion.
        mReadNotifier->setEnabled(false);
        // By signature: the notifier's signal is overloaded.
        connect(mReadNotifier, SIGNAL(activated(int)), this, SLOT(onReadable()));
        connect(mWriteNotifier, SIGNAL(activated(int)), this, SLOT(onWritable()));
        return;
    }
    // Reached once every address has failed to get a socket or to start connecting.
    fail(QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused"));
}

void TlsConnection::onConnected()
{
    int problem = 0;
    socklen_t size = sizeof problem;
    // SO_ERROR holds the outcome of the pending connect; a failure moves on to the next address
    // while any remain.
    if (::getsockopt(mFd, SOL_SOCKET, SO_ERROR, &problem, &size) < 0 || problem != 0) {
        if (!mAddresses.isEmpty()) {
            connectNext();
            return;
        }
        fail(problem == ETIMEDOUT ? QAbstractSocket::SocketTimeoutError : QAbstractSocket::ConnectionRefusedError,
             QString::fromLocal8Bit(std::strerror(problem ? problem : errno)));
        return;
    }
    // The local context reference lasts only for SSL_new, since the SSL object holds its own.
    const std::unique_ptr<SSL_CTX, ContextDeleter> context = contextFor(mConfiguration);
    mTls = std::make_unique<Tls>();
    mTls->ssl = context ? SSL_new(context.get()) : nullptr;
    BIO* bio = mTls->ssl ? BIO_new(socketMethod()) : nullptr;
    if (!bio) {
        fail(QAbstractSocket::SslInternalError, libraryError());
        return;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(mFd)));
    // One BIO serves both directions and is freed with the SSL object in Tls's destructor.
    SSL_set_bio(mTls->ssl, bio, bio);
    QHostAddress literal;
    const QByteArray name = mHost.toUtf8();
    // The peer must be named by its certificate: a name not set means no check, so it fails.
    const bool named = literal.setAddress(mHost)
        ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(mTls->ssl), name.constData()) == 1
        : SSL_set_tlsext_host_name(mTls->ssl, name.constData()) == 1 && SSL_set1_host(mTls->ssl, name.constData()) == 1;
    if (!named) {
        fail(QAbstractSocket::SslInternalError, QStringLiteral("The host name %1 cannot be checked").arg(mHost));
        return;
    }
    // Client role; the handshake starts in the call below and continues from the notifiers.
    SSL_set_connect_state(mTls->ssl);
    mState = State::Handshaking;
    handshake();
}

void TlsConnection::handshake()
{
    ERR_clear_error();
    const int result = SSL_do_handshake(mTls->ssl);
    if (result == 1) {
        mState = State::Open;
        updateNotifiers();
        QPointer<TlsConnection> self(this);
        emit encrypted();
        if (self && mState == State::Open)
            readSome(); // data may have come with the last handshake records
        return;
    }
    const int reason = SSL_get_error(mTls->ssl, result);
    // Exactly one notifier is armed, for the direction the library waits on.
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
        mWriteWantsRead = reason == SSL_ERROR_WANT_READ;
        mReadWantsWrite = reason == SSL_ERROR_WANT_WRITE;
        mReadNotifier->setEnabled(reason == SSL_ERROR_WANT_READ);
        mWriteNotifier->setEnabled(reason == SSL_ERROR_WANT_WRITE);
        return;
    }
    // A failed certificate check is told first as sslErrors, and its QSslError text replaces the
    // library's.
    const long verified = SSL_get_verify_result(mTls->ssl);
    QString text = libraryError();
    if (verified != X509_V_OK) {
        const QSslError error(sslErrorOf(verified));
        text = error.errorString();
        QPointer<TlsConnection> self(this);
        // A handler may delete this object, so the guard stops before fail touches it.
        emit sslErrors({ error });
        if (!self)
            return;
    }
    fail(QAbstractSocket::SslHandshakeFailedError,
         text.isEmpty() ? QStringLiteral("The TLS handshake failed") : text);
}

void TlsConnection::onReadable()
{
    // Until Open, readable data only moves the handshake on.
    if (mState == State::Handshaking) {
        handshake();
        return;
    }
    if (mState != State::Open)
        return;
    // A write that stopped on WANT_READ goes first, since the arriving records may be what it
    // waited for.
    if (mWriteWantsRead) {
        mWriteWantsRead = false;
        flush();
        if (mState != State::Open)
            return;
    }
    readSome();
}

void TlsConnection::onWritable()
{
    switch (mState) {
    case State::Connecting:
        onConnected();
        return;
    case State::Handshaking:
        handshake();
        return;
    case State::Open:
        // A read that stopped on WANT_WRITE goes first, mirroring onReadable.
        if (mReadWantsWrite) {
            mReadWantsWrite = false;
            readSome();
            if (mState != State::Open)
                return;
        }
        flush();
        return;
    default:
        return;
    }
}

void TlsConnection::readSome()
{
    bool arrived = false;
    bool closed = false;
    if (mIn.capacity() < mReadLimit)
        mIn.reserve(static_cast<int>(mReadLimit)); // no regrowth (and copy) while filling
    // Fills up to mReadLimit; with the default 1 MiB and mIn empty, four reads of 256 KiB fill it,
    // and the read notifier then stays off until read() makes room.
    while (mIn.size() < mReadLimit) {
        const int room = static_cast<int>(qMin<qint64>(kReadPiece, mReadLimit - mIn.size()));
        const int had = mIn.size();
        mIn.resize(had + room);
        size_t got = 0;
        ERR_clear_error();
        const int result = SSL_read_ex(mTls->ssl, mIn.data() + had, static_cast<size_t>(room), &got);
        // Trimmed to what actually arrived, so a failed read leaves the size unchanged.
        mIn.resize(had + static_cast<int>(got));
        if (result == 1) {
            arrived = true;
            continue;
        }
        const int reason = SSL_get_error(mTls->ssl, 0);
        if (reason == SSL_ERROR_WANT_READ)
            break;
        if (reason == SSL_ERROR_WANT_WRITE) {
            mReadWantsWrite = true;
            break;
        }
        // A BIO read of 0 without the retry flag, meaning the peer closed TCP, comes out here.
        if (reason == SSL_ERROR_ZERO_RETURN || reason == SSL_ERROR_SYSCALL) {
            // The peer closed the connection (with or without saying so first).
            closed = true;
            break;
        }
        const QString text = libraryError();
        fail(QAbstractSocket::SslInternalError, text.isEmpty() ? QStringLiteral("The TLS connection failed") : text);
        return;
    }
    // Bytes already in mIn survive the close, since closeSocket leaves mIn alone.
    if (closed) {
        mState = State::Closed;
        closeSocket();
    } else {
        updateNotifiers();
    }
    // readyRead comes before disconnected so the last bytes can be read first; the guard covers a
    // handler that deletes this.
    QPointer<TlsConnection> self(this);
    if (arrived)
        emit readyRead();
    if (self && closed)
        emit disconnected();
}

QByteArray TlsConnection::read(qint64 max)
{
    QByteArray out;
    if (max <= 0 || mIn.isEmpty())
        return out;
    // Taking everything swaps the buffer over without a copy; with 100 bytes held and max 40, 40
    // are returned and 60 stay.
    if (max >= mIn.size()) {
        out.swap(mIn);
    } else {
        out = mIn.left(static_cast<int>(max));
        mIn.remove(0, static_cast<int>(max));
    }
    // Room again: what the library holds decrypted or the socket holds is read from the loop.
    if (mState == State::Open)
        scheduleRead();
    return out;
}

void TlsConnection::scheduleRead()
{
    // At most one queued read at a time, and none while mIn is at the limit.
    if (mReadQueued || mIn.size() >= mReadLimit)
        return;
    mReadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            mReadQueued = false;
            if (mState == State::Open)
                readSome();
        },
        Qt::QueuedConnection);
}

void TlsConnection::setReadBufferSize(qint64 size)
{
    // A size of zero or below means 1 MiB.
    mReadLimit = size > 0 ? size : 1024 * 1024;
}

void TlsConnection::write(const char* data, qint64 size)
{
    // Data written after a close is dropped without an error.
    if (size <= 0 || mState == State::Closed)
        return;
    // When all earlier bytes are sent, the buffer starts over instead of growing.
    if (mOutSent > 0 && mOutSent == mOut.size()) {
        mOut.resize(0);
        mOutSent = 0;
    }
    mOut.append(data, static_cast<int>(size));
    // Sent from the loop: bytesWritten must never be emitted inside write().
    updateNotifiers();
}

void TlsConnection::flush()
{
    while (mOutSent < mOut.size()) {
        const int piece = qMin(kWritePiece, mOut.size() - mOutSent);
        size_t sent = 0;
        ERR_clear_error();
        const int result = SSL_write_ex(mTls->ssl, mOut.constData() + mOutSent, static_cast<size_t>(piece), &sent);
        if (result == 1) {
            mOutSent += static_cast<int>(sent);
            // Summed and told once by tellWritten at the end of the flush.
            mWrittenNotTold += static_cast<qint64>(sent);
            continue;
        }
        const int reason = SSL_get_error(mTls->ssl, 0);
        if (reason == SSL_ERROR_WANT_WRITE)
            break;
        if (reason == SSL_ERROR_WANT_READ) {
            mWriteWantsRead = true;
            break;
        }
        const QString text = libraryError();
        fail(QAbstractSocket::RemoteHostClosedError,
             text.isEmpty() ? QStringLiteral("The connection was closed") : text);
        return;
    }
    // A sent prefix over 1 MiB is cut away; with 1.5 MiB sent of 2 MiB, the first 1.5 MiB is
    // removed and mOutSent goes back to 0.
    if (mOutSent == mOut.size()) {
        mOut.resize(0);
        mOutSent = 0;
    } else if (mOutSent > kWritePiece * 4) {
        mOut.remove(0, mOutSent);
        mOutSent = 0;
    }
    updateNotifiers();
    tellWritten();
}

void TlsConnection::tellWritten()
{
    if (mWrittenNotTold <= 0)
        return;
    const qint64 told = mWrittenNotTold;
    mWrittenNotTold = 0;
    // One signal covers every send since the last one.
    emit bytesWritten(told);
}

void TlsConnection::updateNotifiers()
{
    // Before Open, handshake() sets the notifiers itself.
    if (mState != State::Open || !mReadNotifier)
        return;
    // Reading stays armed while mIn has room or a write waits on incoming records; writing stays
    // armed while bytes are unsent or a read waits to write.
    mReadNotifier->setEnabled(mIn.size() < mReadLimit || mWriteWantsRead);
    mWriteNotifier->setEnabled(mOutSent < mOut.size() || mReadWantsWrite);
}

void TlsConnection::fail(QAbstractSocket::SocketError error, const QString& text)
{
    // Only the first failure is reported; one after abort or a close is ignored.
    if (mState == State::Closed)
        return;
    mState = State::Closed;
    mError = error;
    mErrorString = text;
    closeSocket();
    // The state is set and the socket closed before the signal, so a handler finds it closed and
    // may delete it.
    emit errorOccurred(error);
}

bool TlsConnection::isOpen() const
{
    return mState == State::Open;
}

void TlsConnection::abort()
{
    // Drops buffered data in both directions and emits nothing.
    mState = State::Closed;
    closeSocket();
    mIn.clear();
    mOut.clear();
    mOutSent = 0;
}

void TlsConnection::closeSocket()
{
    // This may run inside a notifier's own signal: stopped now, deleted from the loop.
    for (QSocketNotifier* notifier : { mReadNotifier, mWriteNotifier }) {
        if (!notifier)
            continue;
        notifier->setEnabled(false);
        notifier->disconnect(this);
        notifier->deleteLater();
    }
    mReadNotifier = nullptr;
    mWriteNotifier = nullptr;
    // The SSL object is freed before the descriptor closes; no TLS shutdown is sent.
    mTls.reset();
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
