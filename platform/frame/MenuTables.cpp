#include "MenuTables.h"

namespace Frame {

namespace {

MenuTable editMenu()
{
    // Cut, copy and paste: the standard edit commands of a view's context menu.
    return {119, QStringLiteral("编辑"),
            {MenuItem::command(57635, QStringLiteral("剪切(&T)")), MenuItem::command(57634, QStringLiteral("复制(&C)")),
             MenuItem::command(57637, QStringLiteral("粘贴(&P)"))}};
}

MenuTable explorerMenu()
{
    return {174, QStringLiteral("资源管理器"), {}};
}

MenuTable outputMenu()
{
    return {182, QStringLiteral("弹出项"),
            {MenuItem::command(57634, QStringLiteral("复制(&C)")), MenuItem::command(57632, QStringLiteral("清除(&C)")),
             MenuItem::separator(), MenuItem::command(149, QStringLiteral("隐藏(&H)"))}};
}

MenuTable layerListMenu()
{
    return {225, QString(),
            {MenuItem::command(1053, QStringLiteral("Set current")), MenuItem::command(1054, QStringLiteral("New layer")),
             MenuItem::submenu(QStringLiteral("Remove viewport overrides"),
                               {MenuItem::command(32917, QStringLiteral("Color")),
                                MenuItem::command(32918, QStringLiteral("Linetype")),
                                MenuItem::command(32919, QStringLiteral("Lineweight")),
                                MenuItem::command(32920, QStringLiteral("Plotstyle")),
                                MenuItem::command(32938, QStringLiteral("Transparency")),
                                MenuItem::command(32914, QStringLiteral("All for current viewport")),
                                MenuItem::command(32921, QStringLiteral("All for all vieports"))})}};
}

} // namespace

MenuTable menuTable(int id)
{
    switch (id) {
    case 119:
        return editMenu();
    case 174:
        return explorerMenu();
    case 182:
        return outputMenu();
    case 225:
        return layerListMenu();
    default:
        return {};
    }
}

QVector<Accelerator> acceleratorTable()
{
    return {{QKeySequence(Qt::CTRL | Qt::Key_S), 57603}};
}

} // namespace Frame
