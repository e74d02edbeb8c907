/*
 * Builds the user menu as a fixed-width header action wrapping an AUserInfoButton, then a
 * separator and four entries whose slots forward to the main window when one was given. The name
 * and avatar are read once, here, from the cloud manager's current user.
 */
#include "ASettingMenu.h"

#include "AMainWindow.h"
#include "MenuEntries.h"
#include "AUserInfoButton.h"

#include "BZCloudManager.h"
#include "MUser.h"

#include <QAction>
#include <QIcon>
#include <QWidgetAction>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

ASettingMenu::ASettingMenu(AMainWindow* mainWindow, QWidget* parent)
    : ZMenu(parent)
    , mMainWindow(mainWindow)
{
    setFixedWidth(152);

    auto* header = new QWidgetAction(this);
    mUserInfoButton = new AUserInfoButton();
    QImage avatar;
    // A null main window, manager or user leaves the name unset and falls through to the default
    // portrait.
    TRVController::BZCloudManager* manager = mMainWindow ? mMainWindow->getCloudManager() : nullptr;
    if (TRVModel::MUser* user = manager ? manager->getCurrentUser() : nullptr) {
        mUserInfoButton->setName(user->getDisplayName());
        mUserInfoButton->setToolTip(user->getDisplayName());
        if (user->hasAvatarData32())
            avatar.loadFromData(user->getAvatarData32());
    }
    // Covers both a user without avatar data and data that fails to decode, since loadFromData
    // leaves the image null on failure.
    if (avatar.isNull())
        avatar.load(QStringLiteral(":/TRVDesktop/Resources/Images/App/defaultPortrait.jpg"));
    mUserInfoButton->setAvatar(avatar);
    // setDefaultWidget gives the action ownership of the parentless button, so it is deleted along
    // with the action, a child of the menu.
    header->setDefaultWidget(mUserInfoButton);
    addAction(header);
    addSeparator();

    addMenuEntries(this, this, {
        {"进入用户中心", "icon_userCenter", SLOT(slotJumpUserInfoCenter())},
        {"访问网页版", "icon_webPage", SLOT(slotJumpTRV())},
        {"切换账号", "icon_switchUser", SLOT(slotLogout())},
        {"退出", "icon_exit", SLOT(slotExitApp())},
    });
}

ASettingMenu::~ASettingMenu() = default;

void ASettingMenu::slotJumpUserInfoCenter()
{
    if (mMainWindow)
        mMainWindow->jumpToUserCenter();
}

void ASettingMenu::slotJumpTRV()
{
    if (mMainWindow)
        mMainWindow->jumpToWebPage();
}

void ASettingMenu::slotLogout()
{
    if (mMainWindow)
        mMainWindow->logout();
}

void ASettingMenu::slotExitApp()
{
    if (mMainWindow)
        mMainWindow->exitApp();
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
