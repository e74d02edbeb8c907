#pragma once

#include "BZCloudManager.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Paints one workspace row of the switcher's drop-down: logo, name and storage bar.
// The row holds the workspace id; the workspace is looked up at each paint, so a row
// whose workspace has left the list paints without a bar.
class ZWorkspaceItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static const int ROW_HEIGHT = 62;

    ZWorkspaceItemDelegate(QAbstractItemView* view, QObject* parent = nullptr);

    void setCloudManager(TRVController::BZCloudManager* manager) { mManager = manager; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemView* mView = nullptr;
    QPointer<TRVController::BZCloudManager> mManager;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
