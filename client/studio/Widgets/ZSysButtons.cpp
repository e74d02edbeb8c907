/*
 * Sets up the title-bar buttons. Close, minimise, maximise/restore and settings get a fixed 12×12
 * size; all but settings also get a tooltip. The user button paints the user name and an expand
 * arrow itself. The maximise button keeps its own mMaximized flag: a click toggles it and emits
 * switchMaximized, while setMaximizedStatus only brings the tooltip and checked state in line with
 * a window state changed elsewhere.
 */
#include "ZSysButtons.h"

#include <QMouseEvent>
#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

void setUpTitleBarButton(QPushButton* button)
{
    // Makes layouts place the widget by its own rectangle rather than the style's layout
    // rectangle, so the fixed size is exactly what the layout uses.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setFixedSize(12, 12);
}

} // namespace

ZSysCloseButton::ZSysCloseButton(QWidget* parent)
    : QPushButton(parent)
{
    setUpTitleBarButton(this);
    setToolTip(QStringLiteral("关闭"));
}

ZSysMinimizeButton::ZSysMinimizeButton(QWidget* parent)
    : QPushButton(parent)
{
    setUpTitleBarButton(this);
    setToolTip(QStringLiteral("最小化"));
}

ZSysNormalMaximizeButton::ZSysNormalMaximizeButton(QWidget* parent)
    : QPushButton(parent)
{
    setUpTitleBarButton(this);
    setCheckable(true);
    setToolTip(QStringLiteral("最大化"));
    setChecked(false);
    // A checkable button flips its own checked state before clicked is emitted. slotSwitch then
    // sets the checked state from mMaximized, and the two agree.
    connect(this, &QPushButton::clicked, this, &ZSysNormalMaximizeButton::slotSwitch);
}

void ZSysNormalMaximizeButton::showStatus()
{
    setToolTip(mMaximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
    setChecked(mMaximized);
}

void ZSysNormalMaximizeButton::setMaximizedStatus(bool maximized)
{
    mMaximized = maximized;
    showStatus();
}

void ZSysNormalMaximizeButton::slotSwitch()
{
    mMaximized = !mMaximized;
    showStatus();
    emit switchMaximized(mMaximized);
}

ZSysSettingButton::ZSysSettingButton(QWidget* parent)
    : QPushButton(parent)
{
    setUpTitleBarButton(this);
}

ZSysUserButton::ZSysUserButton(QWidget* parent)
    : QPushButton(parent)
    , mExpandImage(QStringLiteral(":/TRVStudio/Resources/Images/General/SysButton/sys_expand.png"))
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The width 160 matches the 160 in mTextLimit: 160 - 12 - 6 - 6 - 10 = 126 pixels for the
    // name.
    setFixedSize(160, 25);
    setMouseTracking(true);
}

void ZSysUserButton::setUserName(const QString& name)
{
    if (name == mUserName)
        return;
    mUserName = name;
    update();
}

void ZSysUserButton::mouseMoveEvent(QMouseEvent* event)
{
    // The hover zone runs from mTextLimit - mTextWidth to the right edge, covering the
    // right-aligned name and the arrow. mTextWidth comes from the last paint.
    const bool hovered = rect().contains(event->pos()) && event->pos().x() >= mTextLimit - mTextWidth;
    if (hovered != mHovered) {
        mHovered = hovered;
        update();
    }
}

void ZSysUserButton::leaveEvent(QEvent*)
{
    if (mHovered) {
        mHovered = false;
        update();
    }
}

void ZSysUserButton::paintEvent(QPaintEvent*)
{
    QFont font = this->font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QString text = mUserName;
    // mTextWidth is stored here for mouseMoveEvent. A name wider than 126 px is elided to that
    // width. Example: an 80 px name starts at 6 - 80 + 126 = 52 and ends at 132. The arrow starts
    // at 160 - 6 - 12 = 142, leaving the 10 px mSpacing.
    mTextWidth = metrics.horizontalAdvance(text);
    if (mTextWidth > mTextLimit) {
        text = metrics.elidedText(text, Qt::ElideRight, mTextLimit);
        mTextWidth = mTextLimit;
    }

    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("white")));
    painter.drawText(mLeftMargin - mTextWidth + mTextLimit, (height() + metrics.ascent()) / 2, text);
    painter.drawImage(QRect(width() - mRightMargin - mImageSize, (height() - mImageSize) / 2 + 2, mImageSize,
                            mImageSize),
                      mExpandImage);
    if (mHovered) {
        painter.setPen(QColor(QStringLiteral("white")));
        // The outline stops at width - 2 and height - 2 so the one-pixel pen stays inside the
        // button; in the example above it starts at x = 46.
        painter.drawRect(QRect(QPoint(mTextLimit - mTextWidth, 0), QPoint(width() - 2, height() - 2)));
    }
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
