#pragma once

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The library's own-name class; it carries nothing.
class TRVStudio
{
public:
    TRVStudio();
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
