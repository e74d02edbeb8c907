#pragma once

#include "EmptyTips.h"

#include "MFile.h"

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The grid of a folder: 110 x 140 cells with a 96 x 72 picture and the name below,
// clipboard keys turned into signals, an empty-folder tip, and thumbnails asked for
// lazily by the delegate when a file's cell is painted without one.
class ZFileListViewBase : public QListView
{
    Q_OBJECT
public:
    explicit ZFileListViewBase(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Emits requestThumbnail for the index unless this view already asked for the
    // index's file since its row was added: an answer under way, or one that failed,
    // is not asked again on every repaint. Rows removed or a model refilled forget
    // what was asked for them.
    void askForThumbnail(const QModelIndex& index);

    // What the view says while it is empty (see ListState).
    void setListState(ListState state);
    ListState getListState() const { return mListState; }

signals:
    void requestContextMenu();
    void requestCopySelection();
    void requestMoveSelection();
    void requestPasteClipboard();
    void requestThumbnail(const QModelIndex& index);

protected:
    virtual void drawEmptyTip() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void forgetRows(const QModelIndex& parent, int first, int last);
    void forgetAll();

private:
    // Keyed by the file's address; the weak pointer tells a live entry from one whose
    // file is gone (its address may be taken by another file).
    QHash<const TRVModel::MFile*, TRVModel::MWeakFile> mAskedFiles;
    ListState mListState = ListState::Listed;
};

// Paints a cell of a ZFileListViewBase; where the picture comes from is left to the
// derived delegates.
class ZFileAbstractListlItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ZFileAbstractListlItemDelegate(ZFileListViewBase* view, QObject* parent);

    // A null image paints the file-type icon instead.
    virtual QImage thumbnail(const QModelIndex& index) const = 0;

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    ZFileListViewBase* view() const { return mView; }

private:
    ZFileListViewBase* mView;
};

// Takes the picture from the row's file, asking the view for it when the file has none
// and no answer has been stored yet.
class ZFileListlItemDelegateBase : public ZFileAbstractListlItemDelegate
{
    Q_OBJECT
public:
    ZFileListlItemDelegateBase(ZFileListViewBase* view, QObject* parent);

    QImage thumbnail(const QModelIndex& index) const override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
