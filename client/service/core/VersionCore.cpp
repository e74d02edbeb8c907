/*
 * Both update requests run the same way: once the handler is known to be non-null, each passes the
 * caller's address and handler straight to HttpsClient::getHttpsOnly.
 */
#include "VersionCore.h"

#include "HttpsClient.h"

namespace Brevik {
namespace Pav {
namespace TRVCore {

void VersionCore::QueryLatestVersion(const QString& url, INetworkReplyHandler* handler)
{
    if (!handler)
        return;
    HttpsClient::getHttpsOnly(url, handler);
}

void VersionCore::DownloadFile(const QString& url, INetworkReplyHandler* handler)
{
    if (!handler)
        return;
    HttpsClient::getHttpsOnly(url, handler);
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
