/*
 * Sends a multipart POST over a QSslSocket that it drives itself, parses the HTTP/1.1 answer by
 * hand, and presents the result as a QNetworkReply. The constructor builds the head, the form
 * prefix and the closing boundary, then starts from the event loop. start() takes an idle
 * encrypted connection from the manager's UploadConnections or opens a new one; sendHead() writes
 * the head and prefix, pump() feeds the file in blocks as the socket drains, and onReadyRead()
 * parses the status, the headers and a length-delimited, chunked or close-delimited body. A
 * finished keep-alive connection goes back to the pool, and a reused connection that fails before
 * any answer byte is retried once. Each end goes through finishReply() or fail(), and both set
 * mDone so that later signals do nothing.
 */
#include "StreamedUploadReply.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslSocket>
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
// The answers to uploads are short documents; anything longer is not an answer.
constexpr qint64 kMaxAnswerSize = 16 * 1024 * 1024;
// Idle connections kept per thread.
constexpr int kMaxIdle = 4;

// The host is lower-cased, so "Example.com" and "example.com" share the same pool entries.
QString keyOf(const QString& host, quint16 port)
{
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

// CR, LF and NUL could end a line of the hand-written head early or add lines to it, so any text
// that holds one of them is refused.
bool safeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Called only for statuses of 400 and above. Statuses not listed fall back by class: 502 gives
// UnknownServerError, while 400 or 429 gives UnknownContentError.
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

// Socket errors not listed become UnknownNetworkError, and all three SSL kinds are reported as
// SslHandshakeFailedError.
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

UploadConnections::UploadConnections(QObject* parent)
    : QObject(parent)
{
}

// There is one pool per manager, kept as its direct child; it is made on first use and deleted
// together with the manager.
UploadConnections* UploadConnections::of(QNetworkAccessManager* manager)
{
    if (auto* existing = manager->findChild<UploadConnections*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new UploadConnections(manager);
}

QSslSocket* UploadConnections::take(const QString& host, quint16 port)
{
    const QString key = keyOf(host, port);
    // The search runs from the newest entry back, so the connection returned most recently is used
    // first. Entries with this key whose socket is gone, closed, not encrypted or holding unread
    // bytes are removed and discarded on the way.
    for (int i = mIdle.size() - 1; i >= 0; --i) {
        if (mIdle.at(i).key != key)
            continue;
        QSslSocket* socket = mIdle.at(i).socket.data();
        mIdle.removeAt(i);
        if (!socket)
            continue;
        // Removes the pool's drop handlers before the socket is handed out, so that the answer
        // arriving on the live upload does not drop it.
        socket->disconnect(this);
        // Bytes waiting on an idle connection mean the server has already said something, which
        // would be mixed into the next answer.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()
            && socket->bytesAvailable() == 0)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void UploadConnections::giveBack(QSslSocket* socket, const QString& host, quint16 port)
{
    // Reparenting moves ownership from the reply that made the socket to the pool, so the socket
    // outlives that reply.
    socket->setParent(this);
    // A server that closes an idle connection, or says anything on it, ends it here.
    connect(socket, &QSslSocket::disconnected, this, [this, socket]() { drop(socket); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket]() { drop(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket]() { drop(socket); });
    mIdle.append(Idle { keyOf(host, port), socket });
    // At most kMaxIdle (4) entries are kept, and the oldest goes first: a fifth giveBack drops the
    // first entry. An entry whose socket has already been deleted is only removed.
    while (mIdle.size() > kMaxIdle) {
        if (QSslSocket* oldest = mIdle.first().socket.data())
            drop(oldest);
        else
            mIdle.removeFirst();
    }
}

void UploadConnections::drop(QSslSocket* socket)
{
    // Entries whose socket has already gone are removed as well, so that they do not count against
    // the limit.
    for (int i = mIdle.size() - 1; i >= 0; --i) {
        if (mIdle.at(i).socket == socket || mIdle.at(i).socket.isNull())
            mIdle.removeAt(i);
    }
    socket->disconnect(this);
    socket->abort();
    // Deletion is deferred because drop() can run inside one of this socket's own signals.
    socket->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// The upload

StreamedUploadReply::StreamedUploadReply(const QNetworkRequest& request, const Form& form, QIODevice* device,
                                         QNetworkAccessManager* manager)
    : QNetworkReply(manager)
    , mManager(manager)
    , mDevice(device)
    , mSsl(request.sslConfiguration())
{
    // The request, address and operation are set so that the handler sees the usual reply
    // metadata. Opening the reply read-only lets the handler read the answer through readData().
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::PostOperation);
    open(QIODevice::ReadOnly);

    const QUrl url = request.url();
    mHost = url.host();
    // When the address names no port, 443 is used.
    mPort = static_cast<quint16>(url.port(443));

    // Each field becomes its own part: the boundary line, a form-data disposition with the field's
    // name, an empty line, then the value followed by CRLF. After the fields comes the head of the
    // file part, whose body is streamed later.
    for (const auto& field : form.fields) {
        mPrefix += "--" + form.boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
            + field.second + "\r\n";
    }
    mPrefix += "--" + form.boundary + "\r\nContent-Disposition: " + form.fileDisposition + "\r\n\r\n";
    mSuffix = "\r\n--" + form.boundary + "--\r\n";
    mFileSize = device ? device->size() : 0;
    // Content-Length is fixed here from the device's size; with a prefix of 200 bytes, a file of
    // 1000 and a suffix of 40 it is 1240. pump() sends exactly mFileSize bytes of the file.
    mBodySize = mPrefix.size() + mFileSize + mSuffix.size();

    // The request target keeps only the path and the query, and becomes "/" when both are empty.
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 literal is put in brackets, and the port is added only when it is not 443, so the
    // host ::1 on port 8443 becomes "[::1]:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (mPort != 443)
        host += ':' + QByteArray::number(mPort);
    mHead = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // The target and every header name and value are checked, and a name must also hold no colon.
    // A single failure makes the reply fail from the loop instead of sending anything.
    bool headersSafe = safeHeaderText(target);
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        headersSafe = headersSafe && safeHeaderText(name) && safeHeaderText(value) && !name.contains(':');
        mHead += name + ": " + value + "\r\n";
    }
    // Keep-alive is asked for so that the socket can go back to the pool once the answer is
    // complete.
    mHead += "Content-Length: " + QByteArray::number(mBodySize) + "\r\nConnection: keep-alive\r\n\r\n";

    // The caller connects its handler only after this object exists: begin from the loop.
    if (!headersSafe) {
        // The failure is queued for the same reason as start(): the handler that is connected
        // after the constructor returns still receives errorOccurred and finished.
        QMetaObject::invokeMethod(
            this, [this]() { fail(ProtocolInvalidOperationError, QStringLiteral("A request header is not valid")); },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, [this]() { start(); }, Qt::QueuedConnection);
}

StreamedUploadReply::~StreamedUploadReply() = default;

bool StreamedUploadReply::canSend(const QIODevice* device)
{
    // The device must not be sequential, because start() seeks to 0 and size() has to give the
    // full length; a retry reads the file again from its start.
    return device && device->isOpen() && device->isReadable() && !device->isSequential();
}

void StreamedUploadReply::start()
{
    if (mDone)
        return;
    // The seek to 0 is repeated on every start, so a retry after a failed reused connection sends
    // the whole file again.
    if (!mDevice || !mDevice->seek(0)) {
        fail(ProtocolFailure, QStringLiteral("The upload source could not be read"));
        return;
    }
    // A reused connection is already encrypted, so the head goes out at once. A new socket reaches
    // sendHead() only through its encrypted signal.
    if (QSslSocket* idle = UploadConnections::of(mManager)->take(mHost, mPort)) {
        mReused = true;
        connectSocket(idle);
        sendHead();
        return;
    }
    mReused = false;
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(mSsl);
    // Disables Nagle's delay, so that small writes such as the closing boundary are not held back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connectSocket(socket);
    socket->connectToHostEncrypted(mHost, mPort);
}

void StreamedUploadReply::connectSocket(QSslSocket* socket)
{
    // The reply becomes the socket's parent, so the socket is deleted with the reply unless it has
    // been given back to the pool.
    mSocket = socket;
    socket->setParent(this);
    connect(socket, &QSslSocket::encrypted, this, &StreamedUploadReply::sendHead);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &StreamedUploadReply::pump);
    connect(socket, &QSslSocket::readyRead, this, &StreamedUploadReply::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &StreamedUploadReply::onSocketError);
    connect(socket, &QSslSocket::disconnected, this, &StreamedUploadReply::onDisconnected);
    // ignoreSslErrors is never called, so any certificate problem ends the handshake.
    connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
            [this](const QList<QSslError>& errors) {
                // Reported, never ignored: the handshake fails and so does the reply.
                emit sslErrors(errors);
            });
}

void StreamedUploadReply::sendHead()
{
    // The guard keeps the head from being written a second time, for example by a later encrypted
    // signal.
    if (mDone || mHeadSent || !mSocket)
        return;
    mHeadSent = true;
    // The head and the first part in one write: one record, no small segment alone.
    mSocket->write(mHead + mPrefix);
    // mBodySent counts body bytes only and leaves the head out, so that it can be compared with
    // mBodySize in uploadProgress.
    mBodySent = mPrefix.size();
    pump();
}

void StreamedUploadReply::pump()
{
    // Once mRequestSent is set, the calls that still arrive from encryptedBytesWritten do nothing.
    if (mDone || !mHeadSent || mRequestSent || !mSocket)
        return;
    if (!mDevice) {
        fail(ProtocolFailure, QStringLiteral("The upload source went away"));
        return;
    }
    // The block buffer is allocated on the first pump and kept for the life of the reply.
    if (mBlock.size() != kBlockSize)
        mBlock.resize(kBlockSize);
    // Reads only while fewer than kHighWater bytes wait unsent. From an empty socket, four blocks
    // of 256 KiB bring it to 1 MiB and the loop stops, until encryptedBytesWritten calls pump()
    // again.
    while (mFileSent < mFileSize && mSocket->bytesToWrite() + mSocket->encryptedBytesToWrite() < kHighWater) {
        const qint64 read = mDevice->read(mBlock.data(), qMin<qint64>(kBlockSize, mFileSize - mFileSent));
        // A file that ends before mFileSize bytes fails the reply, rather than sending less body
        // than the Content-Length promised.
        if (read <= 0) {
            fail(ProtocolFailure, QStringLiteral("The upload source could not be read"));
            return;
        }
        mSocket->write(mBlock.constData(), read);
        mFileSent += read;
        mBodySent += read;
    }
    // The suffix goes out once the whole file has been queued. For an empty file that happens on
    // the first pump.
    if (mFileSent == mFileSize) {
        mSocket->write(mSuffix);
        mBodySent += mSuffix.size();
        mRequestSent = true;
    }
    // Progress is reported after every pump, even one that wrote nothing.
    emit uploadProgress(mBodySent, mBodySize);
}

void StreamedUploadReply::onReadyRead()
{
    if (mDone || !mSocket)
        return;
    const QByteArray data = mSocket->readAll();
    if (data.isEmpty())
        return;
    // From the first answer byte on, retryOnNewConnection() no longer retries.
    mAnswerStarted = true;
    mIn += data;
    // The head may arrive together with body bytes, so after parseHead() the loop goes on to the
    // body state within the same call. An interim 1xx head leaves the state at Head and loops to
    // the next head.
    for (;;) {
        if (mReading == Reading::Head) {
            if (!parseHead())
                return;
            continue;
        }
        if (mReading == Reading::Body) {
            // Takes at most the bytes still expected. Anything beyond them stays in mIn, and then
            // completeResponse() does not keep the connection.
            const qint64 take = qMin<qint64>(mBodyLeft, mIn.size());
            mBody += mIn.left(static_cast<int>(take));
            mIn.remove(0, static_cast<int>(take));
            mBodyLeft -= take;
            if (mBodyLeft == 0)
                completeResponse();
            return;
        }
        if (mReading == Reading::Chunked) {
            if (parseChunks())
                completeResponse();
            return;
        }
        // A body without a length ends only when the connection closes; onDisconnected() and
        // onSocketError() complete it then.
        if (mReading == Reading::UntilClose) {
            mBody += mIn;
            mIn.clear();
            if (mBody.size() > kMaxAnswerSize)
                fail(ProtocolFailure, QStringLiteral("The answer is too long"));
            return;
        }
        return;
    }
}

bool StreamedUploadReply::parseHead()
{
    // Without the empty line that ends the head, bytes keep collecting up to 64 KiB and then the
    // reply fails.
    const int end = mIn.indexOf("\r\n\r\n");
    if (end < 0) {
        if (mIn.size() > 64 * 1024)
            fail(ProtocolFailure, QStringLiteral("The answer's head is too long"));
        return false;
    }
    // Lines are split at LF and trimmed, so both CRLF and bare LF line ends are accepted.
    const QList<QByteArray> lines = mIn.left(end).split('\n');
    mIn.remove(0, end + 4);
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // The status is the second word of the first line: "HTTP/1.1 201 Created" gives 201 with the
    // reason "Created". "HTTP/2 200" fails the HTTP/1. check.
    const int status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!ok || !statusLine.first().startsWith("HTTP/1.")) {
        fail(ProtocolFailure, QStringLiteral("The answer is not HTTP"));
        return false;
    }
    if (status >= 100 && status < 200)
        return true; // an interim answer; the real one follows

    const bool http11 = statusLine.first() == "HTTP/1.1";
    // An HTTP/1.1 answer keeps the connection unless a Connection header says otherwise; an
    // HTTP/1.0 answer keeps it only when the header asks for keep-alive.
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
        // A repeated header is joined with ", ", so "Vary: a" followed by "Vary: b" reads as "a,
        // b".
        setRawHeader(name, before.isEmpty() ? value : before + ", " + value);
        // A Content-Length that is invalid or negative becomes -1 and is treated as absent.
        if (lower == "content-length")
            length = value.toLongLong(&ok) >= 0 && ok ? value.toLongLong() : -1;
        else if (lower == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
        else if (lower == "connection")
            mKeepAlive = value.toLower().contains("keep-alive") || (http11 && !value.toLower().contains("close"));
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 QString::fromLatin1(statusLine.mid(2).join(' ')));
    if (length >= 0)
        setHeader(QNetworkRequest::ContentLengthHeader, length);
    emit metaDataChanged();

    // Chunked encoding takes precedence over a Content-Length.
    if (chunked) {
        mReading = Reading::Chunked;
    } else if (length >= 0) {
        // A declared length above 16 MiB fails before any body byte is read.
        if (length > kMaxAnswerSize) {
            fail(ProtocolFailure, QStringLiteral("The answer is too long"));
            return false;
        }
        mReading = Reading::Body;
        mBodyLeft = length;
        // A zero length completes the reply at once; returning false stops onReadyRead's loop,
        // since the reply is now done.
        if (length == 0) {
            completeResponse();
            return false;
        }
    } else {
        // With neither a length nor chunking, the body lasts until the connection closes, so the
        // connection is never kept.
        mReading = Reading::UntilClose;
        mKeepAlive = false;
    }
    return true;
}

bool StreamedUploadReply::parseChunks()
{
    for (;;) {
        const int lineEnd = mIn.indexOf("\r\n");
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal, and any extension after ';' is ignored: "1a;x=y" announces 26
        // bytes.
        const QByteArray sizeText = mIn.left(lineEnd).split(';').first().trimmed();
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0) {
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
        // Waits until the chunk and the CRLF after it are both buffered: with a size of 5 and the
        // size line ending at index 1, that takes 10 bytes.
        if (mIn.size() < lineEnd + 2 + size + 2)
            return false;
        mBody += mIn.mid(lineEnd + 2, static_cast<int>(size));
        mIn.remove(0, lineEnd + 2 + static_cast<int>(size) + 2);
        if (mBody.size() > kMaxAnswerSize) {
            fail(ProtocolFailure, QStringLiteral("The answer is too long"));
            return false;
        }
    }
}

void StreamedUploadReply::completeResponse()
{
    // The socket is pooled only when the server allows keep-alive, the whole request has been
    // written, no extra bytes follow the answer and the body was not close-delimited.
    const bool keep = mKeepAlive && mRequestSent && mIn.isEmpty() && mReading != Reading::UntilClose;
    mReading = Reading::Done;
    releaseSocket(keep);
    finishReply();
}

void StreamedUploadReply::finishReply()
{
    mDone = true;
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 400 or more becomes the reply's error, with the reason phrase as its text (404
    // gives ContentNotFoundError), and the body is still delivered.
    if (status >= 400)
        setError(errorForStatus(status), attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    setFinished(true);
    // The body is announced only once, when it is complete; downloadProgress gives its size both
    // as the bytes received and as the total.
    if (!mBody.isEmpty())
        emit readyRead();
    emit downloadProgress(mBody.size(), mBody.size());
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

void StreamedUploadReply::onSocketError()
{
    if (mDone || !mSocket)
        return;
    // The retry is tried first, so a pooled connection the server had closed is not reported as a
    // failure.
    if (retryOnNewConnection())
        return;
    // For a close-delimited body, the remote side closing the connection is the normal end of the
    // answer.
    if (mReading == Reading::UntilClose && mSocket->error() == QAbstractSocket::RemoteHostClosedError) {
        completeResponse();
        return;
    }
    fail(errorForSocket(mSocket->error()), mSocket->errorString());
}

void StreamedUploadReply::onDisconnected()
{
    if (mDone || !mSocket)
        return;
    if (mReading == Reading::UntilClose) {
        completeResponse();
        return;
    }
    if (retryOnNewConnection())
        return;
    fail(RemoteHostClosedError, QStringLiteral("The connection was closed before the answer was complete"));
}

bool StreamedUploadReply::retryOnNewConnection()
{
    // Only a kept connection that failed before any answer: the server closed it while it
    // was idle, so the request never reached it.
    if (!mReused || mRetried || mAnswerStarted)
        return false;
    // mRetried allows only one retry. The counters and buffers go back to their state before the
    // head, and a new connection is opened from scratch.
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

void StreamedUploadReply::fail(NetworkError code, const QString& text)
{
    // Only the first end counts: later calls, such as a socket error that follows an abort, do
    // nothing.
    if (mDone)
        return;
    mDone = true;
    releaseSocket(false);
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

void StreamedUploadReply::releaseSocket(bool keep)
{
    QSslSocket* socket = mSocket;
    if (!socket)
        return;
    mSocket = nullptr;
    // The socket's configuration is saved, so that sslConfiguration() still answers after the
    // socket is gone; a socket opened by a retry starts from it too.
    mSsl = socket->sslConfiguration();
    socket->disconnect(this);
    // Only a socket that is still connected goes to the pool; any other is aborted.
    if (keep && socket->state() == QAbstractSocket::ConnectedState) {
        UploadConnections::of(mManager)->giveBack(socket, mHost, mPort);
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void StreamedUploadReply::abort()
{
    // After the end an abort does nothing. Otherwise fail() reports OperationCanceledError and
    // then finished, both at once.
    if (mDone)
        return;
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 StreamedUploadReply::bytesAvailable() const
{
    // Counts the body bytes not yet read plus whatever the base class still buffers.
    return (mBody.size() - mBodyRead) + QNetworkReply::bytesAvailable();
}

qint64 StreamedUploadReply::readData(char* data, qint64 maxSize)
{
    const qint64 left = mBody.size() - mBodyRead;
    // Returns -1 once the reply is done and everything has been read, to mark the end, and 0 while
    // more may still arrive.
    if (left <= 0)
        return mDone ? -1 : 0;
    const qint64 count = qMin(left, maxSize);
    std::memcpy(data, mBody.constData() + mBodyRead, static_cast<size_t>(count));
    mBodyRead += count;
    return count;
}

void StreamedUploadReply::sslConfigurationImplementation(QSslConfiguration& configuration) const
{
    // Gives the live socket's configuration while connected, and otherwise the one saved by
    // releaseSocket() or taken from the request.
    configuration = mSocket ? mSocket->sslConfiguration() : mSsl;
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
