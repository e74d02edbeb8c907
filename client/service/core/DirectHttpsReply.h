#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>

class QIODevice;
class QNetworkAccessManager;

namespace Brevik {
namespace Pav {
namespace TRVCore {

class TlsConnection;

// The idle kept connections of one thread, by host and port. A connection comes back here
// after a complete exchange that leaves it open, and leaves (deleted) when the server
// closes it or sends anything while it is idle. A child of the thread's network manager,
// so it ends with that thread.
class KeptConnections : public QObject
{
    Q_OBJECT

public:
    // The set of the manager's thread, made on first use.
    static KeptConnections* of(QNetworkAccessManager* manager);

    // An idle connection to host and port that is still open, or null.
    TlsConnection* take(const QString& host, quint16 port);
    void giveBack(TlsConnection* socket, const QString& host, quint16 port);

private:
    explicit KeptConnections(QObject* parent);
    void drop(TlsConnection* socket);

    struct Idle {
        QString key;
        QPointer<TlsConnection> socket;
    };
    QList<Idle> mIdle;
};

// A file transfer sent over a TLS connection of the calling thread rather than through
// the network manager: an upload of a multipart form whose file part is read from a device,
// or a download of file content. The manager runs its connections on a thread of its own
// and passes bodies over in small pieces, and it leaves Nagle's algorithm on, which holds
// each upload's last segment back for the server's delayed acknowledgement. Here the bytes
// go between file and socket in large blocks with low delay on, and the connection is kept
// for the next transfer of this thread to the same host.
//
// The request is the one the manager would send. TLS is set up from the request's
// configuration, peer verification included; SSL errors are reported, never ignored. A
// kept connection that fails before any answer arrived (the server closed it while it was
// idle) is replaced once by a new one and the request sent again from its start.
//
// Toward its handler it behaves as the manager's reply does: metaDataChanged once the head
// arrived (status code, reason phrase, headers set), readyRead and downloadProgress as the
// body arrives (an answer to a download streams, bounded by the read buffer size), upload
// progress, errorOccurred for a failure or an HTTP error status, then finished; abort()
// ends it at once with OperationCanceledError. An upload's device is read from position 0
// and must stay open until finished.
class DirectHttpsReply : public QNetworkReply
{
    Q_OBJECT

public:
    struct Form {
        QByteArray boundary;
        QList<QPair<QByteArray, QByteArray>> fields;
        QByteArray fileDisposition; // the Content-Disposition value of the file part
    };

    // A POST of the form with the device's content as its file part.
    DirectHttpsReply(const QNetworkRequest& request, const Form& form, QIODevice* device,
                     QNetworkAccessManager* manager);
    // A GET.
    DirectHttpsReply(const QNetworkRequest& request, QNetworkAccessManager* manager);
    ~DirectHttpsReply() override;

    // Whether a body from device can be sent this way (a random-access device that is open
    // for reading).
    static bool canSend(const QIODevice* device);

    void abort() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;

private:
    enum class Reading { Head, Body, Chunked, UntilClose, Done };

    void prepare(const QNetworkRequest& request, const QByteArray& verb, qint64 bodySize);
    void start();
    void connectSocket(TlsConnection* socket);
    void sendHead();
    void pump();
    void onReadyRead();
    // Moves what the socket holds into the answer, up to the read buffer size unless all.
    void pull(bool all = false);
    void process();
    void onSocketError();
    void onDisconnected();
    bool parseHead();
    bool parseChunks();
    void deliver(const QByteArray& bytes);
    void tellDownloadProgress();
    void completeResponse();
    void fail(NetworkError code, const QString& text);
    void endWithCut(NetworkError code, const QString& text);
    void releaseSocket(bool keep);
    bool retryOnNewConnection();
    qint64 bufferedBody() const { return mBody.size() - mBodyRead; }

    QNetworkAccessManager* mManager = nullptr;
    bool mHasBody = false;
    QPointer<QIODevice> mDevice;
    QSslConfiguration mSsl;
    QString mHost;
    quint16 mPort = 443;
    QByteArray mHead;   // request line and headers
    QByteArray mPrefix; // the form fields and the file part's header
    QByteArray mSuffix; // the closing boundary
    qint64 mFileSize = 0;
    qint64 mBodySize = 0;
    bool mHeadersSafe = true;

    TlsConnection* mSocket = nullptr;
    bool mReused = false;
    bool mRetried = false;
    bool mHeadSent = false;
    bool mRequestSent = false;
    qint64 mFileSent = 0;
    qint64 mBodySent = 0;
    QByteArray mBlock;

    Reading mReading = Reading::Head;
    QByteArray mIn;        // raw bytes from the socket not yet taken apart
    qint64 mBodyLeft = -1; // of a body of known length
    qint64 mTotal = -1;    // the body's announced length
    qint64 mArrived = 0;   // body bytes arrived so far
    bool mKeepAlive = false;
    bool mAnswerStarted = false;
    QByteArray mBody;      // body bytes not yet read by the handler (from mBodyRead on)
    qint64 mBodyRead = 0;
    qint64 mReadLimit = 0; // 0: unbounded
    bool mPullQueued = false;
    QElapsedTimer mDownloadTold;
    QElapsedTimer mUploadTold;
    qint64 mToldArrived = 0;
    bool mDone = false;
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
