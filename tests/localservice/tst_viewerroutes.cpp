// The viewer's requests to the local service: the markup list with its paging and
// filters, new markups and what is refused, screenshots, deleting, the file revision,
// the view-token chain, ids that need encoding, and what survives a restart.

#include "HttpClient.h"
#include "LocalService.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <memory>

using corvela::localservice::LocalService;
using corvela::localservice::MarkupInfo;
using corvela::localservice::Options;
namespace ServiceConfig = Brevik::Pav::ServiceConfig;

namespace {

// Holds one reply as the tests read it: the HTTP status, the raw body and the Content-Type header.
// json() parses the body on every call and yields an empty object when the body is not a JSON
// object, so a lookup such as value("code").toInt(-1) then falls back to its default and does not
// crash.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// These screenshot bytes go into markups and are expected back byte for byte from the screenshot
// route. The length is passed explicitly, so QByteArray takes it from the argument and not from
// the first zero byte.
const QByteArray kPng("\x89PNG\r\n\x1A\n-not-a-real-picture", 28);

// Builds a markup as the viewer posts it. Every value is a string, rev included, because
// postRefusals shows that a numeric rev gets 400. The description mixes non-ASCII text with
// quotes, and xdata is JSON text with a trailing newline, so postAccepted can check that both come
// back exactly. base64 carries kPng.
QJsonObject postBody(const QString& fileId, const QString& rev)
{
    return QJsonObject{{"fileId", fileId},
                       {"rev", rev},
                       {"name", "floor-plan"},
                       {"version", "3.0"},
                       {"description", QString::fromUtf8("门宽 \"check\"")},
                       {"screenshotName", "1"},
                       {"screenshotType", "1"},
                       {"subjectType", "Dwg"},
                       {"xdata", "{\"annotationList\":[],\"state\":{\"level\":1,\"viewId\":\"v\"}}\n"},
                       {"base64", QString::fromLatin1(kPng.toBase64())}};
}

} // namespace

// A Qt Test fixture. init gives each test a new service on a new temporary data directory, cleanup
// tears it down, and one QNetworkAccessManager serves every test. Helpers either send exact bytes
// (call, upload) or go through the kit client (postAsViewer), so both paths reach the service.
class ViewerRoutesTest : public QObject {
    Q_OBJECT

private:
    // Owns the data directory. restartKeepsMarkups keeps it across a restart because
    // startService(false) reuses it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<LocalService> mService;
    // Created once in initTestCase, so it outlives every per-test service.
    std::unique_ptr<QNetworkAccessManager> mManager;
    // mTeam and mPlan hold the service-reported ids of Team Space and its floor-plan.dwg. They are
    // refreshed on every start and substituted for placeholders in data rows.
    QString mTeam;
    QString mPlan;

    // The base URL is read from the service on each request, because restartKeepsMarkups swaps in
    // a new service.
    QString base() const { return QString::fromStdString(mService->baseUrl()); }
    QString ws(const char* name) const { return QString::fromStdString(mService->workspaceId(name)); }
    QString idOf(const char* wsName, const char* path) const
    {
        return QString::fromStdString(mService->idOfPath(wsName, path));
    }
    // Produces a complete Authorization value, "Bearer " plus the service's token for that user,
    // ready for call()'s auth argument.
    QByteArray bearer(const char* user) const { return "Bearer " + QByteArray::fromStdString(mService->tokenFor(user)); }

    // With fresh set, a new temporary directory is made first. Without it, the previous directory
    // is reused, so the new service starts on the data the old one stored. mDir must exist before
    // filePath is called.
    void startService(bool fresh)
    {
        if (fresh)
            mDir = std::make_unique<QTemporaryDir>();
        Options options;
        options.dataDir = mDir->filePath("service").toStdString();
        mService = std::make_unique<LocalService>(options);
        // start() must succeed before any id lookup; on failure the service's own error text
        // becomes the message.
        QVERIFY2(mService->start(), mService->error().c_str());
        mTeam = ws("Team Space");
        mPlan = idOf("Team Space", "/Drawings/floor-plan.dwg");
    }

    // A raw exchange: exactly these bytes, no kit in between.
    Answer call(const QByteArray& verb, const QString& path, const QByteArray& auth = QByteArray(),
                const QByteArray& body = QByteArray(), const QByteArray& contentType = "application/json")
    {
        // Ids and queries are pasted into the path as they stand, so this helper suits only ids
        // that need no encoding; idsThatNeedEncoding goes through the kit instead.
        QNetworkRequest req{QUrl(base() + path)};
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Replaces the CA list with the service's test CA file, so the TLS handshake with the
        // local service's certificate verifies.
        ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem"));
        req.setSslConfiguration(ssl);
        // An empty auth sends no Authorization header at all, which is how the 401 cases are
        // produced.
        if (!auth.isEmpty())
            req.setRawHeader("Authorization", auth);
        QNetworkReply* reply = nullptr;
        // GET and DELETE go through their dedicated methods without a body. Every other verb goes
        // through sendCustomRequest with the given body and Content-Type, so a POST can carry
        // text/plain, as postAccepted needs.
        if (verb == "GET") {
            reply = mManager->get(req);
        } else if (verb == "DELETE") {
            reply = mManager->deleteResource(req);
        } else {
            req.setRawHeader("Content-Type", contentType);
            reply = mManager->sendCustomRequest(req, verb, body);
        }
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);   // a guard, not a timing
        // If the reply already finished, its finished signal has already fired and exec() would
        // wait for the guard timer, so the loop runs only while the reply is still open.
        if (!reply->isFinished())
            loop.exec();
        Answer a;
        // The attribute is invalid when no HTTP answer arrived, and toInt() then gives 0, which no
        // expected status matches.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.contentType = reply->rawHeader("Content-Type");
        // The reply is freed once control next returns to an event loop, after its body has been
        // read here.
        reply->deleteLater();
        return a;
    }

    // As the viewer sends a markup: the kit writes the JSON as a raw parameter name, "=" follows.
    Answer postAsViewer(const QString& wsId, const QByteArray& json, const char* user = "alice")
    {
        // AddParam takes the JSON as a parameter name with an empty value in encoded mode, which
        // yields the name-then-"=" body described above. UTF-8 is switched on so the non-ASCII
        // description survives.
        CHttpClientT client;
        client.SetUseUtf8(true);
        client.SetHeader("Content-Type", "application/json");
        client.SetHeader("Authorization", QString::fromLatin1(bearer(user)));
        client.AddParam(QString::fromUtf8(json), QString(), CHttpClientT::ParamEncoded);
        // The workspace id is URL-encoded and the path ends in a slash; postAccepted shows the
        // same POST without the slash gets 404.
        client.BeginPost(base() + "/document/api/" + CHttpClientT::UrlEncode(wsId) + "/markups/");
        std::unique_ptr<CHttpResponseT> response;
        // Proceed is polled until it hands back a response. There is no timeout here, so a service
        // that never answers blocks the test.
        while (!response)
            response = client.Proceed(1024);
        Answer a;
        a.status = response->GetStatus();
        std::uint8_t buffer[10239];
        // ReadContent is drained until it returns 0, appending each chunk to the body.
        while (std::uint32_t n = response->ReadContent(buffer, sizeof buffer))
            a.body.append(reinterpret_cast<const char*>(buffer), static_cast<int>(n));
        return a;
    }

    // The viewer's list query: rev, state and creatorId present but empty, page 1 of size 10.
    // extra is appended directly after "creatorId=".
    QString listPath(const QString& wsId, const QString& fileId, const QString& extra = QString()) const
    {
        return "/document/api/" + wsId + "/markups?fileId=" + fileId + "&rev=&pageIndex=1&pageSize=10&state=&creatorId="
            + extra;
    }

    // Uploads through a multipart form with two parts, fileName and file. The file part always
    // claims the same filename, yet revisionCountsUploads shows the upload lands on the file named
    // by the fileName part.
    Answer upload(const QString& folderId, const QString& name, const QByteArray& content)
    {
        // A fresh UUID string serves as the boundary, and the same bytes go into the hand-written
        // Content-Type header below, so both agree.
        const QByteArray boundary = QUuid::createUuid().toByteArray();
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multi->setBoundary(boundary);
        QHttpPart fileName;
        fileName.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"fileName\"");
        fileName.setBody(name.toUtf8());
        multi->append(fileName);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"aaaa.doc\"");
        file.setBody(content);
        multi->append(file);
        // The target is the folder's id with the "?upload" query.
        QNetworkRequest req{QUrl(base() + "/document/api/id/file/" + folderId + "?upload")};
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem"));
        req.setSslConfiguration(ssl);
        req.setRawHeader("Authorization", bearer("alice"));
        req.setRawHeader("Content-Type", "multipart/form-data;boundary=" + boundary);
        QNetworkReply* reply = mManager->post(req, multi);
        // Parenting the multipart to the reply deletes it together with the reply, after it has
        // been sent.
        multi->setParent(reply);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        reply->deleteLater();
        return a;
    }

    // Reads the file's revision from the "?meta" answer. It returns -1 both for a non-200 status
    // and for a missing revisionNumber, so any comparison with a real revision fails.
    int revisionOf(const QString& fileId)
    {
        const Answer meta = call("GET", "/document/api/id/file/" + fileId + "?meta", bearer("alice"));
        if (meta.status != 200)
            return -1;
        return meta.json().value("meta").toObject().value("revisionNumber").toInt(-1);
    }

private slots:
    void initTestCase()
    {
        // Points ServiceConfig at the same CA file the raw requests use, once, before any test
        // runs.
        ServiceConfig::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
        mManager = std::make_unique<QNetworkAccessManager>();
    }

    // Every test starts from a newly seeded service. postRefusals relies on this, counting exactly
    // two seeded markups on the Team Space plan.
    void init() { startService(true); }

    // The service is destroyed before its data directory is removed, so the directory is not
    // deleted under a running service.
    void cleanup()
    {
        mService.reset();
        mDir.reset();
    }

    void cleanupTestCase() { mManager.reset(); }

    // Twelve markups are added straight through addMarkup on the Project Space plan, which must
    // hold none before, since total comes back as 12. With page size 10, page 1 holds m0 to m9 in
    // creation order and page 2 holds the remaining 12 - 10 = 2, ending with m11. bob reads
    // markups that alice created.
    void listPagesInCreationOrder()
    {
        const QString project = ws("Project Space");
        const QString plan = idOf("Project Space", "/Drawings/floor-plan.dwg");
        for (int i = 0; i < 12; ++i) {
            MarkupInfo m;
            m.workspaceId = project.toStdString();
            m.fileId = plan.toStdString();
            m.creator = "alice";
            m.description = "m" + std::to_string(i);
            // addMarkup returns the new id, and an empty string means the markup was refused.
            QVERIFY(!mService->addMarkup(m).empty());
        }
        const Answer first = call("GET", listPath(project, plan), bearer("bob"));
        QCOMPARE(first.status, 200);
        const QJsonObject o = first.json();
        QCOMPARE(o.value("code").toInt(-1), 0);
        QCOMPARE(o.value("total").toInt(), 12);
        QCOMPARE(o.value("workspaceId").toString(), project);
        QCOMPARE(o.value("workspaceName").toString(), QString("Project Space"));
        QCOMPARE(o.value("fileName").toString(), QString("floor-plan.dwg"));
        const QJsonArray list = o.value("list").toArray();
        QCOMPARE(list.size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(list[i].toObject().value("description").toString(), QString("m%1").arg(i));

        // This query leaves out rev, state and creatorId entirely; total still counts all 12, not
        // just this page.
        const Answer second = call("GET", "/document/api/" + project + "/markups?fileId=" + plan + "&pageIndex=2&pageSize=10",
                                   bearer("alice"));
        QCOMPARE(second.json().value("total").toInt(), 12);
        const QJsonArray rest = second.json().value("list").toArray();
        QCOMPARE(rest.size(), 2);
        QCOMPARE(rest[1].toObject().value("description").toString(), QString("m11"));

        // Every member of a markup, of the kinds the viewer reads.
        const QJsonObject m = list[0].toObject();
        // QVERIFY2 names the failing field in its message. These fields must be JSON strings,
        // while rev and state, checked next, must be numbers.
        for (const char* text : {"markupId", "workspaceId", "fileId", "xdata", "name", "subjectType", "description",
                                 "screenshotName", "screenshotType", "creatorId", "creatorName", "createTime",
                                 "updateTime", "fileVersionCreatorName"})
            QVERIFY2(m.value(text).isString(), text);
        // state defaults to 0 for a markup added without one.
        QVERIFY(m.value("rev").isDouble() && m.value("state").isDouble());
        QCOMPARE(m.value("state").toInt(-1), 0);
        QVERIFY(m.value("canDelete").isBool());
        QVERIFY(m.value("commonList").isArray());
        // createTime is "YYYY-MM-DD hh:mm:ss": a space between date and time, with no fraction and
        // no zone.
        QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                    .match(m.value("createTime").toString())
                    .hasMatch());
        // The list shows the creator's display name from the service, not the user name "alice".
        QCOMPARE(m.value("creatorName").toString(), QString("Alice Example"));
    }

    // Four markups are seeded below. Filters combine, so "rev 1, creator bob, state 0" narrows
    // bob's {b1, b2s} by state 0 down to b1. BOB stands for bob's creatorId, which is only known
    // once the list has been read, and empty values act as if the parameter were absent.
    void listFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Results keep creation order, so the expected lists follow the seeding order a1, a2, b1,
        // b2s.
        QTest::newRow("none") << "" << QStringList{"a1", "a2", "b1", "b2s"};
        QTest::newRow("rev 2") << "&rev=2" << QStringList{"a2"};
        QTest::newRow("state 1") << "&state=1" << QStringList{"b2s"};
        QTest::newRow("creator bob") << "&creatorId=BOB" << QStringList{"b1", "b2s"};
        QTest::newRow("rev 1, creator bob, state 0") << "&rev=1&creatorId=BOB&state=0" << QStringList{"b1"};
        QTest::newRow("empty values filter nothing") << "&rev=&state=&creatorId=" << QStringList{"a1", "a2", "b1", "b2s"};
    }

    void listFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        const QString project = ws("Project Space");
        const QString plan = idOf("Project Space", "/Drawings/floor-plan.dwg");
        struct Row {
            const char* description;
            const char* creator;
            int rev;
            int state;
        };
        for (const Row& row : {Row{"a1", "alice", 1, 0}, Row{"a2", "alice", 2, 0}, Row{"b1", "bob", 1, 0},
                               Row{"b2s", "bob", 1, 1}}) {
            MarkupInfo m;
            m.workspaceId = project.toStdString();
            m.fileId = plan.toStdString();
            m.creator = row.creator;
            m.description = row.description;
            m.rev = row.rev;
            m.state = row.state;
            QVERIFY(!mService->addMarkup(m).empty());
        }
        // bob's creatorId is read back from the b1 entry, so the test does not assume it equals
        // the user name.
        QString bobId;
        const QJsonArray all = call("GET", listPath(project, plan), bearer("bob")).json().value("list").toArray();
        for (const QJsonValue& v : all) {
            if (v.toObject().value("description").toString() == QLatin1String("b1"))
                bobId = v.toObject().value("creatorId").toString();
        }
        QVERIFY(!bobId.isEmpty());
        filter.replace("BOB", bobId);
        const Answer a = call("GET", "/document/api/" + project + "/markups?fileId=" + plan + filter, bearer("alice"));
        QCOMPARE(a.status, 200);
        QStringList got;
        for (const QJsonValue& v : a.json().value("list").toArray())
            got << v.toObject().value("description").toString();
        QCOMPARE(got, expected);
        // total counts only the filtered markups: for "rev 2" that is 1, not 4.
        QCOMPARE(a.json().value("total").toInt(), expected.size());
    }

    // In the user column, "alice" is turned into her real token, and any other value is sent
    // verbatim as Authorization; an empty value sends no header. Pages are counted from 1, 0 and
    // words are refused, and a page size of 101 is refused.
    void listRefusals_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<int>("status");
        QTest::newRow("no fileId") << "?rev=&pageIndex=1&pageSize=10" << QByteArray("alice") << 400;
        QTest::newRow("empty fileId") << "?fileId=&pageIndex=1&pageSize=10" << QByteArray("alice") << 400;
        QTest::newRow("page index 0") << "?fileId=PLAN&pageIndex=0&pageSize=10" << QByteArray("alice") << 400;
        QTest::newRow("page index word") << "?fileId=PLAN&pageIndex=one&pageSize=10" << QByteArray("alice") << 400;
        QTest::newRow("page size 0") << "?fileId=PLAN&pageIndex=1&pageSize=0" << QByteArray("alice") << 400;
        QTest::newRow("page size 101") << "?fileId=PLAN&pageIndex=1&pageSize=101" << QByteArray("alice") << 400;
        QTest::newRow("unknown file") << "?fileId=nothing&pageIndex=1&pageSize=10" << QByteArray("alice") << 404;
        QTest::newRow("wrong token") << "?fileId=PLAN" << QByteArray("Bearer wrong") << 401;
        QTest::newRow("no token") << "?fileId=PLAN" << QByteArray() << 401;
        // For listing, a slash before the query makes the path unknown (404). Posting is the other
        // way round and needs the slash.
        QTest::newRow("final slash") << "/?fileId=PLAN" << QByteArray("alice") << 404;
    }

    void listRefusals()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, user);
        QFETCH(int, status);
        query.replace("PLAN", mPlan);
        const QByteArray auth = user == "alice" ? bearer("alice") : user;
        const Answer a = call("GET", "/document/api/" + mTeam + "/markups" + query, auth);
        QCOMPARE(a.status, status);
        // For every refusal the JSON body's code repeats the HTTP status.
        QCOMPARE(a.json().value("code").toInt(), status);

        // Not a member: bob in alice's own workspace.
        const QString personal = ws("Alice Personal");
        // This check runs in every data row: bob is not a member of alice's personal workspace and
        // gets 403, even though the file exists.
        const QString plan = idOf("Alice Personal", "/Drawings/floor-plan.dwg");
        QCOMPARE(call("GET", listPath(personal, plan), bearer("bob")).status, 403);
    }

    // with() copies the good body, replaces one key and serializes it compact with the viewer's
    // trailing "=". PLAN and OTHER are swapped for real ids at run time. The rows show that rev
    // must be the text of a whole number from 1 up to the file's revision, which is 1 here, with
    // no blanks. base64 must be padded and canonical, xdata must be JSON object text, and a file
    // from another workspace answers 404 just like a missing one.
    void postRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QJsonObject good = postBody("PLAN", "1");
        auto with = [&good](const char* key, const QJsonValue& value) {
            QJsonObject o = good;
            o.insert(key, value);
            return QJsonDocument(o).toJson(QJsonDocument::Compact) + "=";
        };
        QTest::newRow("not JSON") << QByteArray("fileId=PLAN&rev=1") << 400;
        QTest::newRow("an array") << QByteArray("[]=") << 400;
        // Exactly one "=" may follow the object; a second one, or text such as "x" after it, is
        // refused.
        QTest::newRow("two =") << QJsonDocument(good).toJson(QJsonDocument::Compact) + "==" << 400;
        QTest::newRow("text after the object") << QJsonDocument(good).toJson(QJsonDocument::Compact) + "=x" << 400;
        QTest::newRow("rev a number") << with("rev", 1) << 400;
        QTest::newRow("fileId null") << with("fileId", QJsonValue()) << 400;
        QTest::newRow("rev -1 (unread)") << with("rev", "-1") << 400;
        QTest::newRow("rev 0") << with("rev", "0") << 400;
        QTest::newRow("rev beyond the file's") << with("rev", "2") << 400;
        QTest::newRow("rev with blank") << with("rev", " 1") << 400;
        QTest::newRow("base64 unpadded") << with("base64", "QUJD RA") << 400;
        QTest::newRow("base64 bad letters") << with("base64", "QUJ*") << 400;
        QTest::newRow("base64 not canonical") << with("base64", "QUJ=") << 400;
        QTest::newRow("xdata no object") << with("xdata", "[1,2]") << 400;
        QTest::newRow("xdata no JSON") << with("xdata", "{annotationList") << 400;
        QTest::newRow("file of another workspace") << with("fileId", "OTHER") << 404;
        QTest::newRow("no such file") << with("fileId", "nothing") << 404;
    }

    void postRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The placeholders are replaced in the serialized bytes, which is safe because the ids are
        // spliced into JSON string values.
        body.replace("PLAN", mPlan.toLatin1());
        body.replace("OTHER", idOf("Project Space", "/Drawings/floor-plan.dwg").toLatin1());
        const Answer a = call("POST", "/document/api/" + mTeam + "/markups/", bearer("alice"), body);
        QCOMPARE(a.status, status);
        // Every refusal leaves the store as seeded: still exactly two markups on the plan.
        QCOMPARE(mService->markupsOf(mPlan.toStdString()).size(), size_t(2));   // the seeded two only
    }

    // Three accepted posts follow: two from alice through the kit and one from bob as plain text.
    // With the two seeded markups that makes five in creation order, alice's first at index 2 and
    // bob's at index 4. A newline between the object and the "=" is accepted.
    void postAccepted()
    {
        const QJsonObject o = postBody(mPlan, "1");
        // Compact (as a saved markup goes) and styled (as the frame's request goes), both
        // followed by "=", through the kit; a plain JSON body whatever its content type.
        const Answer compact = postAsViewer(mTeam, QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n");
        QCOMPARE(compact.status, 200);
        const Answer styled = postAsViewer(mTeam, QJsonDocument(o).toJson(QJsonDocument::Indented));
        QCOMPARE(styled.status, 200);
        // bob's raw post has neither "=" nor a JSON content type, yet it is read as JSON.
        const Answer plain = call("POST", "/document/api/" + mTeam + "/markups/", bearer("bob"),
                                  QJsonDocument(o).toJson(QJsonDocument::Compact), "text/plain");
        QCOMPARE(plain.status, 200);
        // Only at the address with the final slash.
        QCOMPARE(call("POST", "/document/api/" + mTeam + "/markups", bearer("alice"),
                      QJsonDocument(o).toJson(QJsonDocument::Compact) + "=")
                     .status,
                 404);

        // The echo repeats xdata and the description exactly, newline, quotes and non-ASCII
        // included. rev, sent as the text "1", comes back as the number 1, and the creator may
        // delete the markup.
        const QJsonObject answer = compact.json();
        QCOMPARE(answer.value("code").toInt(-1), 0);
        const QJsonObject data = answer.value("data").toObject();
        QCOMPARE(data.value("xdata").toString(), o.value("xdata").toString());
        QCOMPARE(data.value("description").toString(), o.value("description").toString());
        QCOMPARE(data.value("rev").toInt(), 1);
        QVERIFY(data.value("canDelete").toBool());

        const auto stored = mService->markupsOf(mPlan.toStdString());
        QCOMPARE(stored.size(), size_t(5));
        QCOMPARE(stored[2].creator, std::string("alice"));
        QCOMPARE(stored[4].creator, std::string("bob"));
        // The stored screenshot holds the decoded bytes, not the base64 text.
        QCOMPARE(QByteArray::fromStdString(stored[2].screenshot), kPng);

        // bob may fetch alice's screenshot in a shared workspace, and it comes back as raw PNG
        // bytes.
        const Answer shot = call("GET", "/document/api/" + mTeam + "/markups/" + data.value("markupId").toString()
                                     + "/screenshot",
                                 bearer("bob"));
        QCOMPARE(shot.status, 200);
        QCOMPARE(shot.body, kPng);
        QCOMPARE(shot.contentType, QByteArray("image/png"));

        // A markup without screenshot gives an empty one.
        QJsonObject bare = o;
        // An empty base64 is accepted, and its screenshot route then answers 200 with an empty
        // body, not 404.
        bare.insert("base64", "");
        const Answer none = postAsViewer(mTeam, QJsonDocument(bare).toJson(QJsonDocument::Compact));
        QCOMPARE(none.status, 200);
        const Answer empty = call("GET", "/document/api/" + mTeam + "/markups/"
                                      + none.json().value("data").toObject().value("markupId").toString() + "/screenshot",
                                  bearer("alice"));
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.body, QByteArray());
    }

    // Uses the two seeded markups. bob may read but not delete the first one, which is not his,
    // while alice may. The refusals are tried before the deletion, because afterwards the markup
    // is gone and they would only give 404.
    void deleteInTeamSpace()
    {
        const Answer list = call("GET", listPath(mTeam, mPlan), bearer("bob"));
        QCOMPARE(list.status, 200);
        const QJsonArray markups = list.json().value("list").toArray();
        QCOMPARE(markups.size(), 2);
        QCOMPARE(markups[1].toObject().value("description").toString(), QString::fromUtf8("楼梯间尺寸需要复核"));
        // The default of true makes a missing canDelete fail the check, just like a true value
        // would.
        QVERIFY(!markups[0].toObject().value("canDelete").toBool(true));   // bob may not
        const QString id = markups[0].toObject().value("markupId").toString();
        const QString shotPath = "/document/api/" + mTeam + "/markups/" + id + "/screenshot";
        QCOMPARE(call("GET", shotPath, bearer("bob")).status, 200);

        QCOMPARE(call("DELETE", "/document/api/" + mTeam + "/markups/" + id, bearer("bob")).status, 403);
        QCOMPARE(call("DELETE", "/document/api/" + mTeam + "/markups/" + id, QByteArray()).status, 401);
        const Answer done = call("DELETE", "/document/api/" + mTeam + "/markups/" + id, bearer("alice"));
        QCOMPARE(done.status, 200);
        QCOMPARE(done.json().value("code").toInt(-1), 0);
        // Deleting the markup also takes away its screenshot, and a second delete finds nothing
        // (404).
        QCOMPARE(call("GET", shotPath, bearer("alice")).status, 404);
        QCOMPARE(call("DELETE", "/document/api/" + mTeam + "/markups/" + id, bearer("alice")).status, 404);
        QCOMPARE(call("GET", listPath(mTeam, mPlan), bearer("bob")).json().value("total").toInt(), 1);
        // Not a member of alice's own workspace.
        QCOMPARE(call("DELETE", "/document/api/" + ws("Alice Personal") + "/markups/x", bearer("bob")).status, 403);
    }

    // A file starts at revision 1, and each upload under the same name into its folder raises it
    // by one, 1 to 2 to 3. A new name starts its own file at revision 1. Markup posts then accept
    // rev "3" but refuse "4", because rev may not exceed the current revision.
    void revisionCountsUploads()
    {
        QCOMPARE(revisionOf(mPlan), 1);
        const Answer meta = call("GET", "/document/api/id/file/" + mPlan + "?meta", bearer("alice"));
        // The same "?meta" answer carries both data.id and meta.revisionNumber.
        QCOMPARE(meta.json().value("data").toObject().value("id").toString(), mPlan);   // as before

        const QString drawings = idOf("Team Space", "/Drawings");
        QCOMPARE(upload(drawings, "floor-plan.dwg", "new content").status, 200);
        QCOMPARE(revisionOf(mPlan), 2);
        QCOMPARE(upload(drawings, "floor-plan.dwg", "newer content").status, 200);
        QCOMPARE(revisionOf(mPlan), 3);
        QCOMPARE(upload(drawings, "brand-new.dwg", "first").status, 200);
        QCOMPARE(revisionOf(idOf("Team Space", "/Drawings/brand-new.dwg")), 1);

        QCOMPARE(postAsViewer(mTeam, QJsonDocument(postBody(mPlan, "3")).toJson(QJsonDocument::Compact)).status, 200);
        QCOMPARE(postAsViewer(mTeam, QJsonDocument(postBody(mPlan, "4")).toJson(QJsonDocument::Compact)).status, 400);
        QCOMPARE(call("GET", "/document/api/id/file/" + mPlan + "?meta", QByteArray("Bearer wrong")).status, 401);
    }

    // A view token needs a bearer token, but the databag and manifest routes are asked without any
    // Authorization. The document routes report code as the number 0, while the databag route
    // reports the text "success". The floor plan has three named views.
    void viewChain()
    {
        const Answer token = call("GET", "/document/api/model/viewtoken?fileId=" + mPlan, bearer("bob"));
        QCOMPARE(token.status, 200);
        QVERIFY(token.json().value("code").isDouble());
        QCOMPARE(token.json().value("code").toInt(-1), 0);
        const QString viewToken = token.json().value("data").toObject().value("viewToken").toString();
        QVERIFY(!viewToken.isEmpty());

        const Answer bag = call("GET", "/inside/databag?viewToken=" + viewToken);
        QCOMPARE(bag.status, 200);
        QCOMPARE(bag.json().value("code").toString(), QString("success"));
        const QString bagId = bag.json().value("data").toObject().value("databagId").toString();
        QVERIFY(!bagId.isEmpty());

        const Answer manifest = call("GET", "/proxytomquilmet/" + bagId + "/manifest.json");
        QCOMPARE(manifest.status, 200);
        const QJsonArray views = manifest.json().value("Views").toArray();
        QCOMPARE(views.size(), 3);
        QStringList names;
        for (const QJsonValue& v : views)
            names << v.toObject().value("Name").toString();
        QCOMPARE(names, QStringList({"Model", "Layout1", "Layout2"}));
        const QString modelId = views[0].toObject().value("ID").toString();
        QVERIFY(modelId.endsWith("-Active-Model"));
        // The model view id must mix cases: an id that is all lower or all upper case fails one of
        // the two checks.
        QVERIFY(modelId != modelId.toLower() && modelId != modelId.toUpper());

        // The same revision keeps its bag; a new content gets a new one.
        QCOMPARE(call("GET", "/inside/databag?viewToken=" + viewToken).json().value("data").toObject().value("databagId")
                     .toString(),
                 bagId);
        QCOMPARE(upload(idOf("Team Space", "/Drawings"), "floor-plan.dwg", "v2").status, 200);
        const QString bag2 =
            call("GET", "/inside/databag?viewToken=" + viewToken).json().value("data").toObject().value("databagId").toString();
        QVERIFY(!bag2.isEmpty() && bag2 != bagId);

        // A file without views of its own has the default one.
        const QString readme = idOf("Team Space", "/Documents/readme.txt");
        const QString token2 = call("GET", "/document/api/model/viewtoken?fileId=" + readme, bearer("alice"))
                                   .json().value("data").toObject().value("viewToken").toString();
        const QString bag3 =
            call("GET", "/inside/databag?viewToken=" + token2).json().value("data").toObject().value("databagId").toString();
        // A file without views of its own gets a single view named Model.
        QJsonArray single = call("GET", "/proxytomquilmet/" + bag3 + "/manifest.json").json().value("Views").toArray();
        QCOMPARE(single.size(), 1);
        QCOMPARE(single[0].toObject().value("Name").toString(), QString("Model"));
        // Setting views after the bag was made still changes that bag's manifest, so views are
        // read when the manifest is asked for.
        mService->setFileViews(readme.toStdString(), {{"x1", "Sheet A"}});
        single = call("GET", "/proxytomquilmet/" + bag3 + "/manifest.json").json().value("Views").toArray();
        QCOMPARE(single[0].toObject().value("ID").toString(), QString("x1"));

        // Refusals.
        QCOMPARE(call("GET", "/inside/databag?viewToken=wrong").status, 404);
        QCOMPARE(call("GET", "/inside/databag").status, 404);
        QCOMPARE(call("GET", "/proxytomquilmet/nothing/manifest.json").status, 404);
        QCOMPARE(call("GET", "/document/api/model/viewtoken?fileId=nothing", bearer("alice")).status, 404);
        QCOMPARE(call("GET", "/document/api/model/viewtoken?fileId=" + mPlan).status, 401);
        QCOMPARE(call("GET", "/document/api/model/viewtoken?fileId=" + idOf("Alice Personal", "/notes.txt"), bearer("bob"))
                     .status,
                 403);
    }

    // Each id contains a character that must be percent-encoded in a path segment: a slash, a
    // percent sign, a blank, or non-ASCII text.
    void idsThatNeedEncoding_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("percent") << "50%";
        QTest::newRow("blank") << "a b";
        QTest::newRow("Chinese") << QString::fromUtf8("图纸");
    }

    void idsThatNeedEncoding()
    {
        QFETCH(QString, id);
        MarkupInfo m;
        // The given id is kept as it is. Adding the same id a second time is refused with an empty
        // return.
        m.id = id.toStdString();
        m.workspaceId = mTeam.toStdString();
        m.fileId = mPlan.toStdString();
        m.creator = "alice";
        m.screenshot = kPng.toStdString();
        QCOMPARE(QString::fromStdString(mService->addMarkup(m)), id);
        QVERIFY(mService->addMarkup(m).empty());   // taken

        // Through the kit, as the viewer sends it.
        const QString shot = base() + "/document/api/" + CHttpClientT::UrlEncode(mTeam) + "/markups/"
            + CHttpClientT::UrlEncode(id) + "/screenshot";
        CHttpClientT client;
        client.SetHeader("Authorization", QString::fromLatin1(bearer("alice")));
        auto response = client.RequestGet(shot);
        QCOMPARE(response->GetStatus(), 200);
        QByteArray body;
        std::uint8_t buffer[10239];
        while (std::uint32_t n = response->ReadContent(buffer, sizeof buffer))
            body.append(reinterpret_cast<const char*>(buffer), static_cast<int>(n));
        QCOMPARE(body, kPng);

        CHttpClientT deleting;
        deleting.SetHeader("Authorization", QString::fromLatin1(bearer("alice")));
        // Here only the markup id is encoded; the workspace id goes in as it stands.
        auto deleted = deleting.RequestDelete(base() + "/document/api/" + mTeam + "/markups/" + CHttpClientT::UrlEncode(id));
        QCOMPARE(deleted->GetStatus(), 200);
        // The delete removed the added markup, leaving the seeded two.
        QCOMPARE(mService->markupsOf(mPlan.toStdString()).size(), size_t(2));
    }

    // One post plus the two seeded markups gives three. A view token is taken before the restart.
    // The new service reuses the data directory, so the markups, their ids, text, xdata and
    // screenshots come back in the same order, while the token does not.
    void restartKeepsMarkups()
    {
        QCOMPARE(postAsViewer(mTeam, QJsonDocument(postBody(mPlan, "1")).toJson(QJsonDocument::Compact)).status, 200);
        const QString viewToken = call("GET", "/document/api/model/viewtoken?fileId=" + mPlan, bearer("alice"))
                                      .json().value("data").toObject().value("viewToken").toString();
        const auto before = mService->markupsOf(mPlan.toStdString());
        QCOMPARE(before.size(), size_t(3));
        // The old service is destroyed before the new one is built on the same data directory.
        mService.reset();
        startService(false);
        const auto after = mService->markupsOf(mPlan.toStdString());
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].id, before[i].id);
            QCOMPARE(after[i].description, before[i].description);
            QCOMPARE(after[i].xdata, before[i].xdata);
            QCOMPARE(after[i].screenshot, before[i].screenshot);
        }
        const Answer list = call("GET", listPath(mTeam, mPlan), bearer("alice"));
        QCOMPARE(list.json().value("total").toInt(), 3);
        // View tokens live in memory only.
        QCOMPARE(call("GET", "/inside/databag?viewToken=" + viewToken).status, 404);
    }
};

TRV_TEST_MAIN(ViewerRoutesTest)
#include "tst_viewerroutes.moc"
