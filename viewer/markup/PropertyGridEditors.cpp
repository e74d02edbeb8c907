/*
 * Implements three editors a property grid opens for a row: a self-painted list of options, a
 * frameless line edit over the value cell, and a calendar. Each one deletes itself when closed.
 * Each reports its result only through a signal: the list sends an index, the edit sends its final
 * text once, and the calendar sends a bare notice that a date was picked. Focus leaving an editor
 * closes the list or calendar and ends the edit. Whoever opens an editor must connect to its
 * signal to learn the result, and must not use it after it closes.
 */
#include "PropertyGridEditors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// Return, keypad Enter and Qt::Key_Execute all count as choosing the current item, in both the
// list and the calendar.
bool isPickKey(int key)
{
    // Qt::Key_Execute stands where the Windows key code 0x2B does.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Execute;
}

} // namespace

// ---------------------------------------------------------------- drop-down list

CPropertyGridCombo::CPropertyGridCombo(QWidget* grid, const QRect& rect) : QWidget(grid, Qt::Popup)
{
    // Closing by Esc, by focus loss or by a click outside deletes the popup.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("propertyGridCombo"));
    // The colours start from the palette, so the list looks like an ordinary view until SetColors
    // replaces them.
    const QPalette colours = palette();
    m_back = colours.color(QPalette::Base);
    m_text = colours.color(QPalette::WindowText);
    m_focus = colours.color(QPalette::Highlight);
    m_focusText = colours.color(QPalette::HighlightedText);
    // The rect is in grid coordinates, but a Qt::Popup is a top-level window, so its corner is
    // mapped to screen coordinates. With no grid, the rect is taken as already global.
    setGeometry(QRect(grid ? grid->mapToGlobal(rect.topLeft()) : rect.topLeft(), rect.size()));
    // This row height is provisional; showEvent recomputes it from the font that is set by then.
    m_lineHeight = fontMetrics().height() + 4;
}

// paintEvent uses these four colours: back and text for plain rows and the border, focus and
// focusText for the highlighted row.
void CPropertyGridCombo::SetColors(const QColor& back, const QColor& text, const QColor& focus, const QColor& focusText)
{
    m_back = back;
    m_text = text;
    m_focus = focus;
    m_focusText = focusText;
    update();
}

// The row height follows the new font only at the next showEvent.
void CPropertyGridCombo::SetFont(const QFont& font)
{
    setFont(font);
    update();
}

void CPropertyGridCombo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each row is one text line plus 4 pixels. With a 16-pixel line, rows are 20 pixels, and three
    // options give a popup 3*20+2 = 62 pixels tall; the 2 covers the one-pixel border at top and
    // bottom.
    m_lineHeight = QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("Gg")).height() + 4;
    resize(width(), int(m_options.size()) * m_lineHeight + 2);
    // The popup takes the keyboard focus so that arrows and Enter reach keyPressEvent, and so that
    // a later loss of focus closes it.
    setFocus(Qt::PopupFocusReason);
}

void CPropertyGridCombo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_text);
    painter.setBrush(m_back);
    // The -1 adjustments keep the one-pixel frame, drawn in the text colour, inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);
    // The highlight stays on an option even while the index points past the list.
    const int count = int(m_options.size());
    // With 3 options, m_current -1 highlights row 0 and m_current 7 highlights row 2. With no
    // options, current is -1 and no row is highlighted.
    const int current = count > 0 ? std::clamp(m_current, 0, count - 1) : -1;
    for (int i = 0; i < count; ++i) {
        // Rows start one pixel in from the border and are m_lineHeight tall each. With 20-pixel
        // rows, row 2 covers y 41 to 60.
        const QRect row(1, 1 + i * m_lineHeight, width() - 2, m_lineHeight);
        if (i == current) {
            QStyleOptionFocusRect focusRect;
            focusRect.initFrom(this);
            focusRect.rect = row;
            focusRect.backgroundColor = m_focus;
            // The style's focus frame is drawn first; the fill, inset by one pixel, leaves that
            // frame visible around the highlight.
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
            painter.fillRect(row.adjusted(1, 1, -1, -1), m_focus);
            painter.setPen(m_focusText);
        } else {
            painter.setPen(m_text);
        }
        painter.drawText(row.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_options.at(i));
    }
}

void CPropertyGridCombo::mousePressEvent(QMouseEvent* event)
{
    // A press outside the list ends it, as outside a popup.
    if (!rect().contains(event->pos())) {
        close();
        return;
    }
    // The row is y divided by the row height. The divisor is held at 1 or more, so a zero height
    // cannot divide by zero. With 20-pixel rows, y 45 gives index 2.
    m_current = event->pos().y() / std::max(1, m_lineHeight);
    // Only while the button is held does mouseMoveEvent move the highlight.
    m_tracking = true;
    update();
}

void CPropertyGridCombo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking)
        return;
    m_current = event->pos().y() / std::max(1, m_lineHeight);
    update();
}

void CPropertyGridCombo::mouseReleaseEvent(QMouseEvent*)
{
    if (m_tracking) {
        m_tracking = false;
        update();
    }
    // The release reports m_current as the pick. The widget does not close itself on a pick, so
    // the receiver of the signal decides what happens next.
    emit WM_GRID_COMBO_PICKED(m_current);
}

void CPropertyGridCombo::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isPickKey(key)) {
        emit WM_GRID_COMBO_PICKED(m_current);
        return;
    }
    if (key == Qt::Key_Escape) {
        close();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        // Left/Up and Right/Down move the highlight one row, held between 0 and the last index.
        // With 3 options at index 2, Down keeps 2.
        m_current = std::max(0, m_current - 1);
        update();
    } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
        m_current = std::min(int(m_options.size()) - 1, m_current + 1);
        update();
    }
    QWidget::keyPressEvent(event);
}

void CPropertyGridCombo::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Losing focus closes the list, and so deletes it, without emitting a pick.
    close();
}

// ---------------------------------------------------------------- in-place edit

CPropertyGridInPlaceEdit::CPropertyGridInPlaceEdit(QWidget* grid, const QRect& rect, const QString& text)
    : QLineEdit(grid), m_initialText(text), m_rect(rect)
{
    // Unlike the list, the edit is a child of the grid and not a popup, so rect is used in grid
    // coordinates as given.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("propertyGridEdit"));
    setFrame(false);
    setGeometry(rect);
    // The edit starts with the grid's own Base and WindowText colours until the grid calls
    // SetColors.
    SetColors(palette().color(QPalette::Base), palette().color(QPalette::WindowText));
    setText(text);
    // All selected, then only the caret left at the end.
    selectAll();
    deselect();
    // The caret goes after the last character: for "abc" it sits at position 3, so typing appends.
    setCursorPosition(int(text.size()));
}

void CPropertyGridInPlaceEdit::SetColors(const QColor& back, const QColor& text)
{
    // This works on a copy of the current palette, so the roles not set here keep their values.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, back);
    colours.setColor(QPalette::Text, text);
    setPalette(colours);
}

bool CPropertyGridInPlaceEdit::event(QEvent* event)
{
    // Tab ends the edit rather than moving to the next control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab is caught in event() because QWidget::event uses Tab and Backtab to move focus
        // before keyPressEvent would see them.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            giveFocusBack();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CPropertyGridInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool moves = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right
                       || key == Qt::Key_Up || key == Qt::Key_Down;
    // Ctrl with a paging or arrow key, or Return/Enter, commits the text and hands focus back to
    // the grid. Plain arrows still move the caret.
    if ((moves && control) || key == Qt::Key_Return || key == Qt::Key_Enter) {
        giveFocusBack();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Esc hands the text back as it was.
        setText(m_initialText);
        // EndEdit then emits the restored text, so the grid receives the original value.
        EndEdit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPropertyGridInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Any loss of focus commits the current text. m_ended makes this do nothing when Enter, Tab or
    // Esc has already ended the edit.
    EndEdit();
}

void CPropertyGridInPlaceEdit::giveFocusBack()
{
    // Focusing the grid normally raises focusOutEvent, which calls EndEdit; the call below then
    // returns at once because m_ended is set.
    if (QWidget* grid = parentWidget())
        grid->setFocus(Qt::OtherFocusReason);
    // Without an active window no focus event comes: the edit ends all the same.
    EndEdit();
}

void CPropertyGridInPlaceEdit::EndEdit()
{
    // running is static, so it is shared by every edit. While one edit's handler runs, EndEdit on
    // any edit returns without emitting, including a nested focus-out. m_ended makes each edit
    // report only once.
    static bool running = false;
    if (running || m_ended)
        return;
    running = true;
    m_ended = true;
    // If a handler deletes the edit outright, QPointer turns null and close() is skipped.
    QPointer<CPropertyGridInPlaceEdit> self(this);
    emit WM_GRID_EDIT_ENDED(text());
    running = false;
    // The grid's handler lets the edit go later, so it still exists here.
    if (self)
        close();
}

// ---------------------------------------------------------------- month calendar

CPropertyGridMonthCalCtrl::CPropertyGridMonthCalCtrl(QWidget* grid) : QCalendarWidget(grid)
{
    // Setting the window flags after construction turns the calendar into a popup; like the other
    // editors, it deletes itself when closed.
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("propertyGridCalendar"));
    // Only a date the user clicks picks; moving through the days with the keys does not.
    connect(this, &QCalendarWidget::clicked, this, [this] { emit WM_GRID_DATE_PICKED(); });
    // QCalendarWidget is built from child widgets that receive keys themselves. Filtering each
    // child lets Enter and Esc be handled before a child uses them. The children are gathered
    // once, here.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Focus is watched across the whole application because it can move between the calendar's own
    // children without this widget getting a focusOutEvent.
    connect(qApp, &QApplication::focusChanged, this, &CPropertyGridMonthCalCtrl::onFocusChanged);
}

CPropertyGridMonthCalCtrl::~CPropertyGridMonthCalCtrl()
{
    // The focus leaves while the base part goes: this part must not hear of it.
    disconnect(qApp, nullptr, this, nullptr);
}

bool CPropertyGridMonthCalCtrl::handleKey(QKeyEvent* event)
{
    if (isPickKey(event->key())) {
        // Enter picks without closing. The signal carries no date, so the receiver has to read the
        // selection from the calendar before closing it.
        emit WM_GRID_DATE_PICKED();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

bool CPropertyGridMonthCalCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Keys handled here are swallowed. Other keys and all other events go to the base filter and
    // then reach the child.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QCalendarWidget::eventFilter(watched, event);
}

void CPropertyGridMonthCalCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QCalendarWidget::keyPressEvent(event);
}

void CPropertyGridMonthCalCtrl::onFocusChanged(QWidget*, QWidget* now)
{
    // Focus moving into the calendar's own parts keeps it open.
    if (now && now != this && !isAncestorOf(now) && isVisible())
        close();
}
