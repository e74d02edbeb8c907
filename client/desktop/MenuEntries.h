#pragma once

#include <initializer_list>

class QMenu;
class QObject;

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// One entry of the client's menus: its text (UTF-8), the name of its picture among the menu
// pictures, and the slot of the receiver it triggers (SLOT(...)).
struct MenuEntry {
    const char* text;
    const char* icon;
    const char* slot;
};

// Adds the entries in order, a separator between two.
void addMenuEntries(QMenu* menu, QObject* receiver, std::initializer_list<MenuEntry> entries);

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
