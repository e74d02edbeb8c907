#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVController {
class BFileBackupWorker;
}
namespace TRVStudio {

class ACloudWorld;

// The signed-in user's backup settings and the backup runs: a daily run at the chosen
// hour while automatic backup is on, or a run on demand. One run at a time: a second
// start while a run is under way does nothing. GUI thread only.
class ASyncManager : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit ASyncManager(ACloudWorld* world, QObject* parent = nullptr);
    // Stops a run under way and waits (bounded) for its thread.
    ~ASyncManager() override;

    QString getCurrentSelectWorkspaceId() const { return mSelectedWorkspaceId; }
    void setCurrentSelectWorkspaceId(const QString& workspaceId) { mSelectedWorkspaceId = workspaceId; }

    QString getSyncPath() const;
    void setSyncPath(const QString& path);

    void addWorkspaceSyncPath(const QString& workspaceId, const QString& path);
    QString GetWorkspaceSyncPath(const QString& workspaceId) const;

    QStringList getSyncWorkspaces() const;
    void setSyncWorkspaces(const QStringList& workspaceIds);

    bool isAutoSync() const;
    void setAutoSync(bool autoSync);

    int getDailySyncTime() const;
    void setDailySyncTime(int hour);

    QString getLastSyncTime() const;
    void setLastSyncTime(const QString& time);

    void updateSyncTimer();

    void startSync();
    void stopSync();
    bool isSyncing() const { return mSyncing; }

    // The local time the scheduler goes by; the system clock unless replaced.
    void setClock(Clock clock);

    // How long the destructor waits for a stopped run's thread.
    static const int STOP_WAIT_MS = 30000;

signals:
    void syncStarted();
    void syncFinished(bool success);

public slots:
    void slotSyncTimerTriggered();
    void slotBackupFinished(bool success);

private:
    QString userId() const;
    QDateTime now() const;
    void armTimerFor(const QDateTime& from, const QDateTime& target);

    ACloudWorld* mWorld = nullptr;
    QTimer* mSyncTimer = nullptr;
    QPointer<TRVController::BFileBackupWorker> mWorker;
    bool mSyncing = false;
    QString mSelectedWorkspaceId;
    QMap<QString, QString> mWorkspaceSyncPaths;
    Clock mClock;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
