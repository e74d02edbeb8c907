// The login root against the local service: both ways of signing in end with exactly one
// loginDone, a token login opens the workspace it names, and account pages reach the
// browser (a recording xdg-open on PATH) signed in.
#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "AFilePropertySettingHelperBase.h"
#include "BZCloudManager.h"
#include "CloudFixture.h"
#include "CommandStandIn.h"
#include "MWorkspace.h"
#include "TestMain.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace Brevik::Pav;
using Brevik::Pav::TRVStudio::ACloudWorld;
using CloudTest::qs;
namespace ls = corvela::localservice;

namespace {

// Every QTRY wait in this test gives up after this many milliseconds.
// tokenLoginOpensTheWorkspaceItNames holds one reply for twice as long, 120000 ms, so that reply
// can only arrive when the test ends the delays.
const int kWait = 60000;

// Counts its own ends; the world owns it.
class CountingSetter : public TRVStudio::AFilePropertySettingHelperBase
{
public:
    // The counter must outlive the setter. The destructor adds one to it, so a test can read how
    // many times the world has deleted this helper.
    explicit CountingSetter(int* ends) : mEnds(ends) {}
    ~CountingSetter() override { ++*mEnds; }
    // The overrides only fill the base's interface: uploads and edits report false, columns are
    // shown and deletion is allowed. The tests check only the destructor.
    bool attributesForUploadedFiles(const TRVStudio::AFileRecord&, const QStringList&, const QStringList&,
                                    QMap<QString, QMap<QString, QString>>&) override
    {
        return false;
    }
    bool editFileAttribute(const TRVStudio::AFileRecord&, const QMap<QString, QString>&, const QString&,
                           QMap<QString, QString>&) override
    {
        return false;
    }
    bool isAttributeColumnShown(const TRVStudio::AFileRecord&, const QString&) override { return true; }
    void arrangeAttributeColumns(QStringList&) override {}
    bool canDeleteFile(const TRVStudio::AFileRecord&, const QMap<QString, QString>&, const QStringList&) override
    {
        return true;
    }

private:
    int* mEnds;
};

// Builds a fault that answers a request with the given status and body and leaves every other
// field of the fault at its default. The body is "{}" unless one is given.
ls::Fault statusFault(int status, const std::string& body = "{}")
{
    ls::Fault fault;
    fault.status = status;
    fault.body = body;
    return fault;
}

} // namespace

class WorldTest : public QObject
{
    Q_OBJECT

private:
    CloudTest::ServiceFixture mFixture;
    QTemporaryDir mBin;
    std::unique_ptr<TrvTest::CommandStandIn> mBrowser;
    std::unique_ptr<ACloudWorld> mWorld;
    // Watches the world's loginDone. cleanup resets it before the world it watches.
    std::unique_ptr<QSignalSpy> mDone;

    // The addresses the browser stand-in was given, one run each.
    QStringList opened() const
    {
        QStringList addresses;
        for (const QStringList& run : mBrowser->calls())
            addresses << run.join(QLatin1Char(' '));
        return addresses;
    }

    // The status argument of each loginDone so far, in order. Comparing the whole list checks both
    // how many there were and their values.
    QList<int> doneStatuses() const
    {
        QList<int> statuses;
        for (const QList<QVariant>& call : *mDone)
            statuses << call.at(0).toInt();
        return statuses;
    }

    // A workspace list asked for after the login ended, and answered: any loginDone it
    // could cause has come by then.
    void settle()
    {
        // The spy is made before the query, so an answer that comes at once is still counted. The
        // wait expects exactly one answer.
        QSignalSpy lists(mWorld->getZCloudManager(), SIGNAL(queryAllWorkspaceFinished(bool)));
        mWorld->getZCloudManager()->queryAllWorkspace(false);
        QTRY_COMPARE_WITH_TIMEOUT(lists.count(), 1, kWait);
    }

private slots:
    void initTestCase()
    {
        // The service must be running before any world talks to it. A failure here skips every
        // test.
        QVERIFY(mFixture.start());
        QVERIFY(mBin.isValid());
        // The browser: a stand-in that writes down each address it is given.
        mBrowser = std::make_unique<TrvTest::CommandStandIn>(mBin.path(), QStringLiteral("xdg-open"));
        QVERIFY(mBrowser->isValid());
        // With appending off, worlds made by the tests leave the application's style sheet alone.
        // Only everyWorldAppendsTheStyleSheet turns it on, and cleanup turns it off again.
        ACloudWorld::setDefaultStyleEnabled(false);
    }

    void init()
    {
        mWorld = std::make_unique<ACloudWorld>();
        mDone = std::make_unique<QSignalSpy>(mWorld.get(), SIGNAL(loginDone(int)));
        // Clearing the request log lets emptyTokenIsRefusedAtOnce check that its world sent
        // nothing at all.
        mFixture.service->clearRequests();
        // Without this, an address opened by an earlier test would still be counted by opened().
        QFile::remove(mBin.filePath(QStringLiteral("xdg-open.calls")));
    }

    void cleanup()
    {
        mDone.reset();
        mWorld.reset();
        // Without this, faults added by a test would still answer requests in the next one.
        mFixture.service->clearFaults();
        ACloudWorld::setDefaultStyleEnabled(false);
    }

    void cleanupTestCase()
    {
        mBrowser.reset();
        mFixture.service.reset();
    }

    void passwordLogin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("alice") << QStringLiteral("alice") << QStringLiteral("alice-pass") << 0;
        // A wrong password and an unknown user both end with status 2, so the world does not tell
        // the two apart.
        QTest::newRow("wrong password") << QStringLiteral("alice") << QStringLiteral("wrong") << 2;
        QTest::newRow("unknown user") << QStringLiteral("carol") << QStringLiteral("alice-pass") << 2;
    }

    void passwordLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        mWorld->login(user, password);
        // The wait ends at the first loginDone. The later comparisons show there was no second
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        QCOMPARE(doneStatuses(), QList<int>{status});
        if (status == 0) {
            // Status 0 comes only after the workspace list has been read. The fixture's account
            // has three workspaces.
            QCOMPARE(mWorld->getZCloudManager()->getWorkspaces()->size(), 3);
            // A later workspace list (a refresh) passes the world by.
            settle();
        }
        // For the refused rows this repeats the check at once. For alice it follows settle, so a
        // refresh that emitted loginDone again would show up here.
        QCOMPARE(doneStatuses(), QList<int>{status});
    }

    void loginStatusIsWorded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("done");
        // Status 0 emits nothing yet. 204 ends the login with 2, and any other value, 99 here,
        // ends it with 1.
        QTest::newRow("accepted: the workspace list decides") << 0 << QList<int>();
        QTest::newRow("authentication required") << 204 << QList<int>{2};
        QTest::newRow("other failure") << 99 << QList<int>{1};
    }

    void loginStatusIsWorded()
    {
        QFETCH(int, status);
        QFETCH(QList<int>, done);
        // The manager's signal is emitted by hand, so the world reacts without any request to the
        // service and the check needs no wait.
        emit mWorld->getZCloudManager()->loginFinished(status);
        QCOMPARE(doneStatuses(), done);
        if (status == 0) {
            // The pending login ends with the next workspace list, a failed one refused.
            emit mWorld->getZCloudManager()->queryAllWorkspaceFinished(false);
            // A failed list after an accepted login gives 2. The successful list that follows adds
            // nothing, because the login has already ended.
            QCOMPARE(doneStatuses(), QList<int>{2});
            emit mWorld->getZCloudManager()->queryAllWorkspaceFinished(true);
            QCOMPARE(doneStatuses(), QList<int>{2});
        }
    }

    void unreadableUserEndsTheLoginOnce_data()
    {
        QTest::addColumn<bool>("byToken");
        QTest::newRow("password") << false;
        QTest::newRow("token") << true;
    }

    void unreadableUserEndsTheLoginOnce()
    {
        QFETCH(bool, byToken);
        // Every request for the user information now fails with 500, whichever way the user signs
        // in.
        mFixture.service->addFault("GET", "/account/userinfo", statusFault(500, R"({"error":"down"})"));
        if (byToken)
            mWorld->initLoginInfo(mFixture.token(), QString());
        else
            mWorld->login(QStringLiteral("alice"), QStringLiteral("alice-pass"));
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        // A failed read of the user information ends the login with 1, the same status as the
        // "other failure" row of loginStatusIsWorded.
        QCOMPARE(doneStatuses(), QList<int>{1});
        // A workspace list asked for after the end still brings no second loginDone.
        settle();
        QCOMPARE(doneStatuses(), QList<int>{1});
    }

    void refusedTokenEndsTheLoginRefused()
    {
        // loginByToken is emitted inside initLoginInfo itself, so the spy must exist before the
        // call, and it counts the signal with no wait.
        QSignalSpy byToken(mWorld.get(), SIGNAL(loginByToken()));
        mWorld->initLoginInfo(QStringLiteral("not-a-token"), QString());
        QCOMPARE(byToken.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        // A token the service does not accept ends the login with 2, the same status as a wrong
        // password.
        QCOMPARE(doneStatuses(), QList<int>{2});
    }

    void tokenLoginOpensTheWorkspaceItNames_data()
    {
        QTest::addColumn<bool>("secondListLate");
        QTest::newRow("lists in any order") << false;
        // The manager's own list, which replaces the workspaces and picks the default one
        // afresh, comes long after the first: the login ends with it, on the named workspace.
        QTest::newRow("manager's list long after the first") << true;
    }

    void tokenLoginOpensTheWorkspaceItNames()
    {
        QFETCH(bool, secondListLate);
        // Only the late row adds faults. The other row leaves the order of the two lists to the
        // service.
        if (secondListLate) {
            // The first list passes; the next one is held until the test lets it go.
            ls::Fault held;
            // Twice the wait time, so the held reply outlasts every QTRY wait and arrives only
            // after endDelays.
            held.delayMs = 2 * kWait;
            held.times = 1;
            mFixture.service->addFault("GET", "/v3/ws/", held);
            ls::Fault pass;
            pass.times = 1;
            mFixture.service->addFault("GET", "/v3/ws/", pass);
        }
        // The guard releases the held reply on any exit, including a failed QTRY that returns
        // early, so no request stays held past this test.
        const auto release = qScopeGuard([this] { mFixture.service->endDelays(); });
        TRVController::BZCloudManager* manager = mWorld->getZCloudManager();
        QString activeAtDone;
        // Reads the active workspace at the moment loginDone fires, because a later workspace list
        // could change it before the checks below.
        connect(mWorld.get(), &ACloudWorld::loginDone, this, [&activeAtDone, manager](int) {
            activeAtDone = manager->getActiveWorkspace() ? manager->getActiveWorkspace()->getName() : QString();
        });
        // Made before initLoginInfo so that both lists are counted.
        QSignalSpy lists(manager, SIGNAL(queryAllWorkspaceFinished(bool)));
        mWorld->initLoginInfo(mFixture.token(), mFixture.wsId("Project Space"));
        if (secondListLate) {
            // With the first list in and the second held, the login must still be open. It ends
            // only with the list the manager asked for itself.
            QTRY_COMPARE_WITH_TIMEOUT(lists.count(), 1, kWait);
            QCOMPARE(mDone->count(), 0);
            mFixture.service->endDelays();
        }
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        QCOMPARE(doneStatuses(), QList<int>{0});
        // The named workspace was already active when loginDone fired, not chosen afterwards.
        QCOMPARE(activeAtDone, QStringLiteral("Project Space"));
        // Both lists have come: the manager's own list after the user information is no
        // second word.
        QCOMPARE(lists.count(), 2);
        // A third list, asked for after the end, still leaves a single loginDone.
        settle();
        QCOMPARE(doneStatuses(), QList<int>{0});
    }

    void emptyTokenIsRefusedAtOnce()
    {
        QSignalSpy byToken(mWorld.get(), SIGNAL(loginByToken()));
        // An empty token is refused before any work is done: loginDone(2) is emitted inside the
        // call, loginByToken never fires, no token is stored and the service gets no request,
        // which init's clearRequests makes countable.
        mWorld->initLoginInfo(QString(), mFixture.wsId("Project Space"));
        QCOMPARE(doneStatuses(), QList<int>{2});
        QCOMPARE(byToken.count(), 0);
        QVERIFY(!mWorld->getZCloudManager()->getToken());
        QCOMPARE(mFixture.service->requests().size(), size_t(0));
    }

    void accountPageOpensSignedIn_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("encoded");
        // Each row pairs a page address with its percent-encoded form. ':' becomes %3A, '/' %2F
        // and a space %20, and '?', '=' and '&' are escaped too, so the target cannot break the
        // outer query. Non-ASCII characters become their UTF-8 bytes in %XX form.
        QTest::newRow("space") << QStringLiteral("https://www.example.com/my docs")
                               << QStringLiteral("https%3A%2F%2Fwww.example.com%2Fmy%20docs");
        QTest::newRow("ampersand") << QStringLiteral("https://www.example.com/p?a=1&b=2")
                                   << QStringLiteral("https%3A%2F%2Fwww.example.com%2Fp%3Fa%3D1%26b%3D2");
        QTest::newRow("chinese") << QStringLiteral("https://www.example.com/中文")
                                 << QStringLiteral("https%3A%2F%2Fwww.example.com%2F%E4%B8%AD%E6%96%87");
    }

    void accountPageOpensSignedIn()
    {
        QFETCH(QString, target);
        QFETCH(QString, encoded);
        // The old value is kept so the host can be put back once the browser has been reached.
        const QByteArray savedHost = qgetenv("TRV_ACCOUNT_HOST");
        // The signed-in address is built on this host and port, as the expected address below
        // shows.
        qputenv("TRV_ACCOUNT_HOST", "accounts.example.test:8443");
        // The login token is answered with status 200 and a body holding '+', '/', '=' and '&'.
        // The expected address shows each one escaped as %2B, %2F, %3D and %26 where the token
        // enters the query.
        mFixture.service->addFault("GET", "/account/login_token", statusFault(200, "a+b/c=&d"));
        // An account page needs a finished login, so the test waits for loginDone before asking
        // for one.
        mWorld->initLoginInfo(mFixture.token(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        mWorld->jumpLinkByToken(target);
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, kWait);
        qputenv("TRV_ACCOUNT_HOST", savedHost);
        // One argument: the address, exactly.
        QCOMPARE(mBrowser->calls().first(),
                 QStringList(QStringLiteral("https://accounts.example.test:8443/tokenLogin?token=a%2Bb%2Fc%3D%26d"
                                            "&target_url=")
                             + encoded));
    }

    void refusedLoginTokenOpensNothing()
    {
        // Signs in first, as accountPageOpensSignedIn does.
        mWorld->initLoginInfo(mFixture.token(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(mDone->count(), 1, kWait);
        // Spies on the result of the token query; its first argument tells whether a token came
        // back.
        QSignalSpy tokens(mWorld->getZCloudManager(),
                          SIGNAL(queryTargetLoginTokenFinished(bool, QString, QString)));
        // Refused, not unauthorised: a 401 would end the session itself.
        mFixture.service->addFault("GET", "/account/login_token", statusFault(403));
        mWorld->jumpLinkByToken(QStringLiteral("https://www.example.com/refused"));
        QTRY_COMPARE_WITH_TIMEOUT(tokens.count(), 1, kWait);
        // The query reports failure, and no page is opened for it.
        QCOMPARE(tokens.at(0).at(0).toBool(), false);
        // A page asked for afterwards is the only one the browser gets.
        mFixture.service->clearFaults();
        mWorld->jumpLinkByToken(QStringLiteral("https://www.example.com/accepted"));
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, kWait);
        // The refused page never reached the browser: the first and only address opened is the
        // accepted one.
        QVERIFY(opened().first().endsWith(QLatin1String("accepted")));
    }

    void propertySetterIsOwned()
    {
        int firstEnds = 0;
        int secondEnds = 0;
        auto* first = new CountingSetter(&firstEnds);
        mWorld->setFilePropertySettingHelper(first);
        // Setting the same helper again keeps it alive. The world does not delete the object it
        // already holds.
        mWorld->setFilePropertySettingHelper(first);
        QCOMPARE(firstEnds, 0);
        QCOMPARE(mWorld->getFilePropertySettingHelper(), first);
        // Replacing the helper deletes the old one at once.
        mWorld->setFilePropertySettingHelper(new CountingSetter(&secondEnds));
        QCOMPARE(firstEnds, 1);
        QCOMPARE(secondEnds, 0);
        // Destroying the world deletes the helper it held last.
        mWorld.reset();
        QCOMPARE(secondEnds, 1);
    }

    void everyWorldAppendsTheStyleSheet()
    {
        // The same sheet text the world appends, read from the resources so the expected value
        // follows any change to the file.
        QFile sheet(QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(sheet.readAll());
        // A known starting sheet, so the appended text can be checked exactly at the end.
        qApp->setStyleSheet(QStringLiteral("QWidget { color: black; }"));
        ACloudWorld::setDefaultStyleEnabled(true);
        {
            // Each world appends the text once when it is made. Destroying the worlds takes
            // nothing away, so two worlds leave the text twice.
            ACloudWorld first;
            ACloudWorld second;
        }
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: black; }") + text + text);
        ACloudWorld::setDefaultStyleEnabled(false);
        // With appending turned off, a new world leaves the sheet as it is.
        ACloudWorld third;
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: black; }") + text + text);
        // The application's sheet is cleared so later tests start without it.
        qApp->setStyleSheet(QString());
    }

    void dataLocationReachesBothStores()
    {
        const QString saved = TRVCommon::ApplicationSettings::appDataLocation();
        QTemporaryDir dir;
        // The trailing slash is dropped: ".../Data/" is stored by AConfiguration as ".../Data",
        // and ApplicationSettings gets a path under the same directory.
        ACloudWorld::setDataLocation(dir.path() + QStringLiteral("/Data/"));
        QCOMPARE(TRVStudio::AConfiguration::getAppCustomDataLocation(), dir.path() + QStringLiteral("/Data"));
        QVERIFY(TRVCommon::ApplicationSettings::appDataLocation().startsWith(dir.path() + QStringLiteral("/Data")));
        // Clearing the location and restoring the saved setting keep later tests on their own data
        // location.
        ACloudWorld::setDataLocation(QString());
        TRVCommon::ApplicationSettings::setAppCustomDataLocation(saved);
    }
};

TRV_TEST_MAIN(WorldTest)
#include "tst_world.moc"
