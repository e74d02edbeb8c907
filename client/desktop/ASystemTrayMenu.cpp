/*
 * Builds the tray menu's six entries through addMenuEntries and forwards each entry to the main
 * window, doing nothing when none was given.
 */
#include "ASystemTrayMenu.h"

#include "AMainWindow.h"
#include "MenuEntries.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

ASystemTrayMenu::ASystemTrayMenu(AMainWindow* mainWindow, QWidget* parent)
    : ZMenu(parent)
    , mMainWindow(mainWindow)
{
    setFixedWidth(120);
    addMenuEntries(this, this, {
        {"显示主界面", "icon_showMain", SLOT(slotShowMainWindow())},
        {"设置", "icon_setting", SLOT(slotAppSetting())},
        {"进入用户中心", "icon_userCenter", SLOT(slotJumpUserInfoCenter())},
        {"访问网页版", "icon_webPage", SLOT(slotJumpTRV())},
        {"切换账号", "icon_switchUser", SLOT(slotLogout())},
        {"退出", "icon_exit", SLOT(slotExitApp())},
    });
}

ASystemTrayMenu::~ASystemTrayMenu() = default;

void ASystemTrayMenu::slotShowMainWindow()
{
    if (mMainWindow)
        mMainWindow->showMainWindow();
}

void ASystemTrayMenu::slotJumpTRV()
{
    if (mMainWindow)
        mMainWindow->jumpToWebPage();
}

void ASystemTrayMenu::slotJumpUserInfoCenter()
{
    if (mMainWindow)
        mMainWindow->jumpToUserCenter();
}

void ASystemTrayMenu::slotAppSetting()
{
    if (!mMainWindow)
        return;
    // The window is shown first because the tray entry can be used while it is hidden; the
    // settings dialog then opens over it.
    mMainWindow->show();
    mMainWindow->showSettingDialog();
}

void ASystemTrayMenu::slotLogout()
{
    if (mMainWindow)
        mMainWindow->logout();
}

void ASystemTrayMenu::slotExitApp()
{
    if (mMainWindow)
        mMainWindow->exitApp();
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
