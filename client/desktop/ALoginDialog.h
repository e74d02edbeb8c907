#pragma once

#include "Widgets/ZDialog.h"

#include <QPointer>
#include <QString>
#include <QTimer>

class QComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
class ACloudWorld;
class ZLinkLabel;
class ZMultiDotWidget;
class ZSysCloseButton;
class ZSysMinimizeButton;
}
namespace TRVDesktop {

class TRVVersionManager;

// The password login: remembers the user name, the recent names and, on request, the
// password (in the desktop's keyring only); can log in by itself once it is shown; at the
// first start it waits for the version check, which may end in an update instead.
// Accepted once logged in. One login at a time.
class ALoginDialog : public TRVStudio::ZDialog
{
    Q_OBJECT
public:
    explicit ALoginDialog(TRVStudio::ACloudWorld* world, QWidget* parent = nullptr);
    ~ALoginDialog() override;

    void setAutoLogin(bool autoLogin) { mAutoLogin = autoLogin; }
    void setCheckVersion(bool checkVersion) { mCheckVersion = checkVersion; }
    // The version manager asked before a login; the application's unless set.
    void setVersionManager(TRVVersionManager* manager);

    bool login(const QString& userName, const QString& password);
    void setWarning(const QString& text);
    // The notice when the keyring refuses to keep the password at a login.
    static QString passwordNotKeptText();

    // How long after showing the automatic login starts, at the earliest.
    static constexpr int AUTO_LOGIN_DELAY_MS = 500;
    static constexpr int SPREAD_INTERVAL_MS = 3000;
    static constexpr int SPREAD_COUNT = 4;

    bool isLoginInProgress() const { return mLoginInProgress; }
    int getSpreadIndex() const { return mSpreadIndex; }

private slots:
    void slotUserNameChanged(const QString& text);
    void slotToggleKeepPassword(bool on);
    void slotToggleAutoLogin(bool on);
    void slotLogin();
    void slotLoginFinished(int status);
    void slotForgetPassword(const QString& link);
    void slotRegister(const QString& link);
    void slotSpreadTimerTriggered();
    void slotCheckVersionAvailable(bool hasNewVersion, const QString& newVersion, bool forceUpdate);
    void slotReadRememberedPassword();
    void slotAutoLoginDelayPassed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupForm();
    void init();
    void applyStyles();
    void showSpread(int index);
    void endLoginAttempt();
    void startAutoLoginWhenReady();
    bool waitForVersionAnswer();
    // Says, once, that the keyring refused the password; false when the dialog went meanwhile.
    bool tellPasswordNotKept(const QPointer<ALoginDialog>& self);

    TRVStudio::ACloudWorld* mWorld = nullptr;
    QPointer<TRVVersionManager> mVersionManager;
    QString mRememberedUserName;
    QString mRememberedPassword;
    bool mKeepPassword = false;
    bool mAutoLogin = false;
    bool mCheckVersion = false;
    bool mVersionAnswered = false;
    QTimer mSpreadTimer;
    int mSpreadIndex = 0;

    // The remembered password comes from the keyring once the dialog is up; the
    // automatic login waits for that answer and for its delay.
    bool mPasswordRead = false;
    bool mPasswordReadQueued = false;
    bool mAutoLoginDelayPassed = false;
    bool mAutoLoginDone = false;
    QTimer mAutoLoginTimer;
    bool mLoginInProgress = false;

    QWidget* mSpreadContainer = nullptr;
    TRVStudio::ZMultiDotWidget* mDotWidget = nullptr;
    QWidget* mContentContainer = nullptr;
    TRVStudio::ZSysMinimizeButton* mSysMinimizeButton = nullptr;
    TRVStudio::ZSysCloseButton* mSysCloseButton = nullptr;
    QWidget* mLogoContainer = nullptr;
    QWidget* mWarningContainer = nullptr;
    QLabel* mWarningLabel = nullptr;
    QWidget* mUserContainer = nullptr;
    QComboBox* mUserComboBox = nullptr;
    QLineEdit* mPasswordLineEdit = nullptr;
    QCheckBox* mKeepPasswordCheckBox = nullptr;
    QCheckBox* mAutoLoginCheckBox = nullptr;
    TRVStudio::ZLinkLabel* mForgetLabel = nullptr;
    QPushButton* mLoginButton = nullptr;
    TRVStudio::ZLinkLabel* mRegisterLabel = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
