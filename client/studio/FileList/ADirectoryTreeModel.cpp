#include "FileList/ADirectoryTreeModel.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ADirectoryTreeModel::ADirectoryTreeModel(QObject* parent) : QStandardItemModel(0, 1, parent) {}

bool ADirectoryTreeModel::hasChildren(const QModelIndex& /*parent*/) const
{
    // A folder's children are read only when its node is expanded, so the arrow must be
    // there before anything is known.
    return true;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
