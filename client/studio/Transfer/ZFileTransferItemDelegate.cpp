/*
 * Paints the rows of the transfer table and answers their tooltips. Every cell finds its transfer
 * item through transferItemOf, which reads the item pointer from the name column of the same row;
 * a row without one is not painted at all. Progress, status and the retry and delete buttons are
 * drawn from the item's status and byte counts. One button geometry, buttonRect, serves painting,
 * buttonAt and the tooltip. Hover looks come from the view's last mouse position rather than from
 * the style option's state.
 */
#include "ZFileTransferItemDelegate.h"

#include "Transfer/ZFileTransferDetailView.h"

#include <BFileTransferManager.h>
#include <MFileTransferItem.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFileTransferItem;

namespace {

// NameRole, IsDownloadRole and ItemRole are read from the name column's item, while
// DestinationRole is read only from the destination column's item, so its equal value does not
// clash with NameRole.
const int NameRole = Qt::UserRole + 1;
const int IsDownloadRole = Qt::UserRole + 2;
const int ItemRole = Qt::UserRole + 3;
const int DestinationRole = Qt::UserRole + 1;

const int PictureSize = 14;
const int ProgressWidth = 240;
const int ProgressHeight = 5;

// Loads a picture from the Qt resource file; an unknown name gives a null pixmap, which paints
// nothing.
QPixmap picture(const char* name)
{
    return QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/FileTransfer/") + QLatin1String(name)
                   + QStringLiteral(".png"));
}

// The top of a picture of the given height centred in the cell.
int centredTop(const QRect& cell, int height)
{
    // Example: a cell at top 100 and 40 pixels high with a 14-pixel picture gives 100 + (40 − 14)
    // / 2 = 113.
    return cell.top() + (cell.height() - height) / 2;
}

} // namespace

ZFileTransferItemDelegate::ZFileTransferItemDelegate(ZFileTransferDetailView* view, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
    , m_uploadPixmap(picture("upload"))
    , m_downloadPixmap(picture("download"))
    , m_successPixmap(picture("success"))
    , m_failPixmap(picture("fail"))
    , m_retryPixmap(picture("retry"))
    , m_retryHoverPixmap(picture("retry_hover"))
    , m_deletePixmap(picture("delete"))
    , m_deleteHoverPixmap(picture("delete_hover"))
{
}

MFileTransferItem* ZFileTransferItemDelegate::transferItemOf(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    // An index of any column works, because the pointer is always read from the name column of the
    // same row.
    return index.sibling(index.row(), ZFileTransferDetailView::NameColumn).data(ItemRole).value<MFileTransferItem*>();
}

int ZFileTransferItemDelegate::percentOf(const MFileTransferItem& item)
{
    // A size of zero would divide by zero, so such an item shows 100 once finished and 0 before
    // that.
    if (item.getSize() == 0)
        return item.getStatus() == MFileTransferItem::StatusFinished ? 100 : 0;
    // Example: 512 of 2048 bytes gives 512 × 100 / 2048 = 25.
    return static_cast<int>(item.getBytesCompleted() * 100 / item.getSize());
}

bool ZFileTransferItemDelegate::offersRetry(int status)
{
    // Only failed and interrupted transfers get a retry button; any other unfinished status gets
    // the delete button alone.
    return status == MFileTransferItem::StatusFailed || status == MFileTransferItem::StatusInterrupted;
}

QRect ZFileTransferItemDelegate::buttonRect(const QRect& cell, int slot) const
{
    // One geometry serves painting, the hit test and the tooltip, so a click lands on
    // exactly the pixels of the picture it aims at.
    return QRect(cell.left() + slot * m_buttonPitch, centredTop(cell, m_buttonSize), m_buttonSize, m_buttonSize);
}

int ZFileTransferItemDelegate::buttonAt(const QRect& cell, int status, const QPoint& point) const
{
    // Returns 0 for retry, 1 for delete and -1 for no button; finished rows have no buttons at
    // all.
    if (status == MFileTransferItem::StatusFinished || !cell.contains(point))
        return -1;
    if (buttonRect(cell, 0).contains(point))
        return offersRetry(status) ? 0 : 1;
    if (offersRetry(status) && buttonRect(cell, 1).contains(point))
        return 1;
    return -1;
}

QColor ZFileTransferItemDelegate::textColor(const QStyleOptionViewItem& option, const QColor& normal)
{
    // On the selection's colour grey and blue text cannot be read.
    return option.state.testFlag(QStyle::State_Selected) ? option.palette.color(QPalette::HighlightedText) : normal;
}

bool ZFileTransferItemDelegate::isHovered(const QStyleOptionViewItem& option) const
{
    return m_view && option.rect.contains(m_view->lastMousePos());
}

void ZFileTransferItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const MFileTransferItem* item = transferItemOf(index);
    if (!item)
        return;
    // The base paint draws the background and selection first, and the custom drawing goes on top.
    // Save and restore keep pen and font changes from leaking into the next cell.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    switch (index.column()) {
    case ZFileTransferDetailView::NameColumn:
        paintName(painter, option, index, *item);
        break;
    case ZFileTransferDetailView::DestinationColumn:
        paintDestination(painter, option, index);
        break;
    case ZFileTransferDetailView::StatusColumn:
        paintStatus(painter, option, *item);
        break;
    case ZFileTransferDetailView::OperationColumn:
        paintOperations(painter, option, *item);
        break;
    default:
        break;
    }
    // Every column, the size column included, gets the light separator along its bottom edge.
    painter->setPen(QColor(QStringLiteral("#EEEEEE")));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

void ZFileTransferItemDelegate::paintName(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index, const MFileTransferItem& item) const
{
    const QRect& cell = option.rect;
    const bool isDownload = index.data(IsDownloadRole).toBool();
    painter->drawPixmap(QRect(cell.left() + 15, centredTop(cell, PictureSize), PictureSize, PictureSize),
                        isDownload ? m_downloadPixmap : m_uploadPixmap);

    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    // 43 pixels go to the icon, drawn at offset 15, and its margin, which leaves about 7 free at
    // the right edge.
    const int textWidth = cell.width() - 50;
    QString name = index.data(NameRole).toString();
    if (metrics.horizontalAdvance(name) > textWidth)
        name = metrics.elidedText(name, Qt::ElideMiddle, textWidth);
    const int x = cell.left() + 43;

    const int status = item.getStatus();
    if (status == MFileTransferItem::StatusFinished || status == MFileTransferItem::StatusFailed) {
        painter->setPen(textColor(option, option.palette.color(QPalette::Text)));
        // Ended rows have no bar, so the name is centred: with a 40-pixel cell and an ascent of
        // 12, the baseline sits 26 below the top.
        painter->drawText(x, cell.top() + (cell.height() + metrics.ascent()) / 2, name);
        return;
    }
    // Running rows lift the baseline by 5 to make room for the bar 5 pixels below it: with the
    // same numbers, the baseline sits at 21 and the bar spans 26 to 31.
    const int baseline = cell.top() + (cell.height() - 10 + metrics.ascent()) / 2;
    painter->setPen(textColor(option, QColor(QStringLiteral("#666666"))));
    painter->drawText(x, baseline, name);
    const QRect bar(x, baseline + 5, ProgressWidth, ProgressHeight);
    painter->fillRect(bar, QColor(QStringLiteral("#DDDDDD")));
    // Example: 25 percent fills 25 × 240 / 100 = 60 pixels; at 0 no green is drawn.
    const int filled = percentOf(item) * ProgressWidth / 100;
    if (filled > 0)
        painter->fillRect(QRect(bar.left(), bar.top(), filled, ProgressHeight), QColor(QStringLiteral("#45D87C")));
}

void ZFileTransferItemDelegate::paintDestination(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    painter->save();
    QFont font = option.font;
    // The destination is underlined like a link only while the pointer is over this cell; the view
    // repaints the cell when the pointer enters or leaves it.
    font.setUnderline(isHovered(option));
    painter->setFont(font);
    painter->setPen(textColor(option, QColor(QStringLiteral("#408CDF"))));
    const QString text = QFontMetrics(font).elidedText(index.data(DestinationRole).toString(), Qt::ElideRight,
                                                        option.rect.width());
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void ZFileTransferItemDelegate::paintStatus(QPainter* painter, const QStyleOptionViewItem& option,
                                            const MFileTransferItem& item) const
{
    const QRect& cell = option.rect;
    const int status = item.getStatus();
    if (status == MFileTransferItem::StatusFinished || status == MFileTransferItem::StatusFailed) {
        // Ended transfers show a picture instead of a percentage.
        painter->drawPixmap(QRect(cell.left() + 10, centredTop(cell, PictureSize), PictureSize, PictureSize),
                            status == MFileTransferItem::StatusFinished ? m_successPixmap : m_failPixmap);
        return;
    }
    painter->setFont(option.font);
    painter->setPen(textColor(option, option.palette.color(QPalette::Text)));
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString::number(percentOf(item)) + QLatin1Char('%'));
}

void ZFileTransferItemDelegate::paintOperations(QPainter* painter, const QStyleOptionViewItem& option,
                                                const MFileTransferItem& item) const
{
    const int status = item.getStatus();
    if (status == MFileTransferItem::StatusFinished)
        return;
    // Only the cell under the pointer looks up which button is hovered; every other cell uses -1
    // and paints its buttons plain.
    const int hovered = isHovered(option) ? buttonAt(option.rect, status, m_view->lastMousePos()) : -1;
    if (offersRetry(status)) {
        painter->drawPixmap(buttonRect(option.rect, 0), hovered == 0 ? m_retryHoverPixmap : m_retryPixmap);
        painter->drawPixmap(buttonRect(option.rect, 1), hovered == 1 ? m_deleteHoverPixmap : m_deletePixmap);
    } else {
        // The delete button sits in slot 0 here, but buttonAt reports it as 1, so its hover test
        // compares with 1.
        painter->drawPixmap(buttonRect(option.rect, 0), hovered == 1 ? m_deleteHoverPixmap : m_deletePixmap);
    }
}

bool ZFileTransferItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    bool shown = false;
    if (event && event->type() == QEvent::ToolTip && index.isValid()
        && index.column() == ZFileTransferDetailView::StatusColumn) {
        // A failure carries its reason; the picture alone does not say why.
        const MFileTransferItem* item = transferItemOf(index);
        if (item && item->getStatus() == MFileTransferItem::StatusFailed) {
            // The failure label is followed by the item's error message when it has one.
            const QString text = item->getErrorMessage().isEmpty()
                                     ? QStringLiteral("传输失败")
                                     : QStringLiteral("传输失败：") + item->getErrorMessage();
            QToolTip::showText(event->globalPos(), text, view);
            // Returning true here skips the base handler, so nothing replaces this tooltip.
            return true;
        }
    }
    if (event && event->type() == QEvent::ToolTip && index.isValid()
        && index.column() == ZFileTransferDetailView::OperationColumn) {
        if (const MFileTransferItem* item = transferItemOf(index)) {
            const int button = buttonAt(option.rect, item->getStatus(), event->pos());
            const QString text = button == 0 ? QStringLiteral("重试")
                                             : button == 1 ? QStringLiteral("删除") : QString();
            // An empty text hides any tooltip that is showing, so moving off a button clears the
            // tooltip shown for it.
            QToolTip::showText(event->globalPos(), text, view);
            shown = !text.isEmpty();
        }
    }
    // The base handler still runs, and the event counts as handled if either it or the button
    // tooltip showed something.
    return QStyledItemDelegate::helpEvent(event, view, option, index) || shown;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
