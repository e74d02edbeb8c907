#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVService {

using TRVInterface::INetworkReplyHandler;

// The account calls of the service facade. Each function forwards its arguments
// unchanged to AccountCore; guards and ownership are those of AccountCore: a refused
// call sends nothing and leaves the handler to its creator, who must free it.
class TRVAccount
{
public:
    static void Login(const QString& userName, const QString& password, INetworkReplyHandler* handler);
    static void GetUserInfo(const QString& accessToken, INetworkReplyHandler* handler);
    static void GetLoginToken(const QString& accessToken, INetworkReplyHandler* handler);
    static void GetUserAvatar(const QString& accessToken, const QString& avatarUrl, INetworkReplyHandler* handler);
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
