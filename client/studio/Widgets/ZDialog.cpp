/*
 * A frameless dialog that paints its own border and title bar and moves and resizes itself. With
 * resizing enabled, hover moves set mResizeMode and the cursor. A left press then chooses drag,
 * resize or plain press from that mode and the title bar, later moves carry out the choice, and
 * release returns to idle; on Wayland the compositor is asked to do the move or resize. The first
 * show centres the window and records mNormalGeometry, which slotSwitchMaximized restores after
 * filling the work area.
 */
#include "ZDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// On a native Wayland session no client may place its own window; the compositor moves
// and resizes it when asked to.
bool windowSystemPlacesWindows()
{
    // Matches any platform name beginning with wayland, such as wayland-egl.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Qt::CursorShape cursorOf(ZDialog::ResizeMode mode)
{
    switch (mode) {
    case ZDialog::Left:
    case ZDialog::Right:
        return Qt::SizeHorCursor;
    case ZDialog::Top:
    case ZDialog::Bottom:
        return Qt::SizeVerCursor;
    case ZDialog::TopLeft:
    case ZDialog::BottomRight:
        return Qt::SizeFDiagCursor;
    case ZDialog::TopRight:
    case ZDialog::BottomLeft:
        return Qt::SizeBDiagCursor;
    case ZDialog::NoResize:
        break;
    }
    // NoResize, and any value outside the listed cases, gets the ordinary arrow.
    return Qt::ArrowCursor;
}

Qt::Edges edgesOf(ZDialog::ResizeMode mode)
{
    switch (mode) {
    case ZDialog::Left:
        return Qt::LeftEdge;
    case ZDialog::Right:
        return Qt::RightEdge;
    case ZDialog::Top:
        return Qt::TopEdge;
    case ZDialog::Bottom:
        return Qt::BottomEdge;
    case ZDialog::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case ZDialog::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case ZDialog::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case ZDialog::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case ZDialog::NoResize:
        break;
    }
    // No edges for NoResize, which mousePressEvent never passes to startSystemResize.
    return {};
}

QScreen* screenAround(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    // A point off every screen, such as a gap between monitors, falls back to the primary screen,
    // which may be null when there are no screens.
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

ZDialog::ZDialog(QWidget* parent)
    : QDialog(parent)
{
    // The hints are added to the flags QDialog already set, so those stay.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    // The window's title is what task bars and window switchers show.
    setWindowTitle(QStringLiteral("Corvela"));
}

ZDialog::~ZDialog() = default;

void ZDialog::setTitle(const QString& title)
{
    // An empty title falls back to the caption set in the constructor, so the window title is
    // never empty.
    mTitle = title.isEmpty() ? QStringLiteral("Corvela") : title;
    // The caption drawn in the title bar is also the window's title.
    setWindowTitle(mTitle);
    update();
}

void ZDialog::setTitleBarHeight(int height)
{
    // A negative height makes the whole window count as title bar for dragging, and nothing is
    // painted; 0 means no bar and no dragging.
    mTitleBarHeight = height;
    update();
}

void ZDialog::setIgnoreEscapeKey(bool ignore)
{
    mIgnoreEscapeKey = ignore;
}

void ZDialog::setResizeEnabled(bool enabled)
{
    mResizeEnabled = enabled;
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to choose the cursor
    // from the border zone.
    setAttribute(Qt::WA_MouseTracking, enabled);
}

void ZDialog::setBorderColor(const QString& colorName)
{
    mBorderColor = colorName;
    update();
}

QPoint ZDialog::centredPosition(const QSize& size, const QRect& area, const QRect& available)
{
    // A 400×300 window in an 800×600 area at (100, 100) gets (300, 250).
    QPoint pos(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    if (available.isValid()) {
        // Keep the far edges inside first, then the near ones: a window larger than the
        // area keeps its title bar on screen.
        pos.setX(std::min(pos.x(), available.right() + 1 - size.width()));
        // With a 500-px window centred at y 900 on a work area ending at 1039, y becomes min(900,
        // 1040 - 500) = 540.
        pos.setY(std::min(pos.y(), available.bottom() + 1 - size.height()));
        pos.setX(std::max(pos.x(), available.left()));
        // The near clamp runs last and wins: a 1200-px window on a 1040-px work area first gets y
        // -160, then 0.
        pos.setY(std::max(pos.y(), available.top()));
    }
    return pos;
}

int ZDialog::execDialog()
{
    if (QWidget* parent = parentWidget()) {
        // The parent's rectangle on the screen: geometry() is relative to its own parent.
        const QRect area(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        // The screen is the one around the parent's centre, and the size includes the frame.
        move(centredPosition(frameGeometry().size(), area, screenAround(area.center())->availableGeometry()));
    }
    return exec();
}

void ZDialog::slotSwitchMaximized(bool maximized)
{
    if (maximized) {
        // The geometry is saved before filling the work area so that restoring returns to it;
        // before the first show there is none, and showNormal is used instead.
        mNormalGeometry = geometry();
        setGeometry(availableAreaOfOwnScreen());
    } else if (mNormalGeometry.isNull()) {
        showNormal();
    } else {
        setGeometry(mNormalGeometry);
    }
}

QRect ZDialog::availableAreaOfOwnScreen() const
{
    QScreen* screen = nullptr;
    // The native window's screen comes first; before the native window exists, the screen around
    // the frame's centre is used.
    if (const QWindow* handle = windowHandle())
        screen = handle->screen();
    if (!screen)
        screen = screenAround(frameGeometry().center());
    // An empty rectangle when there is no screen at all.
    return screen ? screen->availableGeometry() : QRect();
}

bool ZDialog::isInTitleBar(const QPoint& pos) const
{
    if (mTitleBarHeight < 0)
        return true;
    if (mTitleBarHeight == 0)
        return false;
    // The bar lies inside the border: in a 400-px-wide window it spans x 1 to 398 and y 1 to 30.
    const QRect bar(mBorderWidth, mBorderWidth, width() - 2 * mBorderWidth, mTitleBarHeight);
    return bar.contains(pos);
}

void ZDialog::setCursorByResizeMode(ResizeMode mode)
{
    mResizeMode = mode;
    setCursor(cursorOf(mode));
}

ZDialog::ResizeMode ZDialog::resizeModeAt(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return NoResize;
    const int x = pos.x();
    const int y = pos.y();
    // Column 0 lies within mResizeMargin of the left edge (x ≤ 2), column 2 within it of the right
    // edge, and column 1 between; rows work the same way from the top. The table is indexed
    // [column][row], so x 1, y 50 in a 400×300 window gives Left.
    const int column = x <= mResizeMargin ? 0 : (x >= width() - mResizeMargin ? 2 : 1);
    const int row = y <= mResizeMargin ? 0 : (y >= height() - mResizeMargin ? 2 : 1);
    static const ResizeMode zones[3][3] = {
        {TopLeft, Left, BottomLeft},
        {Top, NoResize, Bottom},
        {TopRight, Right, BottomRight},
    };
    return zones[column][row];
}

void ZDialog::mousePressEvent(QMouseEvent* event)
{
    // A maximized window neither drags nor resizes; the ignored press goes on to the base
    // handling.
    if (event->button() != Qt::LeftButton || isMaximized()) {
        event->ignore();
        return;
    }
    // mResizeMode is what the last hover move left, and NoResize while resizing is off.
    if (mResizeMode == NoResize)
        mMouseAction = isInTitleBar(event->pos()) ? DragAction : PressAction;
    else
        mMouseAction = ResizeAction;
    // Stored in widget coordinates; a drag keeps this point under the pointer.
    mPressPos = event->pos();

    if (windowSystemPlacesWindows() && windowHandle()) {
        bool started = false;
        if (mMouseAction == DragAction)
            started = windowHandle()->startSystemMove();
        else if (mMouseAction == ResizeAction)
            started = windowHandle()->startSystemResize(edgesOf(mResizeMode));
        // Once the compositor has taken over, idle keeps mouseMoveEvent from moving or resizing as
        // well.
        if (started)
            mMouseAction = IdleAction;
    }
}

void ZDialog::mouseReleaseEvent(QMouseEvent*)
{
    mMouseAction = IdleAction;
}

void ZDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isInTitleBar(event->pos()))
        emit titleBarDoubleClicked();
}

void ZDialog::resizeBy(const QPoint& eventPos)
{
    QRect rect = geometry();
    int left = rect.left();
    int top = rect.top();
    int right = rect.right();
    int bottom = rect.bottom();
    // The left and top edges move the window's origin with the pointer, so the pointer stays near
    // mPressPos and the delta stays relative to the press. The right and bottom edges leave the
    // origin in place, so mPressPos follows the event there and each delta is incremental.
    const int dx = eventPos.x() - mPressPos.x();
    const int dy = eventPos.y() - mPressPos.y();
    const ResizeMode mode = mResizeMode;
    if (mode == Left || mode == TopLeft || mode == BottomLeft)
        left = std::min(left + dx, right - minimumSize().width());
    if (mode == Right || mode == TopRight || mode == BottomRight) {
        right = std::max(right + dx, left + minimumSize().width());
        mPressPos.setX(eventPos.x());
    }
    if (mode == Top || mode == TopLeft || mode == TopRight)
        top = std::min(top + dy, bottom - minimumSize().height());
    if (mode == Bottom || mode == BottomLeft || mode == BottomRight) {
        bottom = std::max(bottom + dy, top + minimumSize().height());
        mPressPos.setY(eventPos.y());
    }
    rect.setCoords(left, top, right, bottom);
    setGeometry(rect);
}

void ZDialog::mouseMoveEvent(QMouseEvent* event)
{
    switch (mMouseAction) {
    case DragAction:
        // The window moves by the pointer's offset from the press point.
        move(pos() + event->pos() - mPressPos);
        return;
    case ResizeAction:
        resizeBy(event->pos());
        return;
    default:
        break;
    }
    // Border zones and cursors change only while resizing is enabled.
    if (!mResizeEnabled)
        return;
    const ResizeMode mode = resizeModeAt(event->pos());
    // Held while over the border, so moves keep arriving when the pointer leaves the window.
    if (mode != NoResize)
        grabMouse();
    else if (mouseGrabber() == this)
        releaseMouse();
    // The cursor and the mode change only when the zone changes.
    if (mode != mResizeMode)
        setCursorByResizeMode(mode);
}

void ZDialog::keyPressEvent(QKeyEvent* event)
{
    // With the flag set (the default), Escape never reaches QDialog, so it does not reject the
    // dialog.
    if (event->key() == Qt::Key_Escape && mIgnoreEscapeKey)
        return;
    QDialog::keyPressEvent(event);
}

void ZDialog::paintEvent(QPaintEvent* event)
{
    {
        // The painter ends with this scope, before the base handler runs.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(QStringLiteral("white")));
        painter.setPen(QColor(mBorderColor));
        // With the default one-pixel border, the pen outlines the outermost row and column of
        // pixels.
        painter.drawRect(0, 0, width() - mBorderWidth, height() - mBorderWidth);
        if (mTitleBarHeight > 0) {
            painter.fillRect(mBorderWidth, mBorderWidth, width() - 2 * mBorderWidth, mTitleBarHeight,
                             QColor(mTitleBarColor));
            if (!mTitle.isEmpty()) {
                QFont font = this->font();
                font.setPixelSize(14);
                painter.setFont(font);
                painter.setPen(QColor(QStringLiteral("white")));
                const int ascent = QFontMetrics(font).ascent();
                // The baseline sits half the bar height plus half the ascent below the top: a
                // 30-px bar with ascent 13 puts it at y 22.
                painter.drawText(mBorderWidth + 12, mBorderWidth + (mTitleBarHeight + ascent) / 2, mTitle);
            }
        }
    }
    QWidget::paintEvent(event);
}

void ZDialog::showEvent(QShowEvent* event)
{
    // mNormalGeometry is empty only before the first show, so later shows keep their position.
    if (mNormalGeometry.isNull()) {
        centreOnFirstShow();
        mNormalGeometry = geometry();
    }
    QWidget::showEvent(event);
}

void ZDialog::centreOnFirstShow()
{
    // A position set by the owner (move, setGeometry, execDialog) stays as it is.
    if (!isWindow() || testAttribute(Qt::WA_Moved))
        return;
    QRect area;
    if (QWidget* parent = parentWidget())
        area = parent->window()->frameGeometry();
    QScreen* screen = area.isValid() ? screenAround(area.center()) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!area.isValid())
        area = screen->availableGeometry();
    // The same centring as execDialog, kept inside the chosen screen's work area.
    move(centredPosition(frameGeometry().size(), area, screen->availableGeometry()));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
