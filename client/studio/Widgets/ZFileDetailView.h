#pragma once

#include "Widgets/ZFileDetailViewBase.h"

#include <QImage>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class AFileItemModel;

// The hovered row's buttons of the file explorer's table: preview, download and delete
// (operation 2, 1, 0 from the left), each enabled by the row's privileges.
class ZFileDetailItemDelegate : public ZFileDetailItemDelegateBase
{
    Q_OBJECT
public:
    enum Operation { Delete = 0, Download = 1, Preview = 2 };

    ZFileDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent);

    int operationCount() const override;
    QImage operationImage(int operation, const QModelIndex& index, bool hovered) const override;
    bool isOperationEnabled(int operation, const QModelIndex& index) const override;
    QString operationToolTip(int operation) const override;

private:
    QImage mPreview;
    QImage mPreviewHover;
    QImage mDownload;
    QImage mDownloadHover;
    QImage mDelete;
    QImage mDeleteHover;
    // A button the row's file does not allow is drawn greyed, as the menu draws its entry.
    QImage mPreviewDisabled;
    QImage mDownloadDisabled;
    QImage mDeleteDisabled;
};

// The file explorer's table. Column widths are kept per column name, apart for listings
// with and without attribute columns.
class ZFileDetailView : public ZFileDetailViewBase
{
    Q_OBJECT
public:
    explicit ZFileDetailView(QWidget* parent = nullptr);

public slots:
    void slotColumnResized(int logicalIndex, int oldSize, int newSize);

protected:
    void drawEmptyTip() override;
    void updateCursor(const QPoint& pos) override;
    QString columnWidthKey(int column) const override;
    int defaultColumnWidth(int column) const override;

private:
    const AFileItemModel* fileModel() const;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
