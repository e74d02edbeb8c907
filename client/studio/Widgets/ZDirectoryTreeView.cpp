/*
 * Sets up the explorer's folder tree: hidden header, no editing, uniform rows with 24-pixel icons,
 * slim margins, no macOS focus ring and a 170×50 minimum size.
 */
#include "Widgets/ZDirectoryTreeView.h"

#include <QHeaderView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZDirectoryTreeView::ZDirectoryTreeView(QWidget* parent) : QTreeView(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContentsMargins(1, 1, 1, 1);
    setUniformRowHeights(true);
    setIconSize(QSize(24, 24));
    setMinimumSize(170, 50);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
