/*
 * Keeps the kit's two process-wide limits in atomics for any thread; a stall limit below 1 becomes
 * 1, and a negative body limit becomes 0.
 */
#include "HttpKitSettings.h"

#include <atomic>

namespace httpkit {

namespace {
std::atomic<int> gStallLimitMs{60000};
std::atomic<std::int64_t> gBodyLimit{64LL * 1024 * 1024};
} // namespace

int stallLimitMs()
{
    return gStallLimitMs.load();
}

void setStallLimitMs(int ms)
{
    gStallLimitMs.store(ms > 0 ? ms : 1);
}

std::int64_t bodyLimit()
{
    return gBodyLimit.load();
}

void setBodyLimit(std::int64_t bytes)
{
    gBodyLimit.store(bytes >= 0 ? bytes : 0);
}

} // namespace httpkit
