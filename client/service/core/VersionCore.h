#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVCore {

using TRVInterface::INetworkReplyHandler;

// The two documents of the update service, at addresses the caller supplies: the
// release document and the installer. Both are plain GETs without any header, sent
// only for https addresses; any other address reaches the handler as a failure.
//
// A null handler sends nothing.
class VersionCore
{
public:
    static void QueryLatestVersion(const QString& url, INetworkReplyHandler* handler);
    static void DownloadFile(const QString& url, INetworkReplyHandler* handler);
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
