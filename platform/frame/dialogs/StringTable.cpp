/*
 * Looks up the program's string resources by the ids its header declares, in a fixed table built
 * on first use.
 */
#include "dialogs/StringTable.h"

#include <QHash>

namespace Frame {
namespace StringTable {

namespace {

const QHash<int, QString>& table()
{
    static const QHash<int, QString> strings{
        {OleInitFailed, QStringLiteral("OLE 初始化失败。请确保 OLE 库是正确的版本。")},
        {DocumentTemplate, QStringLiteral("\nSketvon\nSketvon\n\n\nSketvon.Document\nSketvon.Document")},
        {WindowList, QStringLiteral("窗口(&W)...")},
        {MarkupPaneCaption, QStringLiteral("批注")},
        {ExplorerMenu, QStringLiteral("资源管理器")},
        {EditMenu, QStringLiteral("编辑")},
        {SelectGridPrompt, QStringLiteral("选择需要转换的网格数据，按Enter结束选择")},
        {ApplicationName, QStringLiteral("Corvela看图")},
    };
    return strings;
}

} // namespace

QString text(int id)
{
    // value() gives an empty string for an id the table lacks; contains() tells whether the id is
    // held at all.
    return table().value(id);
}

bool contains(int id)
{
    return table().contains(id);
}

} // namespace StringTable
} // namespace Frame
