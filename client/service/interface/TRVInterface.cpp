#include "TRVInterface.h"

namespace Brevik {
namespace Pav {
namespace TRVInterface {

TRVInterface::TRVInterface() = default;
TRVInterface::~TRVInterface() = default;

} // namespace TRVInterface
} // namespace Pav
} // namespace Brevik
