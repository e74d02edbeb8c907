#pragma once

#include <QString>
#include <QVector>

namespace Frame {

struct RibbonButton
{
    enum Kind { Button, EditBox, ComboBox };
    int id = 0;
    QString label;
    Kind kind = Button;
};

struct RibbonPanel
{
    QString name;
    QVector<RibbonButton> buttons;
};

struct RibbonCategory
{
    QString name;
    QVector<RibbonPanel> panels;
};

// The application button's menu: its label, its commands and the recent-file list.
struct RibbonApplicationMenu
{
    QString label;
    QVector<RibbonButton> commands;
    QString recentFilesLabel;
    int recentFilesWidth = 0;
};

// A ribbon resource: the application menu and the categories with their panels of buttons.
struct RibbonTable
{
    int id = 0;
    RibbonApplicationMenu applicationMenu;
    QVector<RibbonCategory> categories;
};

// Ribbon 308, the one the viewer loads: the file menu and the category "预览".
RibbonTable ribbonTable308();
// Ribbon 307: "主页", "批注" and "比较"; defined, not loaded.
RibbonTable ribbonTable307();

} // namespace Frame
