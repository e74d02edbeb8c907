#include "TRVModel.h"

#include "MFile.h"
#include "MFileShareLink.h"

#include <QMetaType>

namespace Brevik {
namespace Pav {
namespace TRVModel {

namespace {

// Signals that carry the weak references are connected across libraries by
// signature strings and queued across threads, so both types must be known to the
// meta-type system under their full names before any connection is made: they are
// registered as soon as the library is loaded.
struct MetaTypeRegistration {
    MetaTypeRegistration()
    {
        qRegisterMetaType<MWeakFile>("Brevik::Pav::TRVModel::MWeakFile");
        qRegisterMetaType<MWeakFileShareLink>("Brevik::Pav::TRVModel::MWeakFileShareLink");
    }
};

const MetaTypeRegistration registration;

} // namespace

TRVModel::TRVModel() = default;

TRVModel::~TRVModel() = default;

TRVModel& TRVModel::operator=(const TRVModel&) = default;

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
