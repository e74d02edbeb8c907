/*
 * Builds the two ribbon tables as plain aggregate data that a RibbonBar turns into widgets. Both
 * tables share the same application menu and the same three preview panels, built by helper
 * functions that return fresh values on each call, so every table owns its own copy. Table 308 has
 * a single category made of those panels. Table 307 reuses them as its first category and adds two
 * more.
 */
#include "RibbonTables.h"

namespace Frame {

namespace {

// The application menu both tables use: two commands, a recent-files label, and 300 as its
// recentFilesWidth.
RibbonApplicationMenu fileMenu()
{
    return {QStringLiteral("文件"),
            {{57602, QStringLiteral("关闭")}, {57665, QStringLiteral("退出")}},
            QStringLiteral("最近使用的文档"),
            300};
}

// Three panels with one, thirteen and one buttons. Every entry is a plain button, because
// RibbonButton's kind defaults to Button.
QVector<RibbonPanel> previewPanels()
{
    return {
        {QStringLiteral("设置"), {{32809, QStringLiteral("捕捉")}}},
        {QStringLiteral("视图"),
         {{32820, QStringLiteral("顶视图")},
          {32823, QStringLiteral("底视图")},
          {32821, QStringLiteral("左视图")},
          {32822, QStringLiteral("右视图")},
          {32824, QStringLiteral("前视图")},
          {32825, QStringLiteral("后视图")},
          {32849, QStringLiteral("左上")},
          {32850, QStringLiteral("右下")},
          {32844, QStringLiteral("充满")},
          {32817, QStringLiteral("放大")},
          {32818, QStringLiteral("缩小")},
          {32819, QStringLiteral("窗口")},
          {32802, QStringLiteral("图层")}}},
        {QStringLiteral("测量"), {{32852, QStringLiteral("点点距离")}}},
    };
}

} // namespace

RibbonTable ribbonTable308()
{
    // Aggregate order is id, application menu, categories.
    return {308, fileMenu(), {{QStringLiteral("预览"), previewPanels()}}};
}

RibbonTable ribbonTable307()
{
    // The first category carries the same panels as table 308's only category, so those command
    // ids appear in both tables.
    const RibbonCategory home{QStringLiteral("主页"), previewPanels()};
    const RibbonCategory markup{QStringLiteral("批注"),
                                {{QStringLiteral("批注"),
                                  {{32868, QStringLiteral("新批注")},
                                   {32869, QStringLiteral("保存")},
                                   {32865, QStringLiteral("取消")}}},
                                 {QStringLiteral("图形"),
                                  {{32877, QStringLiteral("箭头")},
                                   {32870, QStringLiteral("矩形")},
                                   {32864, QStringLiteral("圆形")},
                                   {32873, QStringLiteral("叉")},
                                   {32874, QStringLiteral("矩形云线")},
                                   {32872, QStringLiteral("圆形云线")},
                                   {32867, QStringLiteral("文字")}}}}};
    const RibbonCategory compare{QStringLiteral("比较"),
                                 {{QStringLiteral("文件"),
                                   {{32787, QStringLiteral("旧文件")},
                                    {32878, QStringLiteral("新文件")},
                                    {32797, QStringLiteral("开始对比")}}},
                                  {QStringLiteral("显示"),
                                   {{32775, QStringLiteral("原图")}, {32776, QStringLiteral("目标图")}}}}};
    // The categories are listed in the order they are given here, first the one built from the
    // preview panels.
    return {307, fileMenu(), {home, markup, compare}};
}

} // namespace Frame
