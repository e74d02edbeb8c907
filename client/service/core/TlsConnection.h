#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace Brevik {
namespace Pav {
namespace TRVCore {

// A TLS client connection of the calling thread, for file transfers, on the TLS library
// itself rather than QSslSocket. QSslSocket passes every byte through a memory buffer of its
// own and the library's memory BIO and decrypts in 4 KiB reads, which makes one large
// download CPU-bound. Here records are decrypted straight into the read buffer, which the
// reader takes over without a copy.
//
// Trust is that of the configuration: its CA certificates, the peer always verified against
// them and against the host name (or IP address) connected to, TLS 1.2 or newer. A failed
// verification is reported through sslErrors and then errorOccurred; it is never ignored.
//
// Signals follow QSslSocket's: encrypted once the handshake is done, bytesWritten as
// written data leaves (always from the event loop, never inside write), readyRead when new
// data can be read, disconnected when the peer closed the connection (after the last
// readyRead), errorOccurred for every other failure. After abort() nothing is signalled.
class TlsConnection : public QObject
{
    Q_OBJECT

public:
    explicit TlsConnection(const QSslConfiguration& configuration, QObject* parent = nullptr);
    ~TlsConnection() override;

    void connectToHost(const QString& host, quint16 port);
    // Connected, handshake done, not closed.
    bool isOpen() const;

    // At most this much is read ahead of the reader (0: 1 MiB).
    void setReadBufferSize(qint64 size);
    qint64 bytesAvailable() const { return mIn.size(); }
    // Up to max bytes; the whole buffer is handed over without a copy when it fits.
    QByteArray read(qint64 max);

    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    void write(const char* data, qint64 size);
    qint64 bytesToWrite() const { return mOut.size() - mOutSent; }

    // Ends the connection at once, without signals.
    void abort();

    QAbstractSocket::SocketError error() const { return mError; }
    QString errorString() const { return mErrorString; }
    QSslConfiguration sslConfiguration() const { return mConfiguration; }

signals:
    void encrypted();
    void bytesWritten(qint64 bytes);
    void readyRead();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);
    void sslErrors(const QList<QSslError>& errors);

private:
    struct Tls;

private slots:
    void onReadable();
    void onWritable();

private:
    void connectNext();
    void onConnected();
    void handshake();
    void readSome();
    void flush();
    void scheduleRead();
    void tellWritten();
    void fail(QAbstractSocket::SocketError error, const QString& text);
    void closeSocket();
    void updateNotifiers();

    QSslConfiguration mConfiguration;
    QString mHost;
    quint16 mPort = 0;
    QList<QHostAddress> mAddresses;
    int mFd = -1;
    std::unique_ptr<Tls> mTls;
    QSocketNotifier* mReadNotifier = nullptr;
    QSocketNotifier* mWriteNotifier = nullptr;

    enum class State { Idle, Resolving, Connecting, Handshaking, Open, Closed };
    State mState = State::Idle;
    // The library asked for the other direction to go on (a handshake or renegotiation).
    bool mReadWantsWrite = false;
    bool mWriteWantsRead = false;

    QByteArray mIn;
    qint64 mReadLimit = 1024 * 1024;
    bool mReadQueued = false;

    QByteArray mOut;
    int mOutSent = 0;
    qint64 mWrittenNotTold = 0;
    bool mTellQueued = false;

    QAbstractSocket::SocketError mError = QAbstractSocket::UnknownSocketError;
    QString mErrorString;
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
