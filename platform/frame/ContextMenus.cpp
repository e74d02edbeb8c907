/*
 * Builds Qt menus from menu tables and keeps a name-to-table map for lookups by name. Every
 * command item becomes an action made by the command router for the given owner. Submenus are
 * filled by recursion with the same owner.
 */
#include "ContextMenus.h"

#include "CommandRouter.h"
#include "MenuTables.h"

#include <QMenu>
#include <QPointer>

namespace Frame {

ContextMenus::ContextMenus(CommandRouter& router) : m_router(router) {}

void ContextMenus::addMenu(const QString& name, int menuId)
{
    m_byName.insert(name, menuId);
}

int ContextMenus::menuId(const QString& name) const
{
    // An unknown name gives 0, the same table id that createMenu treats as no table.
    return m_byName.value(name, 0);
}

std::unique_ptr<QMenu> ContextMenus::createMenu(int menuId, QWidget* parent, CommandTarget* owner)
{
    const MenuTable table = menuTable(menuId);
    // menuTable reports an unknown id as a table with id 0.
    if (table.id == 0)
        return nullptr;
    auto menu = std::make_unique<QMenu>(table.title, parent);
    addItems(*menu, table.items, owner);
    return menu;
}

void ContextMenus::showPopupMenu(int menuId, const QPoint& globalPos, QWidget* parent, CommandTarget* owner)
{
    // The parent may go while the menu runs, and takes the menu with it.
    QPointer<QMenu> menu(createMenu(menuId, parent, owner).release());
    if (!menu)
        return;
    menu->exec(globalPos);
    // Deleting through the guard does nothing when the parent has already taken the menu with it.
    delete menu.data();
}

void ContextMenus::addItems(QMenu& menu, const QVector<MenuItem>& items, CommandTarget* owner)
{
    // Each level, submenus included, is registered with the router before its items are added.
    m_router.watchMenu(&menu, owner);
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu.addSeparator();
        } else if (item.isSubmenu()) {
            // The submenu is owned by its parent menu, so it goes when the top menu is deleted.
            QMenu* submenu = menu.addMenu(item.text);
            addItems(*submenu, item.items, owner);
        } else {
            menu.addAction(m_router.createAction(item.id, item.text, &menu, owner));
        }
    }
}

} // namespace Frame
