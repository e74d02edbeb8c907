#include "ASyncManager.h"

#include "ACloudWorld.h"
#include "AConfiguration.h"

#include "BFileBackupWorker.h"
#include "BZCloudManager.h"
#include "MToken.h"
#include "MUser.h"

#include <QSet>
#include <QTime>
#include <QTimer>

#include <limits>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BFileBackupWorker;
using TRVController::BZCloudManager;

namespace {

const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// A firing this close before its hour still counts as that hour's run: the system may
// wake a long timer a little early.
const qint64 kEarlyFiringSlackSecs = 60;

// The first h:00:00.000 (local time) at or after t.
QDateTime nextRunAt(const QDateTime& t, int hour)
{
    QDateTime target(t.date(), QTime(hour, 0));
    if (target < t)
        target = QDateTime(t.date().addDays(1), QTime(hour, 0));
    return target;
}

int clampedHour(int hour)
{
    return qBound(0, hour, 23);
}

} // namespace

ASyncManager::ASyncManager(ACloudWorld* world, QObject* parent)
    : QObject(parent)
    , mWorld(world)
    , mSyncTimer(new QTimer(this))
    , mClock([] { return QDateTime::currentDateTime(); })
{
    // Each firing arms the next one: a repeating timer would keep its first interval.
    mSyncTimer->setSingleShot(true);
    mSyncTimer->setTimerType(Qt::PreciseTimer);
    connect(mSyncTimer, SIGNAL(timeout()), this, SLOT(slotSyncTimerTriggered()));
}

ASyncManager::~ASyncManager()
{
    mSyncTimer->stop();
    BFileBackupWorker* worker = mWorker.data();
    if (!worker)
        return;
    // No run may outlive its scheduler or overlap the next one's.
    disconnect(worker, nullptr, this, nullptr);
    worker->exit(0);
    if (!worker->wait(STOP_WAIT_MS)) {
        // Still running: it must not be deleted with us; it deletes itself when it ends.
        worker->setParent(nullptr);
    }
}

QString ASyncManager::userId() const
{
    BZCloudManager* manager = mWorld ? mWorld->getZCloudManager() : nullptr;
    if (!manager || !manager->getCurrentUser())
        return QString();
    return manager->getCurrentUser()->getId();
}

QDateTime ASyncManager::now() const
{
    return mClock();
}

void ASyncManager::setClock(Clock clock)
{
    if (clock)
        mClock = std::move(clock);
}

QString ASyncManager::getSyncPath() const
{
    if (mSelectedWorkspaceId.isEmpty())
        return QString();
    const QString key = AConfiguration::syncDirectory() + QLatin1Char('-') + mSelectedWorkspaceId;
    return AConfiguration::getUserValue(key, QString(), userId()).toString();
}

void ASyncManager::setSyncPath(const QString& path)
{
    const QString key = AConfiguration::syncDirectory() + QLatin1Char('-') + mSelectedWorkspaceId;
    AConfiguration::setUserValue(key, path, userId());
}

void ASyncManager::addWorkspaceSyncPath(const QString& workspaceId, const QString& path)
{
    mWorkspaceSyncPaths.insert(workspaceId, path);
}

QString ASyncManager::GetWorkspaceSyncPath(const QString& workspaceId) const
{
    return mWorkspaceSyncPaths.value(workspaceId);
}

QStringList ASyncManager::getSyncWorkspaces() const
{
    const QString joined = AConfiguration::getUserValue(AConfiguration::syncWorkspaces(), QString(), userId()).toString();
    return joined.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void ASyncManager::setSyncWorkspaces(const QStringList& workspaceIds)
{
    AConfiguration::setUserValue(AConfiguration::syncWorkspaces(), workspaceIds.join(QLatin1Char(';')), userId());
}

bool ASyncManager::isAutoSync() const
{
    return AConfiguration::getUserValue(AConfiguration::syncAuto(), false, userId()).toBool();
}

void ASyncManager::setAutoSync(bool autoSync)
{
    AConfiguration::setUserValue(AConfiguration::syncAuto(), autoSync, userId());
    updateSyncTimer();
}

int ASyncManager::getDailySyncTime() const
{
    return AConfiguration::getUserValue(AConfiguration::syncAutoTime(), 0, userId()).toInt();
}

void ASyncManager::setDailySyncTime(int hour)
{
    AConfiguration::setUserValue(AConfiguration::syncAutoTime(), hour, userId());
    updateSyncTimer();
}

QString ASyncManager::getLastSyncTime() const
{
    return AConfiguration::getUserValue(AConfiguration::syncAutoLastTime(), QStringLiteral("-"), userId()).toString();
}

void ASyncManager::setLastSyncTime(const QString& time)
{
    AConfiguration::setUserValue(AConfiguration::syncAutoLastTime(), time, userId());
}

void ASyncManager::armTimerFor(const QDateTime& from, const QDateTime& target)
{
    // Local date-time arithmetic: a day with a clock change still fires at h:00.
    const qint64 interval = qMax<qint64>(0, from.msecsTo(target));
    mSyncTimer->start(static_cast<int>(qMin<qint64>(interval, std::numeric_limits<int>::max())));
}

void ASyncManager::updateSyncTimer()
{
    mSyncTimer->stop();
    if (!isAutoSync())
        return;
    const QDateTime current = now();
    armTimerFor(current, nextRunAt(current, clampedHour(getDailySyncTime())));
}

void ASyncManager::slotSyncTimerTriggered()
{
    mSyncTimer->stop();
    if (isAutoSync()) {
        // This firing is the run of its day, even when it came a little early.
        const QDateTime current = now();
        armTimerFor(current, nextRunAt(current.addSecs(kEarlyFiringSlackSecs), clampedHour(getDailySyncTime())));
    }
    // A run still under way when the hour comes covers that day.
    startSync();
}

void ASyncManager::startSync()
{
    if (mSyncing)
        return;
    BZCloudManager* manager = mWorld ? mWorld->getZCloudManager() : nullptr;
    if (!manager || !manager->getToken())
        return;

    mSyncing = true;
    emit syncStarted();

    const QStringList ids = getSyncWorkspaces();
    auto* worker = new BFileBackupWorker(userId(), manager->getToken()->getAccessToken(), getSyncPath(),
                                         QSet<QString>(ids.begin(), ids.end()));
    // Owned by us until it ends, so that destroying the scheduler can end the run first.
    worker->setParent(this);
    for (auto it = mWorkspaceSyncPaths.cbegin(); it != mWorkspaceSyncPaths.cend(); ++it)
        worker->addWorkspaceSyncPath(it.key(), it.value());
    mWorker = worker;
    connect(worker, SIGNAL(finished()), worker, SLOT(deleteLater()));
    connect(worker, SIGNAL(backupFinished(bool)), this, SLOT(slotBackupFinished(bool)));
    worker->start(QThread::InheritPriority);
}

void ASyncManager::stopSync()
{
    BFileBackupWorker* worker = mWorker.data();
    if (!worker)
        return;
    // Ends the run only; the worker reports how it ended (a stopped run is no success).
    worker->exit(0);
}

void ASyncManager::slotBackupFinished(bool success)
{
    if (success)
        setLastSyncTime(now().toString(QLatin1String(kTimeFormat)));
    mWorker.clear();
    mSyncing = false;
    emit syncFinished(success);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
