/*
 * Specialises the detail table for the file explorer. Its delegate offers preview, download and
 * delete buttons, whose enabled state and greyed images follow the row's AFileItemModel checks.
 * The view chooses the pointer shape per cell. It keys column widths in the configuration by
 * column name, so a header resize saves the width that the base's restoreColumnWidths later reads
 * back, falling back to per-type defaults.
 */
#include "Widgets/ZFileDetailView.h"

#include "AConfiguration.h"
#include "EmptyTips.h"
#include "FileList/AFileItemModel.h"

#include <QHeaderView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

const QString kImageFolder = QStringLiteral(":/TRVStudio/Resources/Images/Main/");

QImage mainImage(const char* name)
{
    return QImage(kImageFolder + QLatin1String(name));
}

QImage menuImage(const char* name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Menu/") + QLatin1String(name));
}

} // namespace

ZFileDetailItemDelegate::ZFileDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent)
    : ZFileDetailItemDelegateBase(view, parent),
      mPreview(mainImage("icon_preview.png")),
      mPreviewHover(mainImage("icon_preview_hover.png")),
      mDownload(mainImage("icon_download.png")),
      mDownloadHover(mainImage("icon_download_hover.png")),
      mDelete(mainImage("icon_delete.png")),
      mDeleteHover(mainImage("icon_delete_hover.png")),
      mPreviewDisabled(menuImage("icon_preview_disable.png")),
      mDownloadDisabled(menuImage("icon_download_disable.png")),
      mDeleteDisabled(menuImage("icon_delete_disable.png"))
{
}

int ZFileDetailItemDelegate::operationCount() const
{
    return 3;
}

QImage ZFileDetailItemDelegate::operationImage(int operation, const QModelIndex& index, bool hovered) const
{
    // A disabled button never lights up, and looks disabled.
    const bool enabled = isOperationEnabled(operation, index);
    const bool lit = hovered && enabled;
    switch (operation) {
    case Delete:
        return !enabled ? mDeleteDisabled : lit ? mDeleteHover : mDelete;
    case Download:
        return !enabled ? mDownloadDisabled : lit ? mDownloadHover : mDownload;
    case Preview:
        return !enabled ? mPreviewDisabled : lit ? mPreviewHover : mPreview;
    default:
        return QImage();
    }
}

bool ZFileDetailItemDelegate::isOperationEnabled(int operation, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const AFileItemModel*>(index.model());
    // Without an AFileItemModel every button is disabled, so each is drawn greyed and the base
    // ignores clicks on it.
    if (!model)
        return false;
    switch (operation) {
    case Delete:
        return model->canDelete(index);
    case Download:
        return model->canDownload(index);
    case Preview:
        return model->canPreview(index);
    default:
        return false;
    }
}

QString ZFileDetailItemDelegate::operationToolTip(int operation) const
{
    switch (operation) {
    case Delete:
        return QString::fromUtf8("删除");
    case Download:
        return QString::fromUtf8("下载");
    case Preview:
        return QString::fromUtf8("预览");
    default:
        return QString();
    }
}

// --- View -----------------------------------------------------------------------------

ZFileDetailView::ZFileDetailView(QWidget* parent) : ZFileDetailViewBase(parent)
{
    setItemDelegate(new ZFileDetailItemDelegate(this, this));
    // Renaming starts only from the platform's edit key, not from clicks.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Every header resize is saved at once, including those made by restoreColumnWidths, which
    // write the same width back.
    connect(header(), &QHeaderView::sectionResized, this, &ZFileDetailView::slotColumnResized);
}

const AFileItemModel* ZFileDetailView::fileModel() const
{
    return qobject_cast<const AFileItemModel*>(model());
}

void ZFileDetailView::slotColumnResized(int logicalIndex, int, int)
{
    saveColumnWidth(logicalIndex);
}

void ZFileDetailView::drawEmptyTip()
{
    paintFileEmptyTip(viewport());
}

void ZFileDetailView::updateCursor(const QPoint& pos)
{
    // In the name column the hand marks the cell and the arrow a button; in other columns the hand
    // marks only editable or attribute cells.
    Qt::CursorShape shape = Qt::ArrowCursor;
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        if (index.column() == 0) {
            auto* delegate = qobject_cast<ZFileDetailItemDelegateBase*>(itemDelegate());
            const bool onButton = delegate && delegate->operationAt(visualRect(index), pos) >= 0;
            shape = onButton ? Qt::ArrowCursor : Qt::OpenHandCursor;
        } else {
            const AFileItemModel* files = fileModel();
            const bool attribute =
                files && files->getColumnList().isColumnType(index.column(), AFileModelColumn::Attribute);
            if ((index.flags() & Qt::ItemIsEditable) || attribute)
                shape = Qt::OpenHandCursor;
        }
    }
    // The cursor is set only when its shape changes, as this runs on every mouse move.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

QString ZFileDetailView::columnWidthKey(int column) const
{
    const AFileItemModel* files = fileModel();
    // A missing file model or an out-of-range column gives an empty key, so nothing is saved or
    // read for it.
    if (!files || column < 0 || column >= files->getColumnList().count())
        return QString();
    const AFileModelColumnList& columns = files->getColumnList();
    const QString name = columns.getColumnName(column);
    // A column named N is stored under ColWidth_File_WithA_N when the listing has an attribute
    // column and under ColWidth_File_N otherwise, so the two layouts keep separate widths.
    return columns.hasAttributeColumn() ? QStringLiteral("ColWidth_File_WithA_%1").arg(name)
                                        : QStringLiteral("ColWidth_File_%1").arg(name);
}

int ZFileDetailView::defaultColumnWidth(int column) const
{
    const AFileItemModel* files = fileModel();
    if (!files)
        return -1;
    // Defaults follow the column's type, not its position.
    switch (files->getColumnList().getColumnType(column)) {
    case AFileModelColumn::Name:
        return 300;
    case AFileModelColumn::Operator:
        return 115;
    case AFileModelColumn::Size:
        return 90;
    case AFileModelColumn::Date:
        return 125;
    case AFileModelColumn::Attribute:
        // The attribute column's default is itself read from the configuration, 75 when unset.
        return AConfiguration::getValue(QStringLiteral("ColWidth_File_WithA_AttributeDefault"), 75).toInt();
    default:
        return -1;
    }
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
