/*
 * Builds small notice popups that remove themselves. Showing a ZFadeWidget starts an opacity
 * animation, and when it finishes the slot hides the window and schedules its deletion, so each
 * popup lives for one showing. The two subclasses only lay out an icon and a label in their
 * constructors. Their static showInfo creates one and shows it without keeping a pointer.
 */
#include "ZFadeWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZFadeWidget::ZFadeWidget(QWidget* parent)
    : ZDialog(parent)
{
    // A frameless tool window with no title bar height; opacity starts at 0 so nothing shows at
    // full strength before the animation's first frame.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setTitleBarHeight(0);
    setWindowOpacity(0.0);

    // Over FadeDuration (2000 ms) the opacity jumps to 0.3, rises to 1.0 by 400 ms, holds until
    // 1200 ms and falls to 0 at 2000 ms.
    mAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    mAnimation->setDuration(FadeDuration);
    mAnimation->setKeyValueAt(0.0, 0.3);
    mAnimation->setKeyValueAt(0.2, 1.0);
    mAnimation->setKeyValueAt(0.6, 1.0);
    mAnimation->setKeyValueAt(1.0, 0.0);
    connect(mAnimation, &QPropertyAnimation::finished, this, &ZFadeWidget::slotAnimationFinished);
}

ZFadeWidget::~ZFadeWidget() = default;

void ZFadeWidget::showEvent(QShowEvent* event)
{
    ZDialog::showEvent(event);
    // The base show handling runs first; the animation then starts from its first key value.
    mAnimation->start();
}

void ZFadeWidget::slotAnimationFinished()
{
    // Deletion is deferred to the event loop, so the object outlives the finished signal that is
    // still calling this slot.
    hide();
    deleteLater();
}

ZFadeInfoWidget::ZFadeInfoWidget(const QString& text, QWidget* parent)
    : ZFadeWidget(parent)
{
    // A name already set is kept; the object name only defaults when empty.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZFadeWidget"));
    resize(300, 200);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(6, 1, 6, 1);
    // Expanding spacers above the icon and below the label keep the pair centred vertically in the
    // 300×200 window.
    verticalLayout->addItem(new QSpacerItem(20, 44, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // A plain widget whose border-image style sheet stretches the logo over its fixed 70×70 area.
    auto* infoIcon = new QWidget(this);
    infoIcon->setObjectName(QStringLiteral("infoIcon"));
    infoIcon->setFixedSize(70, 70);
    horizontalLayout->addWidget(infoIcon);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    mInfoLabel = new QLabel(this);
    mInfoLabel->setObjectName(QStringLiteral("infoLabel"));
    mInfoLabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(mInfoLabel);
    verticalLayout->addItem(new QSpacerItem(20, 44, QSizePolicy::Minimum, QSizePolicy::Expanding));

    setWindowTitle(QCoreApplication::translate("ZFadeInfoWidget", "Form"));
    mInfoLabel->setText(text);
    infoIcon->setStyleSheet(QStringLiteral("border-image: url(:/TRVStudio/Resources/Images/App/logo.png);"));
    mInfoLabel->setStyleSheet(QStringLiteral("QLabel {font-size: 14px}"));
}

// The popup frees itself through slotAnimationFinished once its fade ends.
void ZFadeInfoWidget::showInfo(const QString& text, QWidget* parent)
{
    (new ZFadeInfoWidget(text, parent))->show();
}

ZSimpleFadeInfoWidget::ZSimpleFadeInfoWidget(const QString& text, QWidget* parent)
    : ZFadeWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZSimpleFadeInfoWidget"));
    resize(170, 30);
    auto* outerLayout = new QHBoxLayout(this);
    outerLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    outerLayout->setSpacing(0);
    outerLayout->setContentsMargins(0, 0, 0, 0);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    // The fixed spacers (20, 10 and 20 px) and the 16 px icon make up the 66 px added to the text
    // width below; margins and spacing are zero.
    horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* infoIcon = new QWidget(this);
    infoIcon->setObjectName(QStringLiteral("infoIcon"));
    infoIcon->setFixedSize(16, 16);
    horizontalLayout->addWidget(infoIcon);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    mInfoLabel = new QLabel(this);
    mInfoLabel->setObjectName(QStringLiteral("infoLabel"));
    horizontalLayout->addWidget(mInfoLabel);
    horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    outerLayout->addLayout(horizontalLayout);

    setWindowTitle(QCoreApplication::translate("ZSimpleFadeInfoWidget", "ZSimpleFadeInfoWidget"));
    mInfoLabel->setText(text);
    infoIcon->setStyleSheet(QStringLiteral("border-image: url(:/TRVStudio/Resources/Images/General/Tip/info.png);"));
    mInfoLabel->setStyleSheet(QStringLiteral("QLabel {font-size: 14px}"));

    // Measured with the font the style sheets give the label (its size and the
    // application's family); the constructor's font would cut the text. The popup is
    // exactly that wide, so the label takes the room it is given rather than its own
    // size hint, which is a pixel or so wider than the text's advance.
    ensurePolished();
    mInfoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // E.g. a text 100 px wide gives a popup 166 px wide; the height stays as resized above.
    resize(mInfoLabel->fontMetrics().horizontalAdvance(text) + 66, height());
}

void ZSimpleFadeInfoWidget::showInfo(const QString& text, QWidget* parent)
{
    (new ZSimpleFadeInfoWidget(text, parent))->show();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
