#pragma once

// Small helpers of the widget tests: the library's style sheet applied the way the
// client applies it, modal dialogs driven from inside their own event loop, and
// synthetic mouse events that carry the buttons held during a move.

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace WidgetTest {

// Appends the library's sheet to the application's, once per process.
inline void applyStudioStyleSheet()
{
    static bool applied = false;
    if (applied)
        return;
    QFile file(QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss"));
    if (file.open(QIODevice::ReadOnly)) {
        qApp->setStyleSheet(qApp->styleSheet() + QString::fromUtf8(file.readAll()));
        applied = true;
    }
}

// Runs the action on the modal widget once the next exec() has shown it. Whatever the
// action does, a dialog it leaves open is closed afterwards, so a failing check cannot
// hang the test.
inline void onModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, qApp, [action] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        action(modal);
        if (modal && modal->isVisible())
            modal->close();
    });
}

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void mouseMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void mousePress(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
}

inline void mouseRelease(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

inline void mouseDoubleClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonDblClick, pos, button, button);
}

// Whether any pixel of the area differs from the given colour.
inline bool anyPixelOtherThan(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                return true;
        }
    }
    return false;
}

inline bool anyPixelOf(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// The widget painted into an image of its own size (white where it paints nothing).
inline QImage render(QWidget* widget, const QColor& background = Qt::white)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace WidgetTest
