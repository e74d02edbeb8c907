/*
 * Keeps at most one splash window in a static slot. Its status line is held apart from any window,
 * so it can be set before, during or after a splash. show() creates and centres the splash and
 * starts its timer. close(false) only marks it, and the next onTick() tears it down, while
 * close(true) tears it down at once. destroyNow() clears the slot, so show() can create a new
 * splash right after.
 */
#include "dialogs/SplashWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace Frame {

namespace {

SplashWindow*& instance()
{
    static SplashWindow* splash = nullptr;
    return splash;
}

QString& statusText()
{
    static QString text;
    return text;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent, const QPixmap& picture, int intervalMs)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(picture), m_owner(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
    // The size is logical: an 800×600 picture at device pixel ratio 2 gives a 400×300 window.
    setFixedSize(picture.size() / picture.devicePixelRatio());
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::onTick);
}

SplashWindow::~SplashWindow()
{
    if (instance() == this)
        instance() = nullptr;
}

bool SplashWindow::show(QWidget* parent, const QPixmap& picture, int intervalMs)
{
    // An existing splash counts as success; the new picture and interval are ignored.
    if (instance())
        return true;
    if (picture.isNull())
        return false;
    auto* splash = new SplashWindow(parent, picture, intervalMs);
    instance() = splash;
    QRect area;
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        splash->move(area.center() - splash->rect().center());
    splash->QWidget::show();
    splash->m_timer.start();
    return true;
}

void SplashWindow::setText(const QString& text)
{
    statusText() = text;
    if (SplashWindow* splash = instance())
        splash->repaint();
}

QString SplashWindow::text()
{
    return statusText();
}

void SplashWindow::close(bool immediately)
{
    SplashWindow* splash = instance();
    if (!splash)
        return;
    if (immediately)
        splash->destroyNow();
    else
        splash->m_closing = true;
}

SplashWindow* SplashWindow::current()
{
    return instance();
}

void SplashWindow::onTick()
{
    if (!m_closing)
        return;
    destroyNow();
}

void SplashWindow::destroyNow()
{
    m_timer.stop();
    instance() = nullptr;
    // The owner is repainted once the splash hides, because the splash covered part of it.
    QPointer<QWidget> owner = m_owner;
    hide();
    deleteLater();
    if (owner)
        owner->update();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    painter.setPen(Qt::black);
    // For a 400×300 window the text fills (10, 280) to (380, 300), bottom-left aligned on one
    // line.
    const QRect textArea(QPoint(10, height() - 20), QPoint(width() - 20, height()));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, statusText());
}

} // namespace Frame
