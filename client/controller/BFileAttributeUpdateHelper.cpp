#include "BFileAttributeUpdateHelper.h"

#include "BZCloudManager.h"

#include "FileUtils.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BFileAttributeUpdateHelper::BFileAttributeUpdateHelper(BZCloudManager* manager)
    : mManager(manager)
{
}

QString BFileAttributeUpdateHelper::generateUploadedFileKey(const QString& workspaceId, const QString& remotePath)
{
    return TRVCommon::FileUtils::concat(workspaceId, remotePath);
}

void BFileAttributeUpdateHelper::slotFileUploaded(const QString& workspaceId, const QString& remotePath)
{
    // Only uploads registered with attributes have anything to set.
    if (!mPendingAttributes.contains(generateUploadedFileKey(workspaceId, remotePath)))
        return;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
