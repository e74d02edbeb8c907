#pragma once

#include <QPoint>
#include <QTreeView>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MFileTransferItem;
}
namespace TRVStudio {

class ZFileTransferItemDelegate;

// The table of the transfer panel. It changes nothing itself: clicks on a row's buttons
// or destination and Ctrl+V become requests that carry the row's transfer item.
class ZFileTransferDetailView : public QTreeView
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SizeColumn = 1, DestinationColumn = 2, StatusColumn = 3, OperationColumn = 4 };

    explicit ZFileTransferDetailView(QWidget* parent = nullptr);

    ZFileTransferItemDelegate* transferDelegate() const { return m_delegate; }
    // Where the mouse was last seen over the viewport; outside every cell once it left.
    QPoint lastMousePos() const { return m_lastMousePos; }

signals:
    void requestRetryItem(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void requestDeleteItem(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void requestShowDestination(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void requestPasteClipboard();

public slots:
    void slotItemClicked(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateOperationCell(const QPoint& pos);

    ZFileTransferItemDelegate* m_delegate;
    QPoint m_lastMousePos;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
