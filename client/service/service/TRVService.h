#pragma once

namespace Brevik {
namespace Pav {
namespace TRVService {

// The library's own name as a class; it has no members.
class TRVService
{
public:
    TRVService();
    ~TRVService();
    TRVService(const TRVService&) = default;
    TRVService& operator=(const TRVService&) = default;
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
