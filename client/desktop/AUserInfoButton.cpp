/*
 * Paints the fixed 150 x 50 head of the user menu: the avatar image when one is set, then the name
 * in 14-pixel type beside it, cut to fit. Each setter stores its value and schedules a repaint.
 * paintEvent and displayedName both take their font from nameFont, so the width that is measured
 * is the width that is painted.
 */
#include "AUserInfoButton.h"

#include <QFontMetrics>
#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

AUserInfoButton::AUserInfoButton(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(150, 50);
}

AUserInfoButton::~AUserInfoButton() = default;

void AUserInfoButton::setName(const QString& name)
{
    mName = name;
    update();
}

void AUserInfoButton::setAvatar(const QImage& avatar)
{
    mAvatar = avatar;
    update();
}

QFont AUserInfoButton::nameFont() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    return font;
}

QString AUserInfoButton::displayedName() const
{
    const QFontMetrics metrics(nameFont());
    // At the fixed width of 150 there are 93 pixels for the name. A name wider than that is elided
    // at the right to fit.
    const int room = width() - 57;
    if (metrics.horizontalAdvance(mName) <= room)
        return mName;
    return metrics.elidedText(mName, Qt::ElideRight, room);
}

void AUserInfoButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect avatarBox(10, (height() - 31) / 2, 32, 32);
    if (!mAvatar.isNull())
        painter.drawImage(avatarBox, mAvatar);
    painter.setFont(nameFont());
    painter.setPen(QColor(QStringLiteral("#333333")));
    const QFontMetrics metrics(painter.font());
    // A baseline at (ascent + height) / 2 centres the ascent in the widget. For a height of 50 and
    // an ascent of 13 the baseline falls at 31.
    painter.drawText(QPoint(51, (metrics.ascent() + height()) / 2), displayedName());
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
