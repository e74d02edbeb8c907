/*
 * Builds the share page's table: a delegate that draws four per-row operation buttons, each with a
 * normal and a hover picture and a fixed tooltip, and the view that installs that delegate. The
 * base classes ask the delegate for the count, picture, enabled state and tooltip of each
 * operation by its number. They ask the view for its default column widths and for the drawing of
 * the empty state. The view fixes selection, sorting and editing once, when it is built.
 */
#include "Share/ZShareDetailView.h"

#include "EmptyTips.h"

#include <QHeaderView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// Looks the picture up in the share folder of the Qt resource tree; a file that is not there gives
// a null QImage.
QImage shareImage(const char* name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Main/Share/") + QLatin1String(name));
}

} // namespace

// All eight pictures are loaded once here, so painting only returns stored images.
ZShareDetailItemDelegate::ZShareDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent)
    : ZFileDetailItemDelegateBase(view, parent),
      mDelete(shareImage("share_delete.png")),
      mDeleteHover(shareImage("share_delete_hover.png")),
      mSetting(shareImage("share_setting.png")),
      mSettingHover(shareImage("share_setting_hover.png")),
      mCopy(shareImage("share_copy.png")),
      mCopyHover(shareImage("share_copy_hover.png")),
      mView(shareImage("share_view.png")),
      mViewHover(shareImage("share_view_hover.png"))
{
}

int ZShareDetailItemDelegate::operationCount() const
{
    // Must agree with the Operation enum: operationImage and operationToolTip cover 0 to 3, and
    // any other number gets an empty picture and tooltip.
    return 4;
}

QImage ZShareDetailItemDelegate::operationImage(int operation, const QModelIndex&, bool hovered) const
{
    switch (operation) {
    case RemoveShare:
        return hovered ? mDeleteHover : mDelete;
    case ShareSettings:
        return hovered ? mSettingHover : mSetting;
    case CopyLink:
        return hovered ? mCopyHover : mCopy;
    case ViewLink:
        return hovered ? mViewHover : mView;
    default:
        return QImage();
    }
}

bool ZShareDetailItemDelegate::isOperationEnabled(int, const QModelIndex&) const
{
    // Every operation stays usable on every row, whatever the index.
    return true;
}

QString ZShareDetailItemDelegate::operationToolTip(int operation) const
{
    switch (operation) {
    case RemoveShare:
        return QString::fromUtf8("取消分享");
    case ShareSettings:
        return QString::fromUtf8("分享设置");
    case CopyLink:
        return QString::fromUtf8("复制链接");
    case ViewLink:
        return QString::fromUtf8("查看链接");
    default:
        return QString();
    }
}

ZShareDetailView::ZShareDetailView(QWidget* parent) : ZFileDetailViewBase(parent)
{
    setItemDelegate(new ZShareDetailItemDelegate(this, this));
    // The last column keeps its own width instead of filling the rest of the header.
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // With sorting off, rows stay in the model's order.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ZShareDetailView::drawEmptyTip()
{
    paintShareEmptyTip(viewport());
}

int ZShareDetailView::defaultColumnWidth(int column) const
{
    static const int widths[] = {200, 100, 115, 140, 75, 75, 75};
    // Example: column 3 gets 140; column 7 or -1 falls outside the seven entries and gets -1.
    if (column < 0 || column >= int(sizeof(widths) / sizeof(widths[0])))
        return -1;
    return widths[column];
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
