// The document's requests against the local service, as alice on Team Space's
// "Drawings/floor-plan.dwg": the markup list page by page, the screenshots, the new
// markup and its deletion, the launch file's view chain, and what each failure leaves.

#include "CallBack.h"
#include "HttpKitSettings.h"
#include "LocalService.h"
#include "MainFrm.h"
#include "Markup.h"
#include "OdDbDxfWriter.h"
#include "OdEdCommandStack.h"
#include "OutputWnd.h"
#include "ServiceConfig.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::MarkupInfo;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;
namespace Config = Brevik::Pav::ServiceConfig;

namespace {

// Dereferences CSketvonApp::instance() with no null check; every test here runs while the
// application object made in main is alive.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// The launch info is one object shared by all tests, so a token, view token or map changed in one
// test is seen by the next unless the test puts it back.
CLaunchInfo& launch()
{
    return *app().GetLaunchInfo();
}

// Counts the output pane's own lines, or returns -1 when the main frame is no CMainFrame; tests
// take the count before a call and expect it one higher after a failure and unchanged after a
// success.
int paneLines()
{
    auto* frame = qobject_cast<CMainFrame*>(app().mainFrame());
    return frame ? frame->outputWnd()->ownList()->count() : -1;
}

// Text of the newest pane line, or an empty string when the pane is empty; unlike paneLines it
// casts the frame without checking the result.
QString lastPaneLine()
{
    QListWidget* list = qobject_cast<CMainFrame*>(app().mainFrame())->outputWnd()->ownList();
    return list->count() ? list->item(list->count() - 1)->text() : QString();
}

// A document that notes the headers of every request it runs, in the order set.
class RecordingDoc : public CSketvonDoc
{
public:
    // One entry per RunRequest call, taken from the HTTP client just before the request runs, so
    // postBody can check the order in which the headers were set.
    std::vector<QVector<QPair<QString, QString>>> headers;
    // Records first and then hands on to the base class, so the request itself runs as it would in
    // CSketvonDoc.
    bool RunRequest(CCallBack* callBack) override
    {
        headers.push_back(callBack->GetHttpClient()->Headers());
        return CSketvonDoc::RunRequest(callBack);
    }
};

// A command that runs a test's body.
class BodyCommand : public OdEdCommand
{
public:
    // The name becomes the command's global name, by which ExecuteCommand finds it once
    // registered; the command context passed to execute is ignored and only the body runs.
    BodyCommand(const OdChar* name, std::function<void()> body) : m_name(name), m_body(std::move(body)) {}
    const OdString groupName() const override { return OdString(OD_T("MarkupRequestsTest")); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override { m_body(); }

private:
    OdString m_name;
    std::function<void()> m_body;
};

// Keeps every byte it is handed and whether a NUL followed them.
class KeepingCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    // Replaced, not appended, on each call, so only the last delivered block is kept; wholeBody
    // expects the whole body to arrive in one call.
    QByteArray body;
    bool terminated = false;
    // Reads the byte at data[length], so it takes for granted that the caller's buffer holds one
    // byte past the data; wholeBody expects that byte to be NUL.
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc*) override
    {
        body = QByteArray(data, int(length));
        terminated = data[length] == '\0';
        return true;
    }
};

// A JSON text as the compact writer puts it: quotes, backslashes and line ends escaped,
// everything outside ASCII as \u escapes.
QByteArray jsonString(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += "\\\"";
        else if (c == QLatin1Char('\\'))
            out += "\\\\";
        else if (c == QLatin1Char('\n'))
            out += "\\n";
        else if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out + "\"";
}

} // namespace

// One local service serves the whole run; init clears its faults and recorded requests and gives
// each test a fresh RecordingDoc, so requests() shows only what the current test sent.
class TestMarkupRequests : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Started once in initTestCase and destroyed last in cleanupTestCase, after the application
    // has exited.
    std::unique_ptr<LocalService> m_service;
    // Recreated in init and dropped in cleanup, so its markup list and recorded headers start
    // empty in every test.
    std::unique_ptr<RecordingDoc> m_doc;
    // Workspace id looked up by name in initTestCase; it forms the markups path.
    std::string m_ws;
    // Id of the drawing on the service; listing, posting and the view chain all name it.
    std::string m_file;

    // A copy of what the service recorded since init or the last clearRequests.
    std::vector<RecordedRequest> requests() const { return m_service->requests(); }

    // Matches the prefix against the path only, not the query; an empty prefix matches every
    // request.
    std::vector<RecordedRequest> requestsTo(const std::string& prefix) const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& r : requests())
            if (r.path.compare(0, prefix.size(), prefix) == 0)
                found.push_back(r);
        return found;
    }

    // The list request goes to this path; the post goes to it with a trailing slash, and a
    // deletion or screenshot to it with a further segment.
    std::string markupsPath() const { return "/document/api/" + m_ws + "/markups"; }

    // A fault stays registered until init clears it at the next test.
    void fault(const char* method, const std::string& path, const Fault& f) { m_service->addFault(method, path, f); }

    // Only status and body are set; skip, cutting and delay keep the Fault defaults unless the
    // caller changes them.
    static Fault answer(int status, const QByteArray& body)
    {
        Fault f;
        f.status = status;
        f.body = body.toStdString();
        return f;
    }

    // Number of markups the document currently lists, read without any request.
    std::size_t listed() const { return m_doc->GetMarkupList()->GetMarkups().size(); }

    // An empty id leaves the choice to the service, whose id is returned; the xdata is the
    // smallest payload used here, with no annotations and a view state.
    std::string addMarkup(const std::string& id, const std::string& screenshot, const char* creator = "alice")
    {
        MarkupInfo info;
        info.id = id;
        info.workspaceId = m_ws;
        info.fileId = m_file;
        info.creator = creator;
        info.screenshot = screenshot;
        info.xdata = R"({"annotationList":[],"state":{"level":1,"viewId":"v","viewLeft":0,"viewTop":0,"zoomScale":1}})";
        return m_service->addMarkup(info);
    }

    // A new, empty drawing as the launch file, whose manifest names one view; the maps
    // start empty.
    QString newLaunchDrawing(const QString& name)
    {
        // Writing the database out as DXF gives a file openDocumentFile can read; setting
        // localPath to it is what makes an open treat it as the launch drawing and start the view
        // chain.
        const QString path = m_dir.filePath(name);
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        odDbWriteDxf(database.get(), OdString(path));
        launch().localPath = CLaunchInfo::launchPath(path);
        // Cleared so a test sees only the entries its own chain adds.
        launch().viewIdByName.clear();
        launch().nameByViewId.clear();
        // The service's manifest for the file then names one view, V-Model for Model; the tests
        // expect both back lowercased, as model and v-model.
        m_service->setFileViews(m_file, {{"V-Model", "Model"}});
        return path;
    }

    // The failure bounds these cases cross: one second without progress.
    struct ShortLimit {
        ShortLimit() { httpkit::setStallLimitMs(1000); }
        ~ShortLimit() { httpkit::setStallLimitMs(60000); }
    };

private slots:
    // The order matters: the config folder is set before anything reads settings, the service
    // starts before the hosts point at it, the CA file lets the client verify the service's
    // certificate, and the application starts only once hosts and certificates are set.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings go to the temporary folder, so the run neither reads nor changes the user's
        // own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        Options options;
        options.dataDir = m_dir.filePath("service").toStdString();
        m_service = std::make_unique<LocalService>(options);
        QVERIFY2(m_service->start(), m_service->error().c_str());
        Config::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
        // Both hosts point at the same local service, so the view chain's later requests reach it
        // too.
        for (Config::Host host : {Config::Host::Collaboration, Config::Host::ModelView})
            Config::setHost(host, QString::fromStdString(m_service->hostAndPort()));
        QVERIFY(app().InitInstance());
        m_ws = m_service->workspaceId("Team Space");
        m_file = m_service->idOfPath("Team Space", "/Drawings/floor-plan.dwg");
        // Every later test depends on both ids, so a missing workspace or file stops the run here.
        QVERIFY(!m_ws.empty() && !m_file.empty());
        // The launch arguments carry the workspace and file ids and the user; the last entry is
        // what postBody expects as the markup's name, and the second argument is the user's token
        // from the service.
        launch().fill(QStringList{QStringLiteral("sketvon"), QString(), QString(), QString::fromStdString(m_ws),
                                  QString::fromStdString(m_file), QStringLiteral("u-alice"), QStringLiteral("alice"),
                                  QStringLiteral("平面图.dwg")},
                      QString::fromStdString(m_service->tokenFor("alice")));
        // postBody expects "rev":"1" in the posted body.
        launch().setRev(QStringLiteral("1"));
        // The seeded two and ten more: two pages.
        for (int i = 0; i < 10; ++i)
            QVERIFY(!addMarkup(std::string(), std::string()).empty());
        // With a page size of 10, twelve markups need exactly two list requests, which listPages
        // counts.
        QCOMPARE(m_service->markupsOf(m_file).size(), std::size_t(12));
    }

    // Runs before every test, so no fault or recorded request survives from the previous one.
    void init()
    {
        m_service->clearFaults();
        m_service->clearRequests();
        m_doc = std::make_unique<RecordingDoc>();
    }

    // endDelays lets go of any answer still held, so no request of this test stays open into the
    // next; the document goes after that.
    void cleanup()
    {
        m_service->endDelays();
        m_doc.reset();
    }

    // The application exits before the service it talks to is destroyed.
    void cleanupTestCase()
    {
        app().ExitInstance();
        m_service.reset();
    }

    // A full list takes one GET per page: pages 1 and 2, each of size 10, with every query field
    // present even when empty, and the bearer token from the launch info.
    void listPages()
    {
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(listed(), std::size_t(12));
        const auto seen = requests();
        QCOMPARE(seen.size(), std::size_t(2));
        for (int page = 1; page <= 2; ++page) {
            const RecordedRequest& r = seen[std::size_t(page - 1)];
            QCOMPARE(QString::fromStdString(r.method), QStringLiteral("GET"));
            QCOMPARE(r.path, markupsPath());
            const std::vector<std::pair<std::string, std::string>> query{
                {"fileId", m_file}, {"rev", ""},   {"pageIndex", std::to_string(page)},
                {"pageSize", "10"}, {"state", ""}, {"creatorId", ""}};
            // Vector equality is order-sensitive, so this also checks the order of the query
            // fields.
            QVERIFY(r.query == query);
            QCOMPARE(QString::fromStdString(r.header("Authorization")), QStringLiteral("Bearer ") + launch().token);
        }
        // Asked again, the list holds each markup once.
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(listed(), std::size_t(12));
    }

    // cutAfter is the bytes of the answer sent before the connection ends (-1: all), slow a 30000
    // ms delay against the one-second limit, kept the markups left listed; with skip 1 the first
    // page is answered normally and its 10 markups stay although the second fails.
    void listFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<int>("kept");
        QTest::newRow("page 2 answers 500") << 500 << QByteArray("{}") << 1 << -1 << false << 10;
        QTest::newRow("page 1 cut short") << 0 << QByteArray() << 0 << 100 << false << 0;
        QTest::newRow("page 1 slower than the limit") << 0 << QByteArray() << 0 << -1 << true << 0;
        // A 404 fails the list even though its body holds a list that parses.
        QTest::newRow("404 with a list") << 404 << QByteArray(R"({"total":1,"list":[{"markupId":"x"}]})") << 0 << -1
                                         << false << 0;
    }

    // Each failure must make RequestMarkupList return false, leave exactly the expected markups,
    // and add exactly one pane line that begins with the path, without its query.
    void listFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, skip);
        QFETCH(int, cutAfter);
        QFETCH(bool, slow);
        QFETCH(int, kept);
        // Scoped to this test, so the limit is back to 60000 for the next.
        ShortLimit limit;
        Fault f = answer(status, body);
        f.skip = skip;
        f.cutAfterBytes = cutAfter;
        f.delayMs = slow ? 30000 : 0;
        fault("GET", markupsPath(), f);
        const int lines = paneLines();
        QVERIFY(!m_doc->RequestMarkupList());
        QCOMPARE(int(listed()), kept);
        QCOMPARE(paneLines(), lines + 1);
        QVERIFY(lastPaneLine().startsWith(QString::fromStdString(markupsPath()) + ": "));
        // The pane line must never show the bearer token.
        QVERIFY(!lastPaneLine().contains(launch().token));
    }

    // Three markups are stored on the service and mirrored into the document's list by hand with
    // only their ids; the second's screenshot answers 404.
    void screenshots()
    {
        // The length argument keeps the bytes after the embedded NUL, so the comparison below
        // shows the screenshot is kept as binary with its exact length.
        const std::string first("\x89PNG\0\xFF\x00x", 8);
        const std::vector<std::string> ids{"shot-1", "shot-2", "shot-3"};
        for (const std::string& id : ids) {
            QCOMPARE(addMarkup(id, id == "shot-1" ? first : id), id);
            // Adds a markup bound to the document; only its id is filled in, which is all
            // RequestMarkupScreenshots needs here.
            m_doc->GetMarkupList()->GetMarkups().emplace_back(m_doc.get());
            m_doc->GetMarkupList()->GetMarkups().back().markupId = id;
        }
        fault("GET", markupsPath() + "/shot-2/screenshot", answer(404, "{\"code\":404}"));
        const int lines = paneLines();
        // The 404 makes the whole call fail after two requests, with one pane line.
        QVERIFY(!m_doc->RequestMarkupScreenshots());
        QCOMPARE(paneLines(), lines + 1);
        const auto seen = requests();
        QCOMPARE(seen.size(), std::size_t(2)); // the third is not asked
        QCOMPARE(seen[0].rawTarget, markupsPath() + "/shot-1/screenshot");
        const auto& markups = m_doc->GetMarkupList()->GetMarkups();
        // The first screenshot, fetched before the failure, keeps all eight bytes.
        QCOMPARE(std::string(markups.front().screenshot.begin(), markups.front().screenshot.end()), first);
        // The error's body is no screenshot.
        QVERIFY(std::next(markups.begin())->screenshot.empty());

        // An id that is no plain path segment.
        m_doc->GetMarkupList()->GetMarkups().clear();
        // A slash, a space and a percent sign: each must be percent-encoded within its path
        // segment, as %2F, %20 and %25.
        QCOMPARE(addMarkup("a/b c%", "odd"), std::string("a/b c%"));
        m_doc->GetMarkupList()->GetMarkups().emplace_back(m_doc.get());
        m_doc->GetMarkupList()->GetMarkups().back().markupId = "a/b c%";
        m_service->clearRequests();
        QVERIFY(m_doc->RequestMarkupScreenshots());
        // rawTarget is the target as sent on the wire, before the service decodes it.
        QCOMPARE(requests().at(0).rawTarget, markupsPath() + "/a%2Fb%20c%25/screenshot");
        const auto& shot = m_doc->GetMarkupList()->GetMarkups().front().screenshot;
        QCOMPARE(std::string(shot.begin(), shot.end()), std::string("odd"));

        // Nothing listed, nothing asked.
        m_doc->GetMarkupList()->GetMarkups().clear();
        m_service->clearRequests();
        // An empty list counts as a failure, not as a success with nothing to do.
        QVERIFY(!m_doc->RequestMarkupScreenshots());
        QVERIFY(requests().empty());
    }

    void postBody()
    {
        CMarkup* markup = m_doc->GetCurrentMarkup();
        // Non-ASCII characters, quotes and a backslash exercise every escape in jsonString but the
        // newline.
        markup->description = "说明 \"q\" \\";
        // Binary bytes with an embedded NUL, which travel base64-encoded.
        const std::string shot("\x89PNG\0\xFF", 6);
        markup->screenshot.assign(shot.begin(), shot.end());
        const std::size_t before = m_service->markupsOf(m_file).size();
        QVERIFY(m_doc->PostMarkup());

        const auto seen = requests();
        QCOMPARE(seen.size(), std::size_t(1));
        const RecordedRequest& r = seen.front();
        QCOMPARE(r.method, std::string("POST"));
        QCOMPARE(r.rawTarget, markupsPath() + "/");
        QCOMPARE(r.header("Content-Type"), std::string("application/json"));
        QCOMPARE(QString::fromStdString(r.header("Authorization")), QStringLiteral("Bearer ") + launch().token);
        // The expected xdata comes from the markup's own serializer, so this test checks how it is
        // embedded, not what it holds.
        const QByteArray xdata = QByteArray::fromStdString(markup->GetXData().ToJsonString(m_doc.get()));
        const QByteArray expected = "{\"base64\":\"" + QByteArray::fromStdString(shot).toBase64()
            + "\",\"description\":" + jsonString(QStringLiteral("说明 \"q\" \\")) + ",\"fileId\":\""
            + QByteArray::fromStdString(m_file) + "\",\"name\":" + jsonString(QStringLiteral("平面图.dwg"))
            + ",\"rev\":\"1\",\"screenshotName\":\"1\",\"screenshotType\":\"1\",\"subjectType\":\"Dwg\","
              "\"version\":\"3.0\",\"xdata\":"
            + jsonString(QString::fromUtf8(xdata)) + "}=";
        QCOMPARE(QByteArray::fromStdString(r.body), expected);
        QVERIFY(!r.body.empty() && r.body.find('\n') == std::string::npos);
        // Content type first, then the bearer.
        const auto& headers = m_doc->headers.back();
        // Exactly two headers, Content-Type set before Authorization.
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers[0].first, QStringLiteral("Content-Type"));
        QCOMPARE(headers[1].first, QStringLiteral("Authorization"));

        // The markup the service made, and its id in the current markup.
        const auto after = m_service->markupsOf(m_file);
        QCOMPARE(after.size(), before + 1);
        QCOMPARE(after.back().description, markup->description);
        QCOMPARE(after.back().screenshot, shot);
        // The id the service gave is written into the current markup.
        QCOMPARE(markup->markupId, after.back().id);
    }

    // The error statuses answer with a body that carries a markup id, to show the id is ignored on
    // failure; the status-0 rows fail by cutting the answer after 10 bytes or by delaying it past
    // the stall limit.
    void postFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<bool>("slow");
        QTest::newRow("400") << 400 << -1 << false;
        QTest::newRow("500") << 500 << -1 << false;
        QTest::newRow("cut short") << 0 << 10 << false;
        QTest::newRow("slow") << 0 << -1 << true;
    }

    // On every failure PostMarkup returns false, writes one pane line starting with the post's
    // path, and the current markup keeps the id it had.
    void postFailures()
    {
        QFETCH(int, status);
        QFETCH(int, cutAfter);
        QFETCH(bool, slow);
        ShortLimit limit;
        Fault f = answer(status, R"({"code":1,"data":{"markupId":"wrong"}})");
        f.cutAfterBytes = cutAfter;
        f.delayMs = slow ? 30000 : 0;
        fault("POST", markupsPath() + "/", f);
        m_doc->GetCurrentMarkup()->markupId = "before";
        const int lines = paneLines();
        QVERIFY(!m_doc->PostMarkup());
        QCOMPARE(paneLines(), lines + 1);
        QVERIFY(lastPaneLine().startsWith(QString::fromStdString(markupsPath()) + "/: "));
        QCOMPARE(m_doc->GetCurrentMarkup()->markupId, std::string("before"));
    }

    // The service refuses another user's deletion with 403 while the markup still exists; the
    // owner's deletion sends DELETE to the markup's path, and a second deletion finds nothing and
    // gets 404.
    void deletion()
    {
        const std::string mine = addMarkup("del-1", std::string());
        QVERIFY(!mine.empty());
        // Kept to put the owner's token back after the refused deletion.
        const QString aliceToken = launch().token;
        // bob may see the markup but not delete alice's.
        launch().token = QString::fromStdString(m_service->tokenFor("bob"));
        QVERIFY(!m_doc->RequestDeleteMarkup(mine));
        QVERIFY(lastPaneLine().contains(QStringLiteral("403")));
        launch().token = aliceToken;
        QVERIFY(m_doc->RequestDeleteMarkup(mine));
        QCOMPARE(requests().back().method, std::string("DELETE"));
        QCOMPARE(requests().back().rawTarget, markupsPath() + "/del-1");
        QVERIFY(!m_doc->RequestDeleteMarkup(mine));
        QVERIFY(lastPaneLine().contains(QStringLiteral("404")));
        const auto left = m_service->markupsOf(m_file);
        QVERIFY(std::none_of(left.begin(), left.end(), [&](const MarkupInfo& m) { return m.id == mine; }));
    }

    // The body sizes sit on and past the buffer the answer is read into, as the row names state.
    void wholeBody_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("the first buffer exactly") << 16384;
        QTest::newRow("grown twice") << 70001;
    }

    // The first byte is 0xFF, so the check also covers a byte outside ASCII passing through
    // unchanged.
    void wholeBody()
    {
        QFETCH(int, size);
        QByteArray body(size, 'b');
        body[0] = '\xFF';
        // The fault gives this path a 200 answer carrying the whole body.
        fault("GET", "/document/api/big", answer(200, body));
        KeepingCallBack callBack(Frame::MessagePort::Handle(), m_doc.get());
        // The callback runs on its own through RunRequest, with the full URL built from the
        // collaboration host.
        callBack.SetUrl(Config::baseUrl(Config::Host::Collaboration) + QStringLiteral("/document/api/big"));
        QVERIFY(m_doc->RunRequest(&callBack));
        QCOMPARE(callBack.body.size(), size);
        QCOMPARE(callBack.body, body);
        QVERIFY(callBack.terminated);
    }

    // The chain is three GETs: the view token with the bearer token, the data bag with the view
    // token in its query, and the bag's manifest; sent counts them (3 when all succeed, 1 when the
    // token answer is refused, 2 when the bag fails) and token is the view token kept afterwards.
    void viewChain_data()
    {
        QTest::addColumn<QByteArray>("tokenReply");
        QTest::addColumn<QByteArray>("bagReply");
        QTest::addColumn<int>("bagCut"); // bytes of the bag's answer sent, -1: all
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("sent");
        // code 0 as a number is accepted as success.
        const QByteArray t1(R"({"code":0,"data":{"viewToken":"t1"}})");
        // The bag id holds a space, which must be encoded in the manifest path.
        const QByteArray bag(R"({"code":"success","data":{"databagId":"bag 1"}})");
        QTest::newRow("code 0 as a number") << t1 << bag << -1 << true << "t1" << 3;
        QTest::newRow("code 1 at a first opening")
            << QByteArray(R"({"code":"1","data":{"viewToken":"t9"}})") << bag << -1 << false << "" << 1;
        QTest::newRow("code an object") << QByteArray(R"({"code":{},"data":{"viewToken":"t9"}})") << bag << -1 << false
                                        << "" << 1;
        QTest::newRow("no bag at a first opening") << t1 << QByteArray(R"({"code":"fail","data":{"databagId":"b"}})")
                                                   << -1 << false << "t1" << 2;
        QTest::newRow("bag answer cut short") << t1 << bag << 5 << false << "t1" << 2;
    }

    void viewChain()
    {
        QFETCH(QByteArray, tokenReply);
        QFETCH(QByteArray, bagReply);
        QFETCH(int, bagCut);
        QFETCH(bool, result);
        QFETCH(QString, token);
        QFETCH(int, sent);
        // Both cleared so every row starts as a first opening, with no earlier view token to fall
        // back on.
        launch().viewToken.clear();
        launch().databagId.clear();
        fault("GET", "/document/api/model/viewtoken", answer(200, tokenReply));
        Fault bagFault = answer(200, bagReply);
        bagFault.cutAfterBytes = bagCut;
        fault("GET", "/inside/databag", bagFault);
        // An empty Views array, so a full chain succeeds without changing the maps.
        fault("GET", "/proxytomquilmet/", answer(200, R"({"Views":[]})"));
        const int lines = paneLines();
        QCOMPARE(m_doc->RequestViewToken(), result);
        QCOMPARE(QString::fromUtf8(launch().viewToken), token);
        const auto seen = requests();
        QCOMPARE(int(seen.size()), sent);
        QCOMPARE(seen[0].rawTarget, "/document/api/model/viewtoken?fileId=" + m_file);
        // Only the first request carries the bearer token; the loop checks the bag and manifest
        // requests carry none.
        QCOMPARE(QString::fromStdString(seen[0].header("Authorization")), QStringLiteral("Bearer ") + launch().token);
        for (std::size_t i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i].header("Authorization").empty());
        if (sent >= 2)
            QCOMPARE(seen[1].rawTarget, std::string("/inside/databag?viewToken=t1"));
        if (sent == 3) {
            // The bag id from the answer, percent-encoded, forms the manifest's path.
            QCOMPARE(seen[2].rawTarget, std::string("/proxytomquilmet/bag%201/manifest.json"));
            QCOMPARE(launch().databagId, QByteArray("bag 1"));
        }
        // A failing chain writes one pane line; a successful one writes none.
        QCOMPARE(paneLines(), lines + (result ? 0 : 1));
        // The view token travels in the bag's query; the pane shows paths only.
        QVERIFY(!lastPaneLine().contains(QStringLiteral("viewToken=")));
    }

    // Every id goes into an address percent-encoded.
    void idsInAddresses()
    {
        // The service knows none of these ids, so each call fails but sends one request; the raw
        // targets show a space as %20, a slash as %2F and a plus as %2B in path and query alike,
        // and the failed token request ends the chain.
        const QString workspace = launch().workspaceId, file = launch().fileId;
        launch().workspaceId = QStringLiteral("w s/1");
        launch().fileId = QStringLiteral("f/1 +");
        // Cleared so RequestViewToken starts by asking for a view token.
        launch().viewToken.clear();
        QVERIFY(!m_doc->RequestMarkupList());
        QVERIFY(!m_doc->RequestDeleteMarkup("m 1"));
        QVERIFY(!m_doc->RequestViewToken());
        // Put back before the checks, so a failing check does not leave the odd ids to later
        // tests.
        launch().workspaceId = workspace;
        launch().fileId = file;
        const auto seen = requests();
        QCOMPARE(seen.size(), std::size_t(3));
        QCOMPARE(seen[0].rawTarget,
                 std::string("/document/api/w%20s%2F1/markups?fileId=f%2F1%20%2B&rev=&pageIndex=1&pageSize=10&state=&creatorId="));
        QCOMPARE(seen[1].rawTarget, std::string("/document/api/w%20s%2F1/markups/m%201"));
        QCOMPARE(seen[2].rawTarget, std::string("/document/api/model/viewtoken?fileId=f%2F1%20%2B"));
    }

    // The token is encoded in the bag's query like any other value ("t 1+/" as t%201%2B%2F) and
    // the service decodes it back to the same text, so the plus is not read as a space.
    void viewTokenEncoded()
    {
        launch().viewToken.clear();
        // code "0" as a string is taken as success too, since the chain goes on to the bag.
        fault("GET", "/document/api/model/viewtoken", answer(200, R"({"code":"0","data":{"viewToken":"t 1+/"}})"));
        QVERIFY(!m_doc->RequestViewToken()); // the service knows no such token
        const auto bag = requestsTo("/inside/databag");
        QCOMPARE(bag.size(), std::size_t(1));
        QCOMPARE(bag[0].rawTarget, std::string("/inside/databag?viewToken=t%201%2B%2F"));
        QCOMPARE(bag[0].queryValue("viewToken"), std::string("t 1+/"));
    }

    void viewTokenHostRefuses()
    {
        // The collaboration host is pointed at port 1 on the loopback address, where the
        // connection fails, so the token request never reaches the service; the call must fail
        // with one pane line naming the path.
        const QString served = QString::fromStdString(m_service->hostAndPort());
        Config::setHost(Config::Host::Collaboration, QStringLiteral("127.0.0.1:1"));
        const int lines = paneLines();
        // Kept in a variable so the real host is restored before any check can end the test.
        const bool result = m_doc->RequestViewToken();
        Config::setHost(Config::Host::Collaboration, served);
        QVERIFY(!result);
        QVERIFY(requests().empty());
        QCOMPARE(paneLines(), lines + 1);
        QVERIFY(lastPaneLine().startsWith(QStringLiteral("/document/api/model/viewtoken: ")));
    }

    void manifestMaps()
    {
        // The manifest's view ids and names enter both maps lowercased: AbC with Layout1 gives
        // layout1 to abc and abc to layout1.
        launch().viewIdByName.clear();
        launch().nameByViewId.clear();
        m_service->setFileViews(m_file, {{"AbC", "Layout1"}, {"x2", "Model"}});
        QVERIFY(m_doc->RequestViewToken());
        QCOMPARE(launch().viewIdByName, (QHash<QString, QString>{{"layout1", "abc"}, {"model", "x2"}}));
        QCOMPARE(launch().nameByViewId, (QHash<QString, QString>{{"abc", "layout1"}, {"x2", "model"}}));

        // "Views" of the wrong kind changes nothing and ends the chain.
        fault("GET", "/proxytomquilmet/", answer(200, R"({"Views":{"ID":"q","Name":"r"}})"));
        const int lines = paneLines();
        QVERIFY(!m_doc->RequestViewToken());
        QCOMPARE(paneLines(), lines + 1);
        QCOMPARE(launch().viewIdByName.size(), 2);
        QCOMPARE(launch().nameByViewId.size(), 2);
        // One good entry beside one whose ID is an object: the whole manifest is refused and not
        // even the good entry is added, as the unchanged size of 2 shows.
        fault("GET", "/proxytomquilmet/", answer(200, R"({"Views":[{"ID":"ok","Name":"ok"},{"ID":{},"Name":"r"}]})"));
        QVERIFY(!m_doc->RequestViewToken());
        QCOMPARE(launch().viewIdByName.size(), 2);
    }

    // The chain runs on a thread of its own: a held answer holds neither the open nor the
    // view, and the layouts follow the answer. Answers that come while a command runs
    // wait for its end; a drawing closed while an answer is held ends the chain.
    void launchViewsFollowTheOpen()
    {
        // The manifest's answer is held for 600000 ms, longer than any wait here, until endDelays
        // lets it go.
        const QString path = newLaunchDrawing(QStringLiteral("held.dxf"));
        Fault held;
        held.delayMs = 600000;
        fault("GET", "/proxytomquilmet/", held);

        QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        QVERIFY(document->GetView());
        // Waits until the service holds the manifest request, so the chain has reached its last
        // step while the document is already open.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldRequests(), 1, 60000);
        QVERIFY(document->viewsPending());
        QVERIFY(document->layoutIds().empty());
        QVERIFY(launch().viewIdByName.isEmpty());

        bool waited = false;
        // 99 cannot be a real layout count here, so the comparison below also proves the body ran.
        std::size_t layoutsInside = 99;
        // OdStaticRxObject lets the command live on the stack without reference counting; the body
        // lets the held answer go, waits until the document reports that the views wait for the
        // command, and counts the layouts while the command still runs.
        OdStaticRxObject<BodyCommand> command(OD_T("HoldViews"), [&] {
            m_service->endDelays();
            waited = TrvTest::waitUntil([&] { return document->viewsWaitForCommand(); });
            layoutsInside = document->layoutIds().size();
        });
        // Registered only for this one call and removed right after it.
        odedRegCmds()->addCommand(&command);
        const bool ran = document->ExecuteCommand(QStringLiteral("HoldViews"), false);
        odedRegCmds()->removeCmd(&command);
        QVERIFY(ran);
        QVERIFY(waited);
        QCOMPARE(layoutsInside, std::size_t(0));
        // Once the command ends the held answer is applied: one layout, made current, and the map
        // holds the manifest's view lowercased.
        QVERIFY(!document->viewsPending());
        QCOMPARE(document->layoutIds().size(), 1u);
        QCOMPARE(document->database()->currentLayoutId(), document->layoutIds()[0]);
        QCOMPARE(launch().viewIdByName.value(QStringLiteral("model")), QStringLiteral("v-model"));
        // Closing queues the document for deferred deletion; delivering the DeferredDelete events
        // destroys it, which sets the QPointer to null.
        document->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!document);

        // Closed while the token is held: the chain is cancelled and its thread joined.
        fault("GET", "/document/api/model/viewtoken", held);
        // Cleared so the checks below see only the second opening's requests.
        m_service->clearRequests();
        document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldRequests(), 1, 60000);
        document->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!document);
        // Released only after the close, so the held token answer arrives after the chain was
        // cancelled.
        m_service->endDelays();
        // The service records the held request only once it is let go: wait for it
        // here, not in the middle of a later test.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/document/api/model/viewtoken").empty(), 60000);
        // No bag request: the cancelled chain did not go on once its answer came.
        QVERIFY(requestsTo("/inside/databag").empty());
        // Cleared so later opens of any file are no launch opens.
        launch().localPath.clear();
    }

    // A drawing opened on its own (no token, from the argument or the environment)
    // asks the service nothing and writes nothing about it; with a token the same
    // drawing asks for its views.
    void launchFileWithoutToken_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("no token") << false;
        QTest::newRow("token") << true;
    }

    // Each row writes a new drawing of the same name and waits until no views are pending; only
    // with a token does a view token request go out.
    void launchFileWithoutToken()
    {
        QFETCH(bool, withToken);
        const QString path = newLaunchDrawing(QStringLiteral("alone.dxf"));
        // The token is emptied only for the open and put back right after it, so later tests keep
        // it.
        const QString token = launch().token;
        if (!withToken)
            launch().token.clear();
        const int linesBefore = paneLines();
        QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        launch().token = token;
        // Closed however the case ends: the next row opens the same file anew.
        const auto closer = qScopeGuard([&document] {
            if (document)
                document->onCloseDocument();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            launch().localPath.clear();
        });
        QVERIFY(document);
        // Without a token the chain ends at once; the wait holds in both rows.
        QTRY_VERIFY_WITH_TIMEOUT(!document->viewsPending(), 60000);
        QCOMPARE(requestsTo("/document/api/model/viewtoken").size(), std::size_t(withToken ? 1 : 0));
        if (!withToken) {
            QVERIFY(requests().empty());
            QCOMPARE(paneLines(), linesBefore);
            QVERIFY(document->layoutIds().empty());
        }
    }

    // The chain runs when the launch drawing opens; a second opening adds to the maps.
    void launchFileOpenedTwice()
    {
        // Each opening runs the chain and adds its views without clearing the maps: after the
        // second, both model and sheet are mapped, and two manifests were asked for.
        const QString path = newLaunchDrawing(QStringLiteral("launch.dxf"));
        auto* first = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(!first->viewsPending(), 60000);
        QCOMPARE(launch().viewIdByName.value(QStringLiteral("model")), QStringLiteral("v-model"));
        first->onCloseDocument();
        // The service names a different view for the second opening.
        m_service->setFileViews(m_file, {{"V-Sheet", "Sheet"}});
        auto* second = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(!second->viewsPending(), 60000);
        QCOMPARE(launch().viewIdByName,
                 (QHash<QString, QString>{{"model", "v-model"}, {"sheet", "v-sheet"}}));
        QCOMPARE(requestsTo("/proxytomquilmet/").size(), std::size_t(2));
        second->onCloseDocument();
        launch().localPath.clear();
    }
};

// The message handler is installed before the application exists; the application gets only the
// program name, and the full arguments go to the test runner.
int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestMarkupRequests test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_markuprequests.moc"
