// The backup scheduler: when its single-shot timer is armed, what a firing arms next,
// the settings it keeps per user, and real runs of a signed-in user against the local
// service (success, stop, overlap, no sign-in, the scheduler going away mid-run).
#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "BFileBackupWorker.h"
#include "BZCloudManager.h"
#include "CloudFixture.h"
#include "MUser.h"
#include "Sync/ASyncManager.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace Brevik::Pav;
using TRVController::BFileBackupWorker;
using TRVStudio::ACloudWorld;
using TRVStudio::AConfiguration;
using TRVStudio::ASyncManager;
using TrvTest::waitUntil;
namespace ls = corvela::localservice;

namespace {

// Upper bound in milliseconds for every wait in this file. The held root listing is delayed for
// twice this, so it outlasts any wait a test makes.
const int kWait = 60000;

// Parses only the fixed "yyyy-MM-dd hh:mm:ss.zzz" form. Text without the milliseconds part yields
// an invalid QDateTime, so every literal passed here carries them.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Converts minutes to milliseconds, the unit QTimer::interval reports. For example, minutes(30) is
// 1,800,000.
qint64 minutes(qint64 m)
{
    return m * 60 * 1000;
}

} // namespace

// Signs one user in once for the whole case and builds a fresh ASyncManager for each test
// function. Its clock is injected to read mNow, so the timer arithmetic depends only on the value
// a test sets.
class SyncManagerTest : public QObject
{
    Q_OBJECT

private:
    // Local service the world signs in against; faults and held requests are set on it per test.
    CloudTest::ServiceFixture mFixture;
    // Holds the XDG data and cache folders, the settings location and every backup folder, so
    // nothing outside it is touched.
    QTemporaryDir mDir;
    std::unique_ptr<ACloudWorld> mWorld;
    // Created in init and destroyed in cleanup, so each test starts with a scheduler that has no
    // timer armed and no run.
    std::unique_ptr<ASyncManager> mSync;
    // The time the scheduler's clock returns; tests move it to choose what "now" is when the timer
    // is armed or fires.
    QDateTime mNow;
    // Numbers the backup folders backup1, backup2, … so no run writes into a folder an earlier
    // test filled.
    int mCounter = 0;

    // First QTimer child of the scheduler; the tests treat it as the single-shot timer that
    // schedules the daily run.
    QTimer* timer() const { return mSync->findChild<QTimer*>(); }

    QString rootListing(const QString& workspaceId) const
    {
        // Route the service answers for listing a workspace root; used as the key when a fault is
        // attached to that listing.
        return QStringLiteral("/document/api/id/file/") + workspaceId;
    }

    // The team workspace chosen, into a fresh folder of its own.
    QString chooseTeamSpace()
    {
        // Selects exactly one workspace and gives it its own backup folder; the returned path is
        // where that run's files land.
        const QString team = mFixture.wsId("Team Space");
        const QString folder = mDir.filePath(QStringLiteral("backup%1").arg(++mCounter));
        mSync->setSyncWorkspaces({team});
        mSync->addWorkspaceSyncPath(team, folder);
        return folder;
    }

    // The run's listing of the Team Space root is held until the test ends.
    void stallRootListing()
    {
        ls::Fault held;
        // Twice kWait, so the held request outlasts every wait; it is released only by endDelays
        // in cleanup. Only the first matching request is held.
        held.delayMs = 2 * kWait;
        held.times = 1;
        mFixture.service->addFault("GET", rootListing(mFixture.wsId("Team Space")).toStdString(), held);
    }

    // The service holds that listing: the run is under way for certain.
    bool rootListingHeld() const
    {
        // Exactly one held request means the run's worker has reached the network and is blocked
        // there, not merely queued.
        return waitUntil([this] { return mFixture.service->heldRequests() == 1; }, kWait);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // Set before the fixture starts and the world is built, so their data and cache paths fall
        // inside the temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.filePath(QStringLiteral("share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.filePath(QStringLiteral("cache"))));
        QVERIFY(mFixture.start());
        AConfiguration::setAppCustomDataLocation(mDir.filePath(QStringLiteral("settings")));
        ACloudWorld::setDefaultStyleEnabled(false);
        mWorld = std::make_unique<ACloudWorld>();
        // Connected before login is called, so a loginDone emitted during the call is still
        // counted. The test expects code 0 as its argument.
        QSignalSpy done(mWorld.get(), SIGNAL(loginDone(int)));
        mWorld->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(done.at(0).at(0).toInt(), 0);
        QVERIFY(mWorld->getZCloudManager()->getCurrentUser());
    }

    void init()
    {
        // Every test starts from the same clock value; the timer tests change mNow before arming.
        mNow = at("2026-03-02 08:30:00.000");
        mSync = std::make_unique<ASyncManager>(mWorld.get());
        mSync->setClock([this] { return mNow; });
        // Faults and recorded requests from an earlier test are dropped, so they cannot act on
        // this one.
        mFixture.service->clearFaults();
        mFixture.service->clearRequests();
    }

    void cleanup()
    {
        // The scheduler goes first; then the faults are cleared and held requests released.
        // Flushing DeferredDelete removes objects that were scheduled for deletion before the next
        // test builds a new scheduler.
        mSync.reset();
        mFixture.service->clearFaults();
        mFixture.service->endDelays();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        // The world is released while the service still runs, and only then is the service shut
        // down.
        mWorld.reset();
        mFixture.service.reset();
    }

    // Runs first: the user's settings are still untouched.
    void defaultsOfANewUser()
    {
        QCOMPARE(mSync->isAutoSync(), false);
        QCOMPARE(mSync->getDailySyncTime(), 0);
        // "-" is the text the scheduler returns when no run has been recorded for the user.
        QCOMPARE(mSync->getLastSyncTime(), QStringLiteral("-"));
        QCOMPARE(mSync->getSyncPath(), QString());
        QVERIFY(!timer()->isActive());
    }

    void settingsAreKeptPerUser()
    {
        const QString userId = mWorld->getZCloudManager()->getCurrentUser()->getId();
        // The stored value is split on ';' with empty parts dropped: "a;;b;" reads back as ["a",
        // "b"].
        AConfiguration::setUserValue(AConfiguration::syncWorkspaces(), QStringLiteral("a;;b;"), userId);
        QCOMPARE(mSync->getSyncWorkspaces(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // No workspace selected: no folder, whatever is stored.
        AConfiguration::setUserValue(QStringLiteral("SyncDirectory-"), QStringLiteral("/somewhere"), userId);
        // The path is read per selected workspace; with none selected, a value stored under the
        // bare "SyncDirectory-" key is not returned.
        QCOMPARE(mSync->getSyncPath(), QString());
        mSync->setCurrentSelectWorkspaceId(QStringLiteral("ws1"));
        // Stored under "SyncDirectory-" plus the selected id for the signed-in user, as the next
        // check reads back.
        mSync->setSyncPath(QStringLiteral("/backups/ws1"));
        QCOMPARE(AConfiguration::getUserValue(QStringLiteral("SyncDirectory-ws1"), QString(), userId).toString(),
                 QStringLiteral("/backups/ws1"));
        QCOMPARE(mSync->getSyncPath(), QStringLiteral("/backups/ws1"));
    }

    void timerIsArmedForTheNextHour_data()
    {
        // Each row gives the clock, the daily hour, whether auto sync is on, and the expected
        // interval in milliseconds.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<qint64>("interval"); // -1: stopped
        QTest::newRow("08:30, hour 9") << at("2026-03-02 08:30:00.000") << 9 << true << minutes(30);
        // 09:00 has already passed at 10:15, so the next firing is tomorrow: 24h − 1h15m = 22h45m.
        QTest::newRow("10:15, hour 9") << at("2026-03-02 10:15:00.000") << 9 << true << minutes(22 * 60 + 45);
        // Exactly on the hour counts as now: the interval is 0, not a full day.
        QTest::newRow("exactly 09:00") << at("2026-03-02 09:00:00.000") << 9 << true << qint64(0);
        // One millisecond late misses today's hour, so the interval is 86,400,000 − 1 ms.
        QTest::newRow("a millisecond past") << at("2026-03-02 09:00:00.001") << 9 << true
                                            << minutes(24 * 60) - 1;
        // Hour 0 wraps past midnight: from 23:59 the next 00:00 is one minute away.
        QTest::newRow("23:59, hour 0") << at("2026-03-02 23:59:00.000") << 0 << true << minutes(1);
        QTest::newRow("off") << at("2026-03-02 08:30:00.000") << 9 << false << qint64(-1);
    }

    void timerIsArmedForTheNextHour()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, hour);
        QFETCH(bool, autoSync);
        QFETCH(qint64, interval);
        mNow = now;
        mSync->setDailySyncTime(hour);
        mSync->setAutoSync(autoSync);
        // The timer is armed only when auto sync is on, which here is exactly the rows with a
        // non-negative interval.
        QCOMPARE(timer()->isActive(), interval >= 0);
        if (interval >= 0) {
            QVERIFY(timer()->isSingleShot());
            QCOMPARE(qint64(timer()->interval()), interval);
        }
        // Turning auto sync off must stop an armed timer, and it leaves the scheduler quiet for
        // the next row.
        mSync->setAutoSync(false);
        QVERIFY(!timer()->isActive());
    }

    void changingTheHourRearms()
    {
        mSync->setDailySyncTime(9);
        mSync->setAutoSync(true);
        QCOMPARE(qint64(timer()->interval()), minutes(30));
        // The clock moves to 08:40; setting hour 11 must rearm from the new time, giving 2h20m
        // rather than keep the old 30 minutes.
        mNow = mNow.addSecs(10 * 60);
        mSync->setDailySyncTime(11);
        QVERIFY(timer()->isActive());
        QCOMPARE(qint64(timer()->interval()), minutes(2 * 60 + 20));
        mSync->setAutoSync(false);
    }

    void firingArmsTheNextDay_data()
    {
        QTest::addColumn<QDateTime>("firedAt");
        QTest::newRow("on time") << at("2026-03-02 09:00:00.000");
        // A timer may fire slightly early. At 08:59:59.600 the firing still belongs to today, so
        // the next one must be tomorrow's 09:00 and not 400 ms away.
        QTest::newRow("400 ms early") << at("2026-03-02 08:59:59.600");
        QTest::newRow("late") << at("2026-03-02 09:00:01.000");
    }

    void firingArmsTheNextDay()
    {
        QFETCH(QDateTime, firedAt);
        mSync->setDailySyncTime(9);
        mSync->setAutoSync(true);
        // No workspace is selected, so the run the firing starts has nothing to back up and
        // finishes straight away.
        mSync->setSyncWorkspaces({});
        QSignalSpy finished(mSync.get(), SIGNAL(syncFinished(bool)));
        mNow = firedAt;
        // Calls the slot by name, directly, as if the timer had expired; the slot must stay
        // invokable under this name.
        QMetaObject::invokeMethod(mSync.get(), "slotSyncTimerTriggered");
        QVERIFY(timer()->isActive());
        // For every row, the firing time plus the new interval lands on the next day's 09:00. For
        // example, 08:59:59.600 plus 86,400,400 ms.
        QCOMPARE(firedAt.addMSecs(timer()->interval()), at("2026-03-03 09:00:00.000"));
        // The firing started a run (nothing chosen: it ends at once).
        QVERIFY(mSync->isSyncing());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
        mSync->setAutoSync(false);
    }

    void successfulRunRecordsItsEnd()
    {
        const QString folder = chooseTeamSpace();
        QSignalSpy started(mSync.get(), SIGNAL(syncStarted()));
        QSignalSpy finished(mSync.get(), SIGNAL(syncFinished(bool)));
        mNow = at("2026-03-02 09:00:05.000");
        mSync->startSync();
        QCOMPARE(started.count(), 1);
        QVERIFY(mSync->isSyncing());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!mSync->isSyncing());
        // Taken from the injected clock at 09:00:05 and shown to the second, without milliseconds.
        QCOMPARE(mSync->getLastSyncTime(), QStringLiteral("2026-03-02 09:00:05"));
        // The chosen folder mirrors the workspace's remote tree, down to a file in the service's
        // sample data.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Documents/Reports/2023/q1.txt")));
    }

    void stoppedRunIsNoSuccess()
    {
        // Captured before the run, so the check at the end shows a stopped run records no time.
        const QString before = mSync->getLastSyncTime();
        chooseTeamSpace();
        stallRootListing();
        QSignalSpy started(mSync.get(), SIGNAL(syncStarted()));
        QSignalSpy finished(mSync.get(), SIGNAL(syncFinished(bool)));
        mNow = at("2026-03-04 09:00:00.000");
        mSync->startSync();
        // Stopping only after the listing is held makes sure the stop meets a running worker, not
        // one that has not yet begun.
        QVERIFY(rootListingHeld());

        // A second start while the run is under way starts nothing.
        mSync->startSync();
        QCOMPARE(started.count(), 1);
        // Exactly one worker child exists, so the second start created none.
        QCOMPARE(mSync->findChildren<BFileBackupWorker*>().size(), 1);

        mSync->stopSync();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
        // A stopped run reports false, and the last sync time is left as it was.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!mSync->isSyncing());
        QCOMPARE(mSync->getLastSyncTime(), before);
        QCOMPARE(started.count(), 1);
    }

    void withoutSignInNothingStarts()
    {
        // This world never signs in, so the scheduler has no current user to back up for.
        ACloudWorld signedOut;
        ASyncManager sync(&signedOut);
        QSignalSpy started(&sync, SIGNAL(syncStarted()));
        QSignalSpy finished(&sync, SIGNAL(syncFinished(bool)));
        sync.startSync();
        QVERIFY(!sync.isSyncing());
        QVERIFY(sync.findChildren<BFileBackupWorker*>().isEmpty());
        // Lets any queued emission be delivered before the spies are counted, so a deferred
        // syncStarted or syncFinished would show up.
        QCoreApplication::processEvents();
        QCOMPARE(started.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    void destroyingTheSchedulerEndsItsRun()
    {
        chooseTeamSpace();
        stallRootListing();
        mSync->startSync();
        // QPointer turns null when the worker object is deleted, which is how its deletion is
        // observed below.
        QPointer<BFileBackupWorker> worker = mSync->findChild<BFileBackupWorker*>();
        QVERIFY(worker);
        QVERIFY(rootListingHeld());
        QVERIFY(worker->isRunning());
        // No events are processed between this reset and the check, so the scheduler's destructor
        // itself must end the held worker thread and delete the worker.
        mSync.reset();
        // Ended and gone with its scheduler: a running thread cannot be deleted.
        QVERIFY(worker.isNull());
    }
};

TRV_TEST_MAIN(SyncManagerTest)
#include "tst_syncmanager.moc"
