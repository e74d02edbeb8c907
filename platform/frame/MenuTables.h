#pragma once

#include <QKeySequence>
#include <QString>
#include <QVector>

namespace Frame {

// One item of a menu table: a command (id and text), a separator (id 0, no text) or a
// submenu (text and items).
struct MenuItem
{
    int id = 0;
    QString text;
    QVector<MenuItem> items;

    bool isSeparator() const { return id == 0 && text.isEmpty() && items.isEmpty(); }
    bool isSubmenu() const { return !items.isEmpty(); }

    static MenuItem command(int id, const QString& text) { return {id, text, {}}; }
    static MenuItem separator() { return {}; }
    static MenuItem submenu(const QString& text, QVector<MenuItem> items) { return {0, text, std::move(items)}; }
};

// A menu resource: its id, the title of its first (popup) submenu and that submenu's items.
struct MenuTable
{
    int id = 0;
    QString title;
    QVector<MenuItem> items;
};

// The context menus of the viewer by resource id: 119 (edit), 174 (explorer), 182 (the
// output list) and 225 (the layer list). An unknown id gives an empty table (id 0).
MenuTable menuTable(int id);

// One accelerator: keys and the command id they send.
struct Accelerator
{
    QKeySequence keys;
    int id = 0;
};

// The viewer's accelerator table (Ctrl+S sends 57603).
QVector<Accelerator> acceleratorTable();

} // namespace Frame
