#pragma once

namespace Brevik {
namespace Pav {
namespace TRVCore {

// The library's own name as a class; it has no members.
class TRVCore
{
public:
    TRVCore();
    ~TRVCore();
    TRVCore(const TRVCore&) = default;
    TRVCore& operator=(const TRVCore&) = default;
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
