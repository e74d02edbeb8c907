// Pages of the common widgets: title-bar buttons, basic controls, status bar.

#include "Gallery.h"

#include "Widgets/ZButtons.h"
#include "Widgets/ZDatePicker.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZMainTabButton.h"
#include "Widgets/ZMenu.h"
#include "Widgets/ZMultiDotWidget.h"
#include "Widgets/ZPopupWidget.h"
#include "Widgets/ZStatusBar.h"
#include "Widgets/ZSysButtons.h"
#include "Widgets/ZWidget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Brevik::Pav::TRVStudio;

namespace {

// Turns a short name such as "Main/icon_refresh" into the Qt resource path of its PNG under the
// images folder, with ".png" appended.
QString image(const char* path)
{
    return QStringLiteral(":/TRVStudio/Resources/Images/") + QLatin1String(path) + QStringLiteral(".png");
}

// A plain white panel to lay sample widgets out on.
class Panel : public QWidget
{
public:
    // Any style-sheet colour may be passed. It is set through an object-name selector, so child
    // widgets do not take the background over.
    explicit Panel(const QString& background = QStringLiteral("white"))
    {
        setObjectName(QStringLiteral("galleryPanel"));
        setStyleSheet(QStringLiteral("QWidget#galleryPanel { background: %1; }").arg(background));
        // Without WA_StyledBackground a plain QWidget subclass does not paint its style-sheet
        // background.
        setAttribute(Qt::WA_StyledBackground);
    }
};

// Puts the widget under the mouse the way the window system would: setting the
// attribute alone does not give push buttons their ":hover" look, a real pointer move
// over them does. One widget at a time is under the mouse.
void hoverOver(QWidget* widget)
{
    // Moves the real pointer to the widget's centre, in global coordinates.
    QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
    // Waits in 10 ms steps, at most 50 of them (about half a second), for the window system to
    // report the pointer over the widget. After that the shot is taken whatever the state.
    for (int round = 0; round < 50 && !widget->underMouse(); ++round) {
        // A local event loop keeps events flowing, so the enter event can arrive while this
        // function waits.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Repaints, so that the saved image shows the hover look.
    widget->update();
}

// Parks the pointer at the screen's top-left corner, so no later page starts with a widget already
// hovered.
void moveMouseAway()
{
    QCursor::setPos(0, 0);
    QCoreApplication::processEvents();
}

} // namespace

TRV_GALLERY_PAGE(zSysButtons)
{
    // The buttons on the main window's blue title bar, as its form places them.
    Panel bar(QStringLiteral("#2272CA"));
    bar.resize(330, 40);
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(14);
    auto* user = new ZSysUserButton(&bar);
    user->setUserName(QStringLiteral("张工程师"));
    layout->addWidget(user);
    auto* setting = new ZSysSettingButton(&bar);
    auto* minimize = new ZSysMinimizeButton(&bar);
    auto* maximize = new ZSysNormalMaximizeButton(&bar);
    auto* close = new ZSysCloseButton(&bar);
    // The casts give the initializer list the single element type QWidget*.
    for (QWidget* button : {static_cast<QWidget*>(setting), static_cast<QWidget*>(minimize),
                            static_cast<QWidget*>(maximize), static_cast<QWidget*>(close)})
        layout->addWidget(button);
    // The page's first shot is saved without a name.
    session.save(&bar);

    // The same maximize button, now in its maximized state, for the second shot.
    maximize->setMaximizedStatus(true);
    session.save(&bar, QStringLiteral("maximized"));
    bar.hide();

    // Each button under the mouse, on the title bar's blue as every window shows them.
    Panel row(QStringLiteral("#2272CA"));
    row.resize(200, 40);
    auto* rowLayout = new QHBoxLayout(&row);
    rowLayout->setSpacing(20);
    auto* s = new ZSysSettingButton(&row);
    auto* m = new ZSysMinimizeButton(&row);
    auto* x = new ZSysNormalMaximizeButton(&row);
    auto* c = new ZSysCloseButton(&row);
    rowLayout->addWidget(s);
    rowLayout->addWidget(m);
    rowLayout->addWidget(x);
    rowLayout->addWidget(c);
    session.save(&row, QStringLiteral("row"));
    // Pairs each button with the name of its shot. The loop hovers them one after another, because
    // only one widget is under the mouse at a time.
    const std::pair<QWidget*, const char*> hovered[] = {
        {s, "setting_hover"}, {m, "minimize_hover"}, {x, "maximize_hover"}, {c, "close_hover"}};
    for (const auto& [button, shot] : hovered) {
        hoverOver(button);
        session.save(&row, QLatin1String(shot));
    }
    // The maximize button in its maximized state is hovered last, for the restore look.
    x->setMaximizedStatus(true);
    hoverOver(x);
    session.save(&row, QStringLiteral("restore_hover"));
    // The pointer leaves the row before the page ends.
    moveMouseAway();
}

TRV_GALLERY_PAGE(zButtons)
{
    Panel panel;
    panel.resize(420, 150);
    auto* grid = new QVBoxLayout(&panel);
    auto* buttons = new QHBoxLayout();
    // Three buttons of each kind: one plain, one for the hover shot and one disabled, so a single
    // panel shows all three looks.
    auto* ok = new ZHighlightButton(QStringLiteral("确定"), &panel);
    auto* okHover = new ZHighlightButton(QStringLiteral("确定"), &panel);
    auto* okDisabled = new ZHighlightButton(QStringLiteral("确定"), &panel);
    auto* cancel = new ZButton(QStringLiteral("取消"), &panel);
    auto* cancelHover = new ZButton(QStringLiteral("取消"), &panel);
    auto* cancelDisabled = new ZButton(QStringLiteral("取消"), &panel);
    okDisabled->setEnabled(false);
    cancelDisabled->setEnabled(false);
    for (QPushButton* button : {static_cast<QPushButton*>(ok), static_cast<QPushButton*>(okHover),
                                static_cast<QPushButton*>(okDisabled), static_cast<QPushButton*>(cancel),
                                static_cast<QPushButton*>(cancelHover), static_cast<QPushButton*>(cancelDisabled)}) {
        // Every button gets the same fixed 80 by 30 size, so the looks line up for comparison.
        button->setFixedSize(80, 30);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons);

    auto* boxes = new QHBoxLayout();
    // The check boxes cover unchecked, checked, one hover target, and disabled both checked and
    // unchecked.
    auto* unchecked = new ZCheckBox(QStringLiteral("记住密码"), &panel);
    auto* checked = new ZCheckBox(QStringLiteral("自动登录"), &panel);
    checked->setChecked(true);
    auto* hovered = new ZCheckBox(QStringLiteral("开机启动"), &panel);
    auto* disabled = new ZCheckBox(QStringLiteral("不可用"), &panel);
    disabled->setChecked(true);
    disabled->setEnabled(false);
    auto* disabledOff = new ZCheckBox(QStringLiteral("不可用"), &panel);
    disabledOff->setEnabled(false);
    for (QWidget* box : {static_cast<QWidget*>(unchecked), static_cast<QWidget*>(checked),
                         static_cast<QWidget*>(hovered), static_cast<QWidget*>(disabled),
                         static_cast<QWidget*>(disabledOff)})
        boxes->addWidget(box);
    grid->addLayout(boxes);
    session.save(&panel);
    // Each hover shot saves the whole panel, so the other widgets stay in their plain look around
    // the hovered one.
    const std::pair<QWidget*, const char*> hoveredShots[] = {
        {okHover, "ok_hover"}, {cancelHover, "cancel_hover"}, {hovered, "checkbox_hover"}};
    for (const auto& [widget, shot] : hoveredShots) {
        hoverOver(widget);
        session.save(&panel, QLatin1String(shot));
    }
    moveMouseAway();
}

TRV_GALLERY_PAGE(zLabels)
{
    Panel panel;
    panel.resize(360, 170);
    auto* layout = new QVBoxLayout(&panel);
    auto* label = new ZLabel(QStringLiteral("可点击的标签"), &panel);
    layout->addWidget(label);

    // Made with new and then parented to the panel, which deletes it. The link labels are drawn on
    // the title-bar blue.
    Panel* blue = new Panel(QStringLiteral("#2272CA"));
    blue->setParent(&panel);
    auto* blueLayout = new QHBoxLayout(blue);
    auto* link = new ZLinkLabel(QStringLiteral("忘记密码"), blue);
    auto* linkHover = new ZLinkLabel(QStringLiteral("注册账号"), blue);
    // A synthetic Enter event sent straight to the label gives it its hover look without moving
    // the pointer. The same event object is reused for the tool button below.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(linkHover, &enter);
    blueLayout->addWidget(link);
    blueLayout->addWidget(linkHover);
    blueLayout->addStretch();
    layout->addWidget(blue);

    auto* grey = new ZLinkLabel(QStringLiteral("查看帮助文档"), &panel);
    // The same link label type with another colour and a 14px size, for the white background.
    grey->setStyleInfo(QStringLiteral("#408CDF"), QStringLiteral("14px"));
    layout->addWidget(grey);

    auto* tools = new QHBoxLayout();
    auto* tool = new ZLinkToolButton(&panel);
    tool->setInfo(QStringLiteral("刷新列表"), QStringLiteral("#666666"), 16, image("Main/icon_refresh"),
                  image("Main/icon_refresh_hover"));
    auto* toolHover = new ZLinkToolButton(&panel);
    // This second tool button differs from the first only in its colour and in getting an Enter
    // event, so both states appear side by side.
    toolHover->setInfo(QStringLiteral("刷新列表"), QStringLiteral("#45D87C"), 16, image("Main/icon_refresh"),
                       image("Main/icon_refresh_hover"));
    QApplication::sendEvent(toolHover, &enter);
    tools->addWidget(tool);
    tools->addWidget(toolHover);
    tools->addStretch();
    layout->addLayout(tools);
    session.save(&panel);
}

TRV_GALLERY_PAGE(zMenu)
{
    ZMenu menu;
    menu.addAction(QIcon(image("Menu/icon_preview")), QStringLiteral("预览"));
    menu.addAction(QIcon(image("Menu/icon_download")), QStringLiteral("下载"));
    menu.addAction(QIcon(image("Menu/icon_share")), QStringLiteral("分享"));
    menu.addSeparator();
    menu.addAction(QIcon(image("Menu/icon_rename")), QStringLiteral("重命名"));
    QAction* disabled = menu.addAction(QIcon(image("Menu/icon_delete_disable")), QStringLiteral("删除"));
    disabled->setEnabled(false);
    // Marks the second action as active, so it is drawn highlighted in the shot.
    menu.setActiveAction(menu.actions().at(1));
    // The menu pops up as its own window, at 100,100 of the session's window converted to global
    // coordinates.
    menu.popup(session.parentWindow()->mapToGlobal(QPoint(100, 100)));
    session.save(&menu);
    // Hidden after the shot, so the popup does not stay open over later pages.
    menu.hide();
}

TRV_GALLERY_PAGE(zMainTabButton)
{
    Panel panel;
    panel.resize(200, 130);
    auto* layout = new QVBoxLayout(&panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* all = new ZMainTabButton(QIcon(image("Main/icon_tabAll")), QStringLiteral("全部文件"), &panel);
    all->setChecked(true);
    QIcon shareIcon(image("Main/icon_tabShare"));
    // Only the share tab gets a second image, for QIcon::Active, the mode Qt uses while the user
    // interacts with the icon. It then receives an Enter event below.
    shareIcon.addFile(image("Main/icon_tabShare_hover"), QSize(), QIcon::Active);
    auto* share = new ZMainTabButton(shareIcon, QStringLiteral("我的分享"), &panel);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(share, &enter);
    auto* favorite = new ZMainTabButton(QIcon(image("Main/icon_tabFavorite")), QStringLiteral("我的收藏"), &panel);
    for (QWidget* tab : {static_cast<QWidget*>(all), static_cast<QWidget*>(share), static_cast<QWidget*>(favorite)}) {
        // With zero spacing and margins, the 40-pixel tabs stack directly on one another from the
        // top.
        tab->setFixedHeight(40);
        layout->addWidget(tab);
    }
    layout->addStretch();
    session.save(&panel);
}

TRV_GALLERY_PAGE(zMultiDotAndArrow)
{
    Panel panel;
    panel.resize(420, 150);
    auto* dots = new ZMultiDotWidget(&panel);
    dots->setGeometry(10, 10, 120, 20);
    // Index 1 is marked as the active dot.
    dots->setActiveIndex(1);
    const QString labels[] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    // Four arrows, one per direction value 0 to 3, set 100 pixels apart. The fourth starts at x =
    // 10 + 3 * 100 = 310 and ends at 400, inside the 420-wide panel.
    for (int direction = 0; direction < 4; ++direction) {
        auto* arrow = new ZArrowWidget(&panel);
        arrow->setGeometry(10 + direction * 100, 50, 90, 80);
        arrow->setArrowStyle(direction, 8, QStringLiteral("#DDDDDD"), QStringLiteral("#FFFFFF"));
        // The label is a child of the arrow and is centred inside it; labels[] is indexed by the
        // same direction value.
        auto* text = new QLabel(labels[direction], arrow);
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(20, 20, 50, 40);
    }
    session.save(&panel);
}

TRV_GALLERY_PAGE(zPopupWidget)
{
    QWidget* window = session.parentWindow();
    // Parented to the session's window and placed at 300,200 inside it. It is deleted by hand
    // after the shot, since the window outlives the page.
    auto* popup = new ZPopupWidget(window);
    popup->setGeometry(300, 200, 220, 120);
    auto* text = new QLabel(QStringLiteral("点击外部即关闭"), popup);
    text->setGeometry(20, 40, 180, 40);
    popup->show();
    session.save(popup);
    popup->hide();
    delete popup;
}

TRV_GALLERY_PAGE(zDatePicker)
{
    Panel panel;
    panel.resize(240, 100);
    // Left without any date, to show the empty picker.
    auto* empty = new ZDatePicker(&panel);
    empty->setGeometry(10, 10, 220, 30);
    auto* dated = new ZDatePicker(&panel);
    dated->setGeometry(10, 55, 220, 30);
    // Two fixed dates and a null QDate. The picker below gets the same call, so both show the same
    // dates.
    dated->setDate(QDate(2026, 12, 31), QDate(2026, 12, 12), QDate());
    session.save(&panel);

    // The calendar opens above the picker inside the host window.
    Panel host;
    host.resize(300, 260);
    auto* picker = new ZDatePicker(&host);
    // Placed 210 pixels down in the 260-high host, near its bottom, leaving room above for the
    // calendar.
    picker->setGeometry(20, 210, 220, 30);
    picker->setPopupParent(&host);
    picker->setDate(QDate(2026, 12, 31), QDate(2026, 12, 12), QDate());
    // The host is shown and settled before the click, so the picker has real geometry when the
    // calendar opens.
    host.show();
    session.settle();
    // A bare release, with no press before it, at 20,15 inside the picker's 220 by 30 area.
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(20, 15), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &release);
    session.save(&host, QStringLiteral("calendar"));
    // x = 220 - 55 + 8 = 173, near the right end of the 220-wide picker, at its vertical middle
    // (15 of 30). The move goes to the dated picker of the first panel, which is saved again.
    QMouseEvent move(QEvent::MouseMove, QPoint(220 - 55 + 8, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dated, &move);
    session.save(&panel, QStringLiteral("deleteHover"));
}

TRV_GALLERY_PAGE(zStatusBar)
{
    // Three bars of 30 pixels each, stacked with no gaps, fill the 90-high panel.
    Panel panel(QStringLiteral("#F6F6F6"));
    panel.resize(700, 90);
    auto* layout = new QVBoxLayout(&panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* plain = new ZStatusBar(&panel);
    plain->setFixedHeight(30);
    plain->setFileNumber(12);
    auto* warned = new ZStatusBar(&panel);
    warned->setFixedHeight(30);
    warned->setFileNumber(128);
    // The two warnings pass different second arguments, 2 here and 1 below, so both looks show in
    // one shot.
    warned->setWarning(QStringLiteral("网络连接失败，请检查网络设置"), 2);
    auto* tip = new ZStatusBar(&panel);
    tip->setFixedHeight(30);
    tip->setFileNumber(3);
    tip->setWarning(QStringLiteral("文件已存在"), 1);
    // Only the third bar also carries a middle tip.
    tip->setMiddleTip(QStringLiteral("正在上传 2 个文件"));
    layout->addWidget(plain);
    layout->addWidget(warned);
    layout->addWidget(tip);
    session.save(&panel);
}

TRV_GALLERY_PAGE(zWidget)
{
    ZWidget widget;
    widget.setObjectName(QStringLiteral("dropArea"));
    // The object-name selector keeps the background and dashed border on the area itself and off
    // the label inside it.
    widget.setStyleSheet(QStringLiteral("QWidget#dropArea { background: #F5F9FE; border: 1px dashed #408CDF; }"));
    widget.resize(260, 120);
    auto* text = new QLabel(QStringLiteral("拖拽文件到这里上传"), &widget);
    text->setAlignment(Qt::AlignCenter);
    // The label covers the whole 260 by 120 area, so its centred text sits in the middle of the
    // drop area.
    text->setGeometry(0, 0, 260, 120);
    session.save(&widget);
}
