#include "ASystemTrayMenu.h"

#include "AMainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

namespace {

QString menuIcon(const char* name)
{
    return QStringLiteral(":/TRVDesktop/Resources/Images/Menu/") + QLatin1String(name) + QStringLiteral(".png");
}

} // namespace

ASystemTrayMenu::ASystemTrayMenu(AMainWindow* mainWindow, QWidget* parent)
    : ZMenu(parent)
    , mMainWindow(mainWindow)
{
    setFixedWidth(120);
    struct Entry
    {
        const char* text;
        const char* icon;
        const char* slot;
    };
    const Entry entries[] = {
        {"显示主界面", "icon_showMain", SLOT(slotShowMainWindow())},
        {"设置", "icon_setting", SLOT(slotAppSetting())},
        {"进入用户中心", "icon_userCenter", SLOT(slotJumpUserInfoCenter())},
        {"访问网页版", "icon_webPage", SLOT(slotJumpTRV())},
        {"切换账号", "icon_switchUser", SLOT(slotLogout())},
        {"退出", "icon_exit", SLOT(slotExitApp())},
    };
    bool first = true;
    for (const Entry& entry : entries) {
        if (!first)
            addSeparator();
        first = false;
        QAction* action = addAction(QIcon(menuIcon(entry.icon)), QString::fromUtf8(entry.text));
        connect(action, SIGNAL(triggered()), this, entry.slot);
    }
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
