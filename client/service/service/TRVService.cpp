#include "TRVService.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

TRVService::TRVService() = default;
TRVService::~TRVService() = default;

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
