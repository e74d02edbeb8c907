/*
 * Supplies the layer manager dialog, the small pickers it opens for a layer's color, linetype,
 * lineweight and transparency, and the text conversions they share. On initialisation the manager
 * opens an undo record, which Cancel rolls back. It lists the layer table in a tree whose rows
 * carry each layer's handle, and it reopens the layer by that handle for every refresh or edit.
 * Toggle columns flip all selected layers at once. Property columns run a modal picker and write
 * its result back. The filter tree on the left narrows the list to the layers a filter accepts.
 */
#include "LayerDialogs.h"

#include "ContextMenus.h"
#include "FrameApplication.h"
#include "OdDbLayerTable.h"
#include "OdDbLinetypeFile.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include "OdRxSystemServices.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/MessageBox.h"
#include "resources/FrameImages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace LayerText {

namespace {
// The 24 standard lineweights in hundredths of a millimetre, in ascending order. Index 7 is 25,
// shown as 0.25 mm.
const int kStandardWeights[24] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}

// Indexes 0 to 23 map onto the table, 30 maps to the Block value -2 and 31 to the Default value
// -3. Every other index, negative ones included, gives the Layer value -1.
int lineweightFromIndex(int index)
{
    if (index >= 0 && index < 24)
        return kStandardWeights[index];
    if (index == 30)
        return -2;
    if (index == 31)
        return -3;
    return -1;
}

QString LineweightText(int value)
{
    switch (value) {
    case -3: return QStringLiteral("Default");
    case -2: return QStringLiteral("Block");
    case -1: return QStringLiteral("Layer");
    // Any other value is read as hundredths of a millimetre: 211 gives "2.11 mm".
    default: return QString::asprintf("%1.2f mm", value / 100.0);
    }
}

int transparencyStep(int alpha)
{
    // Alpha 255 (opaque) is step 0 and alpha 0 is step 10. Alpha 128 gives (1 - 0.502) x 10 =
    // 4.98, which rounds to 5.
    const double t = std::round((1.0 - alpha / 255.0) * 10.0);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        throw OdError(eOutOfRange);
    return static_cast<int>(t);
}

QString transparencyText(int alpha)
{
    // Shown in tens: step 5 becomes "50".
    return QString::number(transparencyStep(alpha) * 10);
}

int alphaFromPosition(int position)
{
    // The inverse of transparencyStep up to rounding. Position 5 gives 255 x 0.5 = 127.5, which
    // lround takes away from zero to 128, and 128 maps back to step 5.
    return static_cast<int>(std::lround(255.0 * (1.0 - position / 10.0)));
}

} // namespace LayerText

namespace {

QListWidget* makeList(Frame::FrameDialog* dialog, const QRect& units)
{
    auto* list = new QListWidget(dialog);
    // The minimum size is given in dialog units, so it scales with the dialog font. A double click
    // on an item calls the dialog's accept.
    list->setMinimumSize(dialog->mapDialogRect(units).size());
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &Frame::FrameDialog::accept);
    return list;
}

void layOut(Frame::FrameDialog* dialog, QWidget* top, QWidget* main, QDialogButtonBox* buttons)
{
    auto* layout = new QVBoxLayout(dialog);
    if (top)
        layout->addWidget(top);
    layout->addWidget(main);
    layout->addWidget(buttons);
}

QColor swatchColor(const OdCmColor& color)
{
    return QColor(color.red(), color.green(), color.blue());
}

OdString linetypeName(const OdDbObjectId& id)
{
    // The cast yields null for a missing object or one of another class, and that gives an empty
    // name rather than a throw.
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
    return record.isNull() ? OdString() : record->getName();
}

// Both roles hold a number. kLayerIdRole holds an object's database handle (a layer's here, a
// linetype's in the linetype picker), and kFilterRole holds a raw filter pointer.
const int kLayerIdRole = Qt::UserRole;
const int kFilterRole = Qt::UserRole + 1;

} // namespace

// ---- the layer list's cells ----

void LayerCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Paints the whole cell itself: background, selection colour, swatch or icon, and text.
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    // The clip keeps the swatch and text inside the cell. The background follows the selection
    // state and the active or inactive palette group.
    painter->fillRect(cell, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    QRect textArea = cell;
    const QVariant swatch = index.data(SwatchRole);
    if (swatch.canConvert<QColor>()) {
        // The swatch is a square as tall as the cell, inset by one pixel, and the text starts
        // after it. In a 16-pixel-high cell the square is 14x14 and the text begins 16 pixels in.
        const int side = cell.height();
        const QRect square = QRect(cell.left(), cell.top(), side, side).adjusted(1, 1, -1, -1);
        painter->fillRect(square, swatch.value<QColor>());
        textArea.setLeft(cell.left() + side);
    } else {
        // A cell without a swatch keeps its full text area, and its icon is drawn at
        // decorationSize at the cell's top-left.
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            const QPixmap image = icon.pixmap(option.decorationSize);
            painter->drawPixmap(cell.topLeft(), image);
        }
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        QColor colour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // A row's own foreground brush (the greyed plot style) applies only while the row is not
        // selected. Selected text always takes the highlighted-text colour.
        if (!selected && foreground.canConvert<QBrush>())
            colour = foreground.value<QBrush>().color();
        painter->setPen(colour);
        painter->setFont(option.font);
        painter->drawText(textArea.adjusted(TextLeft, TextTop, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text);
    }
    painter->restore();
}

// ---- property dialogs ----

OdaLayerPropertiesLineWeightDlg::OdaLayerPropertiesLineWeightDlg(int lineweight, QWidget* parent)
    : Frame::FrameDialog(parent), m_value(lineweight)
{
    setWindowTitle(QStringLiteral("Lineweight"));
    m_list = makeList(this, QRect(0, 0, 120, 120));
    // Each entry keeps its lineweight in UserRole. The entry equal to the starting value becomes
    // current, so the list opens on it.
    auto addEntry = [this](const QString& text, int value) {
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(Qt::UserRole, value);
        if (value == m_value)
            m_list->setCurrentItem(item);
    };
    // Default comes first, then the 24 standard weights from 0.00 mm to 2.11 mm. Layer and Block
    // have no entry, so a starting value of -1 or -2 selects nothing.
    addEntry(QStringLiteral("Default"), -3);
    for (int i = 0; i < 24; ++i)
        addEntry(LayerText::LineweightText(LayerText::lineweightFromIndex(i)), LayerText::lineweightFromIndex(i));
    auto* original = new QLabel(QStringLiteral("Original : %1").arg(LayerText::LineweightText(lineweight)), this);
    original->setObjectName(QStringLiteral("static1058"));
    layOut(this, original, m_list, createOkCancelButtons());
}

void OdaLayerPropertiesLineWeightDlg::onOk()
{
    // OK with nothing selected returns the starting value.
    if (QListWidgetItem* item = m_list->currentItem())
        m_value = item->data(Qt::UserRole).toInt();
    endDialog(ResultOk);
}

OdaLayerPropColorDlg::OdaLayerPropColorDlg(int colorIndex, QWidget* parent)
    : Frame::FrameDialog(parent), m_value(colorIndex)
{
    setWindowTitle(QStringLiteral("Select Color"));
    m_list = makeList(this, QRect(0, 0, 120, 120));
    // Row r stands for color index r + 1, so the rows cover 1 to 255. Index 0 and values above 255
    // have no row, and starting with one of them selects nothing.
    for (int i = 1; i <= 255; ++i)
        m_list->addItem(QStringLiteral("Color_%1").arg(i));
    if (colorIndex >= 1 && colorIndex <= 255)
        m_list->setCurrentRow(colorIndex - 1);
    layOut(this, nullptr, m_list, createOkCancelButtons());
}

void OdaLayerPropColorDlg::onOk()
{
    // Turns the row back into its index: row 0 is index 1.
    if (m_list->currentRow() >= 0)
        m_value = m_list->currentRow() + 1;
    endDialog(ResultOk);
}

OdaLayerPropTransparencyDlg::OdaLayerPropTransparencyDlg(int step, QWidget* parent)
    : Frame::FrameDialog(parent), m_value(step)
{
    setWindowTitle(QStringLiteral("Layer Transparency"));
    m_list = makeList(this, QRect(0, 0, 120, 120));
    // Ten rows for steps 0 to 9, shown as 0 to 90. The row number is the step.
    for (int i = 0; i < 10; ++i)
        m_list->addItem(QString::number(i * 10));
    // A step outside 0 to 9, such as 10 for alpha 0, selects no row.
    if (step >= 0 && step < 10)
        m_list->setCurrentRow(step);
    layOut(this, nullptr, m_list, createOkCancelButtons());
}

void OdaLayerPropTransparencyDlg::onOk()
{
    if (m_list->currentRow() >= 0)
        m_value = m_list->currentRow();
    endDialog(ResultOk);
}

OdaLayerPropLineTypeDlg::OdaLayerPropLineTypeDlg(const OdDbObjectId& linetypeId, OdDbDatabase* database,
                                                 bool hideByBlockByLayer, QWidget* parent)
    : Frame::FrameDialog(parent), m_database(database), m_value(linetypeId)
{
    setWindowTitle(QStringLiteral("Select Linetype"));
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Linetype"), QStringLiteral("Description")});
    m_list->header()->resizeSection(0, 140);
    m_list->header()->resizeSection(1, 200);
    m_list->setMinimumSize(mapDialogRect(QRect(0, 0, 240, 120)).size());
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &FrameDialog::accept);
    // Every linetype record in the database becomes a row, and records that fail the cast are
    // passed over.
    OdDbSymbolTablePtr table = database->getLinetypeTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::cast(it->getRecord().get());
        if (record.isNull())
            continue;
        const QString name = record->getName().toQString();
        // ByBlock and ByLayer are matched regardless of case and are left out only when the caller
        // asks.
        if (hideByBlockByLayer && (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0
                                   || name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0))
            continue;
        auto* item = new QTreeWidgetItem(m_list, {name, record->comments().toQString()});
        // The row keeps the record's handle rather than its id, so onOk turns the handle back into
        // an id through the database.
        item->setData(0, kLayerIdRole, QVariant::fromValue(static_cast<qulonglong>(it->getRecordId().getHandle().value())));
        // The starting linetype is both made current and selected, so its row shows highlighted
        // when the dialog opens.
        if (it->getRecordId() == linetypeId) {
            m_list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    auto* load = new QPushButton(QStringLiteral("&Load ..."), this);
    auto* save = new QPushButton(QStringLiteral("&Save ..."), this);
    // Neither button is auto-default, so pressing Enter while one of them has focus does not press
    // it.
    load->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &OdaLayerPropLineTypeDlg::onSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addWidget(load);
    row->addWidget(save);
    row->addStretch(1);
    row->addWidget(createOkCancelButtons());
    layout->addLayout(row);
}

void OdaLayerPropLineTypeDlg::onOk()
{
    if (QTreeWidgetItem* item = m_list->currentItem()) {
        const OdDbHandle handle(item->data(0, kLayerIdRole).toULongLong());
        // With no current row the starting id stays.
        m_value = m_database->getOdDbObjectId(handle);
    }
    endDialog(ResultOk);
}

void OdaLayerPropLineTypeDlg::onSave()
{
    const QString name = Frame::chooseFileToSave(this, QStringLiteral("lin file format (*.lin)|*.lin||"),
                                                 QStringLiteral("lin"));
    if (!name.isEmpty())
        saveTo(name);
}

bool OdaLayerPropLineTypeDlg::saveTo(const QString& fileName)
{
    QString path = fileName;
    // Replaces any extension of the last path component with .lin: "/x/lines.txt" becomes
    // "/x/lines.lin". In "/a.b/c" the dot comes before the last slash, so the path becomes
    // "/a.b/c.lin".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > path.lastIndexOf(QLatin1Char('/')))
        path.truncate(dot);
    path += QStringLiteral(".lin");
    try {
        OdRxSystemServices* services = odSystemServices();
        // Without system services no file can be created, and this is reported like any other
        // runtime error.
        if (services == nullptr)
            throw OdError(eNotInitializedYet);
        // kCreateAlways creates the file, or overwrites one of that name.
        OdStreamBufPtr stream =
            services->createFile(OdString(path), OdSys::kFileWrite, OdSys::kShareDenyNo, OdSys::kCreateAlways);
        OdDbLinetypeTablePtr table = m_database->getLinetypeTableId().safeOpenObject();
        odDbSaveLineTypeFile(*table, *stream);
        return true;
    } catch (const OdError& error) {
        Frame::FrameMessageBox::show(this, error.description().toQString(), QString(), Frame::MessageIcon::Stop);
        return false;
    }
}

// ---- the layer manager ----

OdaLayerPropManagerDlg::OdaLayerPropManagerDlg(OdDbDatabase* database, QWidget* parent)
    : Frame::FrameDialog(parent), m_database(database)
{
    setWindowTitle(QStringLiteral("图层管理"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    auto* current = new QPushButton(QStringLiteral("&Current"), this);
    m_current = new QLabel(this);
    m_current->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Reached through the list's menu and double click, as the template hides them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{add, current, m_current})
        hidden->hide();
    // Connected even though hidden. The same slots are also reached through commands 1053 and 1054
    // below.
    connect(add, &QPushButton::clicked, this, &OdaLayerPropManagerDlg::OnNewLayer);
    connect(current, &QPushButton::clicked, this, &OdaLayerPropManagerDlg::OnSetCurrent);
    top->addWidget(add);
    top->addWidget(current);
    top->addWidget(m_current, 1);
    layout->addLayout(top);

    auto* splitter = new QSplitter(this);
    m_tree = new QTreeWidget(splitter);
    m_tree->setHeaderHidden(true);
    m_tree->setObjectName(QStringLiteral("filterTree"));
    m_list = new QTreeWidget(splitter);
    m_list->setObjectName(QStringLiteral("layerList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setIconSize(QSize(12, 12));
    m_list->setAllColumnsShowFocus(true);
    // The delegate draws every cell, which is how the color columns get their swatches.
    m_list->setItemDelegate(new LayerCellDelegate(m_list));
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 1);
    // Starting widths of 6 and 505 dialog units for the filter tree and the layer list. Stretch
    // factor 1 gives any later growth to the list.
    splitter->setSizes({mapDialogRect(QRect(0, 0, 6, 0)).width(), mapDialogRect(QRect(0, 0, 505, 0)).width()});
    layout->addWidget(splitter, 1);

    m_total = new QLabel(this);
    m_total->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_total->hide();
    layout->addWidget(m_total);
    layout->addWidget(createOkCancelButtons(), 0, Qt::AlignRight);

    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int column) { clickCell(m_list->indexOfTopLevelItem(item), column); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        doubleClickCell(m_list->indexOfTopLevelItem(item), column);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showContextMenu(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { clickFilter(item); });
    // Key presses in the filter tree pass through eventFilter, where Delete removes a filter.
    m_tree->installEventFilter(this);

    // Commands 1053 and 1054 sent to this dialog set the current layer and add a layer.
    onCommand(1053, [this] { OnSetCurrent(); });
    onCommand(1054, [this] { OnNewLayer(); });

    // The starting size is 519x290 dialog units. onInitDialog then makes the size the dialog has
    // at that point its minimum.
    resize(mapDialogRect(QRect(0, 0, 519, 290)).size());
}

void OdaLayerPropManagerDlg::onInitDialog()
{
    // Opens the undo record that onCancel rolls back, so database changes made in the dialog after
    // this point are undone on Cancel.
    m_database->startUndoRecord();
    QStringList headers{QStringLiteral("Status"), QStringLiteral("Name"),       QStringLiteral("On"),
                        QStringLiteral("Freeze"), QStringLiteral("Lock"),       QStringLiteral("Color"),
                        QStringLiteral("Linetype"), QStringLiteral("Lineweight"), QStringLiteral("Transparency"),
                        QStringLiteral("Plot Style"), QStringLiteral("Plot")};
    // widths[i] sizes column i, so each header's width sits at the same position in this list.
    QList<int> widths{50, 80, 30, 50, 40, 60, 85, 80, 25, 100, 50};
    // With TILEMODE off (a layout), the active viewport's id is kept and six viewport columns are
    // added. Later code tests for those columns by checking whether m_viewportId is non-null.
    if (!m_database->getTILEMODE()) {
        m_viewportId = m_database->activeViewportId();
        headers << QStringLiteral("VP Freeze") << QStringLiteral("VP Color") << QStringLiteral("VP Linetype")
                << QStringLiteral("VP Lineweight") << QStringLiteral("VP Transparency")
                << QStringLiteral("Plot Style");
        widths << 15 << 45 << 85 << 50 << 25 << 50;
    }
    headers << QStringLiteral("Description");
    widths << 80;
    // Description is always last. A model-space list has 12 columns and a layout list 18, so
    // m_descriptionColumn is 11 or 17.
    m_columnCount = headers.size();
    m_descriptionColumn = m_columnCount - 1;
    m_list->setColumnCount(m_columnCount);
    m_list->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        m_list->header()->resizeSection(i, widths[i]);

    {
        // Usage data feeds isInUse, which updateRow shows as the status icon. The block closes the
        // table before fillList opens it again.
        OdDbLayerTablePtr layers = m_database->getLayerTableId().safeOpenObject();
        layers->generateUsageData();
    }
    // A null filter lists every layer.
    fillList(nullptr);
    m_total->setText(QStringLiteral("%1 Total layers").arg(m_list->topLevelItemCount()));
    m_current->setText(currentLayerText());

    const QList<QPixmap> treeImages = Frame::FrameImages::cells(182);
    OdLyLayerFilterManagerPtr manager = odlyGetLayerFilterManager(m_database);
    OdLyLayerFilterPtr root;
    OdLyLayerFilterPtr currentFilter;
    // The filter tree is built only when the database has a filter manager that returns a root.
    // Otherwise the left pane stays empty and the list shows all layers.
    if (!manager.isNull() && manager->getFilters(root, currentFilter) == eOk && !root.isNull()) {
        m_root = root;
        // The root is kept in m_root, and the tree items hold raw pointers into the tree it heads.
        addFilter(nullptr, root.get(), currentFilter.get());
        if (QTreeWidgetItem* top = m_tree->topLevelItem(0)) {
            // The root gets image 0 of strip 182, and its children get image 1 or 2 from
            // addFilter.
            if (!treeImages.isEmpty())
                top->setIcon(0, treeImages.value(0));
            top->setExpanded(true);
        }
    }
    setMinimumSize(size());
    FrameDialog::onInitDialog();
}

void OdaLayerPropManagerDlg::addFilter(QTreeWidgetItem* parent, OdLyLayerFilter* filter, OdLyLayerFilter* current)
{
    // The images are loaded once, on first use, and shared by every later call.
    static const QList<QPixmap> images = Frame::FrameImages::cells(182);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, filter->name().toQString());
    // The raw pointer is stored as an integer; clickFilter and deleteSelectedFilter cast it back.
    item->setData(0, kFilterRole, QVariant::fromValue(reinterpret_cast<quintptr>(filter)));
    item->setIcon(0, images.value(filter->isIdFilter() ? 2 : 1));
    if (filter == current)
        m_tree->setCurrentItem(item);
    // Recurses depth first, so the tree mirrors the whole filter hierarchy. The filter equal to
    // current is selected wherever it sits.
    for (const OdLyLayerFilterPtr& nested : filter->getNestedFilters())
        addFilter(item, nested.get(), current);
}

QString OdaLayerPropManagerDlg::currentLayerText() const
{
    // If CLAYER cannot be opened as a layer, the label shows an empty name.
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(m_database->getCLAYER().openObject().get());
    return QStringLiteral("Current Layer: %1").arg(layer.isNull() ? QString() : layer->getName().toQString());
}

QString OdaLayerPropManagerDlg::totalText() const
{
    return m_total->text();
}

void OdaLayerPropManagerDlg::fillList(OdLyLayerFilter* filter)
{
    // Rebuilds the list from scratch, so the rows of layers the filter rejects disappear.
    m_list->clear();
    OdDbLayerTablePtr layers = m_database->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        if (filter != nullptr) {
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecord().get());
            if (layer.isNull() || !filter->filter(layer.get()))
                continue;
        }
        addRow(it->getRecordId());
    }
}

void OdaLayerPropManagerDlg::addRow(const OdDbObjectId& id)
{
    auto* item = new QTreeWidgetItem(m_list);
    // The row keeps only the handle. updateRow reopens the layer from it on each call, so no open
    // object stays with the row.
    item->setData(0, kLayerIdRole, QVariant::fromValue(static_cast<qulonglong>(id.getHandle().value())));
    updateRow(item);
}

void OdaLayerPropManagerDlg::updateRow(QTreeWidgetItem* item)
{
    // Strip 205 is indexed by state: 8 current, 9 in use, 2 and 3 on and off, 5 and 4 thawed and
    // frozen, 1 and 0 unlocked and locked, 6 and 7 plottable and not.
    static const QList<QPixmap> images = Frame::FrameImages::cells(205);
    const OdDbObjectId id = m_database->getOdDbObjectId(OdDbHandle(item->data(0, kLayerIdRole).toULongLong()));
    // safeOpenObject throws when the handle no longer leads to a layer.
    OdDbLayerTableRecordPtr layer = id.safeOpenObject();
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    auto image = [&](int column, int index) { item->setIcon(column, index < 0 ? QIcon() : QIcon(images.value(index))); };
    // A negative index clears the icon, so a layer that is neither current nor in use shows none.
    image(StatusColumn, id == m_database->getCLAYER() ? 8 : (layer->isInUse() ? 9 : -1));
    item->setText(NameColumn, layer->getName().toQString());
    image(OnColumn, layer->isOff() ? 3 : 2);
    image(FreezeColumn, layer->isFrozen() ? 4 : 5);
    image(LockColumn, layer->isLocked() ? 0 : 1);
    item->setData(ColorColumn, LayerCellDelegate::SwatchRole, swatchColor(layer->color()));
    item->setText(ColorColumn, layer->color().colorNameForDisplay().toQString());
    item->setText(LinetypeColumn, linetypeName(layer->linetypeObjectId()).toQString());
    item->setText(LineweightColumn, LayerText::LineweightText(layer->lineWeight()));
    item->setText(TransparencyColumn, LayerText::transparencyText(layer->transparency().alpha()));
    item->setText(PlotStyleColumn, layer->plotStyleName().toQString());
    // With PSTYLEMODE set, the plot style cell is greyed through its foreground brush, which the
    // delegate ignores on selected rows.
    if (m_database->getPSTYLEMODE())
        item->setForeground(PlotStyleColumn, grey);
    image(PlotColumn, layer->isPlottable() ? 6 : 7);
    // Viewport overrides are read only in a layout, where onInitDialog set m_viewportId and added
    // the columns.
    if (!m_viewportId.isNull()) {
        image(VpFreezeColumn, layer->isFrozenInViewport(m_viewportId) ? 4 : 5);
        const OdCmColor color = layer->color(m_viewportId);
        item->setData(VpColorColumn, LayerCellDelegate::SwatchRole, swatchColor(color));
        item->setText(VpColorColumn, color.colorNameForDisplay().toQString());
        item->setText(VpLinetypeColumn, linetypeName(layer->linetypeObjectId(m_viewportId)).toQString());
        item->setText(VpLineweightColumn, LayerText::LineweightText(layer->lineWeight(m_viewportId)));
        item->setText(VpTransparencyColumn, LayerText::transparencyText(layer->transparency(m_viewportId).alpha()));
        item->setText(VpPlotStyleColumn, layer->plotStyleName(m_viewportId).toQString());
        if (m_database->getPSTYLEMODE())
            item->setForeground(VpPlotStyleColumn, grey);
    }
    // The description goes in the last column, whose index depends on whether the viewport columns
    // exist.
    item->setText(m_descriptionColumn, layer->description().toQString());
}

void OdaLayerPropManagerDlg::clickCell(int row, int column)
{
    // Ignores clicks outside the known rows and columns, such as column 12 in model space, where
    // only columns 0 to 11 exist.
    if (row < 0 || row >= m_list->topLevelItemCount() || column < 0 || column >= m_columnCount)
        return;
    // Kept for doubleClickCell: a double click sets the current layer only when the click before
    // it was on a name.
    m_nameClicked = column == NameColumn;
    // Color, linetype, lineweight and transparency, plus their viewport versions in a layout, open
    // a picker for the clicked row alone.
    const bool property = (column >= ColorColumn && column <= TransparencyColumn)
                          || (!m_viewportId.isNull() && column >= VpColorColumn && column <= VpTransparencyColumn);
    if (property) {
        editProperty(m_list->topLevelItem(row), column);
        return;
    }
    // Clicks on the status, name, plot style and description cells change nothing.
    if (column != OnColumn && column != FreezeColumn && column != LockColumn && column != PlotColumn)
        return;
    // The toggles apply to every selected row, and each layer flips its own state: a selected pair
    // of one on and one off layer ends up off and on.
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        const OdDbObjectId id = m_database->getOdDbObjectId(OdDbHandle(item->data(0, kLayerIdRole).toULongLong()));
        OdDbLayerTableRecordPtr layer = id.safeOpenObject(OdDb::kForWrite);
        switch (column) {
        case OnColumn: layer->setIsOff(!layer->isOff()); break;
        case FreezeColumn: layer->setIsFrozen(!layer->isFrozen()); break;
        case LockColumn: layer->setIsLocked(!layer->isLocked()); break;
        default: layer->setIsPlottable(!layer->isPlottable()); break;
        }
        // Closes the write-opened layer before updateRow opens it again for read.
        layer.release();
        updateRow(item);
    }
    m_list->viewport()->update();
}

void OdaLayerPropManagerDlg::editProperty(QTreeWidgetItem* item, int column)
{
    const OdDbObjectId id = m_database->getOdDbObjectId(OdDbHandle(item->data(0, kLayerIdRole).toULongLong()));
    // The viewport columns all come after the base ones, so any column from VpColorColumn on is a
    // viewport column.
    const bool viewport = column >= VpColorColumn;
    // Shifts a viewport column back to the base column at the same distance from ColorColumn, so
    // one switch serves both kinds.
    const int kind = viewport ? column - (VpColorColumn - ColorColumn) : column;
    OdDbLayerTableRecordPtr layer = id.safeOpenObject();
    // On the heap: the dialog goes with this one should the manager close meanwhile.
    QPointer<Frame::FrameDialog> dialog;
    switch (kind) {
    case ColorColumn:
        dialog = new OdaLayerPropColorDlg(viewport ? layer->color(m_viewportId).colorIndex() : layer->colorIndex(),
                                          this);
        break;
    case LinetypeColumn:
        dialog = new OdaLayerPropLineTypeDlg(viewport ? layer->linetypeObjectId(m_viewportId)
                                                      : layer->linetypeObjectId(),
                                             m_database, true, this);
        break;
    case LineweightColumn:
        dialog = new OdaLayerPropertiesLineWeightDlg(viewport ? layer->lineWeight(m_viewportId) : layer->lineWeight(),
                                                     this);
        break;
    // The default case is transparency, the last property column that can reach here.
    default:
        // The picker gets a step from 0 to 10, not the alpha.
        dialog = new OdaLayerPropTransparencyDlg(
            LayerText::transparencyStep(viewport ? layer->transparency(m_viewportId).alpha()
                                                 : layer->transparency().alpha()),
            this);
        break;
    }
    // Closes the read-opened layer before the modal loop, in which other code may open it.
    layer.release();
    // The manager or the picker can be destroyed during the modal loop, so both are checked before
    // either is used. A picker that goes with the manager goes as its child.
    const QPointer<OdaLayerPropManagerDlg> self(this);
    const int result = dialog->runModal();
    if (!self || !dialog)
        return;
    if (result == ResultOk) {
        // The layer is opened for write only after OK, and the dialog's type decides which
        // property is set.
        OdDbLayerTableRecordPtr target = id.safeOpenObject(OdDb::kForWrite);
        if (auto* color = qobject_cast<OdaLayerPropColorDlg*>(dialog.data())) {
            // The picker's index becomes an indexed color; row 0 in the picker gave index 1.
            const OdCmColor value = OdCmColor::fromIndex(OdInt16(color->result()));
            viewport ? target->setColor(value, m_viewportId) : target->setColor(value);
        } else if (auto* linetype = qobject_cast<OdaLayerPropLineTypeDlg*>(dialog.data())) {
            // A null linetype id is not written.
            if (!linetype->result().isNull())
                viewport ? target->setLinetype(linetype->result(), m_viewportId)
                         : target->setLinetypeObjectId(linetype->result());
        } else if (auto* weight = qobject_cast<OdaLayerPropertiesLineWeightDlg*>(dialog.data())) {
            const auto value = static_cast<OdDb::LineWeight>(weight->result());
            viewport ? target->setLineWeight(value, m_viewportId) : target->setLineWeight(value);
        } else if (auto* transparency = qobject_cast<OdaLayerPropTransparencyDlg*>(dialog.data())) {
            // Turns the step back into alpha: step 3 gives lround(255 x 0.7) = lround(178.5) =
            // 179.
            const OdCmTransparency value(OdUInt8(LayerText::alphaFromPosition(transparency->result())));
            viewport ? target->setTransparency(value, m_viewportId) : target->setTransparency(value);
        }
        target.release();
        updateRow(item);
    }
    // The picker is deleted on both OK and Cancel once both objects survived.
    delete dialog.data();
}

void OdaLayerPropManagerDlg::doubleClickCell(int, int)
{
    // Relies on m_nameClicked, which the click that comes before each double click has set.
    if (m_nameClicked)
        OnSetCurrent();
}

void OdaLayerPropManagerDlg::OnSetCurrent()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr)
        return;
    const OdDbObjectId id = m_database->getOdDbObjectId(OdDbHandle(item->data(0, kLayerIdRole).toULongLong()));
    // The previous current layer is remembered so that its row and the new one both get their
    // status icons redrawn.
    const OdDbObjectId previous = m_database->getCLAYER();
    m_database->setCLAYER(id);
    m_current->setText(currentLayerText());
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        const OdDbObjectId rowId = m_database->getOdDbObjectId(OdDbHandle(row->data(0, kLayerIdRole).toULongLong()));
        if (rowId == id || rowId == previous)
            updateRow(row);
    }
    // repaint draws at once instead of waiting for the event loop.
    m_list->viewport()->repaint();
}

void OdaLayerPropManagerDlg::OnNewLayer()
{
    OdDbLayerTablePtr layers = m_database->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    // Takes the first unused name counting from 1: with Layer1 and Layer2 present, the new layer
    // is Layer3.
    int number = 1;
    while (layers->has(OdString(QStringLiteral("Layer%1").arg(number))))
        ++number;
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(QStringLiteral("Layer%1").arg(number)));
    const OdDbObjectId id = layers->add(layer);
    // The record and the table are both closed before addRow opens the record by id.
    layer.release();
    layers.release();
    // The row is appended whatever filter is selected in the tree.
    addRow(id);
    m_total->setText(QStringLiteral("%1 Total layers").arg(m_list->topLevelItemCount()));
}

void OdaLayerPropManagerDlg::showContextMenu(const QPoint& globalPos)
{
    // Without an application object no menu is shown.
    if (Frame::FrameApplication* app = Frame::FrameApplication::instance())
        app->contextMenus().showPopupMenu(225, globalPos, this, this);
}

void OdaLayerPropManagerDlg::clickFilter(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // The root item passes its own filter too, so even the root's list goes through filter()
    // rather than the unfiltered fillList(nullptr).
    fillList(reinterpret_cast<OdLyLayerFilter*>(item->data(0, kFilterRole).value<quintptr>()));
    m_list->viewport()->update();
}

void OdaLayerPropManagerDlg::deleteSelectedFilter()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The root has no parent, so it is never deleted, and neither is a dynamically generated
    // filter.
    if (item == nullptr || item->parent() == nullptr)
        return;
    auto* filter = reinterpret_cast<OdLyLayerFilter*>(item->data(0, kFilterRole).value<quintptr>());
    if (filter == nullptr || filter->dynamicallyGenerated())
        return;
    // The message box runs its own loop, so the dialog may be gone by the time it returns.
    const QPointer<OdaLayerPropManagerDlg> self(this);
    const int answer = Frame::FrameMessageBox::show(this, QStringLiteral("Delete this filter?"), QString(),
                                                    Frame::MessageIcon::None, Frame::MessageButtons::YesNo);
    if (!self || answer != Frame::AnswerYes)
        return;
    // Unlinks the filter from its parent, then removes its tree item along with the items below
    // it.
    if (OdLyLayerFilter* parent = filter->parent())
        parent->removeNested(filter);
    delete item;
    OdLyLayerFilterManagerPtr manager = odlyGetLayerFilterManager(m_database);
    // Stores the changed tree back, with the root as the current filter.
    if (!manager.isNull())
        manager->setFilters(m_root, m_root);
}

void OdaLayerPropManagerDlg::onCancel()
{
    // Rolls back to the record started in onInitDialog before the dialog closes.
    m_database->undo();
    FrameDialog::onCancel();
}

bool OdaLayerPropManagerDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only Delete pressed in the filter tree is consumed; every other event goes to the base
    // class.
    if (watched == m_tree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelectedFilter();
        return true;
    }
    return FrameDialog::eventFilter(watched, event);
}
