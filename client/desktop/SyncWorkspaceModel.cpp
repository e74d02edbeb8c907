/*
 * Passes edits to the standard item model and, on each write of a row's check state, announces
 * that row's workspace id with its new tick.
 */
#include "SyncWorkspaceModel.h"

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

SyncWorkspaceModel::SyncWorkspaceModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

SyncWorkspaceModel::~SyncWorkspaceModel() = default;

bool SyncWorkspaceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool result = QStandardItemModel::setData(index, value, role);
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked counts as ticked; Qt::PartiallyChecked reports false.
        const bool checked = value.toInt() == Qt::Checked;
        emit workspaceToggled(index.data(WorkspaceIdRole).toString(), checked);
    }
    return result;
}

Qt::ItemFlags SyncWorkspaceModel::flags(const QModelIndex& index) const
{
    return QStandardItemModel::flags(index);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
