#pragma once

#include "Widgets/ZMenu.h"

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

class AMainWindow;
class AUserInfoButton;

// The user menu under the main window's user button: the user's avatar and name, then
// the user centre, the web page, switching accounts and exit.
class ASettingMenu : public TRVStudio::ZMenu
{
    Q_OBJECT
public:
    ASettingMenu(AMainWindow* mainWindow, QWidget* parent = nullptr);
    ~ASettingMenu() override;

    AUserInfoButton* getUserInfoButton() const { return mUserInfoButton; }

public slots:
    void slotJumpUserInfoCenter();
    void slotJumpTRV();
    void slotLogout();
    void slotExitApp();

private:
    AMainWindow* mMainWindow = nullptr;
    AUserInfoButton* mUserInfoButton = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
