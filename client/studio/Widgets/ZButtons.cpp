/*
 * Constructors of the two push-button kinds and the check box. Every push-button constructor,
 * whatever its arguments, ends in its class's init, so a setting added there reaches all of them;
 * the check box adds nothing to QCheckBox.
 */
#include "ZButtons.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZButton::ZButton(QWidget* parent)
    : QPushButton(parent)
{
    init();
}

ZButton::ZButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    init();
}

ZButton::ZButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void ZButton::init()
{
    // Layouts place this button by its widget rectangle rather than the style's layout rectangle;
    // ZHighlightButton does not set this.
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setFlat(true);
}

ZHighlightButton::ZHighlightButton(QWidget* parent)
    : QPushButton(parent)
{
    init();
}

ZHighlightButton::ZHighlightButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    init();
}

ZHighlightButton::ZHighlightButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void ZHighlightButton::init()
{
    setFlat(true);
}

ZCheckBox::ZCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

ZCheckBox::ZCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
