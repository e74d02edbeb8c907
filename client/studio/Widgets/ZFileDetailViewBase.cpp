/*
 * Provides a file table whose name column carries a row of operation buttons that its delegate
 * draws and hit-tests. The view tracks the pointer and repaints the hovered name cell. A release
 * over an enabled button emits requestOperation instead of the usual click handling; copy, cut,
 * paste and the context menu only emit signals. Column widths pass through the virtual
 * columnWidthKey and defaultColumnWidth hooks into AConfiguration. The delegate draws the name
 * text itself beside the buttons, which is why the style option's text is cleared while
 * gLeaveOutName holds.
 */
#include "Widgets/ZFileDetailViewBase.h"

#include "AConfiguration.h"
#include "EmptyTips.h"
#include "Widgets/ZNameEditSelection.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// While set, name cells are styled without their text: the delegate draws the name
// itself, left of the buttons. The editor placement needs the text to lay out as usual.
bool gLeaveOutName = true;

} // namespace

ZFileDetailViewBase::ZFileDetailViewBase(QWidget* parent) : QTreeView(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setUniformRowHeights(true);
    setIconSize(QSize(32, 32));
    // Tracking delivers move events with no button held, so the hover buttons and the cursor
    // follow the pointer.
    setMouseTracking(true);
    setSortingEnabled(true);
    setIndentation(0);
    // The delegate learns the hovered row from the hover state.
    viewport()->setAttribute(Qt::WA_Hover, true);
}

void ZFileDetailViewBase::updateCursor(const QPoint&) {}

// An empty key turns off both saving and reading of widths, as savedColumnWidth and
// saveColumnWidth both check for it.
QString ZFileDetailViewBase::columnWidthKey(int) const
{
    return QString();
}

int ZFileDetailViewBase::savedColumnWidth(int column) const
{
    const QString key = columnWidthKey(column);
    if (key.isEmpty())
        return -1;
    // A missing entry gives an invalid QVariant whose toInt is 0, which restoreColumnWidths treats
    // as no saved width; an empty key gives -1 to the same effect.
    return AConfiguration::getValue(key, QVariant()).toInt();
}

void ZFileDetailViewBase::restoreColumnWidths()
{
    if (!model())
        return;
    const int count = model()->columnCount(QModelIndex());
    for (int column = 0; column < count; ++column) {
        int width = savedColumnWidth(column);
        // Any width below 1 counts as unsaved. E.g. nothing stored for a Name column gives 0, so
        // ZFileDetailView's default of 300 is applied; a default of -1 leaves the column as it is.
        if (width < 1) {
            width = defaultColumnWidth(column);
            if (width >= 1)
                setColumnWidth(column, width);
        } else {
            setColumnWidth(column, width);
        }
    }
}

void ZFileDetailViewBase::saveColumnWidth(int column)
{
    const QString key = columnWidthKey(column);
    if (!key.isEmpty())
        AConfiguration::setValue(key, columnWidth(column));
}

void ZFileDetailViewBase::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    auto* delegate = qobject_cast<ZFileDetailItemDelegateBase*>(itemDelegate());
    if (index.isValid() && index.model() && index.column() == 0 && delegate) {
        // operationAt gives -1 off the buttons, and the shown delegates answer false for -1. Such
        // a release, like one on a disabled button, goes to the base handling.
        const int operation = delegate->operationAt(visualRect(index), event->pos());
        if (delegate->isOperationEnabled(operation, index)) {
            emit requestOperation(operation, QModelIndexList{index});
            return;
        }
    }
    QTreeView::mouseReleaseEvent(event);
}

void ZFileDetailViewBase::mouseMoveEvent(QMouseEvent* event)
{
    // The base handling is left out on purpose: a drag over the table neither extends
    // the selection nor starts a drag.
    mMousePosition = event->pos();
    // Only the name column holds buttons, so only its cell is repainted to update the hover
    // images.
    const QModelIndex index = indexAt(mMousePosition);
    if (index.isValid() && index.model() && index.column() == 0)
        update(index);
    updateCursor(mMousePosition);
}

void ZFileDetailViewBase::keyPressEvent(QKeyEvent* event)
{
    // Only Ctrl alone matches; Ctrl+Shift+C and the like go to the base handling.
    if (event->modifiers() == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            emit requestCopySelection();
            return;
        case Qt::Key_X:
            emit requestMoveSelection();
            return;
        case Qt::Key_V:
            emit requestPasteClipboard();
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void ZFileDetailViewBase::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // The tip is drawn only when the model has no top-level rows, and only in the Listed and
    // ListingFailed states.
    if (!model() || model()->hasChildren(QModelIndex()))
        return;
    if (mListState == ListState::Listed)
        drawEmptyTip();
    else if (mListState == ListState::ListingFailed)
        paintListingFailedTip(viewport());
}

void ZFileDetailViewBase::setListState(ListState state)
{
    // The viewport is repainted only on a real change, since both tips are drawn there.
    if (state == mListState)
        return;
    mListState = state;
    viewport()->update();
}

void ZFileDetailViewBase::resizeEvent(QResizeEvent* event)
{
    // The base first: the scroll ranges, the header and an open editor follow the new size.
    QTreeView::resizeEvent(event);
    // Only width changes are reported; a height-only resize just updates mLastSize.
    if (event->size().width() != mLastSize.width())
        emit resized();
    mLastSize = event->size();
}

void ZFileDetailViewBase::contextMenuEvent(QContextMenuEvent*)
{
    // The menu is requested wherever the event lands, even over empty space below the rows.
    emit requestContextMenu();
}

// --- Delegate -------------------------------------------------------------------------

ZFileDetailItemDelegateBase::ZFileDetailItemDelegateBase(ZFileDetailViewBase* view, QObject* parent)
    : QStyledItemDelegate(parent), mView(view)
{
}

QRect ZFileDetailItemDelegateBase::operationRect(const QRect& cell, int operation) const
{
    if (operation < 0)
        return QRect();
    // Buttons count leftward from the right edge: operation 0 starts ButtonStep + RightMargin left
    // of cell.right(), and each later one a further ButtonStep. Each is a ButtonSize square,
    // centred vertically.
    const int left = cell.right() - ButtonStep * (operation + 1) - RightMargin;
    const int top = cell.top() + (cell.height() - ButtonSize) / 2;
    return QRect(left, top, ButtonSize, ButtonSize);
}

QRect ZFileDetailItemDelegateBase::operationsRect(const QRect& cell) const
{
    // Covers the steps of all operationCount buttons up to the cell's right edge; helpEvent uses
    // it to claim tooltips there.
    const int left = cell.right() - ButtonStep * operationCount() - RightMargin;
    return QRect(QPoint(left, cell.top()), QPoint(cell.right() - 1, cell.bottom()));
}

int ZFileDetailItemDelegateBase::operationAt(const QRect& cell, const QPoint& pos) const
{
    const int h = cell.height();
    // Rejects points outside the cell or above or below the ButtonSize band centred in it.
    if (!cell.contains(pos) || pos.y() < cell.top() + (h - ButtonSize) / 2
        || pos.y() > cell.top() + (h + ButtonSize) / 2)
        return -1;
    // d is the distance left of the buttons' right end; i = d / ButtonStep picks the step and r is
    // the offset within it. E.g. d = ButtonStep + ButtonSpacing + 1 gives i = 1 and r =
    // ButtonSpacing + 1, so operation 1; an r up to ButtonSpacing is the gap at the right of each
    // step and counts as no button.
    const int d = cell.right() - RightMargin - pos.x();
    const int i = d / ButtonStep;
    const int r = d % ButtonStep;
    if (i >= 0 && i < operationCount() && r > ButtonSpacing)
        return i;
    return -1;
}

void ZFileDetailItemDelegateBase::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    // The editor and its index go to ZNameEditSelection only after the editor holds the text,
    // pairing with apply in eventFilter.
    ZNameEditSelection::remember(editor, index);
}

bool ZFileDetailItemDelegateBase::eventFilter(QObject* object, QEvent* event)
{
    // apply sees every event of the editor, including the Escape swallowed below.
    ZNameEditSelection::apply(object, event);
    // Escape neither closes nor reverts a rename; Enter or leaving the editor ends it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void ZFileDetailItemDelegateBase::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return;
    // The base draws background, selection and icon; initStyleOption has already emptied the name
    // text for column 0.
    QStyledItemDelegate::paint(painter, option, index);

    const QRect cell = option.rect;
    if (index.column() == 0) {
        const int n = operationCount();
        QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics = painter->fontMetrics();
        // available runs from 51 px in from the cell's left to the start of the button strip, so a
        // long name is elided in the middle instead of running under the buttons.
        const int available = cell.right() - ButtonStep * n - RightMargin - cell.left() - 51;
        if (metrics.horizontalAdvance(text) > available)
            text = metrics.elidedText(text, Qt::ElideMiddle, available);
        painter->save();
        painter->setPen(QColor(QStringLiteral("#333333")));
        // A baseline at (ascent + height) / 2 below the top centres the text's ascent in the row.
        painter->drawText(QPoint(cell.left() + 52, cell.top() + (metrics.ascent() + cell.height()) / 2), text);
        painter->restore();

        // Buttons appear only on the hovered row, which relies on the viewport's WA_Hover; each
        // button lights only while the pointer is on it.
        if (option.state & QStyle::State_MouseOver) {
            const int hovered = mView ? operationAt(cell, mView->mousePosition()) : -1;
            for (int i = 0; i < n; ++i)
                painter->drawImage(operationRect(cell, i), operationImage(i, index, i == hovered));
        }
    }

    painter->save();
    painter->setPen(QColor(QStringLiteral("#EEEEEE")));
    // Every cell in every column gets a light bottom line as the row separator.
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->restore();
}

void ZFileDetailItemDelegateBase::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
    // Clearing the flag lets the base place the editor from a style option that still holds the
    // name text. It is set again at once so that later painting leaves the text out.
    gLeaveOutName = false;
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    gLeaveOutName = true;
}

bool ZFileDetailItemDelegateBase::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && index.isValid() && index.model() && index.column() == 0
        && operationsRect(option.rect).contains(event->pos())) {
        const int operation = operationAt(option.rect, event->pos());
        const QString text = operation >= 0 && operation < operationCount() ? operationToolTip(operation) : QString();
        QToolTip::showText(QCursor::pos(), text);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ZFileDetailItemDelegateBase::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.isValid() || !index.model())
        return;
    // Dropping the focus state keeps the style from drawing a focus frame around the current cell.
    option->state &= ~QStyle::State_HasFocus;
    if (index.column() == 0 && gLeaveOutName)
        option->text.clear();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
