/*
 * A white panel with a grey one-pixel border that hides itself when a mouse button is pressed
 * outside it. Showing the panel installs an application-wide event filter and hiding removes it,
 * so the mouse events of every object pass through eventFilter only while the panel is visible.
 */
#include "ZPopupWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZPopupWidget::ZPopupWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ZPopupWidget::showEvent(QShowEvent*)
{
    qApp->installEventFilter(this);
}

void ZPopupWidget::hideEvent(QHideEvent*)
{
    qApp->removeEventFilter(this);
}

void ZPopupWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(QStringLiteral("#BBBBBB")));
        // Uses width - 1 and height - 1 so the border lies on the last pixel column and row.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    QWidget::paintEvent(event);
}

bool ZPopupWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Press and release track whether a button is held; a release is always passed on.
        mButtonDown = true;
        break;
    case QEvent::MouseButtonRelease:
        mButtonDown = false;
        return QWidget::eventFilter(watched, event);
    case QEvent::MouseMove:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }

    const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPos();
    // Events at a global point inside the panel pass on unchanged.
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPos))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // A press outside emits the signal first, then hides the panel and swallows the press, so
        // the widget under the pointer never gets it.
        emit aboutToHideOutside();
        hide();
        return true;
    }
    // A move outside is swallowed while no button is held. While a button is held, for example
    // during a drag begun inside the panel, the move passes on.
    return !mButtonDown;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
