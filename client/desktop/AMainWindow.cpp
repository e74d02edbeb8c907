/*
 * Runs the client's main window after login: setupForm lays out a title bar with the workspace
 * button and window buttons, the document panel and a status bar, and init connects them to the
 * world's cloud manager. start either logs in with a startup token or runs ALoginDialog modally
 * through showLoginDialog, which also serves account switches and expired sessions. Closing goes
 * to the tray or ends the client, and every exit passes canExit, which asks first while changed
 * files still upload. On the first run after a login, afterLogin registers sync paths and may show
 * the tutorial.
 */
#include "AMainWindow.h"

#include "AExitWarningDialog.h"
#include "ALoginDialog.h"
#include "ASettingDialog.h"
#include "ASettingMenu.h"
#include "ASystemTrayIcon.h"
#include "ATutorDialog.h"
#include "TRVApplication.h"
#include "TRVStartupParameters.h"
#include "TRVStatisticManager.h"

#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "BFileOpenManager.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "MUser.h"
#include "MWorkspace.h"
#include "Panel/ADocumentPanel.h"
#include "ServiceConfig.h"
#include "Sync/ASyncManager.h"
#include "Util/FileUtil.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZStatusBar.h"
#include "Widgets/ZSysButtons.h"
#include "Workspace/AWorkspaceButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVStudio::AConfiguration;

namespace {

// The tray icon and the status bar's link button use the 16 pixel logo; the button also uses the
// hover picture.
const char* const AppLogo16 = ":/TRVDesktop/Resources/Images/App/AppLogo_16x16.png";
const char* const AppLogo16Hover = ":/TRVDesktop/Resources/Images/App/AppLogo_16x16_hover.png";

// Percent-encodes a workspace id for a URL path, so "a b" becomes "a%20b"; the result is ASCII,
// hence the Latin-1 conversion.
QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

AMainWindow::AMainWindow(TRVStudio::ACloudWorld* world, QWidget* parent)
    : ZDialog(parent)
    , mWorld(world)
{
    setupForm();
    init();
}

// The sync manager is created without a parent in init, so nothing else deletes it.
AMainWindow::~AMainWindow()
{
    // The backup scheduler talks to the world and the window: it goes first.
    delete mSyncManager;
    mSyncManager = nullptr;
}

void AMainWindow::setupForm()
{
    setObjectName(QStringLiteral("AMainWindow"));
    resize(960, 698);
    setWindowTitle(QStringLiteral("Corvela"));

    auto* verticalLayout5 = new QVBoxLayout(this);
    verticalLayout5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout5->setSpacing(0);
    verticalLayout5->setContentsMargins(1, 1, 1, 1);

    mTitleWidget = new QWidget(this);
    mTitleWidget->setObjectName(QStringLiteral("titleWidget"));
    mTitleWidget->setFixedHeight(70);
    auto* titleRow = new QHBoxLayout(mTitleWidget);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 0, 0, 0);
    // The workspace button and the document panel receive the world only later, in init, through
    // initContext.
    mWorkspaceButton = new TRVStudio::AWorkspaceButton(mTitleWidget);
    mWorkspaceButton->setObjectName(QStringLiteral("workspaceButton"));
    mWorkspaceButton->setFixedSize(320, 70);
    mWorkspaceButton->setText(QStringLiteral("PushButton"));
    titleRow->addWidget(mWorkspaceButton);
    titleRow->addItem(new QSpacerItem(412, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttonColumn = new QVBoxLayout();
    buttonColumn->setObjectName(QStringLiteral("verticalLayout"));
    buttonColumn->setSpacing(0);
    buttonColumn->setContentsMargins(-1, 8, -1, -1);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(-1, -1, 10, -1);
    mSysUserButton = new TRVStudio::ZSysUserButton(mTitleWidget);
    mSysUserButton->setObjectName(QStringLiteral("sysUserButton"));
    mSysUserButton->setFixedSize(160, 25);
    buttonRow->addWidget(mSysUserButton);
    mSysSettingButton = new TRVStudio::ZSysSettingButton(mTitleWidget);
    mSysSettingButton->setObjectName(QStringLiteral("sysSettingButton"));
    mSysSettingButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysSettingButton);
    mSysMinimizeButton = new TRVStudio::ZSysMinimizeButton(mTitleWidget);
    mSysMinimizeButton->setObjectName(QStringLiteral("sysMinimizeButton"));
    mSysMinimizeButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysMinimizeButton);
    mSysNormalMaximizeButton = new TRVStudio::ZSysNormalMaximizeButton(mTitleWidget);
    mSysNormalMaximizeButton->setObjectName(QStringLiteral("sysNormalMaximizeButton"));
    mSysNormalMaximizeButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysNormalMaximizeButton);
    mSysCloseButton = new TRVStudio::ZSysCloseButton(mTitleWidget);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    mSysCloseButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysCloseButton);
    buttonColumn->addLayout(buttonRow);
    buttonColumn->addItem(new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Expanding));
    titleRow->addLayout(buttonColumn);
    verticalLayout5->addWidget(mTitleWidget);

    mDocumentPage = new TRVStudio::ADocumentPanel(this);
    mDocumentPage->setObjectName(QStringLiteral("documentPage"));
    mDocumentPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout5->addWidget(mDocumentPage);

    mStatusBar = new TRVStudio::ZStatusBar(this);
    mStatusBar->setObjectName(QStringLiteral("statusBar"));
    mStatusBar->setFixedHeight(35);
    auto* statusRow = new QHBoxLayout(mStatusBar);
    statusRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    statusRow->setSpacing(6);
    statusRow->setContentsMargins(0, 0, 10, 0);
    statusRow->addItem(new QSpacerItem(857, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mStatusJumpWebButton = new TRVStudio::ZLinkToolButton(mStatusBar);
    mStatusJumpWebButton->setObjectName(QStringLiteral("statusJumpWebButton"));
    statusRow->addWidget(mStatusJumpWebButton);
    verticalLayout5->addWidget(mStatusBar);
}

void AMainWindow::init()
{
    mWorkspaceButton->initContext(mWorld, this);
    mDocumentPage->initContext(mWorld, this);
    // Created without a parent; the destructor deletes it.
    mSyncManager = new TRVStudio::ASyncManager(mWorld, nullptr);
    initTitleBar();
    initStatusBar();

    connect(mDocumentPage, SIGNAL(fileNumberChanged(int)), this, SLOT(setStatusFileNum(int)));
    connect(mDocumentPage, SIGNAL(warningTriggered(const QString&, int)), this,
            SLOT(setStatusWarning(const QString&, int)));
    // Without a cloud manager the window still runs, but user info, the workspace list, session
    // expiry and upload progress are never connected.
    TRVController::BZCloudManager* manager = getCloudManager();
    if (!manager)
        return;
    connect(manager, SIGNAL(queryUserInfoFinished(bool)), this, SLOT(slotQueryUserInfoFinished(bool)));
    connect(manager, SIGNAL(queryAllWorkspaceFinished(bool)), this, SLOT(slotQueryAllWorkspacesFinished(bool)));
    connect(manager, SIGNAL(sessionExpired()), this, SLOT(slotSessionExpired()));
    if (TRVController::BFileOpenManager* openManager = manager->getFileOpenManager())
        connect(openManager, SIGNAL(uploadFileProgressUpdated(const QString&, bool, int)), this,
                SLOT(slotUpdateSyncOpenedFileProgress(const QString&, bool, int)));
}

void AMainWindow::initTitleBar()
{
    setTitleBarHeight(70);
    setResizeEnabled(true);
    // The tray icon is created once here; the login and close paths hide and show it.
    mTrayIcon = new ASystemTrayIcon(this, QIcon(QLatin1String(AppLogo16)), this);
    mSysNormalMaximizeButton->setMaximizedStatus(isMaximized());

    connect(mSysNormalMaximizeButton, SIGNAL(switchMaximized(bool)), this, SLOT(slotSwitchMaximized(bool)));
    connect(mSysMinimizeButton, SIGNAL(clicked()), this, SLOT(showMinimized()));
    connect(mSysCloseButton, SIGNAL(clicked()), this, SLOT(slotClose()));
    connect(this, SIGNAL(titleBarDoubleClicked()), mSysNormalMaximizeButton, SLOT(slotSwitch()));
    // Handles the last visible window closing while the client lives on in the tray; see
    // slotLastWindowClosed.
    connect(qApp, SIGNAL(lastWindowClosed()), this, SLOT(slotLastWindowClosed()));
    connect(mSysSettingButton, SIGNAL(clicked()), this, SLOT(slotSettingMenuClicked()));
    connect(mSysUserButton, SIGNAL(clicked()), this, SLOT(slotUserButtonClicked()));
}

void AMainWindow::initStatusBar()
{
    mStatusJumpWebButton->setInfo(QStringLiteral("访问Corvela"), QStringLiteral("#408CDF"), 16,
                                  QLatin1String(AppLogo16), QLatin1String(AppLogo16Hover));
    mStatusJumpWebButton->setCursor(Qt::PointingHandCursor);
    connect(mStatusJumpWebButton, SIGNAL(clicked()), this, SLOT(slotStatusJumpWeb()));
}

bool AMainWindow::start()
{
    const TRVApplication* application = TRVApplication::instance();
    const TRVStartupParameters* parameters = application ? application->getStartupParameters() : nullptr;
    // Without startup parameters, switching workspaces is allowed.
    mWorkspaceButton->setSwitchWorkspaceEnabled(parameters ? parameters->isSwitchWorkspaceEnabled() : true);

    const QString token = parameters ? parameters->getToken() : QString();
    // A startup token skips the login dialog: the window shows at once while the login runs in the
    // world.
    if (!token.isEmpty()) {
        // The first-run steps need the workspace list: they wait for a login that worked.
        connect(mWorld, SIGNAL(loginDone(int)), this, SLOT(slotTokenLoginDone(int)));
        mWorld->initLoginInfo(token, parameters->getWorkspaceId());
        showAfterLogin();
        return true;
    }
    // Reported only on the path through the login dialog.
    TRVStatisticManager::reportInstallInfo();
    // The first login dialog may log in by itself and checks the version; false means it was not
    // accepted.
    return showLoginDialog(true, true);
}

void AMainWindow::slotTokenLoginDone(int status)
{
    // Disconnects itself, so only the first answer to the token login counts; a failed one skips
    // the first-run steps.
    disconnect(mWorld, SIGNAL(loginDone(int)), this, SLOT(slotTokenLoginDone(int)));
    if (status == 0)
        afterLogin();
}

bool AMainWindow::isTrayIconVisible() const
{
    // False before the tray icon exists as well as while it is hidden.
    return mTrayIcon && mTrayIcon->isVisible();
}

void AMainWindow::showMainWindow()
{
    showNormal();
    activateWindow();
}

void AMainWindow::showAfterLogin()
{
    show();
    activateWindow();
    mTrayIcon->show();
}

void AMainWindow::bringBack()
{
    showNormal();
    activateWindow();
}

bool AMainWindow::showLoginDialog(bool autoLogin, bool checkVersion, const QString& reason)
{
    // Whether a session was reachable before, as window or tray icon, decides how to come back
    // when the dialog is declined.
    const bool hadLogin = mTrayIcon->isVisible() || isVisible();
    mTrayIcon->hide();
    hide();

    // The dialog lives on the stack for one exec, and the window and its icon stay hidden
    // meanwhile.
    ALoginDialog dialog(mWorld);
    dialog.setCheckVersion(checkVersion);
    // Automatic login needs both the caller's wish and the saved setting; account switches and
    // expired sessions pass false.
    if (autoLogin && AConfiguration::getValue(AConfiguration::autoLogin(), false).toBool())
        dialog.setAutoLogin(true);
    // An empty reason leaves the warning hidden.
    dialog.setWarning(reason);
    // Set for the whole exec, so slotSessionExpired does not open a second dialog meanwhile.
    mLoginDialogShown = true;
    const int result = dialog.exec();
    mLoginDialogShown = false;
    if (result == QDialog::Accepted) {
        // A token start may have disabled switching; an interactive login turns it back on.
        mWorkspaceButton->setSwitchWorkspaceEnabled(true);
        showAfterLogin();
        afterLogin();
        return true;
    }
    // Declining the dialog means leaving the client, unless uploads are still running and the user
    // chooses to stay.
    if (canExit()) {
        mTrayIcon->hide();
        QCoreApplication::exit(0);
        return false;
    }
    // Declined because changed files still upload: the earlier login goes on, reachable.
    if (hadLogin)
        showAfterLogin();
    else
        bringBack();
    return false;
}

void AMainWindow::afterLogin()
{
    // Only the first run registers sync paths and may show the tutorial; the flag is cleared
    // afterwards on both paths.
    if (!AConfiguration::isFirstRun())
        return;
    TRVController::BZCloudManager* manager = getCloudManager();
    const QList<TRVModel::MWorkspace*>* workspaces = manager ? manager->getWorkspaces() : nullptr;
    bool hasProject = false;
    if (workspaces) {
        for (TRVModel::MWorkspace* workspace : *workspaces) {
            if (!workspace)
                continue;
            // Selects each workspace in turn to read its sync path, so the last non-null workspace
            // is left selected.
            mSyncManager->setCurrentSelectWorkspaceId(workspace->getId());
            const QString path = mSyncManager->getSyncPath();
            if (!path.isEmpty())
                mSyncManager->addWorkspaceSyncPath(workspace->getId(), path);
            hasProject = hasProject || workspace->isProject();
        }
    }
    // A user who already has a project workspace skips the tutorial.
    if (hasProject) {
        AConfiguration::setIsFirstRun(false);
        return;
    }
    // Pending events run before the tutorial opens over the window.
    QCoreApplication::processEvents();
    ATutorDialog::showTutorial(mWorld, this);
    AConfiguration::setIsFirstRun(false);
}

bool AMainWindow::canExit()
{
    TRVController::BZCloudManager* manager = getCloudManager();
    TRVController::BFileOpenManager* openManager = manager ? manager->getFileOpenManager() : nullptr;
    // With nothing uploading, or no manager to ask, leaving is allowed without a question.
    if (!openManager || !openManager->hasUnfinishedTransferItem(false))
        return true;
    // Only the warning's answer 1 confirms leaving; any other answer keeps the client running.
    return TRVStudio::AWarningDialog::warning(QStringLiteral("退出Corvela"),
                                              QStringLiteral("正在同步修改的文件，退出将导致文件不可用，确定退出吗？"),
                                              this, QString())
           == 1;
}

void AMainWindow::exitApp()
{
    if (canExit()) {
        mTrayIcon->hide();
        QCoreApplication::exit(0);
        return;
    }
    // The client keeps running: it must stay reachable.
    bringBack();
}

void AMainWindow::slotClose()
{
    // Without a system tray there is nowhere to hide, so closing means exiting.
    if (!ASystemTrayIcon::isSystemTrayAvailable()) {
        exitApp();
        return;
    }
    // Once the tray was chosen the question is not asked again, since the setting written below
    // stays true.
    if (!AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool()) {
        AExitWarningDialog dialog(this);
        if (dialog.execDialog() != QDialog::Accepted) {
            // A close that came from the last window closing may already have hidden the window;
            // it is brought back so the client stays reachable.
            if (!isVisible())
                bringBack();
            return;
        }
        if (!dialog.isMinimizeToTray()) {
            exitApp();
            return;
        }
    }
    // Hidden in the tray: the icon is the way back.
    mTrayIcon->show();
    hide();
    AConfiguration::setValue(AConfiguration::minimizeSystemTray(), true);
}

void AMainWindow::slotLastWindowClosed()
{
    // Acts only while the tray icon shows; otherwise the application handles the last window in
    // its usual way.
    if (!isTrayIconVisible())
        return;
    // Disconnected around slotClose, so windows closed inside it (its question dialog, the hide)
    // cannot call this slot again; it is reconnected afterwards.
    disconnect(qApp, SIGNAL(lastWindowClosed()), this, SLOT(slotLastWindowClosed()));
    slotClose();
    connect(qApp, SIGNAL(lastWindowClosed()), this, SLOT(slotLastWindowClosed()));
}

void AMainWindow::slotSettingMenuClicked()
{
    showSettingDialog();
}

void AMainWindow::showSettingDialog()
{
    ASettingDialog dialog(this, this);
    dialog.execDialog();
}

void AMainWindow::slotUserButtonClicked()
{
    ASettingMenu menu(this);
    // Places the menu under the button with their right edges lined up: a button at (800, 20) of
    // size 160 by 25 and a menu 120 wide give (840, 45).
    const QPoint global = mSysUserButton->mapToGlobal(QPoint(0, 0));
    menu.exec(QPoint(global.x() + mSysUserButton->width() - menu.width(), global.y() + mSysUserButton->height()));
}

void AMainWindow::logout()
{
    // Only answer 1 switches; the new login neither logs in by itself nor checks the version.
    if (TRVStudio::AWarningDialog::warning(QStringLiteral("切换账号"), QStringLiteral("确定退出当前账号，登录新账号？"),
                                           this)
        == 1)
        showLoginDialog(false, false);
}

void AMainWindow::slotSessionExpired()
{
    // A login dialog already up (a switch of account) asks for the login anyway.
    if (mLoginDialogShown)
        return;
    // The reason shows in the login dialog's warning bar.
    showLoginDialog(false, false, QStringLiteral("登录已失效，请重新登录"));
}

QString AMainWindow::userCenterUrl()
{
    // Built like the login dialog's links: the account host, the page path, then the statistics
    // parameters.
    return QStringLiteral("https://") + ServiceConfig::hostName(ServiceConfig::Host::Account) + QStringLiteral("/info?")
           + AConfiguration::getUrlStatisticParam();
}

QString AMainWindow::workspaceWebUrl(const QString& workspaceId)
{
    return QStringLiteral("https://") + ServiceConfig::hostName(ServiceConfig::Host::Collaboration)
           + QStringLiteral("/document/") + percentEncoded(workspaceId) + QLatin1Char('?')
           + AConfiguration::getUrlStatisticParam();
}

void AMainWindow::jumpToUserCenter()
{
    mWorld->jumpLinkByToken(userCenterUrl());
}

void AMainWindow::jumpToWebPage()
{
    TRVController::BZCloudManager* manager = getCloudManager();
    TRVModel::MWorkspace* workspace = manager ? manager->getActiveWorkspace() : nullptr;
    // Without an active workspace the button does nothing.
    if (!workspace)
        return;
    mWorld->jumpLinkByToken(workspaceWebUrl(workspace->getId()));
}

void AMainWindow::clearAllCaches()
{
    TRVController::BZCloudManager* manager = getCloudManager();
    // Nothing is cleared when there is no cloud manager or file-open manager.
    if (TRVController::BFileOpenManager* openManager = manager ? manager->getFileOpenManager() : nullptr)
        openManager->clearAllCaches();
}

TRVController::BZCloudManager* AMainWindow::getCloudManager() const
{
    return mWorld ? mWorld->getZCloudManager() : nullptr;
}

void AMainWindow::setStatusFileNum(int count)
{
    mStatusBar->setFileNumber(count);
}

void AMainWindow::setStatusWarning(const QString& text, int level)
{
    mStatusBar->setWarning(text, level);
}

void AMainWindow::setStatusPrimaryTip(const QString& tip)
{
    mStatusBar->setMiddleTip(tip);
}

void AMainWindow::slotStatusJumpWeb()
{
    jumpToWebPage();
}

void AMainWindow::slotQueryUserInfoFinished(bool success)
{
    TRVController::BZCloudManager* manager = getCloudManager();
    TRVModel::MUser* user = manager ? manager->getCurrentUser() : nullptr;
    // A failed query or a missing current user leaves the button as it was.
    if (!success || !user)
        return;
    mSysUserButton->setUserName(user->getDisplayName());
    mSysUserButton->setToolTip(user->getDisplayName());
    mSyncManager->updateSyncTimer();
}

void AMainWindow::slotQueryAllWorkspacesFinished(bool success)
{
    // Only failures are shown; success leaves the status bar unchanged.
    if (!success)
        mStatusBar->setWarning(QStringLiteral("网络错误，获取空间列表失败"), 1);
}

void AMainWindow::slotUpdateSyncOpenedFileProgress(const QString& fileName, bool ok, int progress)
{
    QString tip;
    // A tip shows only for a running upload below 100 percent, such as the shortened name and
    // "42%" at progress 42; a failure or completion passes an empty tip, which replaces the last
    // one.
    if (ok && progress < 100) {
        tip = QStringLiteral("正在同步  \"") + TRVStudio::Util::FileUtil::truncateFileName(fileName, 5, 3)
              + QStringLiteral("\"  ") + QString::number(progress) + QLatin1Char('%');
    }
    mStatusBar->setMiddleTip(tip);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
