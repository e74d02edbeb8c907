/*
 * Implements the setters of the backup settings: the folder is passed through formatPath before it
 * is stored, and an invalid time or an empty single id is dropped.
 */
#include "BFileBackupManager.h"

#include <FileUtils.h>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::FileUtils;

BFileBackupManager::BFileBackupManager()
{
    init();
}

void BFileBackupManager::init()
{
    // Resets only the scheduling values; the backup folder and the workspace set are kept.
    mAutoBackup = false;
    mAutoBackupTime = defaultAutoBackupTime();
}

void BFileBackupManager::setBackupDir(const QString& dir)
{
    mBackupDir = FileUtils::formatPath(dir);
}

void BFileBackupManager::setAutoBackupTime(const QTime& time)
{
    if (time.isValid())
        mAutoBackupTime = time;
}

void BFileBackupManager::addWorkspaceIdToBackup(const QString& workspaceId)
{
    if (!workspaceId.isEmpty())
        mWorkspaceIds.insert(workspaceId);
}

void BFileBackupManager::addWorkspaceIdsToBackup(const QSet<QString>& workspaceIds)
{
    // The set ignores ids it already holds.
    mWorkspaceIds.unite(workspaceIds);
}

void BFileBackupManager::removeWorkspaceIdToBackup(const QString& workspaceId)
{
    // Removing an id that is not in the set changes nothing.
    mWorkspaceIds.remove(workspaceId);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
