#pragma once

// Limits of the HTTP kit, one value for the whole process; tests lower them.

#include <cstdint>

namespace httpkit {

// How long an exchange may wait without any progress (connecting, sending, receiving)
// before it fails. Default 60 s.
int stallLimitMs();
void setStallLimitMs(int ms);

// The largest response body a request may read; a longer one fails. Default 64 MiB.
std::int64_t bodyLimit();
void setBodyLimit(std::int64_t bytes);

} // namespace httpkit
