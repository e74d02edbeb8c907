/*
 * Gives the favourites their table and grid forms. The table's delegate supplies four hover
 * buttons through the base delegate's hooks (count, image, enabled state and tooltip), which the
 * base uses to paint, hit-test and explain them. Share and Download ask the row's AFileItemModel;
 * the other two are on whenever that model is present. Both views draw the favourites empty tip
 * through drawEmptyTip.
 */
#include "Widgets/ZFavoriteViews.h"

#include "EmptyTips.h"
#include "FileList/AFileItemModel.h"

#include <QHeaderView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

QImage mainImage(const char* name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Main/") + QLatin1String(name));
}

} // namespace

ZFavoriteDetailItemDelegate::ZFavoriteDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent)
    : ZFileDetailItemDelegateBase(view, parent),
      mRemove(mainImage("Favorite/favorite_delete.png")),
      mRemoveHover(mainImage("Favorite/favorite_delete_hover.png")),
      mShare(mainImage("icon_share.png")),
      mShareHover(mainImage("icon_share_hover.png")),
      mDownload(mainImage("icon_download.png")),
      mDownloadHover(mainImage("icon_download_hover.png")),
      mShowFolder(mainImage("icon_showFolder.png")),
      mShowFolderHover(mainImage("icon_showFolder_hover.png"))
{
}

int ZFavoriteDetailItemDelegate::operationCount() const
{
    // Must match Operation values 0 to 3, since the base lays out and hit-tests exactly this many
    // buttons.
    return 4;
}

QImage ZFavoriteDetailItemDelegate::operationImage(int operation, const QModelIndex& index, bool hovered) const
{
    // A disabled button never lights up.
    const bool lit = hovered && isOperationEnabled(operation, index);
    // There are no greyed images here: a disabled Share or Download keeps its normal image and
    // only stays unlit.
    switch (operation) {
    case RemoveFavorite:
        return lit ? mRemoveHover : mRemove;
    case Share:
        return lit ? mShareHover : mShare;
    case Download:
        return lit ? mDownloadHover : mDownload;
    case ShowFolder:
        return lit ? mShowFolderHover : mShowFolder;
    default:
        return QImage();
    }
}

bool ZFavoriteDetailItemDelegate::isOperationEnabled(int operation, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const AFileItemModel*>(index.model());
    // Without an AFileItemModel no button acts, including the ones that are otherwise always on.
    if (!model)
        return false;
    switch (operation) {
    case RemoveFavorite:
    // Removing the mark and showing the folder need no check against the model.
    case ShowFolder:
        return true;
    case Share:
        return model->canShare(index);
    case Download:
        return model->canDownload(index);
    default:
        return false;
    }
}

QString ZFavoriteDetailItemDelegate::operationToolTip(int operation) const
{
    // Operations outside 0 to 3 get no text, so helpEvent would show an empty tip.
    switch (operation) {
    case RemoveFavorite:
        return QString::fromUtf8("取消收藏");
    case Share:
        return QString::fromUtf8("分享");
    case Download:
        return QString::fromUtf8("下载");
    case ShowFolder:
        return QString::fromUtf8("转到所在目录");
    default:
        return QString();
    }
}

ZFavoriteDetailView::ZFavoriteDetailView(QWidget* parent) : ZFileDetailViewBase(parent)
{
    setItemDelegate(new ZFavoriteDetailItemDelegate(this, this));
    // The last column keeps its width instead of filling the view. With no columnWidthKey override
    // the base key is empty, so widths are never saved or read, and only the defaults below apply.
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ZFavoriteDetailView::drawEmptyTip()
{
    paintFavoriteEmptyTip(viewport());
}

int ZFavoriteDetailView::defaultColumnWidth(int column) const
{
    // Widths go by position; columns past 3 get -1, which restoreColumnWidths leaves unchanged.
    switch (column) {
    case 0:
        return 200;
    case 1:
        return 115;
    case 2:
        return 75;
    case 3:
        return 140;
    default:
        return -1;
    }
}

ZFavoriteListlItemDelegate::ZFavoriteListlItemDelegate(ZFileListViewBase* view, QObject* parent)
    : ZFileListlItemDelegateBase(view, parent)
{
}

ZFavoriteListView::ZFavoriteListView(QWidget* parent) : ZFileListViewBase(parent)
{
    // Thumbnails flow left to right and wrap, re-laid out on each resize, so rows never need
    // horizontal scrolling.
    setViewMode(QListView::IconMode);
    setIconSize(QSize(96, 72));
    setSpacing(10);
    setWrapping(true);
    setWordWrap(true);
    // Uniform sizes let the view lay out every item from one item's size.
    setUniformItemSizes(true);
    setFlow(QListView::LeftToRight);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegate: the view is its Qt parent so it goes with it.
    setItemDelegate(new ZFavoriteListlItemDelegate(this, this));
}

void ZFavoriteListView::drawEmptyTip()
{
    paintFavoriteEmptyTip(viewport());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
