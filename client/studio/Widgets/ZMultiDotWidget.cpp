/*
 * Paints two small shape widgets: a centred row of dots with one dot in a highlight colour, and a
 * filled box with a triangular arrow on one side. The setters here store their values and call
 * update(), so all drawing happens in paintEvent from the stored state.
 */
#include "ZMultiDotWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZMultiDotWidget::ZMultiDotWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ZMultiDotWidget::setActiveIndex(int index)
{
    // C++ remainder keeps the sign of index, so with 4 dots index 6 lights dot 2 and index -1
    // gives -1, which matches no dot. The count check avoids a division by zero and leaves no dot
    // lit.
    mActiveIndex = mDotNumber > 0 ? index % mDotNumber : -1;
    update();
}

void ZMultiDotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color(mColor);
    const QColor activeColor(mActiveColor);
    // Example with the defaults (radius 2, spacing 6, four dots): step is 10 and rowWidth is 34,
    // because the last dot has no gap after it. In a 100-wide widget firstX is 2 + 33 = 35, so the
    // centres fall at 35, 45, 55 and 65.
    const int step = mSpacing + 2 * mDotRadius;
    const int rowWidth = step * mDotNumber - mSpacing;
    const int firstX = mDotRadius + (width() - rowWidth) / 2;
    const int y = height() / 2;
    for (int i = 0; i < mDotNumber; ++i) {
        const QColor& dotColor = i == mActiveIndex ? activeColor : color;
        painter.setPen(dotColor);
        painter.setBrush(dotColor);
        painter.drawEllipse(QPoint(firstX + i * step, y), mDotRadius, mDotRadius);
    }
}

ZArrowWidget::ZArrowWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ZArrowWidget::setArrowStyle(int direction, int arrowSize, const QString& borderColor, const QString& fillColor)
{
    mDirection = direction;
    mArrowSize = arrowSize;
    mBorderColor = borderColor;
    mFillColor = fillColor;
    update();
}

void ZArrowWidget::paintEvent(QPaintEvent*)
{
    // The outline runs through the last pixel row and column (w - 1, h - 1): a line at
    // w or h would fall outside the widget.
    const int a = mArrowSize;
    const int r = width() - 1;
    const int b = height() - 1;
    const int cx = width() / 2;
    const int cy = height() / 2;
    QPolygon points;
    switch (mDirection) {
    // Left arrow: the box starts at x = a and the tip sits at (0, cy), with the notch a pixels
    // above and below it. For a 40×30 widget with a = 6 the points are (6,0), (39,0), (39,29),
    // (6,29), (6,21), (0,15), (6,9).
    case 0:
        points << QPoint(a, 0) << QPoint(r, 0) << QPoint(r, b) << QPoint(a, b) << QPoint(a, cy + a) << QPoint(0, cy)
               << QPoint(a, cy - a);
        break;
    case 1:
        points << QPoint(0, a) << QPoint(cx - a, a) << QPoint(cx, 0) << QPoint(cx + a, a) << QPoint(r, a)
               << QPoint(r, b) << QPoint(0, b);
        break;
    case 2:
        points << QPoint(0, 0) << QPoint(r - a, 0) << QPoint(r - a, cy - a) << QPoint(r, cy) << QPoint(r - a, cy + a)
               << QPoint(r - a, b) << QPoint(0, b);
        break;
    case 3:
        points << QPoint(0, 0) << QPoint(r, 0) << QPoint(r, b - a) << QPoint(cx + a, b - a) << QPoint(cx, b)
               << QPoint(cx - a, b - a) << QPoint(0, b - a);
        break;
    default:
        return;
    }
    QPainterPath path;
    path.addPolygon(points);
    // Closing the subpath joins the last point to the first, so the border also runs along that
    // final edge.
    path.closeSubpath();
    QPainter painter(this);
    painter.setBrush(QColor(mFillColor));
    painter.setPen(QColor(mBorderColor));
    painter.drawPath(path);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
