/*
 * Shows the transfer rows in five columns and turns user input into request signals, leaving every
 * change to whoever listens. The delegate it creates paints each cell and shares its button
 * geometry with the view, so the release handler asks the delegate which button lies under the
 * pointer. Mouse tracking keeps m_lastMousePos current. The delegate reads it through
 * lastMousePos() to draw hover looks, and the view repaints only the operation and destination
 * cells that the pointer enters or leaves.
 */
#include "ZFileTransferDetailView.h"

#include "Transfer/ZFileTransferItemDelegate.h"

#include <MFileTransferItem.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFileTransferItem;

namespace {

// Outside every cell: where the mouse is taken to be once it left the list.
const QPoint nowhere(-1, -1);

} // namespace

ZFileTransferDetailView::ZFileTransferDetailView(QWidget* parent)
    : QTreeView(parent)
    , m_delegate(nullptr)
    , m_lastMousePos(0, 0)
{
    setUniformRowHeights(true);
    setIconSize(QSize(32, 32));
    // The delegate is given the view so it can read the last mouse position while painting; it is
    // parented to the view, so it lives as long as the view does.
    m_delegate = new ZFileTransferItemDelegate(this, this);
    setItemDelegate(m_delegate);
    // Without tracking, move events arrive only while a mouse button is held, and hover looks
    // would not follow the pointer.
    setMouseTracking(true);
    setIndentation(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::clicked, this, &ZFileTransferDetailView::slotItemClicked);
}

void ZFileTransferDetailView::slotItemClicked(const QModelIndex& index)
{
    if (index.column() != DestinationColumn)
        return;
    if (MFileTransferItem* item = ZFileTransferItemDelegate::transferItemOf(index))
        emit requestShowDestination(item);
}

void ZFileTransferDetailView::keyPressEvent(QKeyEvent* event)
{
    // Only plain Ctrl+V is caught, and then the key never reaches the tree view; with Shift or
    // another modifier added the comparison fails and the key is handled as usual.
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
        emit requestPasteClipboard();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ZFileTransferDetailView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint previous = m_lastMousePos;
    m_lastMousePos = event->pos();
    // The hover look of a button or of the destination link follows the pointer; the
    // cell it left is repainted as well.
    updateOperationCell(previous);
    updateOperationCell(m_lastMousePos);
}

void ZFileTransferDetailView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.column() == OperationColumn) {
        MFileTransferItem* item = ZFileTransferItemDelegate::transferItemOf(index);
        // Finished rows have no buttons, so their releases go on to the tree view as usual.
        if (item && item->getStatus() != MFileTransferItem::StatusFinished) {
            const int button = m_delegate->buttonAt(visualRect(index), item->getStatus(), event->pos());
            if (button == 0)
                emit requestRetryItem(item);
            else if (button == 1)
                emit requestDeleteItem(item);
            // For an unfinished row the release stops here, even when it falls between the
            // buttons.
            return;
        }
    }
    QTreeView::mouseReleaseEvent(event);
}

bool ZFileTransferDetailView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        const QPoint previous = m_lastMousePos;
        // With the position outside every cell, isHovered is false everywhere, so the cell left
        // behind is repainted without its hover look.
        m_lastMousePos = nowhere;
        updateOperationCell(previous);
    }
    return QTreeView::viewportEvent(event);
}

void ZFileTransferDetailView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // The four fixed columns take 585 pixels; the operation column takes the rest.
    setColumnWidth(NameColumn, 320);
    setColumnWidth(SizeColumn, 80);
    setColumnWidth(DestinationColumn, 105);
    setColumnWidth(StatusColumn, 80);
    // Example: a viewport 900 pixels wide leaves 900 − 585 = 315 pixels for the operation column.
    setColumnWidth(OperationColumn, viewport()->width() - 585);
}

void ZFileTransferDetailView::updateOperationCell(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && (index.column() == OperationColumn || index.column() == DestinationColumn))
        viewport()->update(visualRect(index));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
