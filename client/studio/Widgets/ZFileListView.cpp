/*
 * Makes the explorer's concrete icon view: it installs the delegate that takes each cell's picture
 * from the row's file, and paints the shared empty-folder tip.
 */
#include "Widgets/ZFileListView.h"

#include "EmptyTips.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZFileListlItemDelegate::ZFileListlItemDelegate(ZFileListViewBase* view, QObject* parent)
    : ZFileListlItemDelegateBase(view, parent)
{
}

ZFileListView::ZFileListView(QWidget* parent) : ZFileListViewBase(parent)
{
    setItemDelegate(new ZFileListlItemDelegate(this, this));
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void ZFileListView::drawEmptyTip()
{
    paintFileEmptyTip(viewport());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
