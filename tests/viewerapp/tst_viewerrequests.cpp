// The main frame's web requests against the local service: what each kind sends, the
// replies that reach their callbacks, failures shown in the command pane, thread
// starts that fail, and a frame closed while a request runs.

#include "CallBack.h"
#include "DocumentManager.h"
#include "LocalService.h"
#include "MainFrm.h"
#include "Markup.h"
#include "OutputWnd.h"
#include "ServiceConfig.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "TestMain.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Text of the newest line in the frame's own output list, or an empty string when the list has
// none, so tests can compare the pane before and after a request.
QString lastPaneLine()
{
    QListWidget* list = frame()->outputWnd()->ownList();
    return list->count() ? list->item(list->count() - 1)->text() : QString();
}

} // namespace

class TestViewerRequests : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Started once in initTestCase and destroyed only after ExitInstance in cleanupTestCase, so it
    // outlives every request the application starts.
    std::unique_ptr<LocalService> m_service;
    // The first document the document manager holds after InitInstance; every request in these
    // tests is started for it.
    CSketvonDoc* m_document = nullptr;

    // Registers a canned reply for one method and path: the status, the body and a delay in
    // milliseconds before answering. Paths are given here unescaped, while kinds() checks the
    // escaped raw target the client sent.
    void serve(const char* method, const std::string& path, int status, const QByteArray& body, int delayMs = 0)
    {
        Fault fault;
        fault.status = status;
        fault.body = body.toStdString();
        fault.delayMs = delayMs;
        m_service->addFault(method, path, fault);
    }

    // What the service has recorded since init() last cleared it.
    std::vector<RecordedRequest> requests() const { return m_service->requests(); }

    // Polls while processing events until the frame counts no running request threads, so replies
    // handed back to the main thread reach their callbacks before the checks; gives up after two
    // minutes.
    void waitForRequests()
    {
        QTRY_VERIFY_WITH_TIMEOUT(frame()->runningRequests() == 0, 120000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the per-user configuration into the temporary folder before InitInstance reads or
        // writes any settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        Options options;
        options.dataDir = m_dir.filePath("service").toStdString();
        m_service = std::make_unique<LocalService>(options);
        // The service must be listening before its port can be written into the collaboration host
        // below.
        QVERIFY2(m_service->start(), m_service->error().c_str());
        namespace Config = Brevik::Pav::ServiceConfig;
        Config::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
        Config::setHost(Config::Host::Collaboration, QStringLiteral("127.0.0.1:%1").arg(m_service->port()));
        QVERIFY(app().InitInstance());
        m_document = qobject_cast<CSketvonDoc*>(app().documentManager().documents().value(0));
        QVERIFY(m_document);
        // Launch fields chosen so escaping and encoding show: a space in the workspace id, a slash
        // in the file id and non-ASCII text in the name. Rev starts at "2", which later tests
        // restore after changing it.
        CLaunchInfo* launch = app().GetLaunchInfo();
        launch->workspaceId = QStringLiteral("ws 1");
        launch->fileId = QStringLiteral("file/1");
        launch->token = QStringLiteral("secret-token");
        launch->name = QStringLiteral("平面.dwg");
        launch->version = QStringLiteral("3");
        launch->setRev(QStringLiteral("2"));
    }

    // QtTest runs this before each test function and each data row, so every test starts with no
    // faults and an empty request record.
    void init()
    {
        m_service->clearFaults();
        m_service->clearRequests();
    }

    // Kind 1, screenshots per markup, has its own test. For kind 0 the expected query sends rev
    // empty even though the launch rev is "2".
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("rawTarget");
        QTest::newRow("0 markup list") << 0 << "GET"
                                       << "/document/api/ws%201/markups?fileId=file%2F1&rev=&pageIndex=1&pageSize=10&state=&creatorId=";
        QTest::newRow("2 new markup") << 2 << "POST" << "/document/api/ws%201/markups/";
        QTest::newRow("3 deletion") << 3 << "DELETE" << "/document/api/ws%201/markups/m%2F7";
        QTest::newRow("4 revision") << 4 << "GET" << "/document/api/id/file/file%2F1?meta";
    }

    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, method);
        QFETCH(QString, rawTarget);
        // The slash in "m/7" checks escaping in the deletion path; the quotes and non-ASCII in the
        // description check JSON escaping.
        m_document->GetCurrentMarkup()->markupId = "m/7";
        m_document->GetCurrentMarkup()->description = "门窗 \"A\"";
        const char shot[] = "PNG\0bytes";
        // assign copies all nine bytes of the literal, the embedded NUL included, and leaves out
        // the terminator.
        m_document->GetCurrentMarkup()->screenshot.assign(shot, shot + 9);
        CMarkupXData& xdata = m_document->GetCurrentMarkup()->GetXData();
        xdata.ClearAnnotations();
        CAnnotation rectangle;
        rectangle.shapeType = 1;
        rectangle.worldPosition = {10, 15};
        rectangle.defaultSize = {40, 20};
        xdata.AddAnnotation(rectangle);
        xdata.state.viewId = "vmodel";
        // The send returns 0 once the request thread has started; the test then waits for that
        // thread to finish.
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(kind, m_document), 0);
        waitForRequests();
        const auto seen = requests();
        QCOMPARE(seen.size(), std::size_t(1));
        const RecordedRequest& request = seen.front();
        QCOMPARE(QString::fromStdString(request.method), method);
        QCOMPARE(QString::fromStdString(request.rawTarget), rawTarget);
        QCOMPARE(QString::fromStdString(request.header("Authorization")), QStringLiteral("Bearer secret-token"));
        if (kind == 2) {
            QCOMPARE(QString::fromStdString(request.header("Content-Type")), QStringLiteral("application/json"));
            QByteArray body = QByteArray::fromStdString(request.body);
            // The JSON text as the only parameter, written as it is, then "=".
            QVERIFY(body.endsWith("\n="));
            // Dropping only the "=" leaves the trailing newline, which the JSON parser accepts as
            // whitespace.
            body.chop(1);
            QJsonParseError error;
            const QJsonObject json = QJsonDocument::fromJson(body, &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(json.value("fileId").toString(), QStringLiteral("file/1"));
            QCOMPARE(json.value("rev").toString(), QStringLiteral("2"));
            QCOMPARE(json.value("name").toString(), QStringLiteral("平面.dwg"));
            QCOMPARE(json.value("description").toString(), QStringLiteral("门窗 \"A\""));
            QCOMPARE(json.value("base64").toString(), QStringLiteral("UE5HAGJ5dGVz"));
            // The shapes travel as the xdata's own JSON text.
            const QString xdataText = json.value("xdata").toString();
            // The xdata field must equal ToJsonString for the same document byte for byte, not
            // merely parse to the same values.
            QCOMPARE(xdataText.toStdString(), xdata.ToJsonString(m_document));
            const QJsonObject sent = QJsonDocument::fromJson(xdataText.toUtf8()).object();
            QCOMPARE(sent.value("state").toObject().value("viewId").toString(), QStringLiteral("vmodel"));
            const QJsonArray shapes = sent.value("annotationList").toArray();
            QCOMPARE(shapes.size(), 1);
            const QJsonObject world = shapes.at(0).toObject().value("worldPosition").toObject();
            // The shape's world position goes out scaled and shifted: x is (10 + 256) * 16 = 4256,
            // and y, with its sign turned, (256 - 15) * 16 = 3856.
            QCOMPARE(world.value("x").toInt(), (10 + 256) * 16);
            QCOMPARE(world.value("y").toInt(), (256 - 15) * 16);
        }
    }

    void screenshotsPerMarkup()
    {
        CMarkupList* list = m_document->GetMarkupList();
        list->GetMarkups().clear();
        CPropertiesWnd* pane = frame()->GetPropertiesWnd();
        // Refill count of the properties pane before the batch, so only the increase is checked.
        const int updates = pane->updates();
        // No markups: no thread.
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(1, m_document), 0);
        QCOMPARE(frame()->runningRequests(), 0);
        QVERIFY(requests().empty());

        for (const char* id : {"a", "b", "c"}) {
            list->GetMarkups().emplace_back(m_document);
            list->GetMarkups().back().markupId = id;
            // One canned screenshot reply per markup, its body naming the markup, so the check on
            // "b" shows each reply landed on its own markup.
            serve("GET", std::string("/document/api/ws 1/markups/") + id + "/screenshot", 200,
                  QByteArray("shot-") + id);
        }
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(1, m_document), 0);
        waitForRequests();
        QCOMPARE(requests().size(), std::size_t(3));
        // Only the last of the batch refills the pane.
        QCOMPARE(pane->updates(), updates + 1);
        const auto b = std::find_if(list->GetMarkups().begin(), list->GetMarkups().end(),
                                    [](const CMarkup& markup) { return markup.markupId == "b"; });
        QVERIFY(b != list->GetMarkups().end());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b->screenshot.data()), int(b->screenshot.size())),
                 QByteArray("shot-b"));
        list->GetMarkups().clear();
    }

    // Columns: the reply's status and body, the launch rev expected afterwards, and whether the
    // pane line is checked; false only skips that check.
    void revisionReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("rev");
        QTest::addColumn<bool>("paneLine");
        QTest::newRow("number") << 200 << QByteArray(R"({"meta":{"revisionNumber":7}})") << "7" << false;
        QTest::newRow("text") << 200 << QByteArray(R"({"meta":{"revisionNumber":"8"}})") << "8" << false;
        // A 200 reply that does not parse leaves the rev at "2", and a 500 reply is not read for
        // the revision number in its body.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "2" << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"meta":{"revisionNumber":9}})") << "2" << true;
        QTest::newRow("not found") << 404 << QByteArray() << "2" << true;
    }

    void revisionReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, rev);
        QFETCH(bool, paneLine);
        // Reset before each row, since the number and text rows change it.
        app().GetLaunchInfo()->setRev(QStringLiteral("2"));
        const QString before = lastPaneLine();
        serve("GET", "/document/api/id/file/file/1", status, body);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(4, m_document), 0);
        waitForRequests();
        QCOMPARE(app().GetLaunchInfo()->rev(), rev);
        // On failure the pane line names the path and the status but must never carry the bearer
        // token.
        if (paneLine) {
            QVERIFY(lastPaneLine() != before);
            QVERIFY(lastPaneLine().contains(QStringLiteral("/document/api/id/file/")));
            QVERIFY(lastPaneLine().contains(QString::number(status)));
            QVERIFY(!lastPaneLine().contains(QStringLiteral("secret-token")));
        }
    }

    void droppedConnection()
    {
        app().GetLaunchInfo()->setRev(QStringLiteral("2"));
        Fault fault;
        // The service closes the connection without any reply: the rev stays and the failure still
        // reaches the pane.
        fault.dropConnection = true;
        m_service->addFault("GET", "/document/api/id/file/file/1", fault);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(4, m_document), 0);
        waitForRequests();
        QCOMPARE(app().GetLaunchInfo()->rev(), QStringLiteral("2"));
        QVERIFY(lastPaneLine().startsWith(QStringLiteral("/document/api/id/file/")));
    }

    void wholeBody()
    {
        // Exactly the first buffer's size: the reply arrives whole.
        const QByteArray head(R"({"meta":{"revisionNumber":")");
        const QByteArray tail(R"("}})");
        // The head is 27 bytes and the tail 3, so the padding is 16354 'r' bytes and the whole
        // body exactly 16384.
        const QByteArray pad(16384 - head.size() - tail.size(), 'r');
        const QByteArray body = head + pad + tail;
        QCOMPARE(body.size(), 16384);
        serve("GET", "/document/api/id/file/file/1", 200, body);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(4, m_document), 0);
        waitForRequests();
        // The rev becomes the entire padding, so no byte was lost at the buffer's edge.
        QCOMPARE(app().GetLaunchInfo()->rev(), QString::fromLatin1(pad));
        app().GetLaunchInfo()->setRev(QStringLiteral("2"));
    }

    void unknownKindsAndCallbacks()
    {
        // Kinds the frame does not handle return 0 and start no thread.
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(5, m_document), 0);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(-1, m_document), 0);
        QCOMPARE(frame()->runningRequests(), 0);
        // A callback the frame does not know is passed over.
        CCallBack stranger(frame()->messagePort()->handle(), m_document);
        // The done message for an unknown callback returns 0 and causes no request.
        QCOMPARE(frame()->messagePort()->send<RequestDoneMessage>(&stranger, QString()), 0);
        QVERIFY(requests().empty());
    }

    void failedThreadStart()
    {
        // Makes the next thread start fail: the send returns 1, nothing runs and the request path
        // goes to the pane.
        CMainFrame::failThreadStarts(1);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(4, m_document), 1);
        QCOMPARE(frame()->runningRequests(), 0);
        QVERIFY(lastPaneLine().startsWith(QStringLiteral("/document/api/id/file/")));
        // With three markups the first failed start ends the batch.
        CMarkupList* list = m_document->GetMarkupList();
        for (const char* id : {"a", "b", "c"}) {
            list->GetMarkups().emplace_back(m_document);
            list->GetMarkups().back().markupId = id;
        }
        serve("GET", "/document/api/ws 1/markups/", 200, "x");
        // The screenshot reply is registered, yet with the first start failing no request at all
        // reaches the service.
        CMainFrame::failThreadStarts(1);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(1, m_document), 1);
        waitForRequests();
        QVERIFY(requests().empty());
        list->GetMarkups().clear();
    }

    void frameClosedMidRequest()
    {
        // The reply is held back 15 s, longer than the 12 s the close below may take.
        serve("GET", "/document/api/id/file/file/1", 200, R"({"meta":{"revisionNumber":99}})", 15000);
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(4, m_document), 0);
        QCOMPARE(frame()->runningRequests(), 1);
        // The close aborts the request and waits for its thread.
        QElapsedTimer timer;
        timer.start();
        // This closes the main frame, so it must stay the last test function: QtTest runs private
        // slots in declaration order.
        QVERIFY(frame()->close());
        QCOMPARE(frame()->runningRequests(), 0);
        QVERIFY(timer.elapsed() < 12000); // not the reply's 15 s
        // The aborted reply must not have set its revision.
        QVERIFY(app().GetLaunchInfo()->rev() != QStringLiteral("99"));
    }

    void cleanupTestCase()
    {
        // The application shuts down first, while the service is still listening.
        app().ExitInstance();
        m_service.reset();
    }
};

int main(int argc, char* argv[])
{
    // The test's message handler is installed before the application exists, keeping the previous
    // one.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Qt gets only the program name; the full argument list goes to the test runner.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerRequests test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewerrequests.moc"
