#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVService {

using TRVInterface::INetworkReplyHandler;

// The workspace calls of the service facade. Each function forwards its arguments
// unchanged to WorkspaceCore; guards and ownership are those of WorkspaceCore: a
// refused call sends nothing and leaves the handler to its creator, who must free it.
class TRVWorkspace
{
public:
    static void GetAllWorkspaces(const QString& accessToken, INetworkReplyHandler* handler);
    static void GetWorkspaceQuota(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);
    static void GetWorkspaceLogo(const QString& accessToken, const QString& ws, const QString& logoUrl,
                                 INetworkReplyHandler* handler);
    static void PostInstallInfo(const QString& reportText, INetworkReplyHandler* handler);
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
