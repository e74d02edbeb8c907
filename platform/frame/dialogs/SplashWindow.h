#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace Frame {

// The start-up splash: a picture with one line of status text, at most one per process.
// It ticks every interval; once asked to close it goes at its next tick, so the frame can
// finish building while it shows.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 1000;

    // Shows the splash centred over parent (or the screen) when none exists. False when
    // there is no splash afterwards (the picture is null).
    static bool show(QWidget* parent, const QPixmap& picture, int intervalMs = DefaultIntervalMs);
    // Stores the status text and repaints the splash at once when one exists.
    static void setText(const QString& text);
    static QString text();
    // false: close at the next tick; true: close now. Nothing when no splash exists.
    static void close(bool immediately);
    static SplashWindow* current();

    bool isClosing() const { return m_closing; }
    int intervalMs() const { return m_timer.interval(); }

public slots:
    // One tick of the timer (tests drive it by hand).
    void onTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SplashWindow(QWidget* parent, const QPixmap& picture, int intervalMs);
    ~SplashWindow() override;
    void destroyNow();

    QPixmap m_picture;
    QTimer m_timer;
    bool m_closing = false;
    QPointer<QWidget> m_owner;
};

} // namespace Frame
