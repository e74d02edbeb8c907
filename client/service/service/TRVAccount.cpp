/*
 * Four one-line forwards into AccountCore. No argument is checked, changed or stored here, so a
 * null handler or an empty token reaches AccountCore exactly as the caller passed it.
 */
#include "TRVAccount.h"

#include "AccountCore.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

void TRVAccount::Login(const QString& userName, const QString& password, INetworkReplyHandler* handler)
{
    TRVCore::AccountCore::login(userName, password, handler);
}

void TRVAccount::GetUserInfo(const QString& accessToken, INetworkReplyHandler* handler)
{
    TRVCore::AccountCore::getUserInfo(accessToken, handler);
}

void TRVAccount::GetLoginToken(const QString& accessToken, INetworkReplyHandler* handler)
{
    TRVCore::AccountCore::getLoginToken(accessToken, handler);
}

void TRVAccount::GetUserAvatar(const QString& accessToken, const QString& avatarUrl, INetworkReplyHandler* handler)
{
    // avatarUrl is passed on as given; this layer never looks at its scheme.
    TRVCore::AccountCore::getUserAvatar(accessToken, avatarUrl, handler);
}

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
