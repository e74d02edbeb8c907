#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>

class QIODevice;
class QNetworkAccessManager;
class QSslSocket;

namespace Brevik {
namespace Pav {
namespace TRVCore {

// The idle upload connections of one thread, one list per host and port. A connection
// goes back here after a complete exchange that leaves it open, and leaves (deleted) when
// the server closes it or sends anything while it is idle. Lives as a child of the
// thread's network manager, so it ends with that thread.
class UploadConnections : public QObject
{
    Q_OBJECT

public:
    // The set of manager's thread, made on first use.
    static UploadConnections* of(QNetworkAccessManager* manager);

    // An idle connection to host and port that is still open, or null.
    QSslSocket* take(const QString& host, quint16 port);
    void giveBack(QSslSocket* socket, const QString& host, quint16 port);

private:
    explicit UploadConnections(QObject* parent);
    void drop(QSslSocket* socket);

    struct Idle {
        QString key;
        QPointer<QSslSocket> socket;
    };
    QList<Idle> mIdle;
};

// A multipart form upload sent over a TLS connection of the calling thread rather than
// through the network manager, whose own transfer thread passes the body over in small
// pieces and leaves Nagle's algorithm on (which holds each upload's last segment back for
// the server's delayed acknowledgement). Here the file is written to the socket in large
// blocks with low delay on, and the connection is kept for the next upload to the same
// host.
//
// The request is the one the manager would send for a multipart form with one part per
// field and then the file part. TLS is set up from the given configuration (peer
// verification included); SSL errors are never ignored. A kept connection that turns out
// to be closed before any answer arrived is replaced once by a new one, with the body sent
// again from its start.
//
// It behaves as a network reply toward its handler: metaDataChanged, readyRead,
// downloadProgress, uploadProgress, errorOccurred for a failure or an HTTP error status,
// then finished; the status code, reason phrase and headers are set as the manager sets
// them. The body device is read from position 0 and must stay open until finished.
class StreamedUploadReply : public QNetworkReply
{
    Q_OBJECT

public:
    struct Form {
        QByteArray boundary;
        QList<QPair<QByteArray, QByteArray>> fields;
        QByteArray fileDisposition; // the Content-Disposition value of the file part
    };

    StreamedUploadReply(const QNetworkRequest& request, const Form& form, QIODevice* device,
                        QNetworkAccessManager* manager);
    ~StreamedUploadReply() override;

    // Whether a body from device can be sent this way (a random-access device that is open
    // for reading).
    static bool canSend(const QIODevice* device);

    void abort() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;

private:
    enum class Reading { Head, Body, Chunked, UntilClose, Done };

    void start();
    void connectSocket(QSslSocket* socket);
    void sendHead();
    void pump();
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    bool parseHead();
    bool parseChunks();
    void completeResponse();
    void fail(NetworkError code, const QString& text);
    void finishReply();
    void releaseSocket(bool keep);
    bool retryOnNewConnection();

    QNetworkAccessManager* mManager = nullptr;
    QPointer<QIODevice> mDevice;
    QSslConfiguration mSsl;
    QString mHost;
    quint16 mPort = 443;
    QByteArray mHead;   // request line and headers
    QByteArray mPrefix; // the form fields and the file part's header
    QByteArray mSuffix; // the closing boundary
    qint64 mFileSize = 0;
    qint64 mBodySize = 0;

    QSslSocket* mSocket = nullptr;
    bool mReused = false;
    bool mRetried = false;
    bool mHeadSent = false;
    bool mRequestSent = false;
    qint64 mFileSent = 0;
    qint64 mBodySent = 0;
    QByteArray mBlock;

    Reading mReading = Reading::Head;
    QByteArray mIn;
    qint64 mBodyLeft = -1;
    bool mKeepAlive = false;
    bool mAnswerStarted = false;
    QByteArray mBody;
    qint64 mBodyRead = 0;
    bool mDone = false;
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
