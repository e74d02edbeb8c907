#include "TRVModel.h"

namespace Brevik {
namespace Pav {
namespace TRVModel {

TRVModel::TRVModel() = default;

TRVModel::~TRVModel() = default;

TRVModel& TRVModel::operator=(const TRVModel&) = default;

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
