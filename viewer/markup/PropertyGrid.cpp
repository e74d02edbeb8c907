/*
 * Draws and runs a two-column property grid: sections with a collapse sign, a title and a delete
 * cross, each holding named rows whose values are text, numbers, choices, dates, colours, fonts,
 * custom items or a markup's screenshot. The content lives in m_sections. ensureLayout turns it,
 * the scroll offset and the divider into the rectangles that painting and hit testing both read,
 * and markDirty marks them stale and schedules a repaint. A press puts a section or row into the
 * focus fields, and the release or a double click then acts on it, opening an in-place edit, a
 * combo, a calendar or a modal dialog. Editors report back through OnEditEnded, OnComboPicked or
 * OnDatePicked, which store the value, emit WM_GRID_ITEM_CHANGED when it changed and dismiss the
 * editor. A click on a screenshot asks the markup's document to show it, and the cross asks before
 * the document deletes it.
 */
#include "PropertyGrid.h"

#include "Markup.h"
#include "PropertyGridEditors.h"
#include "SketvonDoc.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/MessageBox.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <locale.h>

namespace {

// A rectangle given by its edges, right and bottom outside, as the layout measures.
QRect edges(int left, int top, int right, int bottom)
{
    // A QRect built from two points includes both, so one is taken off: edges(0, 0, 10, 5) is 10
    // wide and 5 high.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The leading number of a text as the C library reads it: blanks skipped, reading stops
// at the first character that does not fit, 0 when nothing does.
int readInteger(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtol in base 10 reads "12abc" as 12 and "abc" as 0.
    const long value = std::strtol(bytes.constData(), nullptr, 10);
    // A long wider than int is clamped, so 99999999999 gives INT_MAX rather than a wrapped value.
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

double readDouble(const QString& text)
{
    // The point is the decimal separator whatever the user's locale says.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = text.toUtf8();
    return strtod_l(bytes.constData(), nullptr, c);
}

void drawCellText(QPainter& painter, const QRect& rect, const QString& text, Qt::TextElideMode mode)
{
    // Elided to the rectangle's width, with a negative width taken as zero, and drawn on one line
    // centred vertically.
    const QString shown = painter.fontMetrics().elidedText(text, mode, std::max(0, rect.width()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent)
{
    // The paint covers every pixel: nothing is erased before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setObjectName(QStringLiteral("propertyGrid"));
    // Colours are taken from the palette once, here; nothing else sets them, so later palette
    // changes do not reach the grid.
    const QPalette colours = palette();
    m_textColor = colours.color(QPalette::WindowText);
    m_titleColor = colours.color(QPalette::WindowText);
    m_backColor = colours.color(QPalette::Base);
    m_shadeColor = colours.color(QPalette::Button);
    m_focusColor = colours.color(QPalette::Highlight);
    m_focusTextColor = colours.color(QPalette::HighlightedText);
    m_editableColor = colours.color(QPalette::WindowText);
    m_disabledColor = colours.color(QPalette::Disabled, QPalette::Text);
}

CPropertyGrid::~CPropertyGrid()
{
    // The editor may be inside its own signal while the grid goes: it goes later.
    if (QWidget* editor = m_editor) {
        m_editor = nullptr;
        // Disconnected first so the editor's later signals cannot reach the dying grid. Taking it
        // off the grid keeps QWidget's child deletion from destroying it now, and deleteLater
        // removes it once control is back in the event loop.
        disconnect(editor, nullptr, this, nullptr);
        editor->hide();
        editor->setParent(nullptr);
        editor->deleteLater();
    }
}

bool CPropertyGrid::Create(const QRect& rect, QWidget* parent, int id)
{
    // Reparents only when needed, keeps the id as the controlId property, sizes the grid, computes
    // metrics and shows it; it always reports success.
    if (parent != parentWidget())
        setParent(parent);
    setProperty("controlId", id);
    setGeometry(rect);
    InitMetrics();
    show();
    return true;
}

void CPropertyGrid::InitMetrics()
{
    // A fifth of the width at creation; the markup pane creates the grid with an empty rect, so
    // this is 0 until SetGutterWidth.
    m_gutter = width() / 5;
    initFonts();
    markDirty();
}

void CPropertyGrid::initFonts()
{
    // Computed only once; a later font change leaves the fonts and heights as first measured.
    if (!m_metrics) {
        // The font comes from the parent, as every child's does.
        m_normalFont = font();
        m_boldFont = m_normalFont;
        m_boldFont.setWeight(QFont::Bold);
        // The height of "Gg" plus 8 pixels, with picture rows six times that: 16-pixel text gives
        // 24 and 144.
        m_rowHeight = QFontMetrics(m_normalFont).size(Qt::TextSingleLine, QStringLiteral("Gg")).height() + 8;
        m_pictureRowHeight = 6 * m_rowHeight;
        m_metrics = true;
    }
}

void CPropertyGrid::markDirty()
{
    // Rectangles are rebuilt lazily by ensureLayout at the next paint or hit test.
    m_layoutDirty = true;
    update();
}

int CPropertyGrid::AddSection(const QString& title, bool collapsed, int before, CMarkup* markup)
{
    GridSection section;
    // Ids count up from 0 and restart only in RemoveAll.
    section.id = m_nextSectionId++;
    section.title = title;
    section.collapsed = collapsed;
    section.markup = markup;
    // Inserted before the section whose id is before; an id that matches none, such as -1,
    // appends.
    const auto at = std::find_if(m_sections.begin(), m_sections.end(),
                                 [before](const GridSection& s) { return s.id == before; });
    m_sections.insert(at, std::move(section));
    return m_nextSectionId - 1;
}

int CPropertyGrid::AddItem(int sectionId, ItemType type, const QString& name, const void* value, bool editable,
                           bool undefined, bool recompute, const QStringList& options)
{
    // Returns -1 for an unknown section or a name already in that section. Names compare exactly,
    // so a section holds only one unnamed row, such as its picture.
    GridSection* section = FindSection(sectionId);
    if (!section)
        return -1;
    for (const GridItem& other : section->items) {
        if (other.name == name)
            return -1;
    }
    GridItem item;
    item.id = m_nextItemId++;
    item.type = type;
    item.name = name;
    item.editable = editable;
    item.undefined = undefined;
    item.options = options;
    // value must point at the type this item keeps (QString, int, double, bool, QDateTime, QColor
    // or QFont); null leaves the default.
    switch (type) {
    case ItemString:
    case ItemText:
    case ItemFile:
    case ItemFolder:
        if (value)
            item.stringValue = *static_cast<const QString*>(value);
        break;
    case ItemInteger:
    case ItemCombo:
        if (value)
            item.intValue = *static_cast<const int*>(value);
        break;
    case ItemDouble:
        if (value)
            item.doubleValue = *static_cast<const double*>(value);
        break;
    case ItemBool:
        if (value)
            item.boolValue = *static_cast<const bool*>(value);
        break;
    case ItemDate:
    case ItemDateTime:
        if (value)
            item.dateValue = *static_cast<const QDateTime*>(value);
        break;
    case ItemColor:
        if (value)
            item.colorValue = *static_cast<const QColor*>(value);
        break;
    case ItemFont:
        if (value)
            item.fontValue = *static_cast<const QFont*>(value);
        break;
    // Custom and picture items keep the pointer itself, so what it points at must outlive the
    // item.
    case ItemCustom:
        item.customValue = static_cast<ICustomItem*>(const_cast<void*>(value));
        break;
    case ItemMarkupPicture:
        item.markup = static_cast<CMarkup*>(const_cast<void*>(value));
        // Decoded once here, never while painting; bytes that are no PNG leave no picture.
        if (item.markup && !item.markup->screenshot.empty())
            item.picture.Decode(item.markup->screenshot.data(), std::uint32_t(item.markup->screenshot.size()),
                                CxImage::TypePng);
        break;
    }
    // Read before the move into the section, which leaves item empty.
    const int id = item.id;
    ICustomItem* custom = item.customValue;
    section->items.push_back(std::move(item));
    // The custom item hears of its addition only once it sits in the section.
    if (type == ItemCustom && custom)
        custom->OnItemAdded();
    // Callers adding many rows pass false and lay out once at the end.
    if (recompute)
        RecalcLayout();
    return id;
}

int CPropertyGrid::AddStringItem(int section, const QString& name, const QString& value, bool editable, bool recompute)
{
    return AddItem(section, ItemString, name, &value, editable, false, recompute);
}

int CPropertyGrid::AddMarkupPictureItem(int section, const QString& name, CMarkup* markup, bool editable,
                                        bool undefined, bool recompute)
{
    return AddItem(section, ItemMarkupPicture, name, markup, editable, undefined, recompute);
}

void CPropertyGrid::RemoveAll()
{
    m_sections.clear();
    // Numbering restarts, so an id kept from before may now name a different row.
    m_nextSectionId = 0;
    m_nextItemId = 0;
    RecalcLayout();
}

void CPropertyGrid::RecalcLayout()
{
    initFonts();
    // Each section adds its title row and, when expanded, its items, with picture rows at their
    // own height.
    int content = 0;
    for (const GridSection& section : m_sections) {
        content += m_rowHeight;
        if (section.collapsed)
            continue;
        for (const GridItem& item : section.items)
            content += item.type == ItemMarkupPicture ? m_pictureRowHeight : m_rowHeight;
    }
    const int client = height();
    // The bar is made on the first overflow and kept; it is only hidden and disabled while
    // everything fits.
    if (content < client) {
        if (m_scrollBar) {
            m_scrollBar->setEnabled(false);
            m_scrollBar->hide();
        }
        m_scrollBarShown = false;
    } else {
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (!m_scrollBar) {
            // Placed in the rightmost strip, which drawingWidth then leaves out of the rows.
            m_scrollBar = new QScrollBar(Qt::Vertical, this);
            m_scrollBar->setObjectName(QStringLiteral("propertyGridScrollBar"));
            m_scrollBar->setFocusPolicy(Qt::NoFocus);
            m_scrollBar->setGeometry(width() - extent, 0, extent, client);
            // Any value change rebuilds the layout; since the bar takes no focus, using it hands
            // focus to the grid.
            connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { markDirty(); });
            connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this] { setFocus(Qt::OtherFocusReason); });
        }
        m_scrollBar->setEnabled(true);
        // The position runs from 0 to content − page, the last position that shows a full page.
        const int position = std::min(m_scrollBar->value(), content);
        // Content 600 high in a window 400 high gives a range of 0 to 200 and a 400-pixel page.
        m_scrollBar->setRange(0, content - client);
        m_scrollBar->setPageStep(client);
        m_scrollBar->setSingleStep(std::max(1, m_rowHeight));
        m_scrollBar->setValue(position);
        m_scrollBar->show();
        m_scrollBarShown = true;
    }
    markDirty();
}

void CPropertyGrid::SetGutterWidth(int x)
{
    // Taken as given; only a drag clamps it.
    m_gutter = x;
    markDirty();
}

void CPropertyGrid::ExpandAll(bool expand)
{
    for (GridSection& section : m_sections)
        section.collapsed = !expand;
    RecalcLayout();
}

void CPropertyGrid::ExpandSection(int id, bool expand)
{
    // An unknown id changes nothing but still lays out again.
    if (GridSection* section = FindSection(id))
        section->collapsed = !expand;
    RecalcLayout();
}

CPropertyGrid::GridSection* CPropertyGrid::FindSection(int id)
{
    for (GridSection& section : m_sections) {
        if (section.id == id)
            return &section;
    }
    return nullptr;
}

CPropertyGrid::GridItem* CPropertyGrid::FindItem(int id)
{
    for (GridSection& section : m_sections) {
        for (GridItem& item : section.items) {
            if (item.id == id)
                return &item;
        }
    }
    return nullptr;
}

// Custom items choose their own editor. String, integer and double edit in place; combo, bool and
// date drop down; the rest, such as text, file, folder, date-time, colour, font and picture, open
// a dialog.
CPropertyGrid::EditorKind CPropertyGrid::GetEditorKind(const GridItem& item) const
{
    switch (item.type) {
    case ItemCustom:
        return item.customValue ? item.customValue->GetEditorKind() : EditorNone;
    case ItemString:
    case ItemInteger:
    case ItemDouble:
        return EditorInPlace;
    case ItemCombo:
    case ItemBool:
    case ItemDate:
        return EditorDropDown;
    default:
        return EditorDialog;
    }
}

QRect CPropertyGrid::buttonRect()
{
    // Lays out first, so the answer follows the current focus and scroll.
    ensureLayout();
    return m_buttonRect;
}

int CPropertyGrid::drawingWidth() const
{
    // The shown scroll bar's width is not drawn over.
    if (!m_scrollBarShown || !m_scrollBar)
        return width();
    return width() - m_scrollBar->width();
}

int CPropertyGrid::scrollOffset() const
{
    // 0 while the bar is hidden, whatever value it still holds.
    return m_scrollBarShown && m_scrollBar ? m_scrollBar->value() : 0;
}

// The rectangles of the next paint: hit testing uses them, painting draws them. Rows
// outside the window get their rows placed but no sign, cross or value cell.
void CPropertyGrid::ensureLayout()
{
    if (!m_layoutDirty)
        return;
    initFonts();
    // Cleared first; every rectangle below is rebuilt from scratch.
    m_layoutDirty = false;
    const int w = drawingWidth();
    const int rh = m_rowHeight;
    const QRect area(0, 0, w, height());
    m_buttonRect = QRect();
    // Rows start above the window by the scroll offset, so rows scrolled past have negative tops.
    int y = -scrollOffset();
    for (GridSection& section : m_sections) {
        section.signRect = QRect();
        section.deleteRect = QRect();
        // Every section gets a full-width title rect. A visible one moves right of the sign, the
        // 8-pixel box drawSection paints, and its cross sits 12 pixels from the right edge.
        section.titleRect = edges(0, y, w, y + rh);
        if (section.titleRect.intersects(area)) {
            section.signRect = edges(4, y + 6, 13, y + 15);
            section.deleteRect = edges(w - 12, y + 6, w - 4, y + 15);
            section.titleRect = edges(20, y, w, y + rh);
        }
        y += rh;
        if (section.collapsed)
            continue;
        for (GridItem& item : section.items) {
            const int h = item.type == ItemMarkupPicture ? m_pictureRowHeight : rh;
            item.valueRect = QRect();
            item.nameRect = edges(0, y, w, y + h);
            if (item.nameRect.intersects(area)) {
                int valueRight = w;
                const EditorKind kind = GetEditorKind(item);
                // Only the focused, editable row with an editor gets a button. An in-place editor
                // takes the whole value cell as its target and the others take a square h wide at
                // the row's end; in both cases the value cell ends h before the row's end.
                if (item.id == m_focusedItem && item.editable && kind != EditorNone) {
                    valueRight = w - h;
                    m_buttonRect = kind == EditorInPlace ? edges(m_gutter, y, w, y + h) : edges(w - h, y, w, y + h);
                }
                item.nameRect = edges(0, y, m_gutter, y + h);
                item.valueRect = edges(m_gutter, y, valueRight, y + h);
            }
            y += h;
        }
    }
}

void CPropertyGrid::paintEvent(QPaintEvent*)
{
    // Off-window sections have no sign rect and off-window items no value rect, so only visible
    // rows are drawn.
    ensureLayout();
    QPainter painter(this);
    const int w = drawingWidth();
    painter.fillRect(0, 0, w, height(), m_backColor);
    if (m_sections.empty()) {
        // The empty text goes in the middle half of the width, 10 pixels from the top, wrapped.
        QRect text = rect().translated(0, 10);
        text.adjust(text.width() / 4, 0, -(text.width() / 4), 0);
        painter.setPen(m_textColor);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
        return;
    }
    for (const GridSection& section : m_sections) {
        if (section.signRect.isValid())
            drawSection(painter, section, w);
        if (section.collapsed)
            continue;
        for (const GridItem& item : section.items) {
            if (item.valueRect.isValid())
                drawItem(painter, item, w, 12, item.nameRect.top(), item.nameRect.height());
        }
    }
}

void CPropertyGrid::drawSection(QPainter& painter, const GridSection& section, int w)
{
    const int rh = m_rowHeight;
    const int y = section.titleRect.top();
    // The full row is shaded, with lines at its top, its bottom and the divider.
    painter.fillRect(edges(0, y, w, y + rh), m_shadeColor);
    painter.setPen(QPen(m_shadeColor, 0));
    painter.drawLine(0, y, w, y);
    painter.drawLine(0, y + rh, w, y + rh);
    painter.drawLine(m_gutter, y, m_gutter, y + rh);

    painter.setPen(QPen(m_titleColor, 0));
    painter.setBrush(Qt::NoBrush);
    // An 8-pixel box with a minus; the vertical stroke turns it into a plus while collapsed.
    painter.drawRect(4, y + 6, 8, 8);
    painter.drawLine(6, y + 10, 10, y + 10);
    if (section.collapsed)
        painter.drawLine(8, y + 8, 8, y + 12);
    // The cross fills the same place deleteRect gives the click.
    painter.drawLine(w - 12, y + 6, w - 5, y + 14);
    painter.drawLine(w - 12, y + 14, w - 5, y + 6);

    painter.setFont(m_boldFont);
    // The focus frame wraps the bold title's text plus 12 extra pixels, starting at 20.
    if (section.id == m_focusedSection) {
        const QSize size = painter.fontMetrics().size(Qt::TextSingleLine, section.title);
        const int top = y + (rh - size.height()) / 2;
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = edges(20, top, 32 + size.width(), top + size.height());
        focus.backgroundColor = m_shadeColor;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    painter.setPen(m_titleColor);
    // The title may run under the cross: it ends at the row's end.
    drawCellText(painter, edges(28, y, w, y + rh), section.title, Qt::ElideRight);
}

QString CPropertyGrid::valueText(const GridItem& item, const QFontMetrics& metrics, int width) const
{
    // Undefined shows the same text for every type.
    if (item.undefined)
        return m_undefinedText;
    const QLocale locale;
    switch (item.type) {
    case ItemString:
    case ItemText:
        return item.stringValue;
    case ItemInteger:
        return QString::asprintf("%d", item.intValue);
    case ItemDouble:
        // %g keeps six significant digits: 1234567.0 shows as 1.23457e+06.
        return QString::asprintf("%g", item.doubleValue);
    case ItemCombo:
        // An index outside the options shows nothing.
        return item.intValue >= 0 && item.intValue < item.options.size() ? item.options.at(item.intValue) : QString();
    case ItemBool:
        return item.boolValue ? m_trueText : m_falseText;
    case ItemDate:
        return locale.toString(item.dateValue.date(), QLocale::ShortFormat);
    case ItemDateTime:
        return locale.toString(item.dateValue, QLocale::ShortFormat);
    // The path is cut to 1023 characters before it is elided to the cell width.
    case ItemFile:
    case ItemFolder:
        // Long paths lose their middle, keeping the drive and the file name.
        return metrics.elidedText(item.stringValue.left(1023), Qt::ElideMiddle, std::max(0, width));
    case ItemColor:
        // Shown as "R; G; B" with decimal channels.
        return QString::asprintf("%d; %d; %d", item.colorValue.red(), item.colorValue.green(), item.colorValue.blue());
    case ItemFont: {
        // A pixel-sized font reports no point size; 16 pixels at 96 logical dpi become 16 × 72 /
        // 96 = 12 pt.
        int points = item.fontValue.pointSize();
        if (points <= 0 && item.fontValue.pixelSize() > 0)
            points = item.fontValue.pixelSize() * 72 / std::max(1, logicalDpiY());
        return item.fontValue.family() + QStringLiteral("; %1pt").arg(points);
    }
    default:
        return QString();
    }
}

void CPropertyGrid::drawFrameButton(QPainter& painter, const QRect& rect, bool comboArrow)
{
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = rect;
    // The button looks sunken while m_buttonPushed holds and raised otherwise.
    button.state = QStyle::State_Enabled | (m_buttonPushed ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
    if (comboArrow) {
        QStyleOption arrow;
        arrow.initFrom(this);
        // The arrow sits 3 pixels inside the button; without it, three bold dots are drawn.
        arrow.rect = rect.adjusted(3, 3, -3, -3);
        arrow.state = QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        return;
    }
    painter.setFont(m_boldFont);
    painter.setPen(m_textColor);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("..."));
}

void CPropertyGrid::drawItem(QPainter& painter, const GridItem& item, int w, int x, int y, int h)
{
    painter.setFont(m_normalFont);
    // The strip left of the name, from 0 to x + 8, is shaded like a section row.
    painter.fillRect(edges(0, y, x + 8, y + h), m_shadeColor);
    painter.setPen(QPen(m_shadeColor, 0));
    painter.drawLine(0, y + h, w, y + h);
    painter.drawLine(m_gutter, y, m_gutter, y + h);

    const bool focused = item.id == m_focusedItem;
    const EditorKind kind = GetEditorKind(item);
    // The button is drawn only when the layout gave one, which also means the row is visible;
    // in-place editors get none drawn.
    if (focused && item.editable && kind != EditorNone && m_buttonRect.isValid()) {
        const QRect button = edges(w - h, y, w, y + h);
        if (kind == EditorDropDown)
            drawFrameButton(painter, button, true);
        else if (kind == EditorDialog)
            drawFrameButton(painter, button, false);
        // drawFrameButton sets the bold font for its dots, so the normal one is put back.
        painter.setFont(m_normalFont);
    }

    if (focused) {
        // The focused row's name cell is highlighted, from the shading to the divider.
        painter.fillRect(edges(x + 8, y, m_gutter, y + h), m_focusColor);
        painter.setPen(m_focusTextColor);
    } else {
        painter.setPen(m_textColor);
    }
    // The name starts 16 pixels in and stops a pixel before the divider.
    drawCellText(painter, edges(x + 16, y, m_gutter - 1, y + h), item.name, Qt::ElideRight);

    const QColor valueColour = item.editable ? m_editableColor : m_disabledColor;
    const QRect& value = item.valueRect;
    // A custom item paints its own value cell; save and restore keep its pen and font changes out
    // of the rest.
    if (item.type == ItemCustom) {
        if (item.customValue) {
            painter.save();
            item.customValue->DrawItem(painter, value, focused);
            painter.restore();
        }
        return;
    }
    if (item.type == ItemMarkupPicture) {
        painter.save();
        item.picture.Draw(painter, value, true);
        painter.restore();
        // A 25 by 20 badge, 3 pixels in from the cell's bottom-left, shows "v" and the markup's
        // revision, or 0 without a markup.
        const int bottom = value.bottom() + 1;
        const QRect badge = edges(value.left() + 3, bottom - 23, value.left() + 28, bottom - 3);
        painter.fillRect(badge, m_shadeColor);
        painter.setPen(valueColour);
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::asprintf("v%d", item.markup ? item.markup->rev : 0));
        return;
    }
    QRect text = value.adjusted(8, 0, 0, 0);
    if (item.type == ItemColor) {
        // The swatch is h wide, 3 pixels below the row's top and 2 above its bottom; the text
        // starts 11 pixels past it.
        const QRect swatch = edges(text.left(), text.top() + 3, text.left() + h, text.bottom() + 1 - 2);
        painter.setPen(QPen(m_textColor, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.fillRect(swatch.adjusted(1, 1, -1, -1), item.colorValue);
        text.setLeft(swatch.right() + 1 + 11);
    }
    painter.setPen(valueColour);
    const Qt::TextElideMode mode =
        item.type == ItemFile || item.type == ItemFolder ? Qt::ElideMiddle : Qt::ElideRight;
    drawCellText(painter, text, valueText(item, painter.fontMetrics(), text.width()), mode);
}

void CPropertyGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar follows the new height before the layout is recomputed.
    if (m_scrollBar) {
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        m_scrollBar->setGeometry(width() - extent, 0, extent, height());
    }
    RecalcLayout();
}

bool CPropertyGrid::holdsMarkup(const CMarkup* markup) const
{
    // Tells whether a section still points at this markup; deletePrompt checks it after its modal
    // box.
    for (const GridSection& section : m_sections) {
        if (section.markup == markup)
            return true;
    }
    return false;
}

void CPropertyGrid::deletePrompt(const GridSection& section)
{
    CMarkup* markup = section.markup;
    if (!markup)
        return;
    const QString text = QStringLiteral("是否删除批注:") + CSketvonDoc::AnsiToWide(markup->description);
    QPointer<CPropertyGrid> self(this);
    const int answer =
        Frame::FrameMessageBox::show(this, text, QString(), Frame::MessageIcon::None, Frame::MessageButtons::YesNo);
    // The box waited in an event loop: the grid, or the list it shows, may have changed.
    if (!self || answer == Frame::AnswerNo || !holdsMarkup(markup))
        return;
    if (CSketvonDoc* document = markup->GetDocument())
        document->DeleteMarkup(markup);
    // The deletion refilled this grid: nothing of the old content is touched any more.
}

void CPropertyGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // setFocus can end an in-place edit whose commit signal reaches code that destroys the grid.
    QPointer<CPropertyGrid> self(this);
    // Taking the focus ends an in-place edit, which commits.
    setFocus(Qt::MouseFocusReason);
    if (!self)
        return;
    // Any other editor closes without committing.
    DestroyEditor();
    ensureLayout();
    const QPoint p = event->pos();
    // A press on the button is only tracked; the release decides whether it opens the editor.
    if (m_buttonRect.contains(p)) {
        m_buttonTracking = true;
        m_buttonPushed = true;
        markDirty();
        return;
    }
    if (GridItem* focused = FindItem(m_focusedItem)) {
        // Only a custom item without an editor gets presses; returning true captures the later
        // moves and the release.
        if (focused->type == ItemCustom && focused->customValue && GetEditorKind(*focused) == EditorNone
            && focused->customValue->OnLButtonDown(focused->valueRect, p)) {
            m_customCapture = true;
            markDirty();
            return;
        }
    }
    // A press within 2 pixels of the divider starts a drag.
    if (std::abs(p.x() - m_gutter) <= 2) {
        setCursor(Qt::SizeHorCursor);
        m_dragging = true;
        m_dragAnchor = p;
        markDirty();
        return;
    }
    // Focus is cleared first, so a press that hits no row leaves nothing focused.
    m_focusedSection = -1;
    m_focusedItem = -1;
    m_buttonRect = QRect();
    for (GridSection& section : m_sections) {
        if (section.signRect.contains(p)) {
            // The sign toggles the section and focuses it.
            section.collapsed = !section.collapsed;
            m_focusedSection = section.id;
            RecalcLayout();
            return;
        }
        if (section.deleteRect.contains(p)) {
            markDirty();
            // Returns at once, because the deletion may rebuild the sections this loop walks.
            deletePrompt(section);
            return;
        }
        if (section.titleRect.contains(p)) {
            m_focusedSection = section.id;
            markDirty();
            return;
        }
    }
    CMarkup* shown = nullptr;
    for (GridSection& section : m_sections) {
        if (section.collapsed)
            continue;
        for (GridItem& item : section.items) {
            if (!item.nameRect.contains(p) && !item.valueRect.contains(p))
                continue;
            // A picture row is remembered, not focused, and acted on after the loop if no other
            // row claimed the press.
            if (item.type == ItemMarkupPicture) {
                shown = item.markup;
                continue;
            }
            m_focusedItem = item.id;
            if (item.valueRect.contains(p)) {
                const EditorKind kind = GetEditorKind(item);
                // A press on an editable value cell with in-place or drop-down editing opens that
                // editor when released.
                m_valueClicked = item.editable && (kind == EditorInPlace || kind == EditorDropDown);
            }
            markDirty();
            return;
        }
    }
    markDirty();
    if (shown) {
        // erasePrevious is true, so the previously shown markup's entities are erased.
        if (CSketvonDoc* document = shown->GetDocument())
            document->ShowMarkup(shown, true);
        return;
    }
    QWidget::mousePressEvent(event);
}

void CPropertyGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    // While captured, the custom item gets the release and nothing else does.
    if (m_customCapture) {
        m_customCapture = false;
        markDirty();
        if (GridItem* item = FindItem(m_focusedItem)) {
            if (item->customValue)
                item->customValue->OnLButtonUp(item->valueRect, p);
        }
    } else if (m_buttonTracking || m_valueClicked) {
        m_buttonTracking = false;
        m_buttonPushed = false;
        markDirty();
        // The press may have moved the focus, so the button rect is rebuilt for the newly focused
        // row.
        ensureLayout();
        GridItem* item = FindItem(m_focusedItem);
        // Opens the editor only when released on the button or on the focused row's value cell
        // after a value click.
        if (m_buttonRect.contains(p) || (m_valueClicked && item && item->valueRect.contains(p))) {
            m_valueClicked = false;
            if (item)
                startEditor(*item);
            return;
        }
    } else if (m_dragging) {
        m_dragging = false;
        setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void CPropertyGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    if (m_customCapture) {
        if (GridItem* item = FindItem(m_focusedItem)) {
            if (item->customValue)
                item->customValue->OnMouseMove(item->valueRect, p);
        }
        markDirty();
    } else if (m_buttonTracking) {
        // Pushed only while the pointer stays on the button.
        m_buttonPushed = buttonRect().contains(p);
        markDirty();
    } else if (m_dragging) {
        setCursor(Qt::SizeHorCursor);
        // The divider moves with the pointer, held between a fifth and four fifths of the width:
        // 60 to 240 in a grid 300 wide.
        m_gutter += p.x() - m_dragAnchor.x();
        m_gutter = std::clamp(m_gutter, width() / 5, width() * 4 / 5);
        m_dragAnchor = p;
        markDirty();
    } else if (!m_editor) {
        // While no editor is open, hovering near the divider shows the resize cursor.
        setCursor(std::abs(p.x() - m_gutter) <= 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CPropertyGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On what has the focus, not on the point: the press before it chose that.
    if (GridItem* item = FindItem(m_focusedItem)) {
        if (item->editable && !item->undefined && item->type == ItemBool) {
            item->boolValue = !item->boolValue;
            const int id = item->id;
            markDirty();
            emit WM_GRID_ITEM_CHANGED(id);
        } else if (item->editable && !item->undefined && item->type == ItemCombo) {
            // A combo without options has nothing to move to.
            if (!item->options.isEmpty()) {
                // Cycles the options: with 3 of them, index 2 goes back to 0.
                item->intValue = (item->intValue + 1) % int(item->options.size());
                const int id = item->id;
                markDirty();
                emit WM_GRID_ITEM_CHANGED(id);
            }
        } else if (GetEditorKind(*item) == EditorDialog) {
            ShowItemDialog();
        }
    } else if (GridSection* section = FindSection(m_focusedSection)) {
        // Without a focused item, a double click toggles the focused section.
        section->collapsed = !section->collapsed;
        RecalcLayout();
    }
    event->accept();
}

void CPropertyGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Each full notch of 120 gives three line steps, so 240 gives 6; a smaller delta, as
    // high-resolution wheels send, gives none.
    const int steps = std::abs(delta) / 120 * 3;
    for (int i = 0; i < steps; ++i)
        OnVScroll(delta > 0 ? ScrollLineUp : ScrollLineDown);
    event->accept();
}

void CPropertyGrid::OnVScroll(int code, int position)
{
    // Nothing scrolls without a shown bar, and ScrollEnd moves nothing.
    if (!m_scrollBarShown || !m_scrollBar || code == ScrollEnd)
        return;
    setFocus(Qt::OtherFocusReason);
    const int minimum = m_scrollBar->minimum();
    const int last = m_scrollBar->maximum();
    const int current = m_scrollBar->value();
    const int client = height();
    int next = current;
    switch (code) {
    case ScrollLineUp:
        // Line steps move one row height and page steps the window height, both stopping at the
        // ends.
        next = current - m_rowHeight > minimum ? current - m_rowHeight : minimum;
        break;
    case ScrollLineDown:
        next = current + m_rowHeight < last ? current + m_rowHeight : last;
        break;
    case ScrollPageUp:
        next = current - client > minimum ? current - client : minimum;
        break;
    case ScrollPageDown:
        next = current + client < last ? current + client : last;
        break;
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        // A thumb position equal to the current one, or past an end already reached, changes
        // nothing.
        if (position == current || (position < current && current <= minimum)
            || (position > current && current >= last))
            return;
        next = position;
        break;
    case ScrollTop:
        next = minimum;
        break;
    case ScrollBottom:
        next = last;
        break;
    default:
        return;
    }
    // The layout also follows through the bar's valueChanged when the value actually moves.
    m_scrollBar->setValue(next);
    markDirty();
}

void CPropertyGrid::keyPressEvent(QKeyEvent* event)
{
    GridSection* section = FindSection(m_focusedSection);
    switch (event->key()) {
    case Qt::Key_Down:
        FocusNext();
        return;
    case Qt::Key_Up:
        FocusPrevious();
        return;
    case Qt::Key_Left:
        // Left collapses the focused section if it is expanded; otherwise focus moves back.
        if (section && !section->collapsed)
            ExpandSection(section->id, false);
        else
            FocusPrevious();
        return;
    case Qt::Key_Right:
        if (section && section->collapsed)
            ExpandSection(section->id, true);
        else
            FocusNext();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // "*" expands and "/" collapses every section; "+" and "-" act only on the focused one.
    if (text == QLatin1String("*")) {
        ExpandAll(true);
    } else if (text == QLatin1String("/")) {
        ExpandAll(false);
    } else if (text == QLatin1String("+") || text == QLatin1String("-")) {
        // A stale section id still lays out again but changes nothing.
        if (m_focusedSection != -1) {
            if (section)
                section->collapsed = text == QLatin1String("-");
            RecalcLayout();
        }
    } else {
        QWidget::keyPressEvent(event);
    }
}

std::pair<int, int> CPropertyGrid::NextFocusable(int sectionId, int itemId) const
{
    // One pass walks sections and the items of expanded ones in order and returns the first row
    // after (s, i); (-1, -1) makes that the first row.
    const auto pass = [this](int s, int i, std::pair<int, int>& answer) {
        bool found = s == -1 && i == -1;
        for (const GridSection& section : m_sections) {
            if (found) {
                answer = {section.id, -1};
                return true;
            }
            if (section.id == s)
                found = true;
            if (section.collapsed)
                continue;
            for (const GridItem& item : section.items) {
                if (found) {
                    answer = {-1, item.id};
                    return true;
                }
                if (item.id == i)
                    found = true;
            }
        }
        return false;
    };
    std::pair<int, int> answer{-1, -1};
    // Nothing after the current row, or no such row, wraps to the first; an empty grid gives (-1,
    // -1). Section and item ids sit in separate halves of the pair because they are counted
    // separately.
    if (pass(sectionId, itemId, answer) || pass(-1, -1, answer))
        return answer;
    return {-1, -1};
}

void CPropertyGrid::setFocusTo(int section, int item)
{
    m_focusedSection = section;
    m_focusedItem = item;
    markDirty();
    bringFocusIntoView();
}

void CPropertyGrid::FocusNext()
{
    const std::pair<int, int> next = NextFocusable(m_focusedSection, m_focusedItem);
    setFocusTo(next.first, next.second);
}

void CPropertyGrid::FocusPrevious()
{
    // Finds the row whose successor is the current one. Thanks to the wrap, Up on the first row
    // reaches the last; with nothing focused no row matches, so nothing moves.
    const std::pair<int, int> current{m_focusedSection, m_focusedItem};
    for (const GridSection& section : m_sections) {
        if (NextFocusable(section.id, -1) == current) {
            setFocusTo(section.id, -1);
            return;
        }
        if (section.collapsed)
            continue;
        for (const GridItem& item : section.items) {
            if (NextFocusable(-1, item.id) == current) {
                setFocusTo(-1, item.id);
                return;
            }
        }
    }
}

// The smallest scroll that shows the whole focused row (its top when it is higher than
// the window).
void CPropertyGrid::bringFocusIntoView()
{
    ensureLayout();
    if (!m_scrollBarShown || !m_scrollBar)
        return;
    QRect row;
    if (const GridSection* section = FindSection(m_focusedSection))
        row = section->titleRect;
    else if (const GridItem* item = FindItem(m_focusedItem))
        row = item->nameRect;
    if (!row.isValid())
        return;
    const int top = row.top();
    const int bottom = row.bottom() + 1;
    int delta = 0;
    // Example: a row 30 above the window scrolls up 30; top 380 and bottom 450 in a window 400
    // high scroll down 50; top 100 and bottom 600 scroll down 100, putting the top at 0.
    if (top < 0)
        delta = top;
    else if (bottom > height())
        delta = std::min(bottom - height(), top);
    if (delta != 0) {
        m_scrollBar->setValue(m_scrollBar->value() + delta);
        markDirty();
    }
}

void CPropertyGrid::startEditor(GridItem& item)
{
    ensureLayout();
    // The editor is placed from the button rect of the last layout, which is empty when the row is
    // off-window.
    const QRect r = m_buttonRect;
    const int rh = m_rowHeight;
    const int right = r.right() + 1;
    switch (GetEditorKind(item)) {
    case EditorDropDown:
        if (item.type == ItemCustom) {
            if (item.customValue)
                item.customValue->ShowDropDown(edges(m_gutter, r.top(), right, r.bottom() + 1));
        } else if (item.type == ItemDate) {
            // The calendar opens under the row at its preferred size, its right edge at the row's
            // end.
            const QRect popup = edges(m_gutter, r.top() + rh, right, r.top() + rh + 100);
            const QPoint topRight = mapToGlobal(QPoint(popup.right() + 1, popup.top()));
            auto* calendar = new CPropertyGridMonthCalCtrl(this);
            calendar->setSelectedDate(item.dateValue.date());
            connect(calendar, &CPropertyGridMonthCalCtrl::WM_GRID_DATE_PICKED, this, &CPropertyGrid::OnDatePicked);
            // As small as the calendar can be, its right edge under the row's end.
            const QSize size = calendar->sizeHint();
            calendar->setGeometry(topRight.x() - size.width(), topRight.y(), size.width(), size.height());
            // Kept in m_editor so a commit or DestroyEditor removes it.
            m_editor = calendar;
            calendar->show();
        } else {
            // The combo's list spans the value cell and hangs 100 pixels below the row.
            auto* combo = new CPropertyGridCombo(this, edges(m_gutter, r.top() + rh, right, r.top() + rh + 100));
            combo->SetColors(m_backColor, m_textColor, m_focusColor, m_focusTextColor);
            combo->SetFont(m_normalFont);
            if (item.type == ItemBool) {
                // True is index 0 and false index 1, which OnComboPicked reads back the same way.
                combo->AddString(m_trueText);
                combo->AddString(m_falseText);
                // An undefined value leaves nothing selected.
                if (!item.undefined)
                    combo->SetCurSel(item.boolValue ? 0 : 1);
            } else {
                for (const QString& option : item.options)
                    combo->AddString(option);
                if (!item.undefined)
                    combo->SetCurSel(item.intValue);
            }
            connect(combo, &CPropertyGridCombo::WM_GRID_COMBO_PICKED, this, &CPropertyGrid::OnComboPicked);
            m_editor = combo;
            combo->show();
        }
        break;
    case EditorInPlace: {
        QString text;
        if (item.type == ItemString)
            text = item.stringValue;
        else if (item.type == ItemInteger && !item.undefined)
            text = QString::asprintf("%d", item.intValue);
        else if (item.type == ItemDouble && !item.undefined)
            text = QString::asprintf("%g", item.doubleValue);
        else if (item.type == ItemCustom && item.customValue)
            text = item.customValue->GetStringForInPlaceEdit();
        // The edit sits 1 pixel into the cell and 4 below its top.
        auto* edit = new CPropertyGridInPlaceEdit(this, edges(r.left() + 1, r.top() + 4, right, r.bottom() + 1), text);
        edit->SetColors(m_backColor, m_textColor);
        edit->setFont(m_normalFont);
        connect(edit, &CPropertyGridInPlaceEdit::WM_GRID_EDIT_ENDED, this, &CPropertyGrid::OnEditEnded);
        m_editor = edit;
        edit->show();
        edit->setFocus(Qt::OtherFocusReason);
        break;
    }
    case EditorDialog:
        ShowItemDialog();
        break;
    case EditorNone:
        break;
    }
}

void CPropertyGrid::DestroyEditor()
{
    QWidget* editor = m_editor;
    // Cleared before anything else, so a call made while this one runs finds no editor.
    m_editor = nullptr;
    if (!editor)
        return;
    // Closed without a commit: what it would still say goes nowhere.
    disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    editor->deleteLater();
}

void CPropertyGrid::commitEnded(int itemId, bool changed)
{
    QPointer<CPropertyGrid> self(this);
    // Receivers may destroy the grid, so members are touched only if the QPointer still holds it.
    if (changed)
        emit WM_GRID_ITEM_CHANGED(itemId);
    if (!self)
        return;
    DestroyEditor();
    markDirty();
}

void CPropertyGrid::OnComboPicked(int index)
{
    GridItem* item = FindItem(m_focusedItem);
    if (!item)
        return;
    bool changed = false;
    if (item->type == ItemBool) {
        // Index 0 is true and any other is false; a combo keeps the index as given.
        item->boolValue = index == 0;
        changed = true;
    } else if (item->type == ItemCombo) {
        item->intValue = index;
        changed = true;
    }
    // Undefined is cleared only when a value was taken.
    if (changed)
        item->undefined = false;
    commitEnded(item->id, changed);
}

void CPropertyGrid::OnEditEnded(const QString& text)
{
    GridItem* item = FindItem(m_focusedItem);
    if (!item)
        return;
    bool changed = false;
    switch (item->type) {
    case ItemString:
        item->stringValue = text;
        item->undefined = false;
        changed = true;
        break;
    case ItemInteger:
    case ItemDouble:
        // An emptied box keeps the value as it was.
        if (!text.isEmpty()) {
            // Text that does not parse still counts: "abc" stores 0.
            if (item->type == ItemInteger)
                item->intValue = readInteger(text);
            else
                item->doubleValue = readDouble(text);
            item->undefined = false;
            changed = true;
        }
        break;
    case ItemCustom:
        // A custom item says itself whether the text changed it.
        changed = item->customValue && item->customValue->OnItemEdited(text);
        break;
    default:
        break;
    }
    commitEnded(item->id, changed);
}

void CPropertyGrid::OnDatePicked()
{
    GridItem* item = FindItem(m_focusedItem);
    if (!item)
        return;
    bool changed = false;
    auto* calendar = qobject_cast<CPropertyGridMonthCalCtrl*>(m_editor.data());
    if (item->type == ItemDate && calendar) {
        // The picked date is stored at midnight.
        item->dateValue = QDateTime(calendar->selectedDate(), QTime(0, 0));
        item->undefined = false;
        changed = true;
    }
    commitEnded(item->id, changed);
}

void CPropertyGrid::ShowItemDialog()
{
    GridItem* item = FindItem(m_focusedItem);
    if (!item || !item->editable)
        return;
    // Modal loops below may rebuild the grid, so the row is looked up again by id afterwards.
    const int id = item->id;
    QPointer<CPropertyGrid> self(this);
    QWidget* owner = parentWidget();
    bool changed = false;
    switch (item->type) {
    case ItemColor: {
        // Held in a QPointer because the dialog could go with its owner while it runs.
        QPointer<QColorDialog> dialog = new QColorDialog(item->colorValue, owner);
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        const int result = dialog->exec();
        const QColor chosen = dialog ? dialog->selectedColor() : QColor();
        delete dialog.data();
        // Cancel or an invalid colour leaves the item as it was.
        if (!self || result != QDialog::Accepted || !chosen.isValid())
            return;
        if ((item = FindItem(id))) {
            item->colorValue = chosen;
            changed = true;
        }
        break;
    }
    case ItemFile: {
        // The first option, or an empty string, and the current path go to the chooser; an empty
        // answer changes nothing.
        const QString path = Frame::chooseFileToOpen(owner, item->options.value(0), QString(), item->stringValue);
        if (!self || path.isEmpty())
            return;
        if ((item = FindItem(id))) {
            item->stringValue = path;
            changed = true;
        }
        break;
    }
    case ItemFont: {
        QPointer<QFontDialog> dialog = new QFontDialog(item->fontValue, owner);
        dialog->setOption(QFontDialog::DontUseNativeDialog);
        const int result = dialog->exec();
        const QFont chosen = dialog ? dialog->selectedFont() : QFont();
        delete dialog.data();
        if (!self || result != QDialog::Accepted)
            return;
        if ((item = FindItem(id))) {
            item->fontValue = chosen;
            changed = true;
        }
        break;
    }
    case ItemCustom:
        // A custom item runs its own dialog and says whether it changed anything.
        changed = item->customValue && item->customValue->OnItemDialog();
        if (!self)
            return;
        break;
    default:
        // Folders: no folder chooser is offered, so nothing changes; text and date-time
        // items have no dialog.
        return;
    }
    if (!changed)
        return;
    // A custom item keeps its undefined flag; any other changed item becomes defined.
    if (GridItem* changedItem = FindItem(id); changedItem && changedItem->type != ItemCustom)
        changedItem->undefined = false;
    markDirty();
    emit WM_GRID_ITEM_CHANGED(id);
}
