/*
 * Runs the password login as a modal dialog: setupForm builds the widgets, init fills them from
 * the saved settings and wires the signals, and showEvent starts the picture rotation, the version
 * check and a queued read of the kept password. The automatic login fires only when that read and
 * a short timer have both finished. slotLogin, login and slotLoginFinished share mLoginInProgress,
 * so one attempt runs at a time. Several steps run nested event loops (the keyring, notices, the
 * version wait), so each checks through a QPointer that the dialog still exists and is visible
 * before going on.
 */
#include "ALoginDialog.h"

#include "TRVApplication.h"
#include "TRVVersionManager.h"

#include <ACloudWorld.h>
#include <AConfiguration.h>
#include <ServiceConfig.h>
#include <Dialogs/AWarningDialog.h>
#include <Util/FileUtil.h>
#include <Widgets/ZLabels.h>
#include <Widgets/ZMultiDotWidget.h>
#include <Widgets/ZSysButtons.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVStudio::ACloudWorld;
using TRVStudio::AConfiguration;
using TRVStudio::ZLinkLabel;
using TRVStudio::ZMultiDotWidget;
using TRVStudio::ZSysCloseButton;
using TRVStudio::ZSysMinimizeButton;

namespace {

// The login button's two captions: the first is shown at rest, login swaps in the second while a
// request is out, and endLoginAttempt puts the first back.
const char* const kLoginText = "立即登录";
const char* const kLoggingInText = "登录中...";

// Builds a fixed-size widget whose stylesheet paints the given resource image, so an icon sized to
// its picture takes exactly its place in a row.
QWidget* iconWidget(const char* name, int width, int height, const QString& image, QWidget* parent)
{
    auto* icon = new QWidget(parent);
    icon->setObjectName(QLatin1String(name));
    icon->setFixedSize(width, height);
    icon->setStyleSheet(QStringLiteral("background-image: url(%1);").arg(image));
    return icon;
}

QString pageOf(ServiceConfig::Host host, const char* path)
{
    return QStringLiteral("https://") + ServiceConfig::hostName(host) + QLatin1String(path) + QLatin1Char('?')
           + AConfiguration::getUrlStatisticParam();
}

} // namespace

// Layout comes first, then init, since init reads and connects the widgets that setupForm creates.
ALoginDialog::ALoginDialog(ACloudWorld* world, QWidget* parent)
    : ZDialog(parent)
    , mWorld(world)
{
    setupForm();
    init();
}

ALoginDialog::~ALoginDialog() = default;

void ALoginDialog::setupForm()
{
    setObjectName(QStringLiteral("ALoginDialog"));
    resize(800, 450);
    setWindowTitle(QStringLiteral("Corvela"));

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);

    // The left half is a fixed 398 by 448 area whose background picture showSpread changes, with
    // the page dots pushed to its bottom by the expanding spacer above them.
    mSpreadContainer = new QWidget(this);
    mSpreadContainer->setObjectName(QStringLiteral("spreadContainer"));
    mSpreadContainer->setFixedSize(398, 448);
    auto* spreadLayout = new QVBoxLayout(mSpreadContainer);
    spreadLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    spreadLayout->setSpacing(0);
    spreadLayout->setContentsMargins(1, 1, 0, 0);
    spreadLayout->addItem(new QSpacerItem(20, 401, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mDotWidget = new ZMultiDotWidget(mSpreadContainer);
    mDotWidget->setObjectName(QStringLiteral("dotWidget"));
    mDotWidget->setMinimumHeight(20);
    spreadLayout->addWidget(mDotWidget);
    spreadLayout->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Fixed));
    outer->addWidget(mSpreadContainer);

    mContentContainer = new QWidget(this);
    mContentContainer->setObjectName(QStringLiteral("contentContainer"));
    mContentContainer->setStyleSheet(QStringLiteral(".QWidget {background-color: #2272CA;}"));
    auto* content = new QVBoxLayout(mContentContainer);
    content->setObjectName(QStringLiteral("verticalLayout_6"));
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_8"));
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(0, 8, 10, 0);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSysMinimizeButton = new ZSysMinimizeButton(mContentContainer);
    mSysMinimizeButton->setObjectName(QStringLiteral("sysMinimizeButton"));
    mSysMinimizeButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysMinimizeButton);
    mSysCloseButton = new ZSysCloseButton(mContentContainer);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    mSysCloseButton->setFixedSize(12, 12);
    buttonRow->addWidget(mSysCloseButton);
    content->addLayout(buttonRow);
    content->addItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* middleRow = new QHBoxLayout();
    middleRow->setObjectName(QStringLiteral("horizontalLayout_9"));
    middleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    column->setSpacing(25);

    auto* formColumn = new QVBoxLayout();
    formColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    formColumn->setSpacing(10);
    auto* logoRow = new QHBoxLayout();
    mLogoContainer = new QWidget(mContentContainer);
    mLogoContainer->setObjectName(QStringLiteral("logoContainer"));
    mLogoContainer->setFixedWidth(172);
    // The form asks for at least 50 and at most 39: the picture's own 39 wins.
    mLogoContainer->setFixedHeight(39);
    mLogoContainer->setStyleSheet(
        QStringLiteral("background-image: url(:/TRVDesktop/Resources/Images/Login/logo.png);"));
    logoRow->addWidget(mLogoContainer);
    logoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    formColumn->addLayout(logoRow);

    auto* inputColumn = new QVBoxLayout();
    inputColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    inputColumn->setSpacing(6);
    // The holder keeps its fixed width and 30 pixel minimum height while setWarning hides the
    // inner container, so the fields below keep their place whether or not a warning shows.
    auto* warningHolder = new QWidget(mContentContainer);
    warningHolder->setObjectName(QStringLiteral("widget"));
    warningHolder->setFixedWidth(300);
    warningHolder->setMinimumHeight(30);
    auto* warningHolderLayout = new QHBoxLayout(warningHolder);
    warningHolderLayout->setContentsMargins(0, 0, 0, 0);
    mWarningContainer = new QWidget(warningHolder);
    mWarningContainer->setObjectName(QStringLiteral("warningContainer"));
    mWarningContainer->setStyleSheet(QStringLiteral(".QWidget {background-color: #FFFFEC}"));
    auto* warningRow = new QHBoxLayout(mWarningContainer);
    warningRow->setContentsMargins(8, 4, 8, 4);
    warningRow->addWidget(iconWidget("warningIcon", 16, 16,
                                     QStringLiteral(":/TRVDesktop/Resources/Images/General/Tip/warning.png"),
                                     mWarningContainer));
    // This text only fills the layout: init hides the bar at once, and setWarning sets the real
    // text each time it shows it.
    mWarningLabel = new QLabel(QStringLiteral("账号或密码不正确，请重新输入"), mWarningContainer);
    mWarningLabel->setObjectName(QStringLiteral("warningLabel"));
    mWarningLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: #FF6600"));
    warningRow->addWidget(mWarningLabel, 1);
    warningHolderLayout->addWidget(mWarningContainer);
    inputColumn->addWidget(warningHolder);

    mUserContainer = new QWidget(mContentContainer);
    mUserContainer->setObjectName(QStringLiteral("userContainer"));
    mUserContainer->setFixedSize(300, 80);
    mUserContainer->setStyleSheet(QStringLiteral(".QWidget {background: white; border-radius: 5px}"));
    auto* userColumn = new QVBoxLayout(mUserContainer);
    userColumn->setSpacing(0);
    userColumn->setContentsMargins(0, 0, 0, 0);
    auto* userRow = new QHBoxLayout();
    userRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    userRow->setSpacing(18);
    userRow->setContentsMargins(12, 0, 6, 0);
    userRow->addWidget(iconWidget("userIcon", 16, 17, QStringLiteral(":/TRVDesktop/Resources/Images/Login/user.png"),
                                  mUserContainer));
    // Editable so any name can be typed; NoInsert keeps typed names out of the list, which
    // slotLogin turns into the saved recent names instead, and at most five entries are held.
    mUserComboBox = new QComboBox(mUserContainer);
    mUserComboBox->setObjectName(QStringLiteral("userComboBox"));
    mUserComboBox->setEditable(true);
    mUserComboBox->setMaxCount(5);
    mUserComboBox->setInsertPolicy(QComboBox::NoInsert);
    mUserComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    userRow->addWidget(mUserComboBox);
    userColumn->addLayout(userRow);
    auto* line = new QFrame(mUserContainer);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    userColumn->addWidget(line);
    auto* passwordRow = new QHBoxLayout();
    passwordRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    passwordRow->setSpacing(18);
    passwordRow->setContentsMargins(12, 0, 6, 0);
    passwordRow->addWidget(iconWidget("passwordIcon", 16, 19,
                                      QStringLiteral(":/TRVDesktop/Resources/Images/Login/password.png"),
                                      mUserContainer));
    mPasswordLineEdit = new QLineEdit(mUserContainer);
    mPasswordLineEdit->setObjectName(QStringLiteral("passwordLineEdit"));
    mPasswordLineEdit->setEchoMode(QLineEdit::Password);
    mPasswordLineEdit->setStyleSheet(QStringLiteral("QLineEdit {border: none; font-size: 14px; color: #333333}"));
    passwordRow->addWidget(mPasswordLineEdit);
    userColumn->addLayout(passwordRow);
    inputColumn->addWidget(mUserContainer);
    formColumn->addLayout(inputColumn);

    auto* boxRow = new QHBoxLayout();
    boxRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    mKeepPasswordCheckBox = new QCheckBox(QStringLiteral("记住密码"), mContentContainer);
    mKeepPasswordCheckBox->setObjectName(QStringLiteral("keepPasswordCheckBox"));
    boxRow->addWidget(mKeepPasswordCheckBox);
    mAutoLoginCheckBox = new QCheckBox(QStringLiteral("自动登录"), mContentContainer);
    mAutoLoginCheckBox->setObjectName(QStringLiteral("autoLoginCheckBox"));
    boxRow->addWidget(mAutoLoginCheckBox);
    boxRow->addItem(new QSpacerItem(78, 13, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mForgetLabel = new ZLinkLabel(QStringLiteral("忘记密码？"), mContentContainer);
    mForgetLabel->setObjectName(QStringLiteral("forgetLabel"));
    boxRow->addWidget(mForgetLabel);
    formColumn->addLayout(boxRow);
    column->addLayout(formColumn);

    auto* actionColumn = new QVBoxLayout();
    actionColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    actionColumn->setSpacing(15);
    // The default button, so Return in either field runs slotLogin.
    mLoginButton = new QPushButton(QString::fromUtf8(kLoginText), mContentContainer);
    mLoginButton->setObjectName(QStringLiteral("loginButton"));
    mLoginButton->setFixedSize(300, 40);
    mLoginButton->setDefault(true);
    actionColumn->addWidget(mLoginButton);
    mRegisterLabel = new ZLinkLabel(QStringLiteral("注册新账号"), mContentContainer);
    mRegisterLabel->setObjectName(QStringLiteral("registerLabel"));
    mRegisterLabel->setMinimumWidth(300);
    mRegisterLabel->setAlignment(Qt::AlignCenter);
    actionColumn->addWidget(mRegisterLabel);
    column->addLayout(actionColumn);

    middleRow->addLayout(column);
    middleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    content->addLayout(middleRow);
    content->addItem(new QSpacerItem(20, 55, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addWidget(mContentContainer);

    // Tab goes from name to password to the login button, then to the two window buttons.
    setTabOrder(mUserComboBox, mPasswordLineEdit);
    setTabOrder(mPasswordLineEdit, mLoginButton);
    setTabOrder(mLoginButton, mSysMinimizeButton);
    setTabOrder(mSysMinimizeButton, mSysCloseButton);
}

void ALoginDialog::applyStyles()
{
    // The popup list's item rules in the stylesheet below, its 30 pixel item height among them,
    // are applied through a styled delegate, which is set before the sheet.
    mUserComboBox->setItemDelegate(new QStyledItemDelegate(mUserComboBox));
    mUserComboBox->setStyleSheet(QStringLiteral(
        "QComboBox {border: none; font-size: 14px; color: #333333}"
        "QComboBox::drop-down {border: none; width: 20px}"
        "QComboBox::down-arrow {image: url(:/TRVDesktop/Resources/Images/General/Widget/combo_extend.png)}"
        "QComboBox::down-arrow:on {image: url(:/TRVDesktop/Resources/Images/General/Widget/combo_collapse.png)}"
        "QComboBox QAbstractItemView {border: 1px solid #DDDDDD; background: white; outline: none}"
        "QComboBox QAbstractItemView::item {height: 30px; color: #333333}"
        "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected "
        "{background: #EBFAFF; color: #333333}"));
    const QString boxStyle = QStringLiteral(
        "QCheckBox {color: white; font-size: 12px}"
        "QCheckBox::indicator {width: 14px; height: 14px}"
        "QCheckBox::indicator:unchecked {image: url(:/TRVDesktop/Resources/Images/Login/checkbox.png)}"
        "QCheckBox::indicator:checked {image: url(:/TRVDesktop/Resources/Images/Login/checkbox_select.png)}");
    mKeepPasswordCheckBox->setStyleSheet(boxStyle);
    mAutoLoginCheckBox->setStyleSheet(boxStyle);
    mLoginButton->setStyleSheet(QStringLiteral(
        "QPushButton {border: none; border-radius: 5px; font-size: 14px; background: #45D87C; color: #FFFFFF}"
        "QPushButton:hover {background: #26B75C}"
        "QPushButton:disabled {color: #CAF4DB}"));
}

void ALoginDialog::init()
{
    setTitleBarHeight(-1);
    applyStyles();

    // The rotation starts on picture 0; the timer itself is only started in showEvent.
    mSpreadIndex = 0;
    mSpreadTimer.setInterval(SPREAD_INTERVAL_MS);
    showSpread(0);
    mDotWidget->setDotNumber(SPREAD_COUNT);
    connect(&mSpreadTimer, SIGNAL(timeout()), this, SLOT(slotSpreadTimerTriggered()));

    // Hides the placeholder warning; a caller's reason is set later through setWarning.
    setWarning(QString());

    mRememberedUserName = AConfiguration::getCurrentUserName();
    mKeepPassword = AConfiguration::getValue(AConfiguration::keepPassword(), false).toBool();
    // The saved automatic-login setting only ticks the box here; whether this dialog logs in by
    // itself is decided by the caller through setAutoLogin.
    const bool autoLogin = AConfiguration::getValue(AConfiguration::autoLogin(), false).toBool();
    // The remembered password is read from the keyring once the dialog is up.

    mUserComboBox->lineEdit()->setPlaceholderText(QStringLiteral("手机号/邮箱/用户名"));
    // The remembered name is shown and selected so typing replaces it; its password arrives later
    // in slotReadRememberedPassword.
    mUserComboBox->setEditText(mRememberedUserName);
    mUserComboBox->lineEdit()->selectAll();
    mUserComboBox->addItems(AConfiguration::getRecentUserNames());

    mPasswordLineEdit->setPlaceholderText(QStringLiteral("请输入您的密码"));
    mKeepPasswordCheckBox->setChecked(mKeepPassword);
    mAutoLoginCheckBox->setChecked(autoLogin);

    mForgetLabel->setLink(pageOf(ServiceConfig::Host::Account, "/forgetInit"));
    mRegisterLabel->setStyleInfo(QStringLiteral("white"), QStringLiteral("14px"));
    mRegisterLabel->setLink(pageOf(ServiceConfig::Host::Collaboration, "/workspace/signup"));

    // Single shot: the delay is counted once, and slotAutoLoginDelayPassed sets a flag that stays
    // set.
    mAutoLoginTimer.setSingleShot(true);
    mAutoLoginTimer.setInterval(AUTO_LOGIN_DELAY_MS);
    connect(&mAutoLoginTimer, SIGNAL(timeout()), this, SLOT(slotAutoLoginDelayPassed()));

    connect(mSysMinimizeButton, SIGNAL(clicked()), this, SLOT(showMinimized()));
    connect(mSysCloseButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(mUserComboBox->lineEdit(), SIGNAL(textChanged(const QString&)), this,
            SLOT(slotUserNameChanged(const QString&)));
    connect(mKeepPasswordCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotToggleKeepPassword(bool)));
    connect(mAutoLoginCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotToggleAutoLogin(bool)));
    connect(mForgetLabel, SIGNAL(linkActivated(const QString&)), this, SLOT(slotForgetPassword(const QString&)));
    connect(mLoginButton, SIGNAL(clicked()), this, SLOT(slotLogin()));
    connect(mRegisterLabel, SIGNAL(linkActivated(const QString&)), this, SLOT(slotRegister(const QString&)));
    // Without a world no login answer can arrive, and login refuses to start a request.
    if (mWorld)
        connect(mWorld, SIGNAL(loginDone(int)), this, SLOT(slotLoginFinished(int)));
    // The application's version manager is the default; a later setVersionManager call replaces
    // it.
    if (TRVApplication* application = TRVApplication::instance())
        setVersionManager(application->getVersionManager());
}

void ALoginDialog::setVersionManager(TRVVersionManager* manager)
{
    // The old manager is disconnected first, so a replaced manager's answers no longer mark this
    // dialog's check as answered; a destroyed one leaves the QPointer null and is skipped.
    if (mVersionManager)
        disconnect(mVersionManager, SIGNAL(versionAvailable(bool, const QString&, bool)), this,
                   SLOT(slotCheckVersionAvailable(bool, const QString&, bool)));
    mVersionManager = manager;
    if (mVersionManager)
        connect(mVersionManager, SIGNAL(versionAvailable(bool, const QString&, bool)), this,
                SLOT(slotCheckVersionAvailable(bool, const QString&, bool)));
}

// Each show restarts the rotation and, with version checking on, starts a fresh check whose answer
// waitForVersionAnswer may wait for.
void ALoginDialog::showEvent(QShowEvent* event)
{
    ZDialog::showEvent(event);
    mSpreadTimer.start();
    if (mCheckVersion && mVersionManager) {
        mVersionAnswered = false;
        mVersionManager->checkNewVersion();
    }
    // Queued, so the keyring is asked only after the dialog is on screen; the two flags keep
    // repeated shows from queueing a second read.
    if (!mPasswordRead && !mPasswordReadQueued) {
        mPasswordReadQueued = true;
        QMetaObject::invokeMethod(this, "slotReadRememberedPassword", Qt::QueuedConnection);
    }
    // The timer is started at most once per dialog: not while it runs, and not after its delay has
    // already passed.
    if (mAutoLogin && !mAutoLoginDone && !mAutoLoginTimer.isActive() && !mAutoLoginDelayPassed)
        mAutoLoginTimer.start();
}

void ALoginDialog::slotReadRememberedPassword()
{
    // Cleared first, so a read cut short by the dialog going away can be queued again by a later
    // show.
    mPasswordReadQueued = false;
    if (mPasswordRead)
        return;
    // The keyring call may run events; if the dialog was destroyed meanwhile, nothing here may be
    // touched.
    const QPointer<ALoginDialog> self(this);
    bool reached = true;
    // With keep-password off the keyring is not asked, reached stays true and the password is
    // empty.
    const QString password = mKeepPassword ? AConfiguration::getCurrentUserPassword(&reached) : QString();
    if (!self)
        return;
    mPasswordRead = true;
    mRememberedPassword = password;
    if (mKeepPassword && (!reached || password.isEmpty())) {
        // The flag says a password was kept, but there is none to be had (no keyring on
        // this desktop, or it refused): the boxes say what is true, and why, once.
        mKeepPassword = false;
        mAutoLogin = false;
        // Unticking this box also unticks automatic login through slotToggleKeepPassword, which
        // init connected.
        mKeepPasswordCheckBox->setChecked(false);
        AConfiguration::setValue(AConfiguration::keepPassword(), false);
        AConfiguration::setValue(AConfiguration::autoLogin(), false);
        // reached false means the keyring could not be used at all; reached true with an empty
        // password means none was stored.
        const QString keyring = reached ? QStringLiteral("未能记住密码，请重新输入")
                                        : QStringLiteral("系统密钥环不可用，未能记住密码");
        // A reason given before the read (the session that ended) matters more: it stays
        // first, and the keyring's word follows it.
        const QString shown = mWarningContainer->isHidden() ? QString() : mWarningLabel->text();
        setWarning(shown.isEmpty() ? keyring : shown + QLatin1Char('\n') + keyring);
    }
    // Only when the name shown is still the remembered one, and nothing was typed.
    if (mUserComboBox->currentText() == mRememberedUserName && mPasswordLineEdit->text().isEmpty())
        mPasswordLineEdit->setText(mRememberedPassword);
    // The read is one of the two conditions the automatic login waits for; the other is the delay.
    startAutoLoginWhenReady();
}

void ALoginDialog::slotAutoLoginDelayPassed()
{
    mAutoLoginDelayPassed = true;
    startAutoLoginWhenReady();
}

void ALoginDialog::startAutoLoginWhenReady()
{
    // A dialog closed meanwhile (during the keyring's answer, say) logs nobody in.
    if (!mAutoLogin || mAutoLoginDone || !mAutoLoginDelayPassed || !mPasswordRead || !isVisible())
        return;
    // Marked before slotLogin, so a login that fails or is refused never starts by itself again in
    // this dialog.
    mAutoLoginDone = true;
    slotLogin();
}

void ALoginDialog::setWarning(const QString& text)
{
    // Empty text hides the whole bar but leaves the old text in the label, which is why
    // slotReadRememberedPassword checks isHidden before reusing that text.
    if (text.isEmpty()) {
        mWarningContainer->hide();
        return;
    }
    mWarningLabel->setText(text);
    mWarningContainer->show();
}

void ALoginDialog::slotLogin()
{
    // A second click, Return or the automatic login while an attempt runs is ignored here.
    if (mLoginInProgress)
        return;
    const QString userName = mUserComboBox->currentText();
    const QString password = mPasswordLineEdit->text();
    // Empty fields are refused before anything is saved, and the button stays enabled.
    if (userName.isEmpty()) {
        setWarning(QStringLiteral("账号不能为空，请输入"));
        return;
    }
    if (password.isEmpty()) {
        setWarning(QStringLiteral("密码不能为空，请输入"));
        return;
    }
    // From here until the answer, further clicks, Return and the automatic login wait.
    mLoginInProgress = true;
    mLoginButton->setEnabled(false);
    const QPointer<ALoginDialog> self(this);

    // The name and the keep-password choice are saved at every attempt, even one that later fails.
    const bool keepPassword = mKeepPasswordCheckBox->isChecked();
    AConfiguration::setCurrentUserName(userName);
    AConfiguration::setValue(AConfiguration::keepPassword(), keepPassword);
    // The keyring is asked in a nested loop; the dialog may have gone meanwhile. It holds
    // a password only while keep-password is on, so it is left alone when that was off
    // and stays off.
    if (keepPassword || mKeepPassword) {
        // With the box on, the typed password is passed; with it turned off after being on, an
        // empty string is passed instead.
        const bool stored = AConfiguration::setCurrentUserPassword(keepPassword ? password : QString());
        if (!self)
            return;
        mKeepPassword = keepPassword;
        // A refusal leaves the choice to tellPasswordNotKept; when the dialog is still visible
        // after its notice, the login goes on without a kept password.
        if (!stored && keepPassword && !tellPasswordNotKept(self)) {
            if (self)
                endLoginAttempt();
            return;
        }
    }
    // Automatic login is saved after the keyring step, which may have unticked its box.
    AConfiguration::setValue(AConfiguration::autoLogin(), mAutoLoginCheckBox->isChecked());
    // The name used goes first, then the other listed names in order without duplicates: with
    // items "b", "a" and a login as "a", the list saved is "a", "b".
    QStringList recent{userName};
    for (int i = 0; i < mUserComboBox->count(); ++i) {
        const QString item = mUserComboBox->itemText(i);
        if (!recent.contains(item, Qt::CaseSensitive))
            recent.append(item);
    }
    AConfiguration::setRecentUserNames(recent);

    // login returns false when it sent no request; the button is restored unless the dialog is
    // gone.
    if (!login(userName, password) && self)
        endLoginAttempt();
}

bool ALoginDialog::tellPasswordNotKept(const QPointer<ALoginDialog>& self)
{
    // Nothing was kept: the boxes and the settings say so, so that the next start neither
    // promises a password nor tells the same news again.
    mKeepPassword = false;
    mKeepPasswordCheckBox->setChecked(false);
    mAutoLoginCheckBox->setChecked(false);
    // Only the keep-password setting is written here; when the login goes on, slotLogin writes the
    // automatic-login setting afterwards from the now unticked box.
    AConfiguration::setValue(AConfiguration::keepPassword(), false);
    TRVStudio::AWarningDialog::information(QStringLiteral("记住密码"), passwordNotKeptText(), this, QString());
    // The notice runs a nested loop; the dialog may have gone meanwhile.
    return self && isVisible();
}

QString ALoginDialog::passwordNotKeptText()
{
    return QStringLiteral("系统密钥环不可用，未能记住密码。\n本次照常登录，下次登录时请重新输入密码。");
}

bool ALoginDialog::waitForVersionAnswer()
{
    // No wait when the answer already came, when there is no manager, or when it is not checking
    // at the moment.
    if (mVersionAnswered || !mVersionManager || !mVersionManager->isChecking())
        return true;
    const QPointer<ALoginDialog> self(this);
    // The loop ends on the version answer, on the manager's destruction, or on the dialog
    // finishing or being destroyed, so it cannot outlive either side.
    QEventLoop loop;
    connect(mVersionManager, SIGNAL(versionAvailable(bool, const QString&, bool)), &loop, SLOT(quit()));
    connect(mVersionManager, SIGNAL(destroyed()), &loop, SLOT(quit()));
    connect(this, SIGNAL(finished(int)), &loop, SLOT(quit()));
    connect(this, SIGNAL(destroyed()), &loop, SLOT(quit()));
    loop.exec();
    // A dialog closed meanwhile logs nobody in.
    return self && isVisible();
}

bool ALoginDialog::login(const QString& userName, const QString& password)
{
    const QPointer<ALoginDialog> self(this);
    // Only a dialog with version checking on consults the manager; when runUpdateDialog returns
    // true, the login is dropped and false returned.
    if (mCheckVersion) {
        if (!waitForVersionAnswer())
            return false;
        if (mVersionManager && mVersionManager->runUpdateDialog(this))
            return false;
        if (!self || !isVisible())
            return false;
    }
    // No cloud manager means no request; the caller restores the button.
    if (!mWorld || !mWorld->getZCloudManager())
        return false;
    // Set here too, because login is public and may be called without going through slotLogin.
    mLoginInProgress = true;
    mLoginButton->setText(QString::fromUtf8(kLoggingInText));
    mLoginButton->setEnabled(false);
    setWarning(QString());
    // Lets the new caption and the disabled button paint before the request; those events may
    // close the dialog, hence the check after.
    QCoreApplication::processEvents();
    if (!self || !isVisible())
        return false;
    mWorld->login(userName, password);
    // True means a request went out; its answer comes back through the world's loginDone to
    // slotLoginFinished.
    return true;
}

void ALoginDialog::endLoginAttempt()
{
    mLoginInProgress = false;
    mLoginButton->setText(QString::fromUtf8(kLoginText));
    mLoginButton->setEnabled(true);
}

void ALoginDialog::slotLoginFinished(int status)
{
    // Answers that arrive while no attempt of this dialog runs are ignored.
    if (!mLoginInProgress)
        return;
    // Status 0 accepts the dialog; 2 shows the wrong account or password text, any other nonzero
    // status shows the network text, and either way the form becomes usable again.
    if (status == 0) {
        mLoginInProgress = false;
        accept();
        return;
    }
    setWarning(status == 2 ? QStringLiteral("账号或密码不正确，请重新输入")
                           : QStringLiteral("网络错误，请确认网络正常后重试"));
    endLoginAttempt();
}

void ALoginDialog::slotUserNameChanged(const QString& text)
{
    // Picking or typing the remembered name brings its password back; any other name empties the
    // field, so a kept password never goes with another name.
    if (text == mRememberedUserName)
        mPasswordLineEdit->setText(mRememberedPassword);
    else
        mPasswordLineEdit->clear();
}

void ALoginDialog::slotToggleKeepPassword(bool on)
{
    // Automatic login needs a kept password: unticking keep-password unticks it, and ticking
    // automatic login ticks keep-password.
    if (!on && mAutoLoginCheckBox->isChecked())
        mAutoLoginCheckBox->setChecked(false);
}

void ALoginDialog::slotToggleAutoLogin(bool on)
{
    if (on && !mKeepPasswordCheckBox->isChecked())
        mKeepPasswordCheckBox->setChecked(true);
}

void ALoginDialog::slotForgetPassword(const QString& link)
{
    // The link is the address init set on the label.
    TRVStudio::Util::FileUtil::openWebPage(QUrl(link), this);
}

void ALoginDialog::slotRegister(const QString& link)
{
    TRVStudio::Util::FileUtil::openWebPage(QUrl(link), this);
}

void ALoginDialog::slotSpreadTimerTriggered()
{
    // Driven by mSpreadTimer every SPREAD_INTERVAL_MS.
    showSpread(mSpreadIndex + 1);
}

void ALoginDialog::slotCheckVersionAvailable(bool, const QString&, bool)
{
    // Only records that an answer came, which ends any wait in waitForVersionAnswer without a new
    // one.
    mVersionAnswered = true;
}

void ALoginDialog::showSpread(int index)
{
    // Wraps the index: after picture 3 the next call gives 4 % 4 = 0, so pictures spread0 to
    // spread3 repeat, and the dots follow the same index.
    mSpreadIndex = index % SPREAD_COUNT;
    mSpreadContainer->setStyleSheet(
        QStringLiteral("background-image: url(:/TRVDesktop/Resources/Images/Login/spread%1.png)").arg(mSpreadIndex));
    mDotWidget->setActiveIndex(mSpreadIndex);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
