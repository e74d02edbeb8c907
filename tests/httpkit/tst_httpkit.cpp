// The HTTP kit against the local service: what goes out (queries, forms, the raw JSON
// body, encoded ids), what comes back (statuses, bodies in pieces), every way an exchange
// breaks (an exception, never a short body), threads, and where the hosts come from.
// Also the behaviour of the system's jsoncpp that the viewer's records rely on.

#include "HttpClient.h"
#include "HttpKitSettings.h"
#include "LocalService.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;
namespace ServiceConfig = Brevik::Pav::ServiceConfig;

namespace {

// The runner's way of reading a body: pieces of at most 10239 bytes until a read gives 0.
QByteArray readAll(CHttpResponseT& response, std::vector<std::uint32_t>* pieces = nullptr)
{
    QByteArray body;
    // The buffer is 16 bytes longer than the read limit and filled with 0xAB, so the loop below
    // can tell whether any byte past index 10239 changed.
    std::vector<std::uint8_t> buffer(10239 + 16, 0xAB);
    for (;;) {
        // Every read asks for at most 10239 bytes. A 10240-byte body therefore needs at least two
        // non-empty reads before the zero that ends it.
        const std::uint32_t n = response.ReadContent(buffer.data(), 10239);
        // Nothing beyond max is ever written.
        for (size_t i = 10239; i < buffer.size(); ++i) {
            if (buffer[i] != 0xAB)
                qFatal("ReadContent wrote past its limit");
        }
        // The terminating zero read is not recorded in `pieces`, so `pieces` lists only reads that
        // returned data.
        if (n == 0)
            return body;
        if (pieces)
            pieces->push_back(n);
        // The cast to int cannot overflow, because `n` is at most 10239.
        body.append(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(n));
    }
}

// How many of this process's threads are network threads of Qt's managers (Qt names them
// "QNetworkAccessManager thread", the system keeps 15 characters of it).
int networkThreads()
{
    int count = 0;
    // Each entry under /proc/self/task is one thread of this process, named by its id. This makes
    // the count Linux-only.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // The comm file ends with a newline, which `trimmed` removes. A thread that exits between
        // the listing and the open fails to open and is simply not counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QNetworkAccessM")
            ++count;
    }
    return count;
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// Counts Qt warnings while it lives (QtTest's own handler would only log them).
class WarningCounter {
public:
    // The previous handler is kept so the destructor can put it back. Counters therefore have to
    // be destroyed in the reverse order of their creation.
    WarningCounter() { mPrevious = qInstallMessageHandler(&WarningCounter::handle); }
    ~WarningCounter() { qInstallMessageHandler(mPrevious); }
    // `sCount` is static and the constructor does not reset it, so the count includes warnings
    // from any earlier counter in the process.
    int count() const { return sCount.load(); }
    static QString last()
    {
        std::lock_guard<std::mutex> lock(sMutex);
        return sLast;
    }

private:
    // The handler can run on any thread, which is why the count is atomic and the last message is
    // guarded by a mutex. Messages are not passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Only warning, critical and fatal messages are counted. Debug and info messages are
        // ignored.
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        ++sCount;
        std::lock_guard<std::mutex> lock(sMutex);
        sLast = message;
    }
    QtMessageHandler mPrevious = nullptr;
    static std::atomic<int> sCount;
    static std::mutex sMutex;
    static QString sLast;
};
std::atomic<int> WarningCounter::sCount{0};
std::mutex WarningCounter::sMutex;
QString WarningCounter::sLast;

} // namespace

class HttpKitTest : public QObject {
    Q_OBJECT

private:
    // Both services keep their data under this temporary directory, which goes away with the test
    // object.
    QTemporaryDir mDir;
    std::unique_ptr<LocalService> mService;
    // This service is created on the first row of `postsSurviveAClosedKeptConnection` and reused
    // by its later rows. It is released in `cleanupTestCase`, before `mService`.
    std::unique_ptr<LocalService> mKeptService;   // kept connections for minutes

    QString base() const { return QString::fromStdString(mService->baseUrl()); }

    RecordedRequest lastRequest() const
    {
        const auto all = mService->requests();
        // With nothing recorded this returns a default request, so the comparisons that follow
        // fail instead of reading past an empty vector.
        return all.empty() ? RecordedRequest() : all.back();
    }

    void serve(const char* method, const std::string& path, int status, const QByteArray& body)
    {
        // As these tests use it, a fault doubles as a canned answer. A path ending in "/" also
        // answers paths below it, as with "/ids/" and "/ids/<id>/screenshot". An empty method
        // answers any method, as with the GET and DELETE in `statusesAreSeen`.
        Fault fault;
        fault.status = status;
        fault.body = body.toStdString();
        mService->addFault(method, path, fault);
    }

    // One GET as a request thread runs it: the body, or the kit's error text.
    QString fetch(const QString& url, QByteArray* body = nullptr)
    {
        // Each call uses a fresh client, and any kit exception becomes its message. Worker threads
        // can then report a failure as a string instead of letting an exception escape the thread.
        // An empty string means the fetch succeeded.
        try {
            CHttpClientT client;
            client.SetUseUtf8(true);
            auto response = client.RequestGet(url);
            const QByteArray bytes = readAll(*response);
            if (body)
                *body = bytes;
            return QString();
        } catch (const httpclientexceptionW& e) {
            return e.Message();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        Options options;
        options.dataDir = mDir.filePath("service").toStdString();
        mService = std::make_unique<LocalService>(options);
        QVERIFY2(mService->start(), mService->error().c_str());
        // Every test speaks HTTPS to the local service, so the kit has to accept that service's
        // certificate authority before any request is made.
        ServiceConfig::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
    }

    void cleanupTestCase()
    {
        mKeptService.reset();
        mService.reset();
    }

    void init()
    {
        // `init` runs before every test function and every data row, so each one starts with no
        // faults, no recorded requests and the default limits.
        mService->clearFaults();
        mService->clearRequests();
        // The stall and body limits are restored here because `brokenExchangesRaise` and
        // `threadsEndAtAnyPoint` lower them for single rows.
        httpkit::setStallLimitMs(60000);
        httpkit::setBodyLimit(64LL * 1024 * 1024);
    }

    void listQueryAsTheViewerSendsIt()
    {
        serve("GET", "/document/api/", 200, "{}");
        CHttpClientT client;
        client.SetUseUtf8(true);
        client.SetHeader("Authorization", "Bearer t0");
        client.AddParam("fileId", "F1");
        // Parameters with an empty value still go out, as `rev=`, and the order of the `AddParam`
        // calls is kept in the query string.
        client.AddParam("rev", "");
        client.AddParam("pageIndex", "1");
        client.AddParam("pageSize", "10");
        client.AddParam("state", "");
        client.AddParam("creatorId", "");
        // `UrlEncode` turns the space into %20, not +, so the id stays one path segment, as the
        // expected raw target shows.
        auto response = client.RequestGet(base() + "/document/api/" + CHttpClientT::UrlEncode("w s") + "/markups");
        QCOMPARE(readAll(*response), QByteArray("{}"));
        const RecordedRequest r = lastRequest();
        QCOMPARE(r.method, std::string("GET"));
        QCOMPARE(r.rawTarget,
                 std::string("/document/api/w%20s/markups?fileId=F1&rev=&pageIndex=1&pageSize=10&state=&creatorId="));
        QCOMPARE(r.header("Authorization"), std::string("Bearer t0"));
        // The kit either sends no `Cache-Control` header or sends no-cache. Any other value fails.
        QVERIFY(r.header("Cache-Control").empty() || r.header("Cache-Control") == "no-cache");

        // A query already in the address is kept, the parameters follow it.
        CHttpClientT meta;
        meta.AddParam("x", "1 2");
        // The address already carries `?meta`, so the parameter is joined with `&`, and its space
        // becomes %20.
        auto second = meta.RequestGet(base() + "/document/api/id/file/F?meta");
        readAll(*second);
        QCOMPARE(lastRequest().rawTarget, std::string("/document/api/id/file/F?meta&x=1%202"));
    }

    void idsInPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("encoded");
        // A slash has to be encoded, or the id would split into two path segments.
        QTest::newRow("slash") << "a/b" << QByteArray("a%2Fb");
        QTest::newRow("percent") << "50%" << QByteArray("50%25");
        QTest::newRow("blank") << "a b" << QByteArray("a%20b");
        // Non-ASCII ids are encoded as their UTF-8 bytes, three per character here.
        QTest::newRow("Chinese") << QString::fromUtf8("图纸") << QByteArray("%E5%9B%BE%E7%BA%B8");
    }

    void idsInPaths()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, encoded);
        serve("GET", "/ids/", 200, "found");
        // The encoded form is pure ASCII, so converting it with `toLatin1` gives the exact bytes
        // to compare.
        QCOMPARE(CHttpClientT::UrlEncode(id).toLatin1(), encoded);
        QByteArray body;
        QCOMPARE(fetch(base() + "/ids/" + CHttpClientT::UrlEncode(id) + "/screenshot", &body), QString());
        QCOMPARE(body, QByteArray("found"));
        const RecordedRequest r = lastRequest();
        QCOMPARE(QByteArray::fromStdString(r.rawTarget), "/ids/" + encoded + "/screenshot");
    }

    void bodiesInPieces_data()
    {
        QTest::addColumn<int>("size");
        // The sizes sit around the 10239-byte read limit: 0 ends at the first read, 10239 fills
        // exactly one read, 10240 is one byte over, and 3 MiB takes many reads.
        for (int size : {0, 1, 10239, 10240, 16384, 3 * 1024 * 1024})
            QTest::newRow(QByteArray::number(size).constData()) << size;
    }

    void bodiesInPieces()
    {
        QFETCH(int, size);
        const QByteArray expected = patterned(size);
        serve("GET", "/body", 200, expected);
        CHttpClientT client;
        auto response = client.RequestGet(base() + "/body");
        QCOMPARE(response->GetStatus(), 200);
        std::vector<std::uint32_t> pieces;
        const QByteArray body = readAll(*response, &pieces);
        QCOMPARE(body.size(), expected.size());
        QVERIFY(body == expected);
        for (std::uint32_t n : pieces)
            QVERIFY(n >= 1 && n <= 10239);
        // The end stays the end.
        std::uint8_t byte = 0;
        // Once the body has ended, reading again must keep returning 0 rather than new data or an
        // error.
        QCOMPARE(response->ReadContent(&byte, 1), 0u);
    }

    void postWithRawJsonBody()
    {
        serve("POST", "/document/api/", 200, "{\"code\":0}");
        const QString json = QString::fromUtf8("{\"base64\":\"") + QString(5000, QLatin1Char('Q'))
            + QString::fromUtf8("\",\"description\":\"\\u6279\\u6ce8 a&b=c\",\"rev\":\"1\"}");
        CHttpClientT client;
        client.SetUseUtf8(true);
        client.SetHeader("Content-Type", "application/json");
        client.SetHeader("Authorization", "Bearer t1");
        // A pre-encoded name with an empty value becomes the body as it stands, followed by "=".
        // The `&` and `=` inside the JSON are therefore not escaped.
        client.AddParam(json, QString(), CHttpClientT::ParamEncoded);
        client.BeginPost(base() + "/document/api/ws1/markups/");
        CHttpPostStatT stat;
        client.Query(stat);
        // The "+ 1" is that trailing "=". The JSON here is 5058 bytes, so the total is 5059.
        QCOMPARE(stat.total, std::int64_t(json.toUtf8().size() + 1));
        // `BeginPost` sends nothing on its own. All the sending happens in `Proceed`.
        QCOMPARE(stat.sent, std::int64_t(0));
        std::unique_ptr<CHttpResponseT> response;
        int steps = 0;
        // `Proceed` returns null until the answer arrives. The cap of 10000 steps turns a client
        // that never finishes into a failure instead of an endless loop.
        for (; !response; ++steps) {
            QVERIFY(steps < 10000);
            client.Query(stat);
            const std::int64_t before = stat.sent;
            response = client.Proceed(1024);
            client.Query(stat);
            QVERIFY(stat.sent - before <= 1024);   // a step sends at most what it was given
        }
        client.Query(stat);
        QCOMPARE(stat.sent, stat.total);
        // At no more than 1024 bytes per step, 5059 bytes need at least 5059 / 1024 = 4 steps in
        // integer division.
        QVERIFY(steps >= stat.total / 1024);
        QCOMPARE(readAll(*response), QByteArray("{\"code\":0}"));

        const RecordedRequest r = lastRequest();
        QCOMPARE(r.method, std::string("POST"));
        QCOMPARE(r.path, std::string("/document/api/ws1/markups/"));
        QCOMPARE(QByteArray::fromStdString(r.body), json.toUtf8() + "=");
        QCOMPARE(r.header("Content-Type"), std::string("application/json"));
        QCOMPARE(r.header("Authorization"), std::string("Bearer t1"));
        // `Headers` lists exactly the two headers that were set, in the order of the `SetHeader`
        // calls.
        const QVector<QPair<QString, QString>> headers = client.Headers();
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers[0].first, QString("Content-Type"));
        QCOMPARE(headers[1].first, QString("Authorization"));
    }

    void postForm()
    {
        serve("POST", "/form", 201, "made");
        CHttpClientT client;
        client.AddParam("a b", "x&y");
        client.AddParam(QString::fromUtf8("名"), QString::fromUtf8("值"));
        client.AddParam("empty");
        client.BeginPost(base() + "/form");
        std::unique_ptr<CHttpResponseT> response;
        while (!response)
            response = client.Proceed(1024);
        QCOMPARE(response->GetStatus(), 201);
        QCOMPARE(readAll(*response), QByteArray("made"));
        const RecordedRequest r = lastRequest();
        // In the form body, spaces become %20, `&` in a value becomes %26, the UTF-8 name and
        // value are percent-encoded, and a parameter without a value is sent as `empty=`.
        QCOMPARE(r.body, std::string("a%20b=x%26y&%E5%90%8D=%E5%80%BC&empty="));
        // No Content-Type was set, so the form type seen here is the one the kit adds.
        QCOMPARE(r.header("Content-Type"), std::string("application/x-www-form-urlencoded"));
    }

    void uploadIsMultipart()
    {
        serve("POST", "/upload", 200, "ok");
        CHttpClientT client;
        client.AddParam("fileName", QString::fromUtf8("图.png"));
        client.BeginUpload(base() + "/upload");
        std::unique_ptr<CHttpResponseT> response;
        while (!response)
            response = client.Proceed(1024);
        QCOMPARE(readAll(*response), QByteArray("ok"));
        const RecordedRequest r = lastRequest();
        // The boundary varies from request to request, so only the prefix of the Content-Type is
        // compared.
        QVERIFY(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0) == 0);
        // The multipart field carries its UTF-8 value raw, with no percent-encoding.
        QVERIFY(r.body.find("name=\"fileName\"\r\n\r\n" + QString::fromUtf8("图.png").toStdString() + "\r\n")
                != std::string::npos);
    }

    void statusesAreSeen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("201") << 201 << QByteArray("created");
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("301") << 301 << QByteArray("moved");
        QTest::newRow("404") << 404 << QByteArray("{\"code\":404}");
        QTest::newRow("500") << 500 << QByteArray("broken");
    }

    void statusesAreSeen()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The empty method lets the same status and body answer both the GET and the DELETE below.
        serve("", "/status", status, body);
        CHttpClientT client;
        auto response = client.RequestGet(base() + "/status");
        QCOMPARE(response->GetStatus(), status);
        QCOMPARE(readAll(*response), body);
        // A single recorded request shows that the 301 was handed back to the caller and not
        // followed.
        QCOMPARE(mService->requests().size(), size_t(1));   // nothing followed

        CHttpClientT deleting;
        auto deleted = deleting.RequestDelete(base() + "/status");
        QCOMPARE(deleted->GetStatus(), status);
        QCOMPARE(lastRequest().method, std::string("DELETE"));

        // A large body left unread: closing the response aborts and returns.
        serve("GET", "/status-large", status, patterned(4 * 1024 * 1024));
        CHttpClientT unread;
        auto large = unread.RequestGet(base() + "/status-large");
        QCOMPARE(large->GetStatus(), status);
        // Dropping the response with 4 MiB unread must return, and the kit must then still serve
        // the next fetch.
        large.reset();
        QVERIFY(fetch(base() + "/status").isEmpty());   // the kit goes on working
    }

    void brokenExchangesRaise_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("dropped") << "dropped";
        QTest::newRow("cut at 100 bytes") << "cut";
        QTest::newRow("past the time limit") << "slow";
        QTest::newRow("body over the limit") << "large";
        QTest::newRow("no service") << "closed";
    }

    // In every row the exchange has to end in an exception with a message, and no partial body may
    // reach the caller.
    void brokenExchangesRaise()
    {
        QFETCH(QString, what);
        Fault fault;
        QString url = base() + "/broken";
        if (what == "dropped") {
            fault.dropConnection = true;
        } else if (what == "cut") {
            fault.status = 200;
            fault.body = patterned(5000).toStdString();
            // Only 100 of the 5000 bytes arrive before the service cuts the connection.
            fault.cutAfterBytes = 100;
        } else if (what == "slow") {
            httpkit::setStallLimitMs(300);
            // A 3000 ms delay against a 300 ms stall limit. `init` restores the 60 s limit for the
            // next row.
            fault.delayMs = 3000;
            fault.status = 200;
            fault.body = "late";
        } else if (what == "large") {
            // The body is exactly one byte over the 100000-byte limit.
            httpkit::setBodyLimit(100000);
            fault.status = 200;
            fault.body = patterned(100001).toStdString();
        } else if (what == "closed") {
            // A port that was free a moment ago: nobody listens there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("https://127.0.0.1:%1/broken").arg(probe.serverPort());
            probe.close();
        }
        // In the "closed" row this fault sits on the local service, but the request goes to the
        // closed port.
        mService->addFault("GET", "/broken", fault);
        QByteArray body;
        const QString error = fetch(url, &body);
        // On failure, the first 64 bytes of whatever body came back are shown.
        QVERIFY2(!error.isEmpty(), body.left(64).constData());
        QCOMPARE(body, QByteArray());
    }

    void unknownAuthorityIsRefused()
    {
        const std::string ca = LocalService::testCaDir();
        QTemporaryDir other;
        Options options;
        options.dataDir = other.filePath("service").toStdString();
        // This service presents a certificate outside the authority file installed in
        // `initTestCase`.
        options.certFile = ca + "/other-server.pem";
        options.keyFile = ca + "/other-server.key";
        LocalService stranger(options);
        QVERIFY2(stranger.start(), stranger.error().c_str());
        const QString error = fetch(QString::fromStdString(stranger.baseUrl()) + "/account/userinfo");
        QVERIFY(!error.isEmpty());
        // The refusal happens before any request gets through, so the stranger records nothing.
        QVERIFY(stranger.requests().empty());
    }

    void plainHttpIsRefused()
    {
        // The same host and port with the http scheme must fail, which means the kit does not
        // quietly fall back to plain HTTP.
        QVERIFY(!fetch(QStringLiteral("http://") + QString::fromStdString(mService->hostAndPort()) + "/x").isEmpty());
    }

    void cancelFromAnotherThread()
    {
        // Requests an earlier test left waiting in the service go first: the one held here
        // is then this test's own.
        mService->endDelays();
        QTRY_COMPARE_WITH_TIMEOUT(mService->heldRequests(), 0, 60000);
        Fault fault;
        fault.delayMs = 60000;
        fault.status = 200;
        fault.body = "late";
        mService->addFault("GET", "/slow", fault);
        CHttpClientT client;
        // Once the service holds the request, the exchange waits for the answer: cancelled
        // then, it ends at once, with the answer a minute away.
        std::atomic<bool> held{false};
        // The canceller polls every 10 ms for up to a minute and cancels either way. The `held`
        // flag then shows whether the cancel really came while the request was waiting.
        std::thread canceller([this, &client, &held] {
            QElapsedTimer waited;
            waited.start();
            while (mService->heldRequests() < 1 && waited.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            held = mService->heldRequests() >= 1;
            client.Cancel();
        });
        QString error;
        try {
            auto response = client.RequestGet(base() + "/slow");
            readAll(*response);
        } catch (const httpclientexceptionW& e) {
            error = e.Message();
        }
        canceller.join();
        QVERIFY(held);
        // The exact message is checked, so a different failure, such as the stall limit, does not
        // pass as a cancel.
        QCOMPARE(error, QStringLiteral("the request was cancelled"));
        // Cancelling ends only the client's side, which is why the service still holds the
        // request.
        QCOMPARE(mService->heldRequests(), 1);
        // A cancelled client stays cancelled.
        QVERIFY_EXCEPTION_THROWN(client.RequestGet(base() + "/x"), httpclientexceptionW);
        // The service still holds the cancelled request; let go now, it is recorded here and
        // not in the middle of a later test.
        mService->endDelays();
        const auto recorded = [this] {
            const std::vector<RecordedRequest> all = mService->requests();
            return std::any_of(all.begin(), all.end(), [](const RecordedRequest& r) { return r.path == "/slow"; });
        };
        // `QTRY_VERIFY_WITH_TIMEOUT` processes events while it polls, for up to a minute, until
        // the released request appears among the recorded ones.
        QTRY_VERIFY_WITH_TIMEOUT(recorded(), 60000);
    }

    void threads()
    {
        serve("GET", "/thread", 200, patterned(40000));
        const QByteArray expected = patterned(40000);
        WarningCounter warnings;

        // Filled on this thread, run on another.
        auto prepared = std::make_unique<CHttpClientT>();
        prepared->SetUseUtf8(true);
        prepared->SetHeader("Authorization", "Bearer x");
        prepared->AddParam("n", "1");
        QByteArray body;
        std::thread worker([&] {
            auto response = prepared->RequestGet(base() + "/thread");
            body = readAll(*response);
        });
        worker.join();
        prepared.reset();
        QVERIFY(body == expected);
        // The parameter added before the thread started still travels with the request.
        QCOMPARE(lastRequest().rawTarget, std::string("/thread?n=1"));

        // Three at once, then fifty, each joined.
        for (int batch : {3, 10, 10, 10, 10, 10}) {
            std::vector<std::thread> threads;
            std::vector<QString> errors(static_cast<size_t>(batch));
            std::vector<QByteArray> bodies(static_cast<size_t>(batch));
            for (int i = 0; i < batch; ++i)
                threads.emplace_back([&, i] { errors[size_t(i)] = fetch(base() + "/thread", &bodies[size_t(i)]); });
            for (std::thread& t : threads)
                t.join();
            for (int i = 0; i < batch; ++i) {
                QVERIFY2(errors[size_t(i)].isEmpty(), qPrintable(errors[size_t(i)]));
                QVERIFY(bodies[size_t(i)] == expected);
            }
        }
        // Any Qt warning during the threaded runs fails the test, and the last warning is shown.
        QVERIFY2(warnings.count() == 0, qPrintable(WarningCounter::last()));
    }

    // Threads that end in the middle of an exchange or right after one, again and again and
    // several at once. Each frees its network manager and everything the manager made before
    // it goes; whatever a thread leaves behind shows in LeakSanitizer's report at exit.
    void threadsEndAtAnyPoint_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("right after the body") << "after";
        QTest::newRow("in the middle of the body") << "body";
        QTest::newRow("in the middle of a post") << "post";
        QTest::newRow("cancelled") << "cancelled";
        // Exchanges that all end before any connection is secured: their threads' managers
        // end Qt's network threads all the same.
        QTest::newRow("refused") << "refused";
        QTest::newRow("handshake never answered") << "unanswered";
    }

    void threadsEndAtAnyPoint()
    {
        QFETCH(QString, ending);
        // Requests held by an earlier test are released first, so that `heldRequests` counts only
        // this row's requests.
        mService->endDelays();
        QTRY_COMPARE_WITH_TIMEOUT(mService->heldRequests(), 0, 60000);
        const QByteArray small = patterned(40000);
        serve("GET", "/small", 200, small);
        serve("GET", "/large", 200, patterned(2 * 1024 * 1024));
        serve("POST", "/post", 200, "posted");
        Fault late;
        late.delayMs = 60000;
        late.status = 200;
        late.body = "late";
        mService->addFault("GET", "/late", late);
        // Nobody listens at `refused`; `silent` takes connections and never says a word.
        QString refused;
        {
            // The probe is closed when this block ends, which leaves its port with nobody
            // listening.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            refused = QStringLiteral("https://127.0.0.1:%1/refused").arg(probe.serverPort());
        }
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // `silent` never accepts. Connections queue in its backlog of up to 1000, so the handshake
        // gets no answer.
        silent.setMaxPendingConnections(1000);
        const QString unanswered = QStringLiteral("https://127.0.0.1:%1/unanswered").arg(silent.serverPort());
        if (ending == "unanswered")
            httpkit::setStallLimitMs(500);
        WarningCounter warnings;

        // What a thread ended with: empty when it went as the row wants.
        const auto run = [&](CHttpClientT& client) -> QString {
            try {
                if (ending == "refused" || ending == "unanswered") {
                    client.RequestGet(ending == "refused" ? refused : unanswered);
                    return QStringLiteral("an answer came");
                }
                if (ending == "after") {
                    auto response = client.RequestGet(base() + "/small");
                    return readAll(*response) == small ? QString() : QStringLiteral("a wrong body");
                }
                if (ending == "body") {
                    auto response = client.RequestGet(base() + "/large");
                    std::vector<std::uint8_t> piece(10239);
                    // One piece is read and the remaining 2 MiB is left unread, so the client is
                    // destroyed in the middle of the body.
                    return response->ReadContent(piece.data(), 10239) > 0 ? QString() : QStringLiteral("no body");
                }
                if (ending == "post") {
                    client.AddParam("data", QString(1024 * 1024, QLatin1Char('d')));
                    client.BeginPost(base() + "/post");
                    // One step of 64 KiB out of a 1 MiB body must not produce an answer, so the
                    // client is dropped in the middle of the post.
                    return client.Proceed(64 * 1024) ? QStringLiteral("the post ended early") : QString();
                }
                // Cancelled while the answer is awaited (it comes after a minute).
                client.RequestGet(base() + "/late");
                return QStringLiteral("an answer came");
            } catch (const httpclientexceptionW& e) {
                return ending == "cancelled" || ending == "refused" || ending == "unanswered" ? QString() : e.Message();
            }
        };

        // The baseline is taken before any round, and after each round the count has to come back
        // down to it.
        const int networkThreadsBefore = networkThreads();
        constexpr int kRounds = 8;
        constexpr int kThreads = 3;
        // 8 rounds of 3 threads each, so 24 network managers are made and ended.
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<CHttpClientT>> clients;
            std::vector<QString> outcomes(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                clients.push_back(std::make_unique<CHttpClientT>());
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&, i] {
                    outcomes[size_t(i)] = run(*clients[size_t(i)]);
                    // A post under way is dropped with its client, on this thread.
                    clients[size_t(i)].reset();
                });
            }
            bool held = true;
            if (ending == "cancelled") {
                // The requests are out once the service holds all of them.
                held = QTest::qWaitFor([this] { return mService->heldRequests() >= kThreads; }, 60000);
                for (auto& client : clients)
                    client->Cancel();
            }
            for (std::thread& t : threads)
                t.join();
            // The held requests are released before any check, so a failing round still leaves the
            // service free for the next round or test.
            mService->endDelays();
            QTRY_COMPARE_WITH_TIMEOUT(mService->heldRequests(), 0, 60000);
            QVERIFY2(held, "the service never held all the requests");
            for (int i = 0; i < kThreads; ++i)
                QVERIFY2(outcomes[size_t(i)].isEmpty(), qPrintable(QStringLiteral("round %1, thread %2: %3")
                                                                     .arg(round)
                                                                     .arg(i)
                                                                     .arg(outcomes[size_t(i)])));
            // Each thread's manager ended Qt's network thread before the thread went.
            QTRY_VERIFY_WITH_TIMEOUT(networkThreads() <= networkThreadsBefore, 60000);
        }
        QVERIFY2(warnings.count() == 0, qPrintable(WarningCounter::last()));
    }

    // The service closes a kept connection just as a post comes on it, as a server, proxy
    // or NAT does with one left idle: Qt sends the request again on a new connection, and its
    // body must start again from its first byte, still in the caller's steps. On the
    // application thread's manager (the one that lives as long as the program) and on a
    // request thread's; posts of an empty body, a small JSON one and the markup post's shape
    // with its picture (many steps), a multipart upload, and a PUT.
    void postsSurviveAClosedKeptConnection_data()
    {
        QTest::addColumn<bool>("onRequestThread");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("body");
        for (bool onRequestThread : {false, true}) {
            const QByteArray where = onRequestThread ? "request thread, " : "application thread, ";
            for (const char* body : {"empty", "json", "picture"})
                QTest::newRow((where + "POST " + body).constData()) << onRequestThread << "POST" << body;
            QTest::newRow((where + "upload").constData()) << onRequestThread << "UPLOAD" << "picture";
            QTest::newRow((where + "PUT picture").constData()) << onRequestThread << "PUT" << "picture";
        }
    }

    void postsSurviveAClosedKeptConnection()
    {
        QFETCH(bool, onRequestThread);
        QFETCH(QString, verb);
        QFETCH(QString, body);
        // A service of its own whose kept connections outlast any pause of a busy machine
        // between the request that leaves the connection kept and the post.
        if (!mKeptService) {
            Options options;
            options.dataDir = mDir.filePath("kept").toStdString();
            mKeptService = std::make_unique<LocalService>(options);
            mKeptService->setKeepAliveSeconds(300);
            QVERIFY2(mKeptService->start(), mKeptService->error().c_str());
        }
        LocalService& service = *mKeptService;
        service.clearFaults();
        service.clearRequests();
        const QString base = QString::fromStdString(service.baseUrl());
        const std::string method = verb == "PUT" ? "PUT" : "POST";
        Fault answer;
        answer.status = 200;
        answer.body = "{\"code\":0}";
        // This answer covers both the warm-up GET and the request that is sent again under
        // "/kept/".
        service.addFault("", "/kept/", answer);
        Fault close;
        close.closeKeptConnection = true;
        // With `times` = 1 the close applies to one request only. The request sent again on the
        // new connection then gets the answer above.
        close.times = 1;
        service.addFault(method, "/kept/post", close);
        // The count is taken before the run so the check below can require exactly one more closed
        // connection.
        const int closedBefore = service.closedKeptConnections();

        QString text;
        if (body == "json") {
            text = QStringLiteral("{\"fileId\":\"F1\",\"description\":\"\\u6279\\u6ce8\"}");
        } else if (body == "picture") {
            // The markup post: its fields and the picture's base64, some 60 steps of 1024 bytes.
            text = QStringLiteral("{\"base64\":\"") + QString::fromLatin1(patterned(45000).toBase64())
                + QStringLiteral("\",\"description\":\"\\u6279\\u6ce8\",\"fileId\":\"F1\",\"rev\":\"1\","
                                 "\"xdata\":\"{}\"}");
        }

        struct Outcome {
            QString error;
            int status = 0;
            QByteArray answer;
            QByteArray sent;   // the body the client made
            std::vector<std::pair<std::int64_t, std::int64_t>> steps;   // progress before and after each step
            // `total` stays -1 unless `Query` fills it, which makes a missed query show in the
            // comparisons.
            std::int64_t total = -1;
        };
        const auto run = [&]() {
            Outcome outcome;
            try {
                // The connection the request then comes on: kept after this exchange.
                CHttpClientT warm;
                auto warmed = warm.RequestGet(base + "/kept/warm");
                readAll(*warmed);
                warmed.reset();

                CHttpClientT client;
                client.SetUseUtf8(true);
                if (verb == "UPLOAD") {
                    client.AddParam("fileName", QString::fromUtf8("图.png"));
                    client.AddParam("file", text);
                    client.BeginUpload(base + "/kept/post");
                } else {
                    if (!text.isEmpty()) {
                        client.SetHeader("Content-Type", "application/json");
                        client.AddParam(text, QString(), CHttpClientT::ParamEncoded);
                        // `FormBody` gives the bytes the client will send, kept so they can be
                        // compared with what the service received.
                        outcome.sent = client.FormBody();
                    }
                    if (verb == "PUT")
                        client.BeginPut(base + "/kept/post");
                    else
                        client.BeginPost(base + "/kept/post");
                }
                CHttpPostStatT stat;
                client.Query(stat);
                outcome.total = stat.total;
                std::unique_ptr<CHttpResponseT> response;
                // The step cap keeps a post that never gets an answer from looping for ever.
                for (int steps = 0; !response && steps < 100000; ++steps) {
                    client.Query(stat);
                    const std::int64_t before = stat.sent;
                    response = client.Proceed(1024);
                    client.Query(stat);
                    outcome.steps.emplace_back(before, stat.sent);
                }
                if (!response)
                    return outcome.error = QStringLiteral("no answer after 100000 steps"), outcome;
                outcome.status = response->GetStatus();
                outcome.answer = readAll(*response);
            } catch (const httpclientexceptionW& e) {
                outcome.error = e.Message();
            }
            return outcome;
        };
        Outcome outcome;
        WarningCounter warnings;
        // As the row names say, running on a new thread puts the exchange on a request thread's
        // manager instead of the application thread's.
        if (onRequestThread) {
            std::thread worker([&] { outcome = run(); });
            worker.join();
        } else {
            outcome = run();
        }
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.answer, QByteArray("{\"code\":0}"));
        // The fault met the request on its kept connection.
        QCOMPARE(service.closedKeptConnections(), closedBefore + 1);
        // The service saw the request once, whole.
        std::vector<RecordedRequest> posts;
        for (const RecordedRequest& r : service.requests()) {
            if (r.path == "/kept/post")
                posts.push_back(r);
        }
        // The attempt cut by the closed connection is not recorded. Exactly one recording shows
        // that the request arrived whole only once.
        QCOMPARE(int(posts.size()), 1);
        const RecordedRequest& post = posts[0];
        QCOMPARE(post.method, method);
        // The received body has to match both the progress total and the Content-Length header, so
        // the resend did not change its length.
        QCOMPARE(std::int64_t(post.body.size()), outcome.total);
        QCOMPARE(post.header("Content-Length"), std::to_string(outcome.total));
        if (verb == "UPLOAD") {
            QVERIFY(post.body.find("name=\"file\"\r\n\r\n" + text.toStdString() + "\r\n") != std::string::npos);
        } else {
            // An empty body is sent as nothing. A JSON body is sent as the text followed by "=",
            // as in `postWithRawJsonBody`.
            QCOMPARE(outcome.sent, text.isEmpty() ? QByteArray() : text.toUtf8() + "=");
            QVERIFY(QByteArray::fromStdString(post.body) == outcome.sent);
        }
        // The progress the caller saw: never back, never past the body, at most a step at a
        // time, the whole body at the end.
        std::int64_t last = 0;
        for (const auto& step : outcome.steps) {
            QVERIFY2(step.first >= last && step.second >= step.first && step.second <= outcome.total,
                     qPrintable(QStringLiteral("%1 -> %2 after %3").arg(step.first).arg(step.second).arg(last)));
            QVERIFY2(step.second - step.first <= 1024,
                     qPrintable(QStringLiteral("%1 -> %2").arg(step.first).arg(step.second)));
            last = step.second;
        }
        QCOMPARE(last, outcome.total);
        if (body == "picture")
            QVERIFY2(outcome.steps.size() >= size_t(outcome.total / 1024), qPrintable(QString::number(outcome.steps.size())));
        QVERIFY2(warnings.count() == 0, qPrintable(WarningCounter::last()));
    }

    void hostsFromTheFallbackFolder()
    {
        const QString own = QDir(QCoreApplication::applicationDirPath()).filePath("service.ini");
        // A service.ini beside the program would mix into the hosts read here, so the test is
        // skipped rather than given a wrong result.
        if (QFile::exists(own))
            QSKIP("a service.ini lies beside the test program");
        QTemporaryDir folder;
        QFile ini(folder.filePath("service.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Service]\nCollaborationHost=" + QByteArray::fromStdString(mService->hostAndPort())
                  + "\nModelViewHost=model.example:8443\n");
        ini.close();

        const QByteArray savedCollaboration = qgetenv("TRV_COLLABORATION_HOST");
        const QByteArray savedModel = qgetenv("TRV_MODELVIEW_HOST");
        // Both variables are saved and cleared, because the environment outranks the file, as
        // checked below.
        qunsetenv("TRV_COLLABORATION_HOST");
        qunsetenv("TRV_MODELVIEW_HOST");
        ServiceConfig::setIniFallbackFolder(folder.path());
        QCOMPARE(ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration),
                 "https://" + QString::fromStdString(mService->hostAndPort()));
        QCOMPARE(ServiceConfig::baseUrl(ServiceConfig::Host::ModelView), QString("https://model.example:8443"));
        serve("GET", "/document/api/", 200, "hosted");
        QByteArray body;
        QCOMPARE(fetch(ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration) + "/document/api/x", &body), QString());
        QCOMPARE(body, QByteArray("hosted"));

        // The environment comes first.
        ServiceConfig::setHost(ServiceConfig::Host::ModelView, "env.example");
        QCOMPARE(ServiceConfig::baseUrl(ServiceConfig::Host::ModelView), QString("https://env.example"));

        // Without the fallback the built-in default holds again.
        ServiceConfig::setIniFallbackFolder(QString());
        qunsetenv("TRV_MODELVIEW_HOST");
        QCOMPARE(ServiceConfig::baseUrl(ServiceConfig::Host::ModelView), QString("https://model.corvela.com"));
        // Only variables that had a non-empty value are put back. One that was empty before stays
        // unset.
        if (!savedCollaboration.isEmpty())
            qputenv("TRV_COLLABORATION_HOST", savedCollaboration);
        if (!savedModel.isEmpty())
            qputenv("TRV_MODELVIEW_HOST", savedModel);
    }

    // What the markup records and requests take for granted of Debian 12's jsoncpp 1.9.5.
    void jsoncppAsPinned()
    {
        Json::Value root(Json::objectValue);
        root["xdata"] = "{}";
        root["b"] = 12.7;
        root["a"] = "\xE6\x89\xB9 \"q\"";   // "批" and quotes
        root["list"] = Json::Value(Json::arrayValue);
        Json::StreamWriterBuilder builder;
        // An empty indentation writes the whole document on one line, which is the exact text
        // compared below.
        builder["commentStyle"] = "All";
        builder["indentation"] = "";
        const std::string text = Json::writeString(builder, root);
        QCOMPARE(QString::fromStdString(text),
                 QString("{\"a\":\"\\u6279 \\\"q\\\"\",\"b\":12.699999999999999,\"list\":[],\"xdata\":\"{}\"}"));

        Json::Reader reader;
        Json::Value parsed;
        // The third argument `false` parses without keeping comments.
        QVERIFY(reader.parse(text, parsed, false));
        QCOMPARE(parsed["a"].asString(), std::string("\xE6\x89\xB9 \"q\""));
        QVERIFY(!reader.parse(std::string("{not json"), parsed, false));
        // `asString` converts an integer to its decimal text.
        QCOMPARE(Json::Value(7).asString(), std::string("7"));
        // Asking for an int from a non-numeric string throws `LogicError` instead of returning 0.
        QVERIFY_EXCEPTION_THROWN(Json::Value("seven").asInt(), Json::LogicError);
        // Indexing an array with a string key also throws `LogicError`, so records must check a
        // value's type before looking up keys.
        QVERIFY_EXCEPTION_THROWN(Json::Value(Json::arrayValue)["key"], Json::LogicError);
    }
};

TRV_TEST_MAIN(HttpKitTest)
#include "tst_httpkit.moc"
