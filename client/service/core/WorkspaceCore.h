#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVCore {

using TRVInterface::INetworkReplyHandler;

// The workspace requests (the user's workspaces, a workspace's quota and logo) and the
// one-time installation report.
//
// A call with an empty required argument or a null handler sends nothing and does not
// touch the handler, which stays with its creator (who must free it).
class WorkspaceCore
{
public:
    static void getAllWorkspaces(const QString& accessToken, INetworkReplyHandler* handler);
    static void getWorkspaceQuota(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);
    // The logo address comes from the service; only an https address is fetched,
    // anything else reaches the handler as a failure. Token and ws are only tested.
    static void getWorkspaceLogo(const QString& accessToken, const QString& ws, const QString& logoUrl,
                                 INetworkReplyHandler* handler);
    // Sent with the client's Basic credentials; the handler may be null, then nobody
    // learns the outcome. An empty report sends nothing.
    static void postInstallInfo(const QString& reportText, INetworkReplyHandler* handler);

    // The addresses, read from the configuration on first use.
    static const QString& URL_WORKSPACE_QUERY_ALL_WORKSPACE();
    static const QString& URL_POST_INSTALL_INFO();
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
