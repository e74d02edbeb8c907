#pragma once

#include "EmptyTips.h"

#include <QModelIndexList>
#include <QPoint>
#include <QSize>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The table of a folder: rows of files with a strip of operation buttons on the hovered
// row's name cell, clipboard keys turned into signals, an empty-folder tip and column
// widths kept in the settings by the concrete views.
class ZFileDetailViewBase : public QTreeView
{
    Q_OBJECT
public:
    explicit ZFileDetailViewBase(QWidget* parent = nullptr);

    // Last pointer position over the viewport; the delegate finds the hovered button by it.
    QPoint mousePosition() const { return mMousePosition; }

    // Applies the saved widths (or the defaults) to every column of the model.
    void restoreColumnWidths();
    void saveColumnWidth(int column);

    // What the view says while it is empty (see ListState).
    void setListState(ListState state);
    ListState getListState() const { return mListState; }

signals:
    void resized();
    void requestContextMenu();
    void requestOperation(int operation, const QModelIndexList& indexes);
    void requestCopySelection();
    void requestMoveSelection();
    void requestPasteClipboard();

protected:
    virtual void drawEmptyTip() = 0;
    virtual void updateCursor(const QPoint& pos);
    // Empty: the column's width is not kept.
    virtual QString columnWidthKey(int column) const;
    // Below 1: the column keeps its width.
    virtual int defaultColumnWidth(int column) const = 0;

    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // -1 when the column has no key or its saved width is missing, zero or not a number.
    int savedColumnWidth(int column) const;

private:
    QPoint mMousePosition;
    QSize mLastSize{-1, -1};
    ListState mListState = ListState::Listed;
};

// Paints the rows of a ZFileDetailViewBase: the name elided in the middle, the hovered
// row's operation buttons (numbered from the right) and a light rule under every cell.
class ZFileDetailItemDelegateBase : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int ButtonSize = 16;
    static constexpr int ButtonSpacing = 10;
    static constexpr int RightMargin = 5;

    ZFileDetailItemDelegateBase(ZFileDetailViewBase* view, QObject* parent);

    virtual int operationCount() const = 0;
    virtual QImage operationImage(int operation, const QModelIndex& index, bool hovered) const = 0;
    virtual bool isOperationEnabled(int operation, const QModelIndex& index) const = 0;
    virtual QString operationToolTip(int operation) const = 0;

    // The button under pos in a name cell, -1 for none (the spacing left of each button
    // and the bands above and below the buttons are none).
    int operationAt(const QRect& cell, const QPoint& pos) const;
    QRect operationRect(const QRect& cell, int operation) const;
    QRect operationsRect(const QRect& cell) const;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    ZFileDetailViewBase* view() const { return mView; }

private:
    static constexpr int ButtonStep = ButtonSize + ButtonSpacing;

    ZFileDetailViewBase* mView;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
