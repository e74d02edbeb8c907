#pragma once

#include "Widgets/ZMenu.h"

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

class AMainWindow;

// The tray icon's menu: show the window, settings, the user centre, the web page,
// switching accounts and exit, each forwarded to the main window.
class ASystemTrayMenu : public TRVStudio::ZMenu
{
    Q_OBJECT
public:
    ASystemTrayMenu(AMainWindow* mainWindow, QWidget* parent = nullptr);
    ~ASystemTrayMenu() override;

public slots:
    void slotShowMainWindow();
    void slotJumpTRV();
    void slotJumpUserInfoCenter();
    void slotAppSetting();
    void slotLogout();
    void slotExitApp();

private:
    AMainWindow* mMainWindow = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
