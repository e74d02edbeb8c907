#pragma once

// Answers the real view's prompts as a user would: a typed line and Enter, Esc, a
// right click, a move or a left click at a world point (through the view's
// WorldToScreen), or the view closed. The steps run one after the other from the
// event loop, each once the view waits for input, so they reach the command's
// prompts in order; a step may also look at the view while the prompt is up.

#include "SketvonView.h"
#include "ViewBase.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace CommandsTest {

class ViewScript {
public:
    explicit ViewScript(CSketvonView* view) : m_view(view) {}
    ViewScript(const ViewScript&) = delete;
    ViewScript& operator=(const ViewScript&) = delete;

    ViewScript& type(const QString& line)
    {
        return add([line](CSketvonView* view) {
            for (const QChar c : line)
                view->sendChar(c.unicode());
            view->sendChar(Frame::CharCodes::Enter);
        });
    }
    ViewScript& escape()
    {
        return add([](CSketvonView* view) { view->sendChar(Frame::CharCodes::Escape); });
    }
    ViewScript& rightClick()
    {
        return add([](CSketvonView* view) {
            const QPoint centre(view->width() / 2, view->height() / 2);
            mouse(view, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
            mouse(view, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
        });
    }
    // A pixel offset puts the cursor that far from the point.
    ViewScript& move(const OdGePoint3d& world, const QPoint& offset = QPoint())
    {
        return add([world, offset](CSketvonView* view) {
            mouse(view, QEvent::MouseMove, view->WorldToScreen(world) + offset, Qt::NoButton, Qt::NoButton);
        });
    }
    ViewScript& click(const OdGePoint3d& world, const QPoint& offset = QPoint())
    {
        return add([world, offset](CSketvonView* view) {
            const QPoint pixel = view->WorldToScreen(world) + offset;
            mouse(view, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
            mouse(view, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
        });
    }
    // Closes the view's document (and with it the view).
    ViewScript& closeView(std::function<void(CSketvonView*)> closer)
    {
        return add(std::move(closer));
    }
    // Runs code while the prompt is up (to look at the view).
    ViewScript& check(std::function<void(CSketvonView*)> code) { return add(std::move(code)); }

    // Starts the steps; they run once the command waits at its prompt.
    void start() { schedule(); }
    bool finished() const { return m_steps.empty(); }

private:
    static void mouse(CSketvonView* view, QEvent::Type type, const QPoint& pixel, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pixel), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    ViewScript& add(std::function<void(CSketvonView*)> step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }

    void schedule()
    {
        if (!m_steps.empty())
            QTimer::singleShot(0, &m_timers, [this] { runNext(); });
    }

    void runNext()
    {
        if (m_steps.empty())
            return;
        if (!m_view) {
            m_steps.clear();
            return;
        }
        const int mode = m_view->inputMode();
        if (mode != CSketvonView::PointMode && mode != CSketvonView::StringMode) {
            // The command has not reached its prompt yet.
            QTimer::singleShot(5, &m_timers, [this] { runNext(); });
            return;
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step(m_view.data());
        schedule();
    }

    // Pending steps go with the script.
    QObject m_timers;
    QPointer<CSketvonView> m_view;
    std::deque<std::function<void(CSketvonView*)>> m_steps;
};

} // namespace CommandsTest
