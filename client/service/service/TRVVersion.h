#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVService {

using TRVInterface::INetworkReplyHandler;

// The update-service calls of the service facade, forwarded unchanged to VersionCore:
// https addresses only; a null handler sends nothing.
class TRVVersion
{
public:
    static void QueryLatestVersion(const QString& url, INetworkReplyHandler* handler);
    static void DownloadFile(const QString& url, INetworkReplyHandler* handler);
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
