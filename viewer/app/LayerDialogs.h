#pragma once

// The layer manager ("图层管理") and its four property dialogs. Every change is made in
// the drawing at once, inside an undo record the manager opens: Cancel undoes it all.

#include "CommandTarget.h"
#include "OdDbDatabase.h"
#include "OdLyLayerFilter.h"
#include "dialogs/FrameDialog.h"

#include <QString>
#include <QStyledItemDelegate>

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace LayerText {
// The lineweight of a list index: 0..23 the standard weights, 30 "Block" (-2),
// 31 "Default" (-3), anything else "Layer" (-1).
int lineweightFromIndex(int index);
// "Default", "Block", "Layer" or "0.35 mm".
QString LineweightText(int value);
// The transparency step 0..10 of an alpha (255 opaque).
int transparencyStep(int alpha);
// The percentage text of an alpha: "0" for opaque, "100" for clear.
QString transparencyText(int alpha);
// The alpha of a dialog position 0..9 (tenths of transparency).
int alphaFromPosition(int position);
} // namespace LayerText

// "Lineweight": "Default", then the standard weights.
class OdaLayerPropertiesLineWeightDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 158;
    OdaLayerPropertiesLineWeightDlg(int lineweight, QWidget* parent = nullptr);
    int result() const { return m_value; }
    QListWidget* list() const { return m_list; }

protected:
    void onOk() override;

private:
    QListWidget* m_list = nullptr;
    int m_value;
};

// "Select Color": "Color_1" .. "Color_255"; the result is the colour index.
class OdaLayerPropColorDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 159;
    OdaLayerPropColorDlg(int colorIndex, QWidget* parent = nullptr);
    int result() const { return m_value; }
    QListWidget* list() const { return m_list; }

protected:
    void onOk() override;

private:
    QListWidget* m_list = nullptr;
    int m_value;
};

// "Layer Transparency": "0" .. "90"; the result is the position 0..9.
class OdaLayerPropTransparencyDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 159;
    OdaLayerPropTransparencyDlg(int step, QWidget* parent = nullptr);
    int result() const { return m_value; }
    QListWidget* list() const { return m_list; }

protected:
    void onOk() override;

private:
    QListWidget* m_list = nullptr;
    int m_value;
};

// "Select Linetype": the drawing's linetypes with their comments; "&Save ..." writes
// them all to a .lin file.
class OdaLayerPropLineTypeDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 160;
    OdaLayerPropLineTypeDlg(const OdDbObjectId& linetypeId, OdDbDatabase* database, bool hideByBlockByLayer,
                            QWidget* parent = nullptr);
    OdDbObjectId result() const { return m_value; }
    QTreeWidget* list() const { return m_list; }
    // Writes every linetype to the file name with its extension made ".lin"; false when
    // the file cannot be written (the user is told).
    bool saveTo(const QString& fileName);

public slots:
    void onSave();

protected:
    void onOk() override;

private:
    OdDbDatabase* m_database;
    QTreeWidget* m_list = nullptr;
    OdDbObjectId m_value;
};

// Paints the layer list's cells the way the manager's owner-drawn list did: the row
// filled with the selection or window colour, texts 6 px right of and 1 px below the
// cell's corner and clipped to it, state images at the corner, and in colour cells a
// swatch as wide as the cell is high, inset by 1 px, with the colour's name after it.
class LayerCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The swatch colour of a cell (a QColor); cells without it draw none.
    static constexpr int SwatchRole = Qt::UserRole + 2;
    static constexpr int TextLeft = 6;
    static constexpr int TextTop = 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class OdaLayerPropManagerDlg : public Frame::FrameDialog, public Frame::CommandTarget
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 156;
    enum Column {
        StatusColumn = 0,
        NameColumn = 1,
        OnColumn = 2,
        FreezeColumn = 3,
        LockColumn = 4,
        ColorColumn = 5,
        LinetypeColumn = 6,
        LineweightColumn = 7,
        TransparencyColumn = 8,
        PlotStyleColumn = 9,
        PlotColumn = 10,
        VpFreezeColumn = 11,
        VpColorColumn = 12,
        VpLinetypeColumn = 13,
        VpLineweightColumn = 14,
        VpTransparencyColumn = 15,
        VpPlotStyleColumn = 16,
    };

    OdaLayerPropManagerDlg(OdDbDatabase* database, QWidget* parent = nullptr);

    QTreeWidget* layerList() const { return m_list; }
    QTreeWidget* filterTree() const { return m_tree; }
    int columnCount() const { return m_columnCount; }
    int descriptionColumn() const { return m_descriptionColumn; }
    QString currentLayerText() const;
    QString totalText() const;

    // A click on a cell: the column's action on every selected row.
    void clickCell(int row, int column);
    void doubleClickCell(int row, int column);
    void clickFilter(QTreeWidgetItem* item);
    void deleteSelectedFilter();
    void OnSetCurrent();
    void OnNewLayer();
    void showContextMenu(const QPoint& globalPos);

protected:
    void onInitDialog() override;
    void onCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList(OdLyLayerFilter* filter);
    void addRow(const OdDbObjectId& id);
    void updateRow(QTreeWidgetItem* item);
    void addFilter(QTreeWidgetItem* parent, OdLyLayerFilter* filter, OdLyLayerFilter* current);
    void editProperty(QTreeWidgetItem* item, int column);

    OdDbDatabase* m_database;
    OdDbObjectId m_viewportId;
    OdLyLayerFilterPtr m_root;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_total = nullptr;
    int m_columnCount = 0;
    int m_descriptionColumn = 0;
    bool m_nameClicked = false;
};
