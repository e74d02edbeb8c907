#pragma once

#include <QStandardItemModel>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// The check list of workspaces on the backup page: one checkable row per workspace, its
// id under Qt::UserRole + 1. Reports every change of a row's tick.
class SyncWorkspaceModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static constexpr int WorkspaceIdRole = Qt::UserRole + 1;

    explicit SyncWorkspaceModel(QObject* parent = nullptr);
    ~SyncWorkspaceModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void workspaceToggled(const QString& workspaceId, bool checked);
    void clicked();
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
