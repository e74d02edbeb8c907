#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVCore {

// "https://host[:port]" of each service host, read from the configuration on first
// use and kept for the life of the process, so that a test or the program can set
// the hosts before its first request.
class ServiceHosts
{
public:
    static const QString& account();
    static const QString& api();
    static const QString& collaboration();
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
