/*
 * Turns a plain widget's mouse and hover events into signals, and paints through the style so that
 * style-sheet backgrounds and borders are drawn.
 */
#include "ZWidget.h"

#include <QPainter>
#include <QStyleOption>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZWidget::ZWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void ZWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Emitted on every release, with no check of the button or of where the pointer is.
    emit clicked();
}

void ZWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void ZWidget::enterEvent(QEvent*)
{
    emit entered();
}

void ZWidget::leaveEvent(QEvent*)
{
    emit leaved();
}

void ZWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // PE_Widget is what applies a style sheet's background and border to a custom QWidget
    // subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
