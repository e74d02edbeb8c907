#include "BFileOpenManager.h"

#include "BZCloudManager.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BFileOpenManager::BFileOpenManager(BZCloudManager* manager)
    : mManager(manager)
    , mTransferQueue(false)
{
}

BFileOpenManager::~BFileOpenManager() = default;

void BFileOpenManager::setAccessToken(const QString& accessToken)
{
    mAccessToken = accessToken;
    mTransferQueue.setAccessToken(accessToken);
}

void BFileOpenManager::setUserId(const QString& userId, const QString& accessToken, const QString& userName)
{
    mTransferQueue.setUserId(userId, accessToken);
    mTransferQueue.setUserName(userName);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
