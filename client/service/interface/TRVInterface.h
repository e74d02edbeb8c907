#pragma once

namespace Brevik {
namespace Pav {
namespace TRVInterface {

// The library's own name as a class; it has no members.
class TRVInterface
{
public:
    TRVInterface();
    ~TRVInterface();
    TRVInterface(const TRVInterface&) = default;
    TRVInterface& operator=(const TRVInterface&) = default;
};

} // namespace TRVInterface
} // namespace Pav
} // namespace Brevik
