#pragma once

#include "MainFrameBase.h"
#include "SketvonApp.h"
#include "SketvonView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

// Runs the steps one at a time, each when its condition holds, from the event loop
// of whatever prompt waits then; a step that never comes fails the test by the limit.
// Each action runs from a timer of its own: one that waits in a prompt leaves the
// script's timer free to take the next step from that prompt's loop.
class Script : public QObject
{
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
        QString name;
    };

    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    // Every step taken and every action over.
    bool done() const { return m_next >= m_steps.size() && m_running == 0; }
    QString waitingFor() const { return m_next < m_steps.size() ? m_steps[m_next].name : QStringLiteral("actions"); }

private:
    void tick()
    {
        if (m_started || m_next >= m_steps.size() || !m_steps[m_next].ready())
            return;
        const std::function<void()> act = m_steps[m_next++].act;
        m_started = true;
        ++m_running;
        QTimer::singleShot(0, this, [this, act] {
            m_started = false;
            act();
            --m_running;
        });
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_started = false;
    int m_running = 0;
    QTimer m_timer;
};

// A step's condition: the view waits for a point, and the status bar's prompt begins
// with `text` (UTF-8, kept by the caller until the script is over).
inline std::function<bool()> pointPrompt(CSketvonView* view, const char* text)
{
    QPointer<CSketvonView> watched(view);
    return [watched, text] {
        return watched && watched->inputMode() == CSketvonView::PointMode &&
               CSketvonApp::instance()->mainFrame()->statusPaneText(1).startsWith(QString::fromUtf8(text));
    };
}

// The cursor comes to the pixel from a little aside, as a hand brings it: a prompt's
// tracker and snapping follow the moves.
inline void bringCursorTo(QWidget* view, const QPoint& pixel)
{
    for (const QPoint& at : {pixel + QPoint(-7, 5), pixel}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
}
