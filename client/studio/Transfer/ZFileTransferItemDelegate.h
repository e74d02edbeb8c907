#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MFileTransferItem;
}
namespace TRVStudio {

class ZFileTransferDetailView;

// Paints the rows of the transfer list from the transfer item behind each row: name with
// progress bar, destination link, percent or result picture, and the small retry and
// delete buttons of transfers that have not finished.
class ZFileTransferItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ZFileTransferItemDelegate(ZFileTransferDetailView* view, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button of the operation cell under the point: 0 retry, 1 delete, -1 none. The hit
    // areas are exactly the painted pictures.
    int buttonAt(const QRect& cell, int status, const QPoint& point) const;

    // The transfer item of the index's row (column 0, role 259), null when there is none.
    static TRVModel::MFileTransferItem* transferItemOf(const QModelIndex& index);
    // Bytes completed in percent of the size; a size of 0 counts as 100 once finished.
    static int percentOf(const TRVModel::MFileTransferItem& item);

private:
    // The picture rectangle of the operation cell's first (slot 0) or second (slot 1) button.
    QRect buttonRect(const QRect& cell, int slot) const;
    static bool offersRetry(int status);
    static QColor textColor(const QStyleOptionViewItem& option, const QColor& normal);
    bool isHovered(const QStyleOptionViewItem& option) const;

    void paintName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const TRVModel::MFileTransferItem& item) const;
    void paintDestination(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintStatus(QPainter* painter, const QStyleOptionViewItem& option,
                     const TRVModel::MFileTransferItem& item) const;
    void paintOperations(QPainter* painter, const QStyleOptionViewItem& option,
                         const TRVModel::MFileTransferItem& item) const;

    ZFileTransferDetailView* m_view;
    QPixmap m_uploadPixmap;
    QPixmap m_downloadPixmap;
    QPixmap m_successPixmap;
    QPixmap m_failPixmap;
    QPixmap m_retryPixmap;
    QPixmap m_retryHoverPixmap;
    QPixmap m_deletePixmap;
    QPixmap m_deleteHoverPixmap;
    const int m_buttonSize = 12;
    // From the left edge of the first button to that of the second.
    const int m_buttonPitch = 26;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
