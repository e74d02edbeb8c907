/*
 * Passes the latest-version query and the file download straight to VersionCore, adding no check,
 * state or thread of its own.
 */
#include "TRVVersion.h"

#include "VersionCore.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

void TRVVersion::QueryLatestVersion(const QString& url, INetworkReplyHandler* handler)
{
    TRVCore::VersionCore::QueryLatestVersion(url, handler);
}

void TRVVersion::DownloadFile(const QString& url, INetworkReplyHandler* handler)
{
    TRVCore::VersionCore::DownloadFile(url, handler);
}

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
