/*
 * Passes the four workspace requests (the workspace list, a workspace's quota, its logo and the
 * install report) straight to WorkspaceCore, adding no check or state of its own.
 */
#include "TRVWorkspace.h"

#include "WorkspaceCore.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

void TRVWorkspace::GetAllWorkspaces(const QString& accessToken, INetworkReplyHandler* handler)
{
    TRVCore::WorkspaceCore::getAllWorkspaces(accessToken, handler);
}

void TRVWorkspace::GetWorkspaceQuota(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    TRVCore::WorkspaceCore::getWorkspaceQuota(accessToken, ws, handler);
}

void TRVWorkspace::GetWorkspaceLogo(const QString& accessToken, const QString& ws, const QString& logoUrl,
                                    INetworkReplyHandler* handler)
{
    TRVCore::WorkspaceCore::getWorkspaceLogo(accessToken, ws, logoUrl, handler);
}

// The install report is the only call here that takes no access token; its text reaches
// WorkspaceCore as given.
void TRVWorkspace::PostInstallInfo(const QString& reportText, INetworkReplyHandler* handler)
{
    TRVCore::WorkspaceCore::postInstallInfo(reportText, handler);
}

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
