#pragma once

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The library's own-name class. It carries no state; it exists so that the library
// has a class under its own name, as every library of the suite does.
class TRVModel
{
public:
    TRVModel();
    ~TRVModel();
    TRVModel& operator=(const TRVModel& other);
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
