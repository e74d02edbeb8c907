#pragma once

#include <QSet>
#include <QString>
#include <QTime>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The backup settings: where backups go, whether and when they run by themselves, and
// which workspaces they cover. It holds values only; the backup scheduler starts runs.
class BFileBackupManager {
public:
    BFileBackupManager();
    BFileBackupManager(const BFileBackupManager&) = default;
    BFileBackupManager& operator=(const BFileBackupManager&) = default;
    virtual ~BFileBackupManager() = default;

    void init();

    void setBackupDir(const QString& dir);
    QString getBackupDir() const { return mBackupDir; }

    void setAutoBackup(bool autoBackup) { mAutoBackup = autoBackup; }
    bool isAutoBackup() const { return mAutoBackup; }

    // An invalid time is ignored.
    void setAutoBackupTime(const QTime& time);
    QTime getAutoBackupTime() const { return mAutoBackupTime; }

    // An empty id is ignored.
    void addWorkspaceIdToBackup(const QString& workspaceId);
    void addWorkspaceIdsToBackup(const QSet<QString>& workspaceIds);
    void removeWorkspaceIdToBackup(const QString& workspaceId);
    QSet<QString> getWorkspaceIdsToBackup() const { return mWorkspaceIds; }

    // Runs belong to the scheduler; these hold no run of their own.
    bool isBackuping() const { return false; }
    void startBackupImmediately() {}
    void stopBackup() {}

    static QTime defaultAutoBackupTime() { return QTime(23, 0, 0, 0); }

private:
    QString mBackupDir;
    bool mAutoBackup = false;
    QTime mAutoBackupTime = defaultAutoBackupTime();
    QSet<QString> mWorkspaceIds;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
