// The local service itself, where a fault in it would mislead the client's tests:
// tokens and credentials, listings, Range, multipart uploads, the id-plus-names
// addresses, privileges, scripted faults, request recording and persistence.

#include "KeptConnections.h"
#include "LocalService.h"
#include "SampleData.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;

namespace {

// Snapshot of a finished reply, copied out so the reply itself can be freed. A status of 0 means
// no HTTP status line arrived, which is what dropConnectionFault expects.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Keys are lowercased by wait, so lookups must use lowercase names such as "content-range" or
    // "content-length".
    QMap<QByteArray, QByteArray> headers;

    // A body that is not a JSON object yields an empty object. Chained value() calls then give
    // empty or zero defaults, and the comparison fails instead of the test crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Encodes every character outside the unreserved set from the string's UTF-8. For example, "bob
// pass&=+" becomes "bob%20pass%26%3D%2B", so it survives in a form body or a query value.
QByteArray percentEncoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

// A byte pattern holding every byte value and lines that look like multipart delimiters.
QByteArray awkwardBytes(int size)
{
    // Worked example: at i = 0 the 24-byte trap is appended, then byte 0x00, giving 25 bytes. The
    // trap comes back at i = 997, 1994 and so on, while the single bytes cycle through 0..255.
    QByteArray bytes;
    bytes.reserve(size);
    const QByteArray trap("\r\n--{not-the-boundary}\r\n");
    int i = 0;
    // The loop checks the size only before each step, so it can overshoot by up to one trap plus
    // one byte.
    while (bytes.size() < size) {
        if (i % 997 == 0)
            bytes.append(trap);
        bytes.append(static_cast<char>(i % 256));
        ++i;
    }
    // Cuts off that overshoot. For size 10 the buffer holds only the first 10 bytes of the trap.
    bytes.truncate(size);
    return bytes;
}

} // namespace

// One LocalService serves every test function for the whole run, while each test gets a fresh
// network manager. Faults and recorded requests are cleared before each test, but file changes
// persist. QtTest runs the slots in declaration order, so listingNeedsToken's exact root listing
// depends on running before fileOperations moves a file into that root.
class LocalServiceTest : public QObject {
    Q_OBJECT

private:
    // Holds the data directory of the shared service; it is removed when the test object goes.
    QTemporaryDir mDir;
    // Kept behind a pointer so cleanupTestCase can end the service explicitly.
    std::unique_ptr<LocalService> mService;
    // Recreated in init and destroyed in cleanup, so one test's network connections are not
    // carried into the next.
    std::unique_ptr<QNetworkAccessManager> mManager;
    // Directory returned by LocalService::testCaDir. It holds ca.pem, which the client trusts, and
    // the other-server certificate and key used in otherAuthorityIsRefused.
    QString mCaDir;

    QString base() const { return QString::fromStdString(mService->baseUrl()); }
    // Workspace id looked up by display name. The id also serves as the file id of the workspace's
    // root folder, as the listing and metaAndAncestors tests show.
    QString ws(const char* name) const { return QString::fromStdString(mService->workspaceId(name)); }
    // Returns an empty string when the path does not exist; privilegeRefusal relies on this to
    // check that nothing was created.
    QString idOf(const char* wsName, const char* path) const
    {
        return QString::fromStdString(mService->idOfPath(wsName, path));
    }
    // Takes the user's token straight from the service, so most tests skip the OAuth exchange that
    // tokenRequest covers.
    QByteArray bearer(const char* user) const
    {
        return "Bearer " + QByteArray::fromStdString(mService->tokenFor(user));
    }
    // The default pair is the client credentials the token endpoint accepts. Changing only the
    // secret gives 401 in tokenRequest.
    QByteArray basic(const QByteArray& key = "localservicekey000000000000000001",
                     const QByteArray& secret = "localservicesecret00000000000002") const
    {
        return "Basic " + (key + ":" + secret).toBase64();
    }

    // Trusts only ca.pem and verifies the peer, so a server presenting a certificate from another
    // authority fails the handshake. setRawHeader replaces any earlier value of the same name.
    QNetworkRequest request(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers) const
    {
        QNetworkRequest req{QUrl(url)};
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(mCaDir + "/ca.pem"));
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        req.setSslConfiguration(ssl);
        for (const auto& h : headers)
            req.setRawHeader(h.first, h.second);
        return req;
    }

    // Blocks in a local event loop until the reply finishes or the guard fires. It then copies
    // status, error, body and headers into an Answer and schedules the reply for deletion.
    Answer wait(QNetworkReply* reply)
    {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A guard against a hung test, not a timing assertion.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // A reply can already be finished here. Its finished signal then came before the connect,
        // and exec would only return when the 60-second guard fires.
        if (!reply->isFinished())
            loop.exec();
        Answer a;
        // An invalid attribute converts to 0, which is what a dropped or refused connection
        // leaves.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        a.body = reply->readAll();
        // Header names are lowercased so that lookups do not depend on how the service capitalised
        // them.
        for (const auto& pair : reply->rawHeaderPairs())
            a.headers.insert(pair.first.toLower(), pair.second);
        // Freed on a later pass of the event loop, after everything needed has been copied into
        // the Answer.
        reply->deleteLater();
        return a;
    }

    // Only GET, DELETE, POST and PUT are dispatched. The body is sent only with POST and PUT.
    Answer call(const QByteArray& verb, const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers = {},
                const QByteArray& body = QByteArray())
    {
        QNetworkRequest req = request(url, headers);
        // A POST or PUT without a Content-Type gets application/octet-stream, so a test's body,
        // such as the "{bad" property payload, goes out under a known type rather than one Qt
        // picks.
        if (!req.hasRawHeader("Content-Type") && (verb == "POST" || verb == "PUT"))
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QNetworkReply* reply = nullptr;
        if (verb == "GET")
            reply = mManager->get(req);
        else if (verb == "DELETE")
            reply = mManager->deleteResource(req);
        else if (verb == "POST")
            reply = mManager->post(req, body);
        else if (verb == "PUT")
            reply = mManager->put(req, body);
        return wait(reply);
    }

    // The upload exactly as the client builds it: a brace-wrapped UUID as boundary,
    // the fields fileName and size, then the file part with its fixed file name.
    Answer upload(const QString& address, const QString& name, const QByteArray& content, const char* user = "alice")
    {
        // QUuid::toByteArray by default gives the braced form "{xxxxxxxx-...}". That makes the
        // boundary start with '{', which uploadThenDownload checks in the recorded header.
        const QByteArray boundary = QUuid::createUuid().toByteArray();
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multi->setBoundary(boundary);
        QHttpPart fileName;
        fileName.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"fileName\"");
        fileName.setBody(name.toUtf8());
        multi->append(fileName);
        QHttpPart size;
        size.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"size\"");
        // Declares the content's byte count. restartKeepsUpload shows an upload also succeeds
        // without this field.
        size.setBody(QByteArray::number(content.size()));
        multi->append(size);
        QHttpPart file;
        // The part's filename stays "aaaa.doc" whatever is uploaded. The stored name comes from
        // the fileName field: uploadThenDownload gets back "blob.bin".
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"aaaa.doc\"");
        file.setBody(content);
        multi->append(file);
        QNetworkRequest req = request(address, {{"Authorization", bearer(user)}});
        // Set explicitly, with no space and no quotes around the boundary, so the service sees the
        // client's exact header text rather than one Qt would build for the multipart.
        req.setRawHeader("Content-Type", "multipart/form-data;boundary=" + boundary);
        QNetworkReply* reply = mManager->post(req, multi);
        multi->setParent(reply);
        return wait(reply);
    }

    // The "content" query flag asks for the file's bytes. The range and fault tests address
    // notes.txt this way.
    QString contentUrl(const QString& id) const { return base() + "/document/api/id/file/" + id + "?content"; }

private slots:
    // Starts the one service shared by every test. QVERIFY2 prints the service's own error text if
    // start fails, and hostAndPort must name the loopback address with the bound port.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mCaDir = QString::fromStdString(LocalService::testCaDir());
        QVERIFY(QFile::exists(mCaDir + "/ca.pem"));
        Options options;
        // The data lives under the test's temporary directory, so each run starts from freshly
        // seeded data.
        options.dataDir = mDir.filePath("data").toStdString();
        mService = std::make_unique<LocalService>(options);
        QVERIFY2(mService->start(), mService->error().c_str());
        QVERIFY(mService->port() > 0);
        QCOMPARE(mService->hostAndPort(), "127.0.0.1:" + std::to_string(mService->port()));
    }

    // Clearing faults and recorded requests here means each test sees only its own. Files created,
    // renamed or deleted by earlier tests stay.
    void init()
    {
        mManager = std::make_unique<QNetworkAccessManager>();
        mService->clearFaults();
        mService->clearRequests();
    }

    // Destroying the manager drops its connections to the service.
    void cleanup() { mManager.reset(); }

    // Stops the shared service at the end of the run.
    void cleanupTestCase() { mService.reset(); }

    // Each refusal row changes one input from the passing "alice" row, so a 401 points at that
    // input.
    void tokenRequest_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        const QByteArray good = basic();
        QTest::newRow("alice") << "alice" << "alice-pass" << good << 200;
        // Space, '&', '=' and '+' would split or alter the form field if sent unencoded. Passing
        // this row shows the service decodes the form body.
        QTest::newRow("bob, password needing encoding") << "bob" << "bob pass&=+" << good << 200;
        QTest::newRow("bad password") << "alice" << "wrong" << good << 401;
        QTest::newRow("unknown user") << "carol" << "alice-pass" << good << 401;
        QTest::newRow("wrong client secret") << "alice" << "alice-pass" << basic("localservicekey000000000000000001", "x")
                                             << 401;
        // An empty authorization value means tokenRequest omits the header entirely, rather than
        // sending an empty one.
        QTest::newRow("no client credentials") << "alice" << "alice-pass" << QByteArray() << 401;
        QTest::newRow("bearer instead of Basic") << "alice" << "alice-pass" << QByteArray("Bearer abc") << 401;
    }

    void tokenRequest()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        // The grant type travels in the query string, the user name and password in the urlencoded
        // body.
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/x-www-form-urlencoded"}};
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        const Answer a = call("POST", base() + "/oauth2/token?grant_type=password", headers,
                              "username=" + percentEncoded(user) + "&password=" + percentEncoded(password));
        QCOMPARE(a.status, status);
        if (status == 200) {
            const QString token = a.json().value("access_token").toString();
            QVERIFY(!token.isEmpty());
            QVERIFY(!a.json().value("refresh_token").toString().isEmpty());
            // The token it gave is one the service accepts.
            const Answer me = call("GET", base() + "/account/userinfo", {{"Authorization", "Bearer " + token.toLatin1()}});
            QCOMPARE(me.status, 200);
            QCOMPARE(me.json().value("username").toString(), user);
            QVERIFY(!me.json().value("strId").toString().isEmpty());
            // The avatar it names is served without a token.
            const QString avatar = me.json().value("avatarPath").toArray().first().toString();
            const Answer image = call("GET", avatar);
            QCOMPARE(image.status, 200);
            // A PNG file starts with the byte 0x89 followed by "PNG".
            QVERIFY(image.body.startsWith("\x89PNG"));
        }
    }

    // The client credentials that work at the token endpoint are refused for a listing, which
    // needs a user's bearer token.
    void listingNeedsToken_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray() << 401;
        QTest::newRow("unknown token") << QByteArray("Bearer 0123456789") << 401;
        QTest::newRow("Basic credentials") << basic() << 401;
        QTest::newRow("alice") << bearer("alice") << 200;
    }

    void listingNeedsToken()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        const QString team = ws("Team Space");
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        // The workspace id serves both as the folder id in the path and as wsId, so this lists the
        // workspace root.
        const Answer a = call("GET", base() + "/document/api/id/file/" + team + "?wsId=" + team + "&child=true", headers);
        QCOMPARE(a.status, status);
        if (status != 200)
            return;
        // The listing is readable both at the top and under "data".
        for (const QJsonArray& items : {a.json().value("items").toArray(),
                                        a.json().value("data").toObject().value("items").toArray()}) {
            QStringList names;
            for (const QJsonValue& v : items)
                names << v.toObject().value("name").toString();
            // The comparison is order-sensitive and requires exactly these four names. It holds
            // only while no earlier test has added anything to the Team Space root.
            QCOMPARE(names, QStringList({"Documents", "Drawings", QString::fromUtf8("应用数据"), "notes.txt"}));
        }
        const QJsonObject notes = a.json().value("items").toArray().last().toObject();
        QCOMPARE(notes.value("folder").toBool(), false);
        // 1040 bytes, the same size the range tests rely on.
        QCOMPARE(notes.value("size").toInt(), 1040);
        // The digest must be the lowercase hex MD5 of the stored bytes, which are read back
        // through contentOf using the listed id.
        QCOMPARE(notes.value("digest").toString(),
                 QString(QCryptographicHash::hash(QByteArray::fromStdString(mService->contentOf(
                                                      notes.value("id").toString().toStdString())),
                                                  QCryptographicHash::Md5)
                             .toHex()));
    }

    void workspacesAndQuota()
    {
        // Alice's workspace list; the trailing slash is part of the address.
        const Answer list = call("GET", base() + "/v3/ws/", {{"Authorization", bearer("alice")}});
        QCOMPARE(list.status, 200);
        QSet<int> types;
        for (const QJsonValue& v : list.json().value("data").toArray())
            types << v.toObject().value("type").toInt();
        // A set is compared, so duplicate types collapse. Only which types appear is checked, not
        // how many workspaces there are.
        QCOMPARE(types, QSet<int>({0, 1, 2}));
        // Without the closing slash the address is not the list.
        QCOMPARE(call("GET", base() + "/v3/ws", {{"Authorization", bearer("alice")}}).status, 404);

        const Answer quota = call("GET", base() + "/v3/ws/" + ws("Team Space") + "/quota/ext",
                                  {{"Authorization", bearer("alice")}});
        QCOMPARE(quota.status, 200);
        const QJsonObject data = quota.json().value("data").toObject();
        // expiredTimeStr is a string holding a number. toLongLong returns 0 for both a missing and
        // a non-numeric value, so either fails here.
        QVERIFY(data.value("expiredTimeStr").toString().toLongLong() > 0);
        QCOMPARE(data.value("quota").toArray().size(), 2);
        // Quota amounts are checked to be JSON strings, not numbers.
        QVERIFY(data.value("quota").toArray().first().toObject().value("quota").isString());

        // The logo is fetched without a token.
        const Answer logo = call("GET", base() + "/v3/ws/" + ws("Team Space") + "/logo");
        QCOMPARE(logo.status, 200);
        QVERIFY(logo.body.startsWith("\x89PNG"));
    }

    // requests() lists requests in arrival order. init cleared the list, so exactly the two calls
    // below are in it.
    void recordsRequests()
    {
        const QString team = ws("Team Space");
        // The target mixes a percent-encoded value with a key that has no '=' and contains a
        // slash. This shows how the recorder splits and decodes the query.
        const QString target = "/document/api/id/file/" + team + "?wsId=" + team
            + "&child=true&name=a%20b%26c%3D&meta/parentsInfo";
        call("GET", base() + target, {{"Authorization", bearer("alice")}, {"X-Probe", "first"}});
        call("POST", base() + "/workspace/installation",
             {{"Authorization", basic()}, {"Content-Type", "application/json"}}, "{\"hardware\":\"h\"}");

        const std::vector<RecordedRequest> seen = mService->requests();
        QCOMPARE(seen.size(), size_t(2));
        const RecordedRequest& get = seen[0];
        QCOMPARE(get.method, std::string("GET"));
        // path holds only the part before '?'.
        QCOMPARE(get.path, "/document/api/id/file/" + team.toStdString());
        // rawTarget keeps the target byte for byte, encoding included, while the query entries
        // below are decoded.
        QCOMPARE(QString::fromStdString(get.rawTarget), target);
        QCOMPARE(get.query.size(), size_t(4));
        QCOMPARE(get.query[0], std::make_pair(std::string("wsId"), team.toStdString()));
        QCOMPARE(get.query[1], std::make_pair(std::string("child"), std::string("true")));
        // "a%20b%26c%3D" decodes to "a b&c="; the encoded '&' and '=' do not split the pair.
        QCOMPARE(get.query[2], std::make_pair(std::string("name"), std::string("a b&c=")));
        // A key without '=' is recorded with an empty value. hasQuery matches whole keys, so the
        // prefix "meta" is not found.
        QCOMPARE(get.query[3], std::make_pair(std::string("meta/parentsInfo"), std::string()));
        QVERIFY(get.hasQuery("meta/parentsInfo"));
        QVERIFY(!get.hasQuery("meta"));
        // Header lookup ignores case: the header was sent as X-Probe and is found as "x-probe",
        // and Authorization as "AUTHORIZATION".
        QCOMPARE(get.header("x-probe"), std::string("first"));
        QVERIFY(get.header("AUTHORIZATION").rfind("Bearer ", 0) == 0);

        const RecordedRequest& post = seen[1];
        QCOMPARE(post.method, std::string("POST"));
        // The POST body is recorded verbatim.
        QCOMPARE(post.body, std::string("{\"hardware\":\"h\"}"));
        QCOMPARE(post.header("Content-Type"), std::string("application/json"));
    }

    // Each row gives the requested Range, the expected status, the slice of the 1040 bytes that
    // must arrive, and the Content-Range that must come back.
    void range_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("contentRange");
        // notes.txt has 1040 bytes.
        QTest::newRow("none") << QByteArray() << 200 << 0 << 1040 << QByteArray();
        QTest::newRow("from and to") << QByteArray("bytes=10-19") << 206 << 10 << 10 << QByteArray("bytes 10-19/1040");
        // 1000 to the end is 1040 - 1000 = 40 bytes, so the last index is 1039.
        QTest::newRow("from on") << QByteArray("bytes=1000-") << 206 << 1000 << 40 << QByteArray("bytes 1000-1039/1040");
        // An end past the file is clamped to index 1039, so the whole file comes back, but as 206
        // with a Content-Range.
        QTest::newRow("to beyond the end") << QByteArray("bytes=0-99999") << 206 << 0 << 1040
                                           << QByteArray("bytes 0-1039/1040");
        QTest::newRow("last byte") << QByteArray("bytes=1039-") << 206 << 1039 << 1 << QByteArray("bytes 1039-1039/1040");
        QTest::newRow("beyond the end") << QByteArray("bytes=1040-") << 416 << 0 << 0 << QByteArray("bytes */1040");
    }

    void range()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QByteArray, contentRange);
        // Looked up fresh in each row, because earlier tests can have changed the Team Space data.
        const QString id = idOf("Team Space", "/notes.txt");
        const QByteArray whole = QByteArray::fromStdString(mService->contentOf(id.toStdString()));
        QCOMPARE(whole.size(), 1040);
        QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", bearer("alice")}};
        if (!range.isEmpty())
            headers.append({"Range", range});
        const Answer a = call("GET", contentUrl(id), headers);
        QCOMPARE(a.status, status);
        // QMap::value returns an empty array for a missing header, which matches the empty
        // expectation of the "none" row.
        QCOMPARE(a.headers.value("content-range"), contentRange);
        if (status != 416) {
            QCOMPARE(a.body, whole.mid(from, length));
            // Content-Length must equal the slice length, not the full size.
            QCOMPARE(a.headers.value("content-length"), QByteArray::number(length));
        }
    }

    // With ignoreRange set, a ranged request gets the full file as a plain 200 with no
    // Content-Range.
    void ignoreRangeFault()
    {
        const QString id = idOf("Team Space", "/notes.txt");
        Fault fault;
        fault.ignoreRange = true;
        // The fault is registered by method and path without the query, yet it matches the
        // "?content" download.
        mService->addFault("GET", "/document/api/id/file/" + id.toStdString(), fault);
        const Answer a = call("GET", contentUrl(id), {{"Authorization", bearer("alice")}, {"Range", "bytes=10-"}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.size(), 1040);
        QVERIFY(!a.headers.contains("content-range"));
    }

    // The response still announces the full 1040 bytes, but the connection ends after at most 100.
    // Qt reports an error, and whatever arrived must be a prefix of the stored content.
    void cutAfterBytesFault()
    {
        const QString id = idOf("Team Space", "/notes.txt");
        Fault fault;
        fault.cutAfterBytes = 100;
        mService->addFault("GET", "/document/api/id/file/" + id.toStdString(), fault);
        const Answer a = call("GET", contentUrl(id), {{"Authorization", bearer("alice")}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.headers.value("content-length"), QByteArray("1040"));
        QVERIFY(a.error != QNetworkReply::NoError);
        QVERIFY(a.body.size() <= 100);
        // Comparing against a left() slice of the same length accepts any cut point from 0 to 100
        // bytes.
        QCOMPARE(a.body, QByteArray::fromStdString(mService->contentOf(id.toStdString())).left(a.body.size()));
    }

    // An orderly close and a reset, both before any answer.
    void dropConnectionFault_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }

    // Both rows end the connection before any answer: dropConnection closes it in order,
    // resetConnection resets it.
    void dropConnectionFault()
    {
        QFETCH(bool, reset);
        Fault fault;
        fault.dropConnection = !reset;
        fault.resetConnection = reset;
        // An empty method is given, and the fault still fires on the GET below.
        mService->addFault("", "/v3/ws/", fault);
        const Answer a = call("GET", base() + "/v3/ws/", {{"Authorization", bearer("alice")}});
        QVERIFY(a.error != QNetworkReply::NoError);
        // No status line arrived, so wait leaves status at 0.
        QCOMPARE(a.status, 0);
        QVERIFY(a.body.isEmpty());
        // The request was recorded even though no answer was sent.
        QVERIFY(!mService->requests().empty());
    }

    // A kept connection closed just as the next request comes on it: the request is neither
    // read nor recorded, and Qt sends it again on a new connection, where it passes. A request
    // on a new connection leaves the fault waiting.
    void closeKeptConnectionFault()
    {
        // Kept connections that outlast any pause of a busy machine between the requests.
        const KeptConnections kept(*mService, 300);
        QVERIFY2(kept.started(), mService->error().c_str());
        mService->clearRequests();
        Fault fault;
        fault.closeKeptConnection = true;
        // A count of 1 lets the fault close a kept connection once; after that it is spent.
        fault.times = 1;
        mService->addFault("POST", "/workspace/installation", fault);
        // Read before the posts, so the checks below count only closes caused by this test.
        const int closedBefore = mService->closedKeptConnections();
        const QByteArray report = "{\"installed\":true}";
        // Every post sends the same report, so the loop at the end can check each recorded body
        // against it.
        const auto post = [&] {
            return call("POST", base() + "/workspace/installation",
                        {{"Authorization", basic()}, {"Content-Type", "application/json"}}, report);
        };
        // On a new connection (the restart closed the others): passes, the fault waits.
        QCOMPARE(post().status, 200);
        QCOMPARE(mService->closedKeptConnections(), closedBefore);
        // On the connection the first one left kept: closed, sent again, passes.
        QCOMPARE(post().status, 200);
        QCOMPARE(mService->closedKeptConnections(), closedBefore + 1);
        // Spent: the next one on a kept connection passes at once.
        QCOMPARE(post().status, 200);
        QCOMPARE(mService->closedKeptConnections(), closedBefore + 1);
        const auto requests = mService->requests();
        // Three records, one per post() call. The closed attempt of the second post was never
        // read, so only its resent copy is recorded.
        QCOMPARE(int(requests.size()), 3);
        for (const RecordedRequest& r : requests)
            QCOMPARE(QByteArray::fromStdString(r.body), report);
    }

    // Three faults are registered on the same path. The GET calls below show the newest matching
    // fault answers first, that times counts down, and that the POST fault is not used for a GET.
    void statusFaultCountsDown()
    {
        Fault older;
        older.status = 500;
        mService->addFault("GET", "/v3/ws/", older);
        Fault newer;
        newer.status = 503;
        newer.body = "{\"code\":503}";
        // After two uses this fault is spent and the older, uncounted 500 fault answers from then
        // on.
        newer.times = 2;
        mService->addFault("GET", "/v3/ws/", newer);
        Fault otherMethod;
        otherMethod.status = 418;
        mService->addFault("POST", "/v3/ws/", otherMethod);

        QList<int> statuses;
        for (int i = 0; i < 3; ++i)
            statuses << call("GET", base() + "/v3/ws/", {{"Authorization", bearer("alice")}}).status;
        // The newest fault answers twice, then the older one (which has no count) takes over.
        QCOMPARE(statuses, QList<int>({503, 503, 500}));
        // Clearing removes every fault, including the uncounted one, so the plain answer 200
        // returns.
        mService->clearFaults();
        QCOMPARE(call("GET", base() + "/v3/ws/", {{"Authorization", bearer("alice")}}).status, 200);
    }

    // Uploads a large awkward payload into Documents and downloads it again. It then uploads the
    // same name to check that the content is replaced in place.
    void uploadThenDownload()
    {
        const QString folder = idOf("Team Space", "/Documents");
        // 300 * 1024 + 7 = 307207 bytes, cut by awkwardBytes with delimiter-like traps at regular
        // intervals throughout.
        const QByteArray content = awkwardBytes(300 * 1024 + 7);
        // With upload and returnFirst, the answer is the stored file object at the top level, with
        // id, name, size, digest and parentId.
        const Answer up = upload(base() + "/document/api/id/file/" + folder + "?upload&returnFirst", "blob.bin", content);
        QCOMPARE(up.status, 200);
        const QString id = up.json().value("id").toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(up.json().value("name").toString(), QString("blob.bin"));
        QCOMPARE(up.json().value("size").toInt(), content.size());
        QCOMPARE(up.json().value("digest").toString(),
                 QString(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
        QCOMPARE(up.json().value("parentId").toString(), folder);

        const Answer down = call("GET", contentUrl(id), {{"Authorization", bearer("alice")}});
        QCOMPARE(down.status, 200);
        QVERIFY(down.body == content);

        // The same name again replaces the content of the same file.
        const QByteArray second("second version");
        const Answer again =
            upload(base() + "/document/api/id/file/" + folder + "?upload&returnFirst", "blob.bin", second);
        QCOMPARE(again.status, 200);
        // Re-uploading "blob.bin" into the same folder keeps the id and replaces the stored bytes.
        QCOMPARE(again.json().value("id").toString(), id);
        QCOMPARE(QByteArray::fromStdString(mService->contentOf(id.toStdString())), second);

        // The recorded request holds the raw multipart body with the brace-wrapped boundary.
        const RecordedRequest last = mService->requests().back();
        QVERIFY(last.header("Content-Type").rfind("multipart/form-data;boundary={", 0) == 0);
        QVERIFY(last.body.find("name=\"fileName\"") != std::string::npos);
        QVERIFY(last.body.find("filename=\"aaaa.doc\"") != std::string::npos);
    }

    // The upload address is a folder id followed by percent-encoded names. "New Folder" and the
    // CJK folder come into existence, as the idOf and listing checks below confirm.
    void uploadToIdPlusNames()
    {
        const QString reports = idOf("Team Space", "/Documents/Reports");
        const QString address = base() + "/document/api/id/file/" + reports + "/2023/" + percentEncoded("New Folder") + "/"
            + percentEncoded(QString::fromUtf8("深层")) + "?upload&returnFirst";
        const Answer up = upload(address, "deep.txt", "deep content");
        QCOMPARE(up.status, 200);
        // idOf takes the same names unencoded, as a plain path from the workspace root.
        const QString id = idOf("Team Space", "/Documents/Reports/2023/New Folder/深层/deep.txt");
        QCOMPARE(up.json().value("id").toString(), id);
        QCOMPARE(mService->contentOf(id.toStdString()), std::string("deep content"));

        // The names resolve for other calls too, and the created folders list like any other.
        const QString created = idOf("Team Space", "/Documents/Reports/2023/New Folder");
        // The listing is addressed by id plus names as well, here Reports followed by 2023.
        const Answer list = call("GET", base() + "/document/api/id/file/" + reports + "/2023?wsId=" + ws("Team Space")
                                     + "&child=true",
                                 {{"Authorization", bearer("alice")}});
        QCOMPARE(list.status, 200);
        bool found = false;
        for (const QJsonValue& v : list.json().value("items").toArray())
            found = found || (v.toObject().value("id").toString() == created && v.toObject().value("folder").toBool());
        QVERIFY(found);
        // A name that does not exist is no folder to list.
        QCOMPARE(call("GET", base() + "/document/api/id/file/" + reports + "/missing?child=true",
                      {{"Authorization", bearer("alice")}})
                     .status,
                 404);
    }

    void badUploads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        // QString() sends an empty fileName field.
        QTest::newRow("empty name") << QString() << 400;
        QTest::newRow("slash in name") << "a/b.txt" << 400;
        QTest::newRow("dot dot") << ".." << 400;
    }

    void badUploads()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        const QString folder = idOf("Team Space", "/Documents");
        // The upload goes to the Documents folder with a one-byte body, so only the name decides
        // the outcome.
        const Answer up = upload(base() + "/document/api/id/file/" + folder + "?upload&returnFirst", name, "x");
        QCOMPARE(up.status, status);
    }

    // Runs operations in sequence on shared data. After it, Documents/readme.txt has been renamed
    // to "说明 1.txt" and moved to the Team Space root, "Ops Folder" stays in Documents, and the
    // copy has been deleted.
    void fileOperations()
    {
        const QString team = ws("Team Space");
        const QByteArray auth = bearer("alice");
        const QString docs = idOf("Team Space", "/Documents");
        const QString api = base() + "/document/api/id/file/";

        // Folder creation answers with the folder at the top level of the body.
        const Answer folder = call("POST", api + docs + "?folder&returnFirst&name=" + percentEncoded("Ops Folder"),
                                   {{"Authorization", auth}});
        QCOMPARE(folder.status, 200);
        const QString folderId = folder.json().value("id").toString();
        QCOMPARE(folder.json().value("folder").toBool(), true);
        // An empty name is refused with 400.
        QCOMPARE(call("POST", api + docs + "?folder&returnFirst&name=", {{"Authorization", auth}}).status, 400);

        // Rename answers under "data".
        const QString readme = idOf("Team Space", "/Documents/readme.txt");
        // The new name holds a space and CJK characters and is sent percent-encoded.
        const Answer renamed = call("PUT", api + readme + "?rename&name=" + percentEncoded(QString::fromUtf8("说明 1.txt")),
                                    {{"Authorization", auth}});
        QCOMPARE(renamed.status, 200);
        QCOMPARE(renamed.json().value("data").toObject().value("name").toString(), QString::fromUtf8("说明 1.txt"));

        // Copy and move answer with "data"."success"; the copy has new ids and the same content.
        const Answer copied = call("POST", api + readme + "?wsId=" + team + "&copy&targetParentId=" + folderId,
                                   {{"Authorization", auth}});
        QCOMPARE(copied.status, 200);
        // The copy is the first entry of data.success and must differ in id from the original
        // while holding the same bytes.
        const QJsonObject copy = copied.json().value("data").toObject().value("success").toArray().first().toObject();
        QVERIFY(copy.value("id").toString() != readme);
        QCOMPARE(copy.value("parentId").toString(), folderId);
        QCOMPARE(mService->contentOf(copy.value("id").toString().toStdString()), mService->contentOf(readme.toStdString()));
        // Moving Documents into Ops Folder, which sits inside Documents, is refused.
        QCOMPARE(call("POST", api + docs + "?wsId=" + team + "&move&targetParentId=" + folderId, {{"Authorization", auth}})
                     .status,
                 400);   // into its own subfolder
        // The workspace id is used as the target parent, which moves the file to the workspace
        // root.
        const Answer moved = call("POST", api + readme + "?wsId=" + team + "&move&targetParentId=" + team,
                                  {{"Authorization", auth}});
        QCOMPARE(moved.status, 200);
        // Rename and move keep the id, so the root path now resolves to the original readme id.
        QCOMPARE(idOf("Team Space", "/说明 1.txt"), readme);

        // Attributes by id and by path, read back with and without a key, then removed.
        QCOMPARE(call("POST", api + readme + "?wsId=" + team + "&property",
                      {{"Authorization", auth}, {"Content-Type", "application/json"}},
                      "[{\"key\":\"k1\",\"value\":\"v1\"}]")
                     .json()
                     .value("message")
                     .toString(),
                 QString("success"));
        // The same kind of write, addressed by workspace and encoded file path on the v3 endpoint
        // instead of by id.
        QCOMPARE(call("POST", base() + "/v3/doc/" + team + "/file/property?filePath=" + percentEncoded("/说明 1.txt"),
                      {{"Authorization", auth}, {"Content-Type", "application/json"}},
                      "[{\"key\":\"k2\",\"value\":\"v2\"}]")
                     .status,
                 200);
        // A malformed JSON body is refused with 400. It goes out as application/octet-stream
        // because call supplies that default.
        QCOMPARE(call("POST", api + readme + "?wsId=" + team + "&property", {{"Authorization", auth}}, "{bad").status, 400);
        QCOMPARE(call("GET", api + readme + "?wsId=" + team + "&property", {{"Authorization", auth}})
                     .json()
                     .value("data")
                     .toArray()
                     .size(),
                 4);   // the two seeded ones and the two added
        // The key query narrows the read to the one matching attribute.
        const QJsonArray one =
            call("GET", api + readme + "?wsId=" + team + "&property&key=k2", {{"Authorization", auth}}).json().value("data").toArray();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().toObject().value("value").toString(), QString("v2"));
        // Removes k1, which leaves three of the four.
        QCOMPARE(call("DELETE", api + readme + "?wsId=" + team + "&property&key=k1", {{"Authorization", auth}}).status, 200);
        QCOMPARE(call("GET", api + readme + "?wsId=" + team + "&property", {{"Authorization", auth}})
                     .json()
                     .value("data")
                     .toArray()
                     .size(),
                 3);

        // Favourites: marked, listed (at the top and under "data"), unmarked.
        QCOMPARE(call("PUT", api + readme + "?favorite", {{"Authorization", auth}}).status, 200);
        // Collects the ids from the workspace favourites listing, so each check sees the current
        // state.
        auto favourites = [&] {
            QStringList ids;
            for (const QJsonValue& v : call("GET", base() + "/document/api/ws/" + team + "/favorites", {{"Authorization", auth}})
                                           .json()
                                           .value("items")
                                           .toArray())
                ids << v.toObject().value("id").toString();
            return ids;
        };
        QVERIFY(favourites().contains(readme));
        QCOMPARE(call("DELETE", api + readme + "?unfavorite", {{"Authorization", auth}}).status, 200);
        QVERIFY(!favourites().contains(readme));

        // Delete answers with "successItems"; the file is gone afterwards.
        const Answer deleted = call("DELETE", api + copy.value("id").toString(), {{"Authorization", auth}});
        QCOMPARE(deleted.status, 200);
        QCOMPARE(deleted.json().value("successItems").toArray().size(), 1);
        // A second delete of the same id gets 404 because the file is already gone.
        QCOMPARE(call("DELETE", api + copy.value("id").toString(), {{"Authorization", auth}}).status, 404);
        // The workspace root itself cannot be deleted.
        QCOMPARE(call("DELETE", api + team, {{"Authorization", auth}}).status, 400);
    }

    void metaAndAncestors()
    {
        const QString team = ws("Team Space");
        const QByteArray auth = bearer("alice");
        const QString year = idOf("Team Space", "/Documents/Reports/2023");
        const QString api = base() + "/document/api/id/file/";

        // Success here is signalled by code 0 in the body as well as by the HTTP status.
        const Answer meta = call("GET", api + year + "?wsId=" + team + "&meta&path", {{"Authorization", auth}});
        QCOMPARE(meta.json().value("code").toInt(), 0);
        QCOMPARE(meta.json().value("data").toObject().value("id").toString(), year);

        // parentsInfo lists the chain from the root "/" down to the addressed folder, including
        // it. 2023 is three levels deep, so there are four entries.
        const QJsonArray parents = call("GET", api + year + "?wsId=" + team + "&meta/parentsInfo", {{"Authorization", auth}})
                                       .json()
                                       .value("data")
                                       .toObject()
                                       .value("parents")
                                       .toArray();
        QStringList names;
        for (const QJsonValue& v : parents)
            names << v.toObject().value("name").toString();
        QCOMPARE(names, QStringList({"/", "Documents", "Reports", "2023"}));
        // In this reply each entry carries its id under "fileId".
        QCOMPARE(parents.last().toObject().value("fileId").toString(), year);

        // The path query gives the same four-step chain, with ids under "id".
        const QJsonArray path = call("GET", api + year + "?path", {{"Authorization", auth}}).json().value("path").toArray();
        QCOMPARE(path.size(), 4);
        QCOMPARE(path.last().toObject().value("id").toString(), year);

        // By path, unencoded as the client sends it; the root is named by the workspace id.
        const Answer byPath = call("GET", base() + "/document/api/file/info/ws/" + team + "/file//Documents/Reports/2023",
                                   {{"Authorization", auth}});
        QCOMPARE(byPath.json().value("data").toObject().value("id").toString(), year);
        // The root is addressed by the workspace id in place of a path.
        const Answer root = call("GET", base() + "/document/api/file/info/ws/" + team + "/file/" + team,
                                 {{"Authorization", auth}});
        QCOMPARE(root.json().value("data").toObject().value("id").toString(), team);

        // A listing addressed by a path in place of the id.
        const Answer listed = call("GET", api + "/Documents/Reports?wsId=" + team + "&child=true", {{"Authorization", auth}});
        QCOMPARE(listed.status, 200);
        QCOMPARE(listed.json().value("items").toArray().size(), 2);

        // Thumbnails exist for images only.
        QCOMPARE(call("GET", api + idOf("Team Space", "/Drawings/site.png") + "?wsId=" + team + "&thumbnail&size=96&rev=-1",
                      {{"Authorization", auth}})
                     .status,
                 200);
        QCOMPARE(call("GET", api + idOf("Team Space", "/Drawings/floor-plan.dwg") + "?wsId=" + team
                          + "&thumbnail&size=96&rev=-1",
                      {{"Authorization", auth}})
                     .status,
                 404);
        // The viewcode reply names the file and carries a non-empty code.
        const Answer code = call("GET", base() + "/workspace/" + team + "/file/id/" + year + "?viewcode", {{"Authorization", auth}});
        QCOMPARE(code.json().value("fileId").toString(), year);
        QVERIFY(!code.json().value("viewcode").toString().isEmpty());
    }

    void shareLinks()
    {
        const QString team = ws("Team Space");
        const QByteArray auth = bearer("alice");
        const QString url = base() + "/document/api/v2017/ws/" + team + "/shares";
        const QString file = idOf("Team Space", "/Drawings/site.png");
        const QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", auth}, {"Content-Type", "application/json"}};

        // A link is created from a privilege list and file ids. The sharing object in the answer
        // carries the token used to address it later.
        const Answer created = call("POST", url, headers, "{\"privilegeList\":[\"download\"],\"fileIdList\":[\"" + file.toLatin1() + "\"]}");
        QCOMPARE(created.status, 200);
        const QJsonObject sharing = created.json().value("data").toObject().value("sharing").toObject();
        const QString token = sharing.value("token").toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(sharing.value("privilege").toArray(), QJsonArray({"download"}));

        // The update is addressed by token. expireTime is sent as a string but comes back as a
        // number, and "password":"true" makes the answer carry a non-empty password.
        const Answer updated = call("PUT", url, headers,
                                    "{\"token\":\"" + token.toLatin1()
                                        + "\",\"privilegeList\":[\"download\",\"transfer\"],\"expireTime\":\"4102444800000\",\"password\":\"true\"}");
        QCOMPARE(updated.status, 200);
        const QJsonObject after = updated.json().value("data").toObject().value("sharing").toObject();
        QCOMPARE(after.value("expireTime").toDouble(), 4102444800000.0);
        QVERIFY(!after.value("password").toString().isEmpty());

        // No expiry in the update: the link no longer expires.
        const Answer permanent = call("PUT", url, headers,
                                      "{\"token\":\"" + token.toLatin1()
                                          + "\",\"privilegeList\":[\"download\"],\"password\":\"true\"}");
        QCOMPARE(permanent.status, 200);
        // Omitting expireTime in an update gives 0 in the answer.
        QCOMPARE(permanent.json().value("data").toObject().value("sharing").toObject().value("expireTime").toDouble(), 0.0);

        // Finds the link in the public listing by its token. It returns an empty object when the
        // link is absent, which the final check uses.
        auto listed = [&] {
            for (const QJsonValue& v : call("GET", base() + "/document/api/ws/" + team + "/public?forceWeb=true",
                                            {{"Authorization", auth}})
                                           .json()
                                           .value("items")
                                           .toArray()) {
                if (v.toObject().value("publicToken").toString() == token)
                    return v.toObject();
            }
            return QJsonObject();
        };
        // The listing reflects the latest update, which left only "download".
        QCOMPARE(listed().value("accessPrivilegeStr").toString(), QString("download"));
        // Deletion is addressed by the listing's own id plus the workspace id, not by the token.
        QCOMPARE(call("PUT", base() + "/document/api/publicInfo/delete", headers,
                      "{\"id\":\"" + listed().value("id").toString().toLatin1() + "\",\"workspaceId\":\"" + team.toLatin1() + "\"}")
                     .status,
                 200);
        QVERIFY(listed().isEmpty());
    }

    // Bob may list and download in Team Space but not create, rename or delete. "WS" is replaced
    // by the workspace id in the test.
    void privilegeRefusal_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("list") << QByteArray("GET") << "?wsId=WS&child=true" << 200;
        QTest::newRow("download") << QByteArray("GET") << "?content" << 200;
        QTest::newRow("create folder") << QByteArray("POST") << "?folder&returnFirst&name=x" << 403;
        QTest::newRow("rename") << QByteArray("PUT") << "?rename&name=y" << 403;
        QTest::newRow("delete") << QByteArray("DELETE") << "" << 403;
    }

    void privilegeRefusal()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, query);
        QFETCH(int, status);
        const QString team = ws("Team Space");
        // The listing and folder-creation rows address Documents, and the other rows address
        // notes.txt.
        const QString target = query.contains("folder") || query.contains("child") ? idOf("Team Space", "/Documents")
                                                                                    : idOf("Team Space", "/notes.txt");
        // replace works on a copy of the row's query, putting the Team Space id where "WS" stands.
        const Answer a = call(verb, base() + "/document/api/id/file/" + target + QString(query).replace("WS", team),
                              {{"Authorization", bearer("bob")}});
        QCOMPARE(a.status, status);
        // Nothing changed on a refusal.
        QVERIFY(!idOf("Team Space", "/notes.txt").isEmpty());
        QVERIFY(idOf("Team Space", "/Documents/x").isEmpty());
    }

    void privilegeReply()
    {
        const QString team = ws("Team Space");
        // The privilege listing is asked for the workspace root with bob's token.
        const Answer a = call("GET", base() + "/document/api/ws/" + team + "/privilege?fileId=" + team,
                              {{"Authorization", bearer("bob")}});
        QCOMPARE(a.status, 200);
        const Answer me = call("GET", base() + "/account/userinfo", {{"Authorization", bearer("bob")}});
        const QString bobId = me.json().value("strId").toString();
        bool found = false;
        // Bob's entry is found by the strId that userinfo reports for him. found stays false if no
        // entry matches.
        for (const QJsonValue& v : a.json().value("authorityList").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("authorityId").toString() != bobId)
                continue;
            found = true;
            QCOMPARE(o.value("role").toString(), QString("MEMBER"));
            QCOMPARE(o.value("maxPrivilegeValue").toInt(), 47);
        }
        QVERIFY(found);
        // Not a member: refused.
        const QString bobs = ws("Bob Personal");
        QCOMPARE(call("GET", base() + "/document/api/id/file/" + bobs + "?wsId=" + bobs + "&child=true",
                      {{"Authorization", bearer("alice")}})
                     .status,
                 403);
    }

    void otherAuthorityIsRefused()
    {
        // A second service with its own data directory and a certificate from another authority.
        // It is stopped when the function returns.
        QTemporaryDir dir;
        Options options;
        options.dataDir = dir.filePath("data").toStdString();
        options.certFile = mCaDir.toStdString() + "/other-server.pem";
        options.keyFile = mCaDir.toStdString() + "/other-server.key";
        LocalService other(options);
        QVERIFY2(other.start(), other.error().c_str());
        // The release document needs no token, so only the TLS handshake can fail here.
        const Answer a = call("GET", QString::fromStdString(other.baseUrl()) + "/client/desktop/ReleaseHistory.xml");
        // The client trusts only ca.pem, so the handshake fails and no HTTP request is ever read,
        // which leaves the other service's record empty.
        QCOMPARE(a.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(other.requests().empty());
    }

    void releaseDocumentAndInstaller()
    {
        const Answer doc = call("GET", base() + "/client/desktop/ReleaseHistory.xml");
        QCOMPARE(doc.status, 200);
        QVERIFY(doc.body.contains("<latest"));
        // Takes the text after the first `path="` up to the next quote, that is, the installer
        // address named in the document.
        const QString path = QString::fromUtf8(doc.body).section("path=\"", 1).section('"', 0, 0);
        QVERIFY(path.startsWith(base() + "/client/desktop/"));
        const Answer installer = call("GET", path);
        QCOMPARE(installer.status, 200);
        QVERIFY(!installer.body.isEmpty());

        // The document is replaced verbatim, and so is the installer body. The installer address
        // used below carries the 9.9 of the new document.
        mService->setReleaseDocument("<r><latest version=\"9.9\" path=\"x\" forceUpdate=\"TRUE\"/></r>");
        mService->setInstaller("MZ new installer");
        QCOMPARE(call("GET", base() + "/client/desktop/ReleaseHistory.xml").body,
                 QByteArray("<r><latest version=\"9.9\" path=\"x\" forceUpdate=\"TRUE\"/></r>"));
        QCOMPARE(call("GET", base() + "/client/desktop/TRVDesktopSetup-9.9.exe").body, QByteArray("MZ new installer"));
    }

    void restartKeepsUpload()
    {
        // Separate data directory, so the shared service's data is not touched.
        QTemporaryDir dir;
        Options options;
        options.dataDir = dir.filePath("data").toStdString();
        QString id;
        {
            // Runs in its own scope, so the first service is stopped and destroyed before the
            // second opens the same data directory.
            LocalService first(options);
            QVERIFY2(first.start(), first.error().c_str());
            const QString folder = QString::fromStdString(first.idOfPath("Alice Personal", "/Drawings"));
            QVERIFY(!folder.isEmpty());
            const QString token = QString::fromStdString(first.tokenFor("alice"));
            // The multipart here has only the fileName and file parts, with no size field, and the
            // upload still succeeds.
            auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart name;
            name.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"fileName\"");
            name.setBody("kept.txt");
            multi->append(name);
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"aaaa.doc\"");
            file.setBody("kept across restarts");
            multi->append(file);
            QNetworkRequest req = request(QString::fromStdString(first.baseUrl()) + "/document/api/id/file/" + folder
                                              + "?upload&returnFirst",
                                          {{"Authorization", "Bearer " + token.toLatin1()}});
            QNetworkReply* reply = mManager->post(req, multi);
            multi->setParent(reply);
            const Answer up = wait(reply);
            QCOMPARE(up.status, 200);
            id = up.json().value("id").toString();
            // Stopped explicitly before the second service starts on the same directory.
            first.stop();
        }
        LocalService second(options);
        QVERIFY2(second.start(), second.error().c_str());
        // The upload survives the restart under the same path and id.
        QCOMPARE(QString::fromStdString(second.idOfPath("Alice Personal", "/Drawings/kept.txt")), id);
        QCOMPARE(second.contentOf(id.toStdString()), std::string("kept across restarts"));
        // The token is taken from the second service rather than reused from the first.
        const Answer down = call("GET", QString::fromStdString(second.baseUrl()) + "/document/api/id/file/" + id + "?content",
                                 {{"Authorization", "Bearer " + QByteArray::fromStdString(second.tokenFor("alice"))}});
        QCOMPARE(down.status, 200);
        QCOMPARE(down.body, QByteArray("kept across restarts"));
    }

    void sampleDrawing()
    {
        QTemporaryDir dir;
        const QString drawingPath = dir.filePath("drawing.dwg");
        const QByteArray drawing = QByteArray("AC1015 a real drawing's bytes ") + QByteArray(5000, 'x');
        {
            QFile file(drawingPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(drawing);
        }
        const std::string standIn = corvela::localservice::sampleDwg().toStdString();
        QCOMPARE(standIn.size(), std::size_t(2048));
        Options options;
        options.dataDir = dir.filePath("data").toStdString();
        // Reads the stored bytes of floor-plan.dwg in the given workspace.
        const auto planOf = [](LocalService& service, const char* workspace) {
            return service.contentOf(service.idOfPath(workspace, "/Drawings/floor-plan.dwg"));
        };
        {
            // Without it nothing changes.
            LocalService plain(options);
            QVERIFY2(plain.start(), plain.error().c_str());
            QCOMPARE(planOf(plain, "Team Space"), standIn);
            plain.stop();
        }
        {
            // At start, each stand-in still there takes the drawing.
            options.sampleDrawing = drawingPath.toStdString();
            LocalService withDrawing(options);
            QVERIFY2(withDrawing.start(), withDrawing.error().c_str());
            QCOMPARE(planOf(withDrawing, "Team Space"), drawing.toStdString());
            QCOMPARE(planOf(withDrawing, "Alice Personal"), drawing.toStdString());
            withDrawing.stop();
        }
        {
            // At seeding too; a missing file is an error.
            QTemporaryDir fresh;
            // Copies the options, including sampleDrawing, but points at a new data directory, so
            // the drawing is used while the data is first seeded.
            Options seeded = options;
            seeded.dataDir = fresh.filePath("data").toStdString();
            LocalService service(seeded);
            QVERIFY2(service.start(), service.error().c_str());
            QCOMPARE(planOf(service, "Team Space"), drawing.toStdString());
            service.stop();
            // Points sampleDrawing at a file that does not exist. start then returns false and
            // leaves an error message.
            seeded.sampleDrawing = fresh.filePath("missing.dwg").toStdString();
            LocalService broken(seeded);
            QVERIFY(!broken.start());
            QVERIFY(!broken.error().empty());
        }
    }
};

// The moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file.
TRV_TEST_MAIN(LocalServiceTest)
#include "tst_localservice.moc"
