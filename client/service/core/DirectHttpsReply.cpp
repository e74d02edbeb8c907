/*
 * A QNetworkReply that sends one HTTP/1.1 request itself over a TlsConnection: a GET, or a
 * multipart POST whose file part is streamed from a seekable device. The constructor builds the
 * request head and queues start(), which takes an idle connection from a pool kept per manager or
 * opens a new one. The encrypted signal, or reuse, leads to sendHead(), and bytesWritten drives
 * pump() until the body is out. readyRead feeds pull() and process(), which parse the head and
 * then a length, chunked or until-close body into a buffer read through readData(). Everything
 * ends in completeResponse() or fail(); both set mDone, which every handler checks first, and
 * release the socket.
 */
#include "DirectHttpsReply.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include "TlsConnection.h"
#include <QUrl>

#include <cstring>

namespace Brevik {
namespace Pav {
namespace TRVCore {

namespace {

// One read from the file and one write to the socket.
constexpr int kBlockSize = 256 * 1024;
// The socket's unsent bytes above which no more of the file is read for now.
constexpr qint64 kHighWater = 1024 * 1024;
// What the socket itself may hold unread.
constexpr qint64 kSocketBufferSize = 1024 * 1024;
// A head still without its blank line past this size fails the reply instead of growing the
// buffer.
constexpr int kMaxHeadSize = 64 * 1024;
// Larger chunk sizes are rejected; the bound also keeps the int casts in parseChunks in range.
constexpr qint64 kMaxChunkSize = 64 * 1024 * 1024;
// Progress is told at most this often, and always at the end (as the manager does).
constexpr qint64 kProgressIntervalMs = 100;
// Idle connections kept per thread.
constexpr int kMaxIdle = 4;

// The host is lowercased so differently cased names share idle connections, e.g. "Example.com" and
// port 443 give "example.com:443".
QString keyOf(const QString& host, quint16 port)
{
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

// CR, LF and NUL are refused so a value cannot end its header line and start another.
bool safeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Only called for status 400 and above; statuses not listed fall into the two catch-alls, e.g. 418
// gives UnknownContentError and 502 UnknownServerError.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// All three TLS failure kinds collapse into one handshake error; socket errors not listed become
// UnknownNetworkError.
QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Idle connections

KeptConnections::KeptConnections(QObject* parent)
    : QObject(parent)
{
}

// One pool per manager, found as its direct child and made on first use; the manager owns it, so
// idle connections die with it.
KeptConnections* KeptConnections::of(QNetworkAccessManager* manager)
{
    if (auto* existing = manager->findChild<KeptConnections*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeptConnections(manager);
}

// Newest entries are tried first. An entry taken out is removed even when it is not used; a
// connection that has closed or already holds unread bytes is discarded, since those bytes would
// be read as part of the next answer.
TlsConnection* KeptConnections::take(const QString& host, quint16 port)
{
    const QString key = keyOf(host, port);
    for (int i = mIdle.size() - 1; i >= 0; --i) {
        if (mIdle.at(i).key != key)
            continue;
        TlsConnection* socket = mIdle.at(i).socket.data();
        mIdle.removeAt(i);
        if (!socket)
            continue;
        // The pool's watchers must go before the reply connects its own handlers, or a later
        // readyRead would drop a socket in use.
        socket->disconnect(this);
        if (socket->isOpen() && socket->bytesAvailable() == 0)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

// The pool becomes the socket's parent. Anything the server does on an idle connection drops it.
void KeptConnections::giveBack(TlsConnection* socket, const QString& host, quint16 port)
{
    socket->setParent(this);
    // A server that closes an idle connection, or says anything on it, ends it here.
    connect(socket, &TlsConnection::disconnected, this, [this, socket]() { drop(socket); });
    connect(socket, &TlsConnection::readyRead, this, [this, socket]() { drop(socket); });
    connect(socket, &TlsConnection::errorOccurred, this, [this, socket]() { drop(socket); });
    mIdle.append(Idle { keyOf(host, port), socket });
    // Past the limit the oldest entries go, e.g. a fifth connection given back drops the first
    // one. drop also clears entries whose socket is gone, so the loop always shrinks the list.
    while (mIdle.size() > kMaxIdle) {
        if (TlsConnection* oldest = mIdle.first().socket.data())
            drop(oldest);
        else
            mIdle.removeFirst();
    }
}

// Removes every entry for this socket and any entry whose socket was destroyed. Deletion is
// deferred because this can run inside the socket's own signal.
void KeptConnections::drop(TlsConnection* socket)
{
    for (int i = mIdle.size() - 1; i >= 0; --i) {
        if (mIdle.at(i).socket == socket || mIdle.at(i).socket.isNull())
            mIdle.removeAt(i);
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// The transfer

DirectHttpsReply::DirectHttpsReply(const QNetworkRequest& request, const Form& form, QIODevice* device,
                                   QNetworkAccessManager* manager)
    : QNetworkReply(manager)
    , mManager(manager)
    , mHasBody(true)
    , mDevice(device)
{
    // One form-data part per field, then the opening of the file part. Field names sit inside a
    // quoted name, so a double quote in one marks the request unsafe as well.
    for (const auto& field : form.fields) {
        mPrefix += "--" + form.boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
            + field.second + "\r\n";
        mHeadersSafe = mHeadersSafe && safeHeaderText(field.first) && !field.first.contains('"');
    }
    mPrefix += "--" + form.boundary + "\r\nContent-Disposition: " + form.fileDisposition + "\r\n\r\n";
    // The closing boundary follows the file's bytes.
    mSuffix = "\r\n--" + form.boundary + "--\r\n";
    mFileSize = device ? device->size() : 0;
    // The length the head announces, e.g. a 200-byte prefix, a 1000-byte file and a 40-byte suffix
    // give 1240.
    mBodySize = mPrefix.size() + mFileSize + mSuffix.size();
    setOperation(QNetworkAccessManager::PostOperation);
    prepare(request, QByteArrayLiteral("POST"), mBodySize);
}

// A GET has no body, so -1 keeps Content-Length out of the head.
DirectHttpsReply::DirectHttpsReply(const QNetworkRequest& request, QNetworkAccessManager* manager)
    : QNetworkReply(manager)
    , mManager(manager)
{
    setOperation(QNetworkAccessManager::GetOperation);
    prepare(request, QByteArrayLiteral("GET"), -1);
}

DirectHttpsReply::~DirectHttpsReply() = default;

// start() seeks to 0 (again on a retry) and the size is taken up front, so a sequential device
// cannot serve.
bool DirectHttpsReply::canSend(const QIODevice* device)
{
    return device && device->isOpen() && device->isReadable() && !device->isSequential();
}

void DirectHttpsReply::prepare(const QNetworkRequest& request, const QByteArray& verb, qint64 bodySize)
{
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    mSsl = request.sslConfiguration();

    const QUrl url = request.url();
    mHost = url.host();
    // No port in the address means 443.
    mPort = static_cast<quint16>(url.port(443));

    // Path and query only; an address with neither gives "/".
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 literal is bracketed, and a port other than 443 is added, e.g. "[::1]:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (mPort != 443)
        host += ':' + QByteArray::number(mPort);
    mHead = verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // A space in the target would split the request line.
    mHeadersSafe = mHeadersSafe && safeHeaderText(target) && !target.contains(' ');
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        // A colon in a name would move the boundary between name and value.
        mHeadersSafe = mHeadersSafe && safeHeaderText(name) && safeHeaderText(value) && !name.contains(':');
        mHead += name + ": " + value + "\r\n";
    }
    if (bodySize >= 0)
        mHead += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    mHead += "Connection: keep-alive\r\n\r\n";

    // The caller connects its handler only after this object exists: begin from the loop.
    if (!mHeadersSafe) {
        // The failure is queued as well, so a handler connected after construction still receives
        // finished.
        QMetaObject::invokeMethod(
            this, [this]() { fail(ProtocolInvalidOperationError, QStringLiteral("A request header is not valid")); },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, [this]() { start(); }, Qt::QueuedConnection);
}

// mDone is checked because abort() may run before this queued call does.
void DirectHttpsReply::start()
{
    if (mDone)
        return;
    // Rewinding is what lets a retry send the file again from its start.
    if (mHasBody && (!mDevice || !mDevice->seek(0))) {
        fail(ProtocolFailure, QStringLiteral("The upload source could not be read"));
        return;
    }
    // A kept connection is already encrypted, so the head goes out at once; a new one waits for
    // the encrypted signal, which calls sendHead.
    if (TlsConnection* idle = KeptConnections::of(mManager)->take(mHost, mPort)) {
        mReused = true;
        connectSocket(idle);
        sendHead();
        return;
    }
    mReused = false;
    auto* socket = new TlsConnection(mSsl, this);
    socket->setReadBufferSize(kSocketBufferSize);
    connectSocket(socket);
    socket->connectToHost(mHost, mPort);
}

// The socket is reparented so it is deleted with the reply unless it is released first.
void DirectHttpsReply::connectSocket(TlsConnection* socket)
{
    mSocket = socket;
    socket->setParent(this);
    connect(socket, &TlsConnection::encrypted, this, &DirectHttpsReply::sendHead);
    connect(socket, &TlsConnection::bytesWritten, this, &DirectHttpsReply::pump);
    connect(socket, &TlsConnection::readyRead, this, &DirectHttpsReply::onReadyRead);
    connect(socket, &TlsConnection::errorOccurred, this, &DirectHttpsReply::onSocketError);
    connect(socket, &TlsConnection::disconnected, this, &DirectHttpsReply::onDisconnected);
    connect(socket, &TlsConnection::sslErrors, this,
            [this](const QList<QSslError>& errors) {
                // Reported, never ignored: the handshake fails and so does the reply.
                emit sslErrors(errors);
            });
}

// The guard matters because both the encrypted signal and the reuse path lead here.
void DirectHttpsReply::sendHead()
{
    if (mDone || mHeadSent || !mSocket)
        return;
    mHeadSent = true;
    if (!mHasBody) {
        mSocket->write(mHead);
        mRequestSent = true;
        return;
    }
    // The head and the first part in one write: one record, no small segment alone.
    mSocket->write(mHead + mPrefix);
    // mBodySent counts the prefix but never the head, matching the Content-Length sent.
    mBodySent = mPrefix.size();
    pump();
}

// Runs again on every bytesWritten. File blocks are written until the socket holds a high-water
// mark of unsent bytes: with nothing flushed, a 3 MiB file stops after four 256 KiB blocks and
// resumes as the socket drains.
void DirectHttpsReply::pump()
{
    if (mDone || !mHasBody || !mHeadSent || mRequestSent || !mSocket)
        return;
    if (!mDevice) {
        fail(ProtocolFailure, QStringLiteral("The upload source went away"));
        return;
    }
    if (mBlock.size() != kBlockSize)
        mBlock.resize(kBlockSize);
    while (mFileSent < mFileSize && mSocket->bytesToWrite() < kHighWater) {
        const qint64 read = mDevice->read(mBlock.data(), qMin<qint64>(kBlockSize, mFileSize - mFileSent));
        // A device that yields less than its announced size fails the upload rather than sending a
        // short body.
        if (read <= 0) {
            fail(ProtocolFailure, QStringLiteral("The upload source could not be read"));
            return;
        }
        mSocket->write(mBlock.constData(), read);
        mFileSent += read;
        mBodySent += read;
    }
    // The suffix goes out once, right after the last file byte; mRequestSent then stops further
    // calls.
    if (mFileSent == mFileSize) {
        mSocket->write(mSuffix);
        mBodySent += mSuffix.size();
        mRequestSent = true;
    }
    // Throttled to one report per interval, but the final count is always told.
    if (mRequestSent || !mUploadTold.isValid() || mUploadTold.elapsed() >= kProgressIntervalMs) {
        mUploadTold.start();
        emit uploadProgress(mBodySent, mBodySize);
    }
}

void DirectHttpsReply::onReadyRead()
{
    if (mDone || !mSocket)
        return;
    pull();
    process();
}

// With a read-buffer limit set, only as much is taken as keeps the buffered body plus unparsed
// bytes within it, e.g. a 64 KiB limit with 40 KiB buffered takes at most 24 KiB; the rest waits
// in the socket. The head is never limited, since it must be whole to parse, and all ignores the
// limit.
void DirectHttpsReply::pull(bool all)
{
    if (!mSocket)
        return;
    for (;;) {
        qint64 room = mSocket->bytesAvailable();
        if (!all && mReadLimit > 0 && mReading != Reading::Head)
            room = qMin(room, mReadLimit - bufferedBody() - mIn.size());
        if (room <= 0)
            return;
        const QByteArray bytes = mSocket->read(room);
        if (bytes.isEmpty())
            return;
        // Any byte of an answer forbids a retry on a new connection.
        mAnswerStarted = true;
        if (mIn.isEmpty())
            mIn = bytes;
        else
            mIn += bytes;
    }
}

// A loop only so that a parsed head can go straight on to its body; every body state returns after
// one step and waits for the next readyRead.
void DirectHttpsReply::process()
{
    while (!mDone) {
        switch (mReading) {
        case Reading::Head:
            if (!parseHead())
                return;
            break;
        case Reading::Body: {
            // At most the remaining length is taken; bytes past the body stay in mIn and prevent
            // the connection from being kept.
            const qint64 take = qMin<qint64>(mBodyLeft, mIn.size());
            if (take <= 0)
                return;
            QByteArray piece;
            // Swapping avoids a copy when all buffered bytes belong to the body.
            if (take == mIn.size()) {
                piece.swap(mIn);
            } else {
                piece = mIn.left(static_cast<int>(take));
                mIn.remove(0, static_cast<int>(take));
            }
            mBodyLeft -= take;
            deliver(piece);
            if (!mDone && mBodyLeft == 0)
                completeResponse();
            return;
        }
        case Reading::Chunked:
            if (parseChunks() && !mDone)
                completeResponse();
            return;
        // Without a length, everything is body until the server closes the connection.
        case Reading::UntilClose:
            if (!mIn.isEmpty()) {
                QByteArray piece;
                piece.swap(mIn);
                deliver(piece);
            }
            return;
        case Reading::Done:
            return;
        }
    }
}

// Returns true when process() should continue with the next state, false to wait or stop.
bool DirectHttpsReply::parseHead()
{
    const int end = mIn.indexOf("\r\n\r\n");
    if (end < 0) {
        if (mIn.size() > kMaxHeadSize)
            fail(ProtocolFailure, QStringLiteral("The answer's head is too long"));
        return false;
    }
    const QList<QByteArray> lines = mIn.left(end).split('\n');
    mIn.remove(0, end + 4);
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!ok || !statusLine.first().startsWith("HTTP/1.")) {
        fail(ProtocolFailure, QStringLiteral("The answer is not HTTP"));
        return false;
    }
    // The interim head is already removed and the state stays Head, so the next head is parsed in
    // the same loop.
    if (status >= 100 && status < 200)
        return true; // an interim answer; the real one follows

    // HTTP/1.1 keeps the connection by default, HTTP/1.0 does not; a Connection header may change
    // either.
    const bool http11 = statusLine.first() == "HTTP/1.1";
    mKeepAlive = http11;
    qint64 length = -1;
    bool chunked = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        const QByteArray lower = name.toLower();
        const QByteArray before = rawHeader(name);
        // A header that repeats is joined into one value separated by ", ".
        setRawHeader(name, before.isEmpty() ? value : before + ", " + value);
        if (lower == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                fail(ProtocolFailure, QStringLiteral("The answer's length is not valid"));
                return false;
            }
        } else if (lower == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        } else if (lower == "connection") {
            const QByteArray words = value.toLower();
            mKeepAlive = words.contains("keep-alive") || (http11 && !words.contains("close"));
        }
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(statusLine.mid(2).join(' ')));
    // A chunked answer reports no length, even when a Content-Length was also sent.
    if (length >= 0 && !chunked)
        setHeader(QNetworkRequest::ContentLengthHeader, length);
    emit metaDataChanged();
    // A metaDataChanged handler may abort the reply.
    if (mDone)
        return false;

    if (chunked) {
        mReading = Reading::Chunked;
    } else if (length >= 0) {
        mReading = Reading::Body;
        mBodyLeft = length;
        mTotal = length;
        // An empty body completes here; false stops the loop, which now has nothing to read.
        if (length == 0) {
            completeResponse();
            return false;
        }
    } else {
        // The end of the body is the close, so this connection can never be reused.
        mReading = Reading::UntilClose;
        mKeepAlive = false;
    }
    return true;
}

// Returns true only once the last chunk and its trailers are consumed; false means wait for more
// bytes, or the reply has failed.
bool DirectHttpsReply::parseChunks()
{
    while (!mDone) {
        const int lineEnd = mIn.indexOf("\r\n");
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hex before any extension, e.g. "1a;name=value" gives 26.
        const QByteArray sizeText = mIn.left(lineEnd).split(';').first().trimmed();
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxChunkSize) {
            fail(ProtocolFailure, QStringLiteral("The answer's chunks are not valid"));
            return false;
        }
        if (size == 0) {
            // The last chunk, then trailers up to an empty line.
            const int end = mIn.indexOf("\r\n\r\n", lineEnd);
            if (end < 0)
                return false;
            mIn.remove(0, end + 4);
            return true;
        }
        // A whole chunk is needed before any of it is delivered, e.g. "5\r\nhello\r\n" needs 1 + 2
        // + 5 + 2 = 10 bytes.
        if (mIn.size() < lineEnd + 2 + size + 2)
            return false;
        const QByteArray piece = mIn.mid(lineEnd + 2, static_cast<int>(size));
        mIn.remove(0, lineEnd + 2 + static_cast<int>(size) + 2);
        deliver(piece);
    }
    return false;
}

// mArrived counts every body byte; mBody keeps only what the reader has not read yet.
void DirectHttpsReply::deliver(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    mArrived += bytes.size();
    // A fully read buffer is reset before appending, so it does not grow with data already read.
    if (mBodyRead > 0 && mBodyRead >= mBody.size()) {
        mBody.clear();
        mBodyRead = 0;
    }
    if (mBody.isEmpty())
        mBody = bytes;
    else
        mBody += bytes;
    emit readyRead();
    // A readyRead handler may abort the reply.
    if (mDone)
        return;
    if (!mDownloadTold.isValid() || mDownloadTold.elapsed() >= kProgressIntervalMs)
        tellDownloadProgress();
}

void DirectHttpsReply::tellDownloadProgress()
{
    mDownloadTold.start();
    mToldArrived = mArrived;
    emit downloadProgress(mArrived, mTotal);
}

// The connection is kept only when the server allows it, the whole request went out (a server may
// answer while an upload is still running), no bytes follow the answer and the body had a defined
// end.
void DirectHttpsReply::completeResponse()
{
    const bool keep = mKeepAlive && mRequestSent && mIn.isEmpty() && mReading != Reading::UntilClose && mSocket
        && mSocket->bytesAvailable() == 0;
    mReading = Reading::Done;
    releaseSocket(keep);
    mDone = true;
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 400 or more becomes the reply's error, but the body stays readable.
    if (status >= 400)
        setError(errorForStatus(status), attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    setFinished(true);
    // Progress is always told at the end: (0, 0) for an empty answer of unknown length, otherwise
    // the count if it was not told last.
    if (mArrived == 0)
        emit downloadProgress(0, mTotal < 0 ? 0 : mTotal);
    else if (mToldArrived != mArrived)
        tellDownloadProgress();
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

// A remote close goes through onDisconnected so bytes still in the socket are used first.
void DirectHttpsReply::onSocketError()
{
    if (mDone || !mSocket)
        return;
    if (mSocket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    if (retryOnNewConnection())
        return;
    endWithCut(errorForSocket(mSocket->error()), mSocket->errorString());
}

// For a body without a length, the close is its normal end; any other state means the answer was
// cut.
void DirectHttpsReply::onDisconnected()
{
    if (mDone || !mSocket)
        return;
    // What the socket still holds belongs to the answer.
    pull(true);
    process();
    if (mDone)
        return;
    if (mReading == Reading::UntilClose) {
        completeResponse();
        return;
    }
    if (retryOnNewConnection())
        return;
    endWithCut(RemoteHostClosedError, QStringLiteral("The connection was closed before the answer was complete"));
}

// fail() leaves the buffered body in place, so the partial answer can still be read.
void DirectHttpsReply::endWithCut(NetworkError code, const QString& text)
{
    // The part of the answer that arrived stays readable, as with the manager's replies.
    fail(code, text);
}

// Resets the sending state and queues start() again; mRetried keeps this to one retry per reply.
bool DirectHttpsReply::retryOnNewConnection()
{
    // Only a kept connection that failed before any answer: the server closed it while it
    // was idle, so the request never reached it.
    if (!mReused || mRetried || mAnswerStarted)
        return false;
    mRetried = true;
    releaseSocket(false);
    mHeadSent = false;
    mRequestSent = false;
    mFileSent = 0;
    mBodySent = 0;
    mIn.clear();
    mReading = Reading::Head;
    // From the loop: this runs inside the old socket's signal.
    QMetaObject::invokeMethod(this, [this]() { start(); }, Qt::QueuedConnection);
    return true;
}

// Idempotent through mDone; the socket is never kept after a failure.
void DirectHttpsReply::fail(NetworkError code, const QString& text)
{
    if (mDone)
        return;
    mDone = true;
    mReading = Reading::Done;
    releaseSocket(false);
    setError(code, text);
    setFinished(true);
    // What arrived before the failure is told: the handler judges completeness by it.
    if (mToldArrived != mArrived)
        tellDownloadProgress();
    emit errorOccurred(code);
    emit finished();
}

// The socket's TLS configuration is saved so sslConfigurationImplementation still answers
// afterwards and a retry's new connection starts from it. The socket is disconnected from this
// reply before it is pooled or aborted, so none of its later signals reach the reply.
void DirectHttpsReply::releaseSocket(bool keep)
{
    TlsConnection* socket = mSocket;
    if (!socket)
        return;
    mSocket = nullptr;
    mSsl = socket->sslConfiguration();
    socket->disconnect(this);
    if (keep && socket->isOpen()) {
        KeptConnections::of(mManager)->giveBack(socket, mHost, mPort);
        return;
    }
    socket->abort();
    socket->deleteLater();
}

// Goes through fail(), so aborting a finished reply does nothing.
void DirectHttpsReply::abort()
{
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// A size of 0 means no limit: every check on mReadLimit requires it to be above 0.
void DirectHttpsReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    mReadLimit = qMax<qint64>(0, size);
}

// Unread body bytes plus whatever the base class buffers.
qint64 DirectHttpsReply::bytesAvailable() const
{
    return bufferedBody() + QNetworkReply::bytesAvailable();
}

// Returns 0 while more may come and -1 only when the reply is done and nothing is left.
qint64 DirectHttpsReply::readData(char* data, qint64 maxSize)
{
    const qint64 count = qMin(bufferedBody(), maxSize);
    if (count <= 0)
        return mDone ? -1 : 0;
    std::memcpy(data, mBody.constData() + mBodyRead, static_cast<size_t>(count));
    mBodyRead += count;
    if (mBodyRead >= mBody.size()) {
        mBody.clear();
        mBodyRead = 0;
    }
    // Room again: what the socket holds back is taken from the loop (not inside a read).
    if (mReadLimit > 0 && mSocket && !mPullQueued && mSocket->bytesAvailable() > 0) {
        mPullQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                mPullQueued = false;
                if (!mDone && mSocket) {
                    pull();
                    process();
                }
            },
            Qt::QueuedConnection);
    }
    return count;
}

// The live socket's configuration, or the one saved when it was released.
void DirectHttpsReply::sslConfigurationImplementation(QSslConfiguration& configuration) const
{
    configuration = mSocket ? mSocket->sslConfiguration() : mSsl;
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
