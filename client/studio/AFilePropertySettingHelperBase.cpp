#include "AFilePropertySettingHelperBase.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AFilePropertySettingHelperBase::~AFilePropertySettingHelperBase() = default;

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
