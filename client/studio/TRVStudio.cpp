#include "TRVStudio.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

TRVStudio::TRVStudio() = default;

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
