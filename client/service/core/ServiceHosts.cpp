/*
 * Each accessor reads its base address from ServiceConfig on its first call, keeps it in a
 * function-local static and returns a reference to that copy from then on, so later changes to the
 * configuration do not reach it.
 */
#include "ServiceHosts.h"

#include "ServiceConfig.h"

namespace Brevik {
namespace Pav {
namespace TRVCore {

using ServiceConfig::Host;

const QString& ServiceHosts::account()
{
    static const QString url = ServiceConfig::baseUrl(Host::Account);
    return url;
}

const QString& ServiceHosts::api()
{
    static const QString url = ServiceConfig::baseUrl(Host::Api);
    return url;
}

const QString& ServiceHosts::collaboration()
{
    static const QString url = ServiceConfig::baseUrl(Host::Collaboration);
    return url;
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
