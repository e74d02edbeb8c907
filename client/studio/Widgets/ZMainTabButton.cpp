/*
 * Draws the whole button by hand instead of through the style: a rule along the bottom, a 16-pixel
 * icon, 14-pixel text and the arrow image. Checked or hovered turns the icon to its Active mode
 * and the text to the accent colour.
 */
#include "ZMainTabButton.h"

#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZMainTabButton::ZMainTabButton(QWidget* parent)
    : QPushButton(parent)
{
    init();
}

ZMainTabButton::ZMainTabButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    init();
}

ZMainTabButton::ZMainTabButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void ZMainTabButton::init()
{
    setCheckable(true);
    mArrowImage.load(QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_tabArrow.png"));
    mHovered = false;
}

// Hover changes show with the next repaint, which the button's own state changes bring.
void ZMainTabButton::enterEvent(QEvent*)
{
    mHovered = true;
}

void ZMainTabButton::leaveEvent(QEvent*)
{
    mHovered = false;
}

void ZMainTabButton::paintEvent(QPaintEvent*)
{
    const bool active = isChecked() || mHovered;
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#DDDDDD")));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    // Example: in a 40-high button the icon sits at (15, 12) and the text starts at x 40, past the
    // icon's right edge at 31.
    icon().paint(&painter, QRect(15, (height() - 16) / 2, 16, 16), Qt::AlignCenter,
                 active ? QIcon::Active : QIcon::Normal, QIcon::Off);

    QFont font = this->font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(active ? QStringLiteral("#408CDF") : QStringLiteral("#666666")));
    painter.drawText(QRect(QPoint(40, 0), QPoint(rect().right(), rect().bottom())), Qt::AlignLeft | Qt::AlignVCenter,
                     text());

    // The 12 x 24 arrow is flush right and centred; in a 40-high button its top is at y 8.
    if (isChecked())
        painter.drawImage(QRect(width() - 12, (height() - 24) / 2, 12, 24), mArrowImage);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
