/*
 * Builds the workspace requests and the installation report and hands each one to HttpsClient.
 * Addresses start from ServiceHosts::api(). The two fixed addresses are kept in function-local
 * statics, while the quota address is built anew on each call. Workspace requests carry bearer
 * headers made from the token. The report uses AccountCore's Basic credentials, and the logo is
 * fetched from whatever address the caller passes in.
 */
#include "WorkspaceCore.h"

#include "AccountCore.h"
#include "HttpsClient.h"
#include "RequestText.h"
#include "ServiceHosts.h"

namespace Brevik {
namespace Pav {
namespace TRVCore {

const QString& WorkspaceCore::URL_WORKSPACE_QUERY_ALL_WORKSPACE()
{
    // Built once, on the first call, and reused after that, so a later change to
    // ServiceHosts::api() is never seen here.
    static const QString url = ServiceHosts::api() + QStringLiteral("/v3/ws/");
    return url;
}

const QString& WorkspaceCore::URL_POST_INSTALL_INFO()
{
    static const QString url = ServiceHosts::api() + QStringLiteral("/workspace/installation");
    return url;
}

void WorkspaceCore::getAllWorkspaces(const QString& accessToken, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || !handler)
        return;
    HttpsClient::get(URL_WORKSPACE_QUERY_ALL_WORKSPACE(), RequestText::bearerHeaders(accessToken), handler);
}

void WorkspaceCore::getWorkspaceQuota(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // ws goes through RequestText::percentEncoded before it becomes the path segment between
    // /v3/ws/ and /quota/ext.
    const QString url = ServiceHosts::api() + QStringLiteral("/v3/ws/") + RequestText::percentEncoded(ws)
        + QStringLiteral("/quota/ext");
    HttpsClient::get(url, RequestText::bearerHeaders(accessToken), handler);
}

void WorkspaceCore::getWorkspaceLogo(const QString& accessToken, const QString& ws, const QString& logoUrl,
                                     INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // Only the logo address goes out, with no bearer headers, because getHttpsOnly takes none.
    HttpsClient::getHttpsOnly(logoUrl, handler);
}

void WorkspaceCore::postInstallInfo(const QString& reportText, INetworkReplyHandler* handler)
{
    if (reportText.isEmpty())
        return;
    HttpsClient::HeaderMap headers;
    headers.insert(QByteArrayLiteral("Authorization"), AccountCore::getBasicAuthorization());
    headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    HttpsClient::post(URL_POST_INSTALL_INFO(), headers, reportText, handler);
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
