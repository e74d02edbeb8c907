#pragma once

#include <QMap>
#include <QPoint>
#include <QString>

#include <memory>

class QMenu;
class QWidget;

namespace Frame {

class CommandRouter;
class CommandTarget;
struct MenuItem;

// Context menus built from the menu tables. Each item is an action of the command
// router: choosing it routes its id to the menu's owner first (when given), then along
// the chain; the items' states are asked of the same targets when the menu shows.
class ContextMenus
{
public:
    explicit ContextMenus(CommandRouter& router);

    // Registers menu table `menuId` under `name`.
    void addMenu(const QString& name, int menuId);
    // The table registered under `name`; 0 when none.
    int menuId(const QString& name) const;

    // A menu of table `menuId`'s items; null for an unknown table.
    std::unique_ptr<QMenu> createMenu(int menuId, QWidget* parent = nullptr, CommandTarget* owner = nullptr);
    // Shows menu `menuId` at `globalPos` and waits until it closes.
    void showPopupMenu(int menuId, const QPoint& globalPos, QWidget* parent = nullptr, CommandTarget* owner = nullptr);

private:
    void addItems(QMenu& menu, const QVector<MenuItem>& items, CommandTarget* owner);

    CommandRouter& m_router;
    QMap<QString, int> m_byName;
};

} // namespace Frame
