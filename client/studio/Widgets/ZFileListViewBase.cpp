/*
 * Shows a folder as a wrapping icon grid whose delegate paints each cell and, when a file has no
 * thumbnail yet, has the view request one. The view records which files it asked for, keyed by
 * address and checked through a weak pointer. It drops entries when the model removes rows, resets
 * or is replaced, so repaints do not repeat a request. Clipboard shortcuts become signals, and an
 * empty model gets a tip chosen by the list state.
 */
#include "Widgets/ZFileListViewBase.h"

#include "EmptyTips.h"
#include "Widgets/ZNameEditSelection.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFile;
using TRVModel::MWeakFile;

namespace {

// Roles read from the model: the row's file as an MWeakFile, and the large icon drawn when there
// is no thumbnail.
const int FileRole = Qt::UserRole + 1;
const int LargeIconRole = Qt::UserRole + 2;

QSharedPointer<MFile> fileOf(const QModelIndex& index)
{
    return index.data(FileRole).value<MWeakFile>().toStrongRef();
}

} // namespace

ZFileListViewBase::ZFileListViewBase(QWidget* parent) : QListView(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setViewMode(QListView::IconMode);
    setIconSize(QSize(96, 72));
    setSpacing(10);
    setWrapping(true);
    setWordWrap(true);
    // Every cell is the delegate's fixed 110 x 140, so the view may measure one item instead of
    // each row.
    setUniformItemSizes(true);
    setFlow(QListView::LeftToRight);
    // Reflows the grid on every resize; with the horizontal bar off, cells wrap to the viewport
    // width instead of scrolling sideways.
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate colours the cell under the pointer from the hover state.
    viewport()->setAttribute(Qt::WA_Hover, true);
}

void ZFileListViewBase::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemModel* old = model();
    // Setting the same model again keeps the connections and the record, so no second connection
    // is made and nothing is asked twice.
    if (newModel == old) {
        QListView::setModel(newModel);
        return;
    }
    if (old) {
        disconnect(old, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ZFileListViewBase::forgetRows);
        disconnect(old, &QAbstractItemModel::modelAboutToBeReset, this, &ZFileListViewBase::forgetAll);
    }
    // Files asked for under the old model mean nothing in the new one.
    mAskedFiles.clear();
    QListView::setModel(newModel);
    if (newModel) {
        connect(newModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ZFileListViewBase::forgetRows);
        connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this, &ZFileListViewBase::forgetAll);
    }
}

void ZFileListViewBase::askForThumbnail(const QModelIndex& index)
{
    const MWeakFile weak = index.data(FileRole).value<MWeakFile>();
    const QSharedPointer<MFile> file = weak.toStrongRef();
    if (!file)
        return;
    // An entry with a null weak pointer belongs to a destroyed file whose address was reused; it
    // counts as not asked and is overwritten.
    const auto asked = mAskedFiles.constFind(file.data());
    if (asked != mAskedFiles.constEnd() && !asked.value().isNull())
        return;
    mAskedFiles.insert(file.data(), weak);
    emit requestThumbnail(index);
}

void ZFileListViewBase::forgetRows(const QModelIndex& parent, int first, int last)
{
    // Runs on rowsAboutToBeRemoved, while the rows still exist and their files can be read; there
    // is nothing to walk when no file was asked.
    const QAbstractItemModel* rows = model();
    if (!rows || mAskedFiles.isEmpty())
        return;
    // Inclusive range under the given parent, column 0: first 2 and last 4 forget the files of
    // rows 2, 3 and 4.
    for (int row = first; row <= last; ++row) {
        if (const QSharedPointer<MFile> file = fileOf(rows->index(row, 0, parent)))
            mAskedFiles.remove(file.data());
    }
}

void ZFileListViewBase::forgetAll()
{
    // Runs on modelAboutToBeReset, after which every index is invalid, so the whole record goes.
    mAskedFiles.clear();
}

void ZFileListViewBase::keyPressEvent(QKeyEvent* event)
{
    // Ctrl alone only (Qt reports the macOS Command key as Control): Ctrl+Shift+C goes on to
    // QListView, while the three clipboard keys are consumed here.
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
    QListView::keyPressEvent(event);
}

void ZFileListViewBase::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // The tip goes over the base paint only when a model is set and it has no top-level rows.
    if (!model() || model()->hasChildren(QModelIndex()))
        return;
    if (mListState == ListState::Listed)
        drawEmptyTip();
    else if (mListState == ListState::ListingFailed)
        paintListingFailedTip(viewport());
}

void ZFileListViewBase::setListState(ListState state)
{
    // Only a real change repaints, and paintEvent picks the tip from the new state.
    if (state == mListState)
        return;
    mListState = state;
    viewport()->update();
}

void ZFileListViewBase::contextMenuEvent(QContextMenuEvent*)
{
    emit requestContextMenu();
}

// --- Delegates ------------------------------------------------------------------------

ZFileAbstractListlItemDelegate::ZFileAbstractListlItemDelegate(ZFileListViewBase* view, QObject* parent)
    : QStyledItemDelegate(parent), mView(view)
{
}

void ZFileAbstractListlItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                          const QModelIndex&) const
{
    // The name is edited where it is drawn, below the picture, which stays in sight.
    if (!editor)
        return;
    // The editor covers the text area under the picture: for a 110-wide cell at x 0 it spans x 3
    // to 106 from y 82; qMax keeps a cell narrower than 6 from giving a negative width.
    const QRect& cell = option.rect;
    editor->setGeometry(QRect(cell.left() + 3, cell.top() + 82, qMax(0, cell.width() - 6),
                              editor->sizeHint().height()));
}

void ZFileAbstractListlItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    ZNameEditSelection::remember(editor, index);
}

bool ZFileAbstractListlItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    ZNameEditSelection::apply(object, event);
    // Escape neither closes nor reverts a rename.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

QSize ZFileAbstractListlItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(110, 140);
}

void ZFileAbstractListlItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return;
    const QRect r = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    if (hovered) {
        painter->setPen(QColor(QStringLiteral("#EEEEEE")));
        painter->setBrush(QColor(selected ? QStringLiteral("#DAEAFD") : QStringLiteral("#EBFAFF")));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    } else if (selected) {
        painter->fillRect(r, QColor(QStringLiteral("#E9F3FF")));
    }

    const QRect pictureRect(r.left() + 7, r.top() + 6, 96, 72);
    const QImage image = thumbnail(index);
    if (image.isNull()) {
        const QIcon icon = index.data(LargeIconRole).value<QIcon>();
        icon.paint(painter, pictureRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    } else {
        // drawImage scales the thumbnail to fill the 96 x 72 rectangle whatever its own size or
        // proportions.
        painter->drawImage(pictureRect, image);
    }

    // Up to about three lines of the name, broken anywhere: two laid-out lines plus the
    // room of one more before the ellipsis.
    const QRect textRect(QPoint(r.left() + 3, r.top() + 82), QPoint(r.right() - 3, r.bottom() - 3));
    const int w = textRect.width();
    const QString text = index.data(Qt::DisplayRole).toString();
    QTextLayout layout(text, painter->font());
    layout.beginLayout();
    // Example: in a 110-wide cell w is 104; a long name whose two lines measure 100 and 98 is cut
    // with an ellipsis at 198 + 104 = 302 pixels, while a short 60-pixel name gets 164 and shows
    // whole.
    int sum = 0;
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        sum = int(sum + line.naturalTextWidth());
    }
    layout.endLayout();
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, sum + w);
    painter->setPen(QColor(QStringLiteral("#333333")));
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, shown);
    painter->restore();
}

ZFileListlItemDelegateBase::ZFileListlItemDelegateBase(ZFileListViewBase* view, QObject* parent)
    : ZFileAbstractListlItemDelegate(view, parent)
{
}

QImage ZFileListlItemDelegateBase::thumbnail(const QModelIndex& index) const
{
    const QSharedPointer<MFile> file = fileOf(index);
    if (!file)
        return QImage();
    if (file->hasThumbnailData())
        return QImage::fromData(file->getThumbnailData());
    // No request for folders, for files marked StatusThumbnailLoaded, or without a view; until
    // data arrives the icon is shown.
    if (!file->getIsFolder() && !file->hasStatus(MFile::StatusThumbnailLoaded) && view())
        view()->askForThumbnail(index);
    return QImage();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
