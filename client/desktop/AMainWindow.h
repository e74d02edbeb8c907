#pragma once

#include "Widgets/ZDialog.h"

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {
class ACloudWorld;
class ADocumentPanel;
class ASyncManager;
class AWorkspaceButton;
class ZLinkToolButton;
class ZStatusBar;
class ZSysCloseButton;
class ZSysMinimizeButton;
class ZSysNormalMaximizeButton;
class ZSysSettingButton;
class ZSysUserButton;
}
namespace TRVDesktop {

class ASystemTrayIcon;

// The client's one main window: a frameless window with the workspace button and the
// window buttons in its title row, the document area and the status bar. It runs the
// login (start-up token or login dialog), the first-run steps after it, and every way
// out of the program: closing to the tray, exiting, switching accounts.
//
// No way out leaves a process nobody can reach: wherever the window would end up
// hidden without a usable tray, or an exit is declined, the window comes back.
class AMainWindow : public TRVStudio::ZDialog
{
    Q_OBJECT
public:
    AMainWindow(TRVStudio::ACloudWorld* world, QWidget* parent = nullptr);
    ~AMainWindow() override;

    bool start();
    bool isTrayIconVisible() const;
    void showMainWindow();

    void showSettingDialog();
    void exitApp();
    void logout();
    void jumpToUserCenter();
    void jumpToWebPage();
    void clearAllCaches();

    TRVController::BZCloudManager* getCloudManager() const;
    TRVStudio::ASyncManager* getSyncManager() const { return mSyncManager; }
    TRVStudio::ACloudWorld* getWorld() const { return mWorld; }
    ASystemTrayIcon* getTrayIcon() const { return mTrayIcon; }
    TRVStudio::ADocumentPanel* getDocumentPanel() const { return mDocumentPage; }

    // The addresses of the user centre and of the active workspace's web page.
    static QString userCenterUrl();
    static QString workspaceWebUrl(const QString& workspaceId);

public slots:
    void slotClose();
    void slotLastWindowClosed();
    void slotSettingMenuClicked();
    void slotUserButtonClicked();
    void setStatusFileNum(int count);
    void setStatusWarning(const QString& text, int level);
    void setStatusPrimaryTip(const QString& tip);
    void slotStatusJumpWeb();
    void slotQueryUserInfoFinished(bool success);
    void slotQueryAllWorkspacesFinished(bool success);
    void slotUpdateSyncOpenedFileProgress(const QString& fileName, bool ok, int progress);

private slots:
    void slotTokenLoginDone(int status);
    // The service refused the session's token: the login dialog, with the reason.
    void slotSessionExpired();

private:
    void setupForm();
    void init();
    void initTitleBar();
    void initStatusBar();
    // reason, when not empty, is shown on the dialog from the start.
    bool showLoginDialog(bool autoLogin, bool checkVersion, const QString& reason = QString());
    void afterLogin();
    bool canExit();
    void showAfterLogin();
    void bringBack();

    TRVStudio::ACloudWorld* mWorld = nullptr;
    TRVStudio::ASyncManager* mSyncManager = nullptr;
    ASystemTrayIcon* mTrayIcon = nullptr;

    QWidget* mTitleWidget = nullptr;
    TRVStudio::AWorkspaceButton* mWorkspaceButton = nullptr;
    TRVStudio::ZSysUserButton* mSysUserButton = nullptr;
    TRVStudio::ZSysSettingButton* mSysSettingButton = nullptr;
    TRVStudio::ZSysMinimizeButton* mSysMinimizeButton = nullptr;
    TRVStudio::ZSysNormalMaximizeButton* mSysNormalMaximizeButton = nullptr;
    TRVStudio::ZSysCloseButton* mSysCloseButton = nullptr;
    TRVStudio::ADocumentPanel* mDocumentPage = nullptr;
    TRVStudio::ZStatusBar* mStatusBar = nullptr;
    TRVStudio::ZLinkToolButton* mStatusJumpWebButton = nullptr;
    bool mLoginDialogShown = false;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
