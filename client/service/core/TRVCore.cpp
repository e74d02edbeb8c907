#include "TRVCore.h"

namespace Brevik {
namespace Pav {
namespace TRVCore {

TRVCore::TRVCore() = default;
TRVCore::~TRVCore() = default;

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
