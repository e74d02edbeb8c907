/*
 * Fills a menu from a list of entries. It builds each icon's resource path from the entry's
 * picture name and connects each action to the receiver's slot through the string-based connect.
 */
#include "MenuEntries.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

void addMenuEntries(QMenu* menu, QObject* receiver, std::initializer_list<MenuEntry> entries)
{
    bool first = true;
    for (const MenuEntry& entry : entries) {
        // No separator comes before the first entry, so n entries get n - 1 separators.
        if (!first)
            menu->addSeparator();
        first = false;
        // For example, the icon name "exit" loads :/TRVDesktop/Resources/Images/Menu/exit.png.
        const QString icon = QStringLiteral(":/TRVDesktop/Resources/Images/Menu/") + QLatin1String(entry.icon)
            + QStringLiteral(".png");
        QAction* action = menu->addAction(QIcon(icon), QString::fromUtf8(entry.text));
        QObject::connect(action, SIGNAL(triggered()), receiver, entry.slot);
    }
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
