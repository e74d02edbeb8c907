#include "BListingOrder.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

bool BListingOrder::claim(const QSharedPointer<TRVModel::MFile>& folder, quint64 serial)
{
    if (!folder)
        return false;
    const auto found = mStored.constFind(folder.data());
    if (found != mStored.constEnd() && found->folder.toStrongRef() == folder && found->serial > serial)
        return false;
    if (mStored.size() >= mPruneAt) {
        // Folders replaced by a newer listing of their parent are gone: forget them.
        for (auto it = mStored.begin(); it != mStored.end();)
            it = it->folder.isNull() ? mStored.erase(it) : std::next(it);
        mPruneAt = qMax(64, 2 * mStored.size());
    }
    mStored.insert(folder.data(), Stored{folder.toWeakRef(), serial});
    return true;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
