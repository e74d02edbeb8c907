// The main frame's markup pane in the program's own frame, with ribbon 307 loaded, as
// alice on Team Space's "Drawings/floor-plan.dwg" against the local service: the "批注"
// category fetches and lists the launch file's markups, other categories hide the pane,
// and the launch document's close lets go of them.

#include "DockPane.h"
#include "DocumentManager.h"
#include "LocalService.h"
#include "MainFrm.h"
#include "Markup.h"
#include "OdDbBlockTable.h"
#include "OdDbDxfWriter.h"
#include "OdDbLine.h"
#include "PropertiesWnd.h"
#include "PropertyGrid.h"
#include "RibbonBar.h"
#include "RibbonTables.h"
#include "ServiceConfig.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;
namespace Config = Brevik::Pav::ServiceConfig;

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

CPropertiesWnd* pane()
{
    return frame()->GetPropertiesWnd();
}

// Each listed markup becomes one grid section, so this count is the number of markups the pane
// shows.
std::size_t sectionCount()
{
    return pane()->grid()->sections().size();
}

} // namespace

class TestViewerMarkupPane : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Serves both the Collaboration and ModelView hosts for every test and keeps the log of
    // requests that requestsTo counts.
    std::unique_ptr<LocalService> m_service;
    std::string m_ws;
    std::string m_file;
    QString m_path;
    // A QPointer, so it turns null once the launch document is deleted; the close test waits on
    // exactly that.
    QPointer<CSketvonDoc> m_launch;

    std::string markupsPath() const { return "/document/api/" + m_ws + "/markups"; }

    // Counts logged requests whose path starts with prefix; with "/" appended it counts only calls
    // below the markups path, not the list call itself.
    int requestsTo(const std::string& prefix) const
    {
        int count = 0;
        for (const RecordedRequest& r : m_service->requests())
            count += r.path.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    void activate(const QString& category)
    {
        Frame::RibbonBar* ribbon = frame()->ribbon();
        const int index = int(ribbon->categoryNames().indexOf(category));
        // Looks the category up by its display name, so a name missing from the loaded ribbon
        // gives index -1 and fails here instead of selecting the wrong category.
        QVERIFY(index >= 0);
        ribbon->setActiveCategory(index);
        QCOMPARE(ribbon->activeCategoryName(), category);
    }

    void writeLaunchDrawing()
    {
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        OdDbBlockTableRecordPtr model =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().safeOpenObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 60, 0));
        model->appendOdDbEntity(line.get());
        // Drops the write-open model space reference so the line is committed before the database
        // is written out.
        model.release();
        m_path = m_dir.filePath(QStringLiteral("floor-plan.dxf"));
        odDbWriteDxf(database.get(), OdString(m_path));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the config directory into the temporary folder so the app's settings live only
        // for this run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        Options options;
        options.dataDir = m_dir.filePath("service").toStdString();
        m_service = std::make_unique<LocalService>(options);
        QVERIFY2(m_service->start(), m_service->error().c_str());
        // TLS to the local service is checked against the test CA that the service ships.
        Config::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
        for (Config::Host host : {Config::Host::Collaboration, Config::Host::ModelView})
            Config::setHost(host, QString::fromStdString(m_service->hostAndPort()));
        QVERIFY(app().InitInstance());
        m_ws = m_service->workspaceId("Team Space");
        m_file = m_service->idOfPath("Team Space", "/Drawings/floor-plan.dwg");
        QVERIFY(!m_ws.empty() && !m_file.empty());
        // The service is seeded with two markups for this file; every later count of 2 sections
        // relies on that.
        QCOMPARE(m_service->markupsOf(m_file).size(), std::size_t(2));
        writeLaunchDrawing();
        // Fills the launch info with the drawing path, workspace and file ids, user and a
        // service-issued token; markupsPath() is built from the same workspace id.
        app().GetLaunchInfo()->fill(QStringList{QStringLiteral("sketvon"), m_path, QString(),
                                                QString::fromStdString(m_ws), QString::fromStdString(m_file),
                                                QStringLiteral("u-alice"), QStringLiteral("alice"),
                                                QStringLiteral("floor-plan.dwg")},
                                    QString::fromStdString(m_service->tokenFor("alice")));
        app().GetLaunchInfo()->setRev(QStringLiteral("1"));
        m_launch = qobject_cast<CSketvonDoc*>(app().openDocumentFile(m_path));
        QVERIFY(m_launch);
        // Views load asynchronously; the frame's launch document is checked only after they
        // settle, with a 60 second limit.
        QTRY_VERIFY_WITH_TIMEOUT(!m_launch->viewsPending(), 60000);
        QCOMPARE(frame()->launchDocument(), m_launch.data());
        // The categories of ribbon 307 reach the frame only when a test loads it.
        frame()->loadRibbon(Frame::ribbonTable307());
        frame()->resize(1000, 700);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        // The markup pane starts hidden and appears only when its ribbon category is activated.
        QVERIFY(frame()->markupPane()->isHidden());
        QCOMPARE(frame()->ribbon()->activeCategoryName(), QStringLiteral("主页"));
    }

    // Clears the request log only; test slots run in declaration order and later ones rely on
    // markups already fetched by earlier ones.
    void init() { m_service->clearRequests(); }

    // A failed list shows the pane empty; the next activation asks again and fills it.
    void failedListIsAskedAgain()
    {
        // The list GET answers 500 once the fault is added, until clearFaults removes it.
        Fault fault;
        fault.status = 500;
        fault.body = "{}";
        m_service->addFault("GET", markupsPath(), fault);
        activate(QStringLiteral("批注"));
        QVERIFY(frame()->markupPane()->isVisible());
        QCOMPARE(sectionCount(), std::size_t(0));
        // A failed fetch leaves the fetched flag unset, which is what makes the next activation
        // ask again.
        QVERIFY(!frame()->markupsFetched());
        QCOMPARE(requestsTo(markupsPath()), 1);

        activate(QStringLiteral("主页"));
        QVERIFY(frame()->markupPane()->isHidden());
        m_service->clearFaults();
        activate(QStringLiteral("批注"));
        QVERIFY(frame()->markupsFetched());
        QVERIFY(frame()->markupPane()->isVisible());
        // The failed list call has no trailing slash, so these two counted requests both come from
        // the successful retry.
        QCOMPARE(requestsTo(markupsPath() + "/"), 2);
        QCOMPARE(sectionCount(), std::size_t(2));
        const std::vector<CPropertyGrid::GridSection>& sections = pane()->grid()->sections();
        QCOMPARE(sections.at(0).title, QStringLiteral("Check the door widths"));
        QCOMPARE(sections.at(1).title, QStringLiteral("楼梯间尺寸需要复核"));
        QCOMPARE(sections.at(1).items.at(0).stringValue, QStringLiteral("Alice Example"));
        // The third item of the second section carries a picture, which must have loaded.
        QVERIFY(sections.at(1).items.at(2).picture.IsValid());
        // Listed markups belong to the launch document, not merely to whichever document is
        // active.
        QCOMPARE(sections.at(0).markup->GetDocument(), m_launch.data());

        // Fetched once: later activations only show the pane.
        activate(QStringLiteral("比较"));
        QVERIFY(frame()->markupPane()->isHidden());
        m_service->clearRequests();
        activate(QStringLiteral("批注"));
        QVERIFY(frame()->markupPane()->isVisible());
        // The log was just cleared, so zero means showing the pane again sent nothing.
        QCOMPARE(requestsTo(markupsPath()), 0);
    }

    // The screenshots' last thread sends 0x803 and waits: the frame refills the pane.
    void markupListReadyFromARequestThread()
    {
        QVERIFY(frame()->markupsFetched());
        const int updates = pane()->updates();
        // A zero return means the message was accepted; the wait then lets the request finish
        // before counts are read.
        QCOMPARE(frame()->messagePort()->send<StartRequestMessage>(1, m_launch.data()), 0);
        QVERIFY(TrvTest::waitUntil([&] { return frame()->runningRequests() == 0; }));
        // Exactly one pane refresh follows, and init cleared the log, so the two requests below
        // belong to that refill.
        QCOMPARE(pane()->updates(), updates + 1);
        QCOMPARE(requestsTo(markupsPath() + "/"), 2);
        QCOMPARE(sectionCount(), std::size_t(2));
        // The grid must still belong to the test's thread even though the refill started from a
        // request thread.
        QCOMPARE(pane()->grid()->thread(), QThread::currentThread());
    }

    // A comparison drawing active: the markups are still the launch file's.
    void fetchGoesToTheLaunchDocument()
    {
        // Let go of what is listed: the launch document closes and opens again.
        auto* other = qobject_cast<CSketvonDoc*>(app().newDocument());
        QVERIFY(other);
        // Closing the launch document must clear the pane, reset the fetched flag and leave the
        // frame without a launch document.
        m_launch->onCloseDocument();
        QTRY_VERIFY_WITH_TIMEOUT(!m_launch, 60000);
        QVERIFY(frame()->markupPane()->isHidden());
        QCOMPARE(sectionCount(), std::size_t(0));
        QVERIFY(!frame()->markupsFetched());
        QVERIFY(!frame()->launchDocument());

        // Without the launch document nothing is fetched and the pane shows empty.
        activate(QStringLiteral("主页"));
        activate(QStringLiteral("批注"));
        QVERIFY(frame()->markupPane()->isVisible());
        QCOMPARE(sectionCount(), std::size_t(0));
        QCOMPARE(requestsTo(markupsPath()), 0);

        m_launch = qobject_cast<CSketvonDoc*>(app().openDocumentFile(m_path));
        QVERIFY(m_launch);
        QTRY_VERIFY_WITH_TIMEOUT(!m_launch->viewsPending(), 60000);
        // A reopened launch document starts with no markups until the category is activated again.
        QVERIFY(m_launch->GetMarkupList()->GetMarkups().empty());
        // Makes the other document active so the fetch below must still go to the launch document.
        frame()->activateChildFrame(other->GetView()->childFrame());
        QCOMPARE(frame()->activeDocument(), other);
        activate(QStringLiteral("主页"));
        activate(QStringLiteral("批注"));
        QVERIFY(frame()->markupsFetched());
        // Counts every request whose path starts with the markups path since init, with the list
        // call included.
        QCOMPARE(requestsTo(markupsPath()), 3);
        QCOMPARE(m_launch->GetMarkupList()->GetMarkups().size(), std::size_t(2));
        QVERIFY(other->GetMarkupList()->GetMarkups().empty());
        QCOMPARE(sectionCount(), std::size_t(2));
        QCOMPARE(pane()->grid()->sections().front().markup->GetDocument(), m_launch.data());
        // Closes the extra document so it stays open no longer than this test.
        other->onCloseDocument();
    }

    void cleanupTestCase()
    {
        // The app shuts down while the service it talks to still runs; the service is destroyed
        // after.
        app().ExitInstance();
        m_service.reset();
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Only the program name reaches the app, so test runner options in argv go to exec alone.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerMarkupPane test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewermarkuppane.moc"
