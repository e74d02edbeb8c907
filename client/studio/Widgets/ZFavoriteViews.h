#pragma once

#include "Widgets/ZFileDetailViewBase.h"
#include "Widgets/ZFileListViewBase.h"

#include <QImage>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The hovered row's buttons of the favourites table, from the right: remove the mark,
// share, download and show the folder that holds the file.
class ZFavoriteDetailItemDelegate : public ZFileDetailItemDelegateBase
{
    Q_OBJECT
public:
    enum Operation { RemoveFavorite = 0, Share = 1, Download = 2, ShowFolder = 3 };

    ZFavoriteDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent);

    int operationCount() const override;
    QImage operationImage(int operation, const QModelIndex& index, bool hovered) const override;
    bool isOperationEnabled(int operation, const QModelIndex& index) const override;
    QString operationToolTip(int operation) const override;

private:
    QImage mRemove;
    QImage mRemoveHover;
    QImage mShare;
    QImage mShareHover;
    QImage mDownload;
    QImage mDownloadHover;
    QImage mShowFolder;
    QImage mShowFolderHover;
};

// The favourites as a table; names are never edited here and widths are not saved.
class ZFavoriteDetailView : public ZFileDetailViewBase
{
    Q_OBJECT
public:
    explicit ZFavoriteDetailView(QWidget* parent = nullptr);

protected:
    void drawEmptyTip() override;
    int defaultColumnWidth(int column) const override;
};

class ZFavoriteListlItemDelegate : public ZFileListlItemDelegateBase
{
    Q_OBJECT
public:
    ZFavoriteListlItemDelegate(ZFileListViewBase* view, QObject* parent);
};

// The favourites as a grid of thumbnails; names are never edited here.
class ZFavoriteListView : public ZFileListViewBase
{
    Q_OBJECT
public:
    explicit ZFavoriteListView(QWidget* parent = nullptr);

protected:
    void drawEmptyTip() override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
