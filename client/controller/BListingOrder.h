#pragma once

#include "MFile.h"

#include <QHash>
#include <QSharedPointer>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Which listing of a folder is the newest one stored in it. Listings of one folder can end
// out of order: their answers come back on parallel connections, and one that waits for
// its privileges lets a later one run to its end inside that wait. An older listing must
// never replace the children a newer one stored.
class BListingOrder {
public:
    // The serial of a listing about to be sent; later listings get larger ones.
    quint64 next() { return ++mSent; }
    // Whether the listing with this serial may store its children in the folder: no newer
    // listing stored its own there. When it may, it becomes the folder's newest.
    bool claim(const QSharedPointer<TRVModel::MFile>& folder, quint64 serial);

private:
    struct Stored {
        QWeakPointer<TRVModel::MFile> folder;
        quint64 serial = 0;
    };
    // Keyed by address; the weak pointer tells a folder from a later one at the same place.
    QHash<const TRVModel::MFile*, Stored> mStored;
    quint64 mSent = 0;
    int mPruneAt = 64;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
