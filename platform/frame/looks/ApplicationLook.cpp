/*
 * Maps look command ids 205..219 to a Qt style name and a palette built from a fixed colour table,
 * and switches the running application between them. Ids 211..214 have no table entry of their own
 * and show whichever of 215..218 was applied last; any other id without an entry falls back to
 * 210. apply() stores the id, sets the style and palette, repaints the top-level windows, writes
 * the id to the profile and emits changed(). attach() wires the whole id range of a CommandTarget
 * to apply() and to a radio mark on the current id.
 */
#include "looks/ApplicationLook.h"

#include "CommandTarget.h"
#include "Profile.h"
#include "dialogs/WaitCursor.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace Frame {

namespace {

const char* const profileKey = "ApplicationLook";

// The Office 2007 colour set that ids 211..214 share: the one chosen last.
int& office2007Style()
{
    // Starts at 215 and changes only when apply() gets an id in 215..218; it lasts for the process
    // and is not stored in the profile.
    static int style = ApplicationLook::Office2007Blue;
    return style;
}

struct Look
{
    int id;
    const char* menuText;
    const char* style;
    // Window, base, button, highlight, text on window/button, text on highlight.
    QRgb window;
    QRgb base;
    QRgb button;
    QRgb highlight;
    QRgb text;
    QRgb highlightedText;
};

// Our own colours: each look a distinct, readable set; nothing copied from any theme.
const Look looks[] = {
    {205, "Windows 2000(&2)", "Windows", 0xd4d0c8, 0xffffff, 0xd4d0c8, 0x0a246a, 0x000000, 0xffffff},
    {206, "Office XP(&X)", "Fusion", 0xf2f0ec, 0xffffff, 0xe6e3dc, 0x316ac5, 0x000000, 0xffffff},
    {207, "Windows XP(&W)", "Fusion", 0xece9d8, 0xffffff, 0xe3dfcc, 0x316ac5, 0x000000, 0xffffff},
    {208, "Office 2003(&3)", "Fusion", 0xdde9f8, 0xffffff, 0xc4daf6, 0x2f5f9e, 0x000000, 0xffffff},
    {209, "Visual Studio 200&5", "Fusion", 0xeeede5, 0xffffff, 0xe0ddd0, 0x3169c6, 0x000000, 0xffffff},
    {210, "Visual Studio 200&8", "Fusion", 0xe9ecf2, 0xffffff, 0xd9dee8, 0x3a6ea5, 0x000000, 0xffffff},
    {215, "Office 2007 (蓝色样式)(&B)", "Fusion", 0xd5e4f2, 0xffffff, 0xc2d9f0, 0x3d7cc9, 0x15428b, 0xffffff},
    {216, "Office 2007 (黑色样式)(&L)", "Fusion", 0x3b3b3b, 0x2a2a2a, 0x4a4a4a, 0xe3a21a, 0xf0f0f0, 0x000000},
    {217, "Office 2007 (银色样式)(&S)", "Fusion", 0xe6e8ed, 0xffffff, 0xd6d9e0, 0x6d7b8d, 0x202020, 0xffffff},
    {218, "Office 2007 (水绿色样式)(&A)", "Fusion", 0xd8ecec, 0xffffff, 0xc0e0e0, 0x2a8a8a, 0x0c3b3b, 0xffffff},
    {219, "Windows 7(&D)", "Fusion", 0xf0f0f0, 0xffffff, 0xe5e5e5, 0x3399ff, 0x000000, 0xffffff},
};

const Look* find(int id)
{
    for (const Look& look : looks)
        if (look.id == id)
            return &look;
    return nullptr;
}

// The entry that shows look id.
const Look& resolve(int id)
{
    // For example, 212 after apply(216) resolves to 216, and 220 has no entry and resolves to 210.
    if (id >= 211 && id <= 214)
        id = office2007Style();
    const Look* look = find(id);
    return look ? *look : *find(ApplicationLook::Default);
}

} // namespace

QString ApplicationLook::menuText(int id)
{
    const Look* look = find(id);
    return look ? QString::fromUtf8(look->menuText) : QString();
}

QString ApplicationLook::styleName(int id)
{
    return QString::fromLatin1(resolve(id).style);
}

QPalette ApplicationLook::palette(int id)
{
    const Look& look = resolve(id);
    const QColor window(look.window);
    const QColor base(look.base);
    const QColor button(look.button);
    const QColor text(look.text);
    // The two-colour constructor derives the other roles; the setColor calls below then override
    // most of them.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(104));
    // Text follows the base's lightness, not the look's text colour. Look 216's base 0x2a2a2a has
    // lightness 42, under 128, so its text is 0xf0f0f0.
    palette.setColor(QPalette::Text, QColor(base).lightness() < 128 ? QColor(0xf0f0f0) : QColor(Qt::black));
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(look.highlight));
    palette.setColor(QPalette::HighlightedText, QColor(look.highlightedText));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, palette.color(QPalette::Text));
    // For example, look 210's window 0xe9ecf2 has lightness of about 237, so disabled text is that
    // colour darkened; a dark window gets a lightened one instead.
    const QColor disabled = window.lightness() < 128 ? window.lighter(180) : window.darker(160);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    return palette;
}

ApplicationLook::ApplicationLook(Profile& profile, QObject* parent)
    : QObject(parent), m_profile(profile), m_current(profile.readInt(QLatin1String(profileKey), Default))
{
    // An out-of-range value in the profile falls back to 210.
    if (!isLook(m_current))
        m_current = Default;
}

void ApplicationLook::apply(int id)
{
    if (!isLook(id))
        return;
    WaitCursor wait;
    m_current = id;
    if (id >= Office2007Blue && id <= Office2007Aqua)
        office2007Style() = id;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QString wanted = styleName(id);
        // The style is recreated only when its name differs, ignoring case. A name QStyleFactory
        // does not know leaves the current style in place.
        if (QApplication::style()->objectName().compare(wanted, Qt::CaseInsensitive) != 0) {
            if (QStyle* style = QStyleFactory::create(wanted))
                QApplication::setStyle(style);
        }
        QApplication::setPalette(palette(id));
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
    }
    // The profile is written and changed() is emitted even without a QApplication, where nothing
    // is drawn.
    m_profile.writeInt(QLatin1String(profileKey), id);
    emit changed(id);
}

void ApplicationLook::attach(CommandTarget& target)
{
    target.onCommandRange(First, Last, [this](int id) { apply(id); });
    target.onUpdateRange(First, Last, [this](CommandUpdate& update) { update.setRadio(update.id() == m_current); });
}

} // namespace Frame
