/*
 * Paints the bottom bar from three stored values: an item count, a warning and a centred tip. The
 * setters store a value and repaint. setWarning also restarts a timer of WarningDuration ms
 * (4000). When the timer fires, slotHideWarning stops it, clears the text and resets the level to
 * 1, so the timer fires once per warning.
 */
#include "ZStatusBar.h"

#include <QPainter>
#include <QTimer>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZStatusBar::ZStatusBar(QWidget* parent)
    : QWidget(parent)
    , mHideTimer(std::make_unique<QTimer>())
{
    mHideTimer->setInterval(WarningDuration);
    connect(mHideTimer.get(), &QTimer::timeout, this, &ZStatusBar::slotHideWarning);
}

ZStatusBar::~ZStatusBar() = default;

QColor ZStatusBar::getWarningColor() const
{
    switch (mWarningLevel) {
    case 0:
        return QColor(QStringLiteral("#666666"));
    case 2:
        return QColor(QStringLiteral("#FF0000"));
    default:
        return QColor(QStringLiteral("#FF9326"));
    }
}

void ZStatusBar::setFileNumber(int count)
{
    mFileNumber = count;
    update();
}

void ZStatusBar::setMiddleTip(const QString& tip)
{
    mMiddleTip = tip;
    update();
}

void ZStatusBar::setWarning(const QString& text, int level)
{
    // The timer is stopped first, so a new warning gets the full 4 s from now rather than what is
    // left of the old one. An empty text leaves the timer stopped.
    mHideTimer->stop();
    mWarningText = text;
    mWarningLevel = level;
    update();
    if (!mWarningText.isEmpty())
        mHideTimer->start();
}

void ZStatusBar::slotHideWarning()
{
    mHideTimer->stop();
    mWarningText.clear();
    // Level 1 is the default, which getWarningColor shows as orange.
    mWarningLevel = 1;
    update();
}

void ZStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#DDDDDD")));
    // A one-pixel grey line along the top edge separates the bar from the window above.
    painter.drawLine(0, 0, width(), 0);

    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The baseline is chosen so the 12-pixel font's ascent is centred vertically.
    const int baseline = (height() + metrics.ascent()) / 2;

    // A negative count is an unknown one (the listing failed): no count is shown.
    const QString countText = mFileNumber < 0 ? QString() : QString::number(mFileNumber) + QStringLiteral("项");
    painter.setPen(QColor(QStringLiteral("#666666")));
    painter.drawText(10, baseline, countText);

    if (!mWarningText.isEmpty()) {
        painter.setPen(getWarningColor());
        // The warning starts 35 px after the count's text. When the count is unknown the text is
        // empty, so the warning starts at x = 35.
        painter.drawText(metrics.horizontalAdvance(countText) + 35, baseline, mWarningText);
    }
    if (!mMiddleTip.isEmpty()) {
        painter.setPen(QColor(QStringLiteral("#999999")));
        // The tip is centred in the whole bar, whatever the count and warning occupy.
        painter.drawText(rect(), Qt::AlignCenter, mMiddleTip);
    }
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
