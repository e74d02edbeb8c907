/*
 * Makes labels and a label-plus-picture widget clickable by overriding mouse events, and shows
 * hover through style sheets rather than painting: each hover change or setter rebuilds the whole
 * sheet from the stored colour, size and image paths.
 */
#include "ZLabels.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZLabel::ZLabel(QWidget* parent)
    : QLabel(parent)
{
}

ZLabel::ZLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

// Any release counts, whichever button, and Qt delivers it even when the pointer left the label
// after pressing on it.
void ZLabel::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

ZLinkLabel::ZLinkLabel(QWidget* parent)
    : QLabel(parent)
{
    init();
}

ZLinkLabel::ZLinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    init();
}

void ZLinkLabel::init()
{
    // The sheet is applied at once so the defaults show before any setStyleInfo call.
    mColor = QStringLiteral("white");
    mFontSize = QStringLiteral("12px");
    mHovered = false;
    updateStyleSheet();
}

void ZLinkLabel::setStyleInfo(const QString& color, const QString& fontSize)
{
    mColor = color;
    mFontSize = fontSize;
    updateStyleSheet();
}

void ZLinkLabel::updateStyleSheet()
{
    // Example: white and 12px give QLabel {color: white; font-size: 12px}, with ; text-decoration:
    // underline before the closing brace while hovered.
    QString sheet = QStringLiteral("QLabel {color: ") + mColor + QStringLiteral("; font-size: ") + mFontSize;
    if (mHovered)
        sheet += QStringLiteral("; text-decoration: underline");
    sheet += QStringLiteral("}");
    setStyleSheet(sheet);
}

void ZLinkLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from reaching the parent, so this label gets the matching
    // release.
    event->accept();
}

void ZLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label cancels, and an empty link emits nothing.
    if (rect().contains(event->pos()) && !mLink.isEmpty())
        emit linkActivated(mLink);
    event->accept();
}

void ZLinkLabel::enterEvent(QEvent*)
{
    mHovered = true;
    updateStyleSheet();
    setCursor(Qt::PointingHandCursor);
}

void ZLinkLabel::leaveEvent(QEvent*)
{
    mHovered = false;
    updateStyleSheet();
    unsetCursor();
}

ZLinkToolButton::ZLinkToolButton(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZLinkToolButton"));
    resize(136, 41);
    mLayout = new QHBoxLayout(this);
    mLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mLayout->setSpacing(6);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLinkLabel = new QLabel(this);
    mLinkLabel->setObjectName(QStringLiteral("linkLabel"));
    mLayout->addWidget(mLinkLabel);
    mLinkIcon = new QWidget(this);
    mLinkIcon->setObjectName(QStringLiteral("linkIcon"));
    mLayout->addWidget(mLinkIcon);
    setWindowTitle(QStringLiteral("ZLinkToolButton"));
    mLinkLabel->setText(QStringLiteral("TextLabel"));
    QMetaObject::connectSlotsByName(this);
}

void ZLinkToolButton::setInfo(const QString& text, const QString& color, int iconSize, const QString& icon,
                              const QString& hoverIcon)
{
    mLinkLabel->setText(text);
    mColor = color;
    // Equal minimum and maximum fix the picture to an iconSize square.
    mLinkIcon->setMinimumSize(iconSize, iconSize);
    mLinkIcon->setMaximumSize(iconSize, iconSize);
    mIconPath = icon;
    mHoverIconPath = hoverIcon;
    updateStyle(false);
}

void ZLinkToolButton::updateStyle(bool hover)
{
    // The leading dot matches plain QLabel and QWidget only, not subclasses, so the sheet styles
    // the two children and not this widget.
    QString sheet = QStringLiteral(".QLabel {font-size: 12px; color: ") + mColor
        + (hover ? QStringLiteral("; text-decoration: underline}\n") : QStringLiteral("}\n"));
    sheet += QStringLiteral(".QWidget {border-image: url(") + (hover ? mHoverIconPath : mIconPath)
        + QStringLiteral(")}");
    setStyleSheet(sheet);
}

void ZLinkToolButton::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

void ZLinkToolButton::enterEvent(QEvent*)
{
    updateStyle(true);
}

void ZLinkToolButton::leaveEvent(QEvent*)
{
    updateStyle(false);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
