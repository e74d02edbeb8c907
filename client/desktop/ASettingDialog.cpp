/*
 * Builds and runs the settings dialog: a column of three tab buttons on the left picks one of
 * three pages in a stacked widget (general, sync, about). The constructor's order matters:
 * setupForm creates every widget, applyStyles styles them, and the init functions load current
 * values before they connect signals, so loading never fires a slot. No apply step exists; each
 * change is written at once to AConfiguration, the ASyncManager reached through the main window,
 * or the version manager. Sync start and finish signals, and the asynchronous version check
 * result, update the pages after the dialog has opened.
 */
#include "ASettingDialog.h"

#include "AMainWindow.h"
#include "SyncWorkspaceModel.h"
#include "TRVApplication.h"
#include "TRVStartupParameters.h"
#include "TRVVersionManager.h"

#include <AConfiguration.h>
#include <BZCloudManager.h>
#include <MUser.h>
#include <MUserBrief.h>
#include <MWorkspace.h>
#include <Sync/ASyncManager.h>
#include <Widgets/ZButtons.h>
#include <Widgets/ZLabels.h>
#include <Widgets/ZSysButtons.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVController::BZCloudManager;
using TRVStudio::AConfiguration;
using TRVStudio::ASyncManager;
using TRVStudio::ZButton;
using TRVStudio::ZCheckBox;
using TRVStudio::ZHighlightButton;
using TRVStudio::ZLinkLabel;
using TRVStudio::ZSysCloseButton;

namespace {

// A process-wide slot for a replacement folder picker, shared by every dialog. It starts empty and
// is filled only through setFolderChooser.
ASettingDialog::FolderChooser& folderChooser()
{
    static ASettingDialog::FolderChooser chooser;
    return chooser;
}

// Calls the installed picker when one is set, otherwise the native directory dialog opened at
// start; a cancelled native dialog gives an empty string, which callers treat as no choice.
QString chooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    if (folderChooser())
        return folderChooser()(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

// Each label made here is also added to labels, so applyStyles can give all of them one style,
// including the grey text they show when disabled.
QLabel* pageLabel(const char* name, const QString& text, QWidget* parent, QList<QLabel*>& labels)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    labels.append(label);
    return label;
}

// A fixed 16x16 widget whose style sheet paints the info image; it is used in both version result
// rows.
QWidget* infoIcon(const char* name, QWidget* parent)
{
    auto* icon = new QWidget(parent);
    icon->setObjectName(QLatin1String(name));
    icon->setFixedSize(16, 16);
    icon->setStyleSheet(QStringLiteral("background-image: url(:/TRVDesktop/Resources/Images/General/Tip/info.png);"));
    return icon;
}

// slotCheckVersionFinished puts one of these two texts into the latest-version row: the second
// only when the last check failed, the first otherwise.
const char* const kLatestVersionText = "当前版本已是最新版本";
const char* const kCheckFailedText = "网络错误，请确认网络正常后重试";

} // namespace

// qobject_cast gives null when mainWindow is not an AMainWindow; syncManager, cloudManager and the
// cache button then all fall back to doing nothing. The init functions run after applyStyles and
// before the connections below.
ASettingDialog::ASettingDialog(QWidget* mainWindow, QWidget* parent)
    : ZDialog(parent)
    , mMainWindow(qobject_cast<AMainWindow*>(mainWindow))
{
    setupForm();
    setTitle(QStringLiteral("设置"));
    applyStyles();
    initGeneralPage();
    initSyncPage();
    initAboutPage();
    // The first page added to the stack is current, so normally only the general tab needs
    // ticking; either branch ends with page 0 shown and its tab ticked.
    if (mContentStackedWidget->currentIndex() != 0)
        showPage(0);
    else
        mGeneralTabButton->setChecked(true);
    // The close button only closes the dialog; settings are already saved when each control
    // changes.
    connect(mSysCloseButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(mGeneralTabButton, SIGNAL(clicked()), this, SLOT(slotGeneralTabButtonClicked()));
    connect(mSyncTabButton, SIGNAL(clicked()), this, SLOT(slotSyncTabButtonClicked()));
    connect(mAboutTabButton, SIGNAL(clicked()), this, SLOT(slotAboutTabButtonClicked()));
}

// The model is created without a parent in initSyncPage, and setModel does not give the list view
// ownership, so the dialog deletes it here.
ASettingDialog::~ASettingDialog()
{
    delete mWorkspaceModel;
    mWorkspaceModel = nullptr;
}

// Replaces the picker for every dialog in the process; passing an empty chooser brings back the
// native dialog.
void ASettingDialog::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

// Pads the hour to two digits, e.g. 7 gives "07:00" and 23 gives "23:00"; the combo box index
// therefore equals the hour.
QString ASettingDialog::hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// Null when the dialog was not given an AMainWindow; every caller checks for this.
ASyncManager* ASettingDialog::syncManager() const
{
    return mMainWindow ? mMainWindow->getSyncManager() : nullptr;
}

BZCloudManager* ASettingDialog::cloudManager() const
{
    return mMainWindow ? mMainWindow->getCloudManager() : nullptr;
}

// Taken from the application singleton, so it is null when no TRVApplication exists.
TRVVersionManager* ASettingDialog::versionManager() const
{
    TRVApplication* application = TRVApplication::instance();
    return application ? application->getVersionManager() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Form

void ASettingDialog::setupForm()
{
    // The 1 px outer margins leave a thin frame around the contents of the frameless dialog.
    setObjectName(QStringLiteral("ASettingDialog"));
    resize(460, 380);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_12"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);
    // The expanding spacer pushes the 12x12 close button to the right edge of the top row.
    auto* topRow = new QHBoxLayout();
    topRow->setContentsMargins(0, 9, 10, 9);
    topRow->addItem(new QSpacerItem(40, 12, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSysCloseButton = new ZSysCloseButton(this);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    mSysCloseButton->setFixedSize(12, 12);
    topRow->addWidget(mSysCloseButton);
    outer->addLayout(topRow);

    auto* body = new QHBoxLayout();
    body->setObjectName(QStringLiteral("horizontalLayout"));
    body->setSpacing(0);
    // The tab buttons are checkable but not in a button group, so showPage and the three tab slots
    // keep exactly one of them ticked.
    mTabContainer = new QWidget(this);
    mTabContainer->setObjectName(QStringLiteral("tabContainer"));
    mTabContainer->setFixedWidth(80);
    auto* tabs = new QVBoxLayout(mTabContainer);
    tabs->setSpacing(0);
    tabs->setContentsMargins(0, 0, 0, 0);
    const auto tabButton = [this, tabs](const char* name, const QString& text) {
        auto* button = new QPushButton(text, mTabContainer);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setFixedHeight(30);
        button->setFlat(true);
        tabs->addWidget(button);
        return button;
    };
    mGeneralTabButton = tabButton("generalTabButton", QStringLiteral("基本设置"));
    mSyncTabButton = tabButton("syncTabButton", QStringLiteral("同步到本地"));
    mAboutTabButton = tabButton("aboutTabButton", QStringLiteral("关于"));
    tabs->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    body->addWidget(mTabContainer);

    // The order of addWidget fixes the page indices 0, 1 and 2 that showPage and the tab slots
    // rely on.
    mContentStackedWidget = new QStackedWidget(this);
    mContentStackedWidget->setObjectName(QStringLiteral("contentStackedWidget"));
    mContentStackedWidget->addWidget(setupGeneralPage());
    mContentStackedWidget->addWidget(setupSyncPage());
    mContentStackedWidget->addWidget(setupAboutPage());
    body->addWidget(mContentStackedWidget);
    outer->addLayout(body);
}

QWidget* ASettingDialog::setupGeneralPage()
{
    // The page is created without a parent; addWidget on the stack reparents it.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 0);
    layout->addWidget(pageLabel("label", QStringLiteral("基本设置："), page, mPageLabels));
    mGenAutoRunCheckBox = new ZCheckBox(QStringLiteral("开机自动运行"), page);
    mGenAutoRunCheckBox->setObjectName(QStringLiteral("genAutoRunCheckBox"));
    layout->addWidget(mGenAutoRunCheckBox);
    mGenMinSystemTrayCheckBox = new ZCheckBox(QStringLiteral("关闭时到系统托盘"), page);
    mGenMinSystemTrayCheckBox->setObjectName(QStringLiteral("genMinSystemTrayCheckBox"));
    layout->addWidget(mGenMinSystemTrayCheckBox);
    // A plain horizontal line; applyStyles sets its colour.
    mGenSepLine = new QFrame(page);
    mGenSepLine->setObjectName(QStringLiteral("genSepLine"));
    mGenSepLine->setFrameShape(QFrame::HLine);
    mGenSepLine->setFrameShadow(QFrame::Plain);
    layout->addWidget(mGenSepLine);
    layout->addWidget(pageLabel("label_2", QStringLiteral("本地缓存："), page, mPageLabels));
    layout->addWidget(pageLabel("label_3", QStringLiteral("清除缓存可有效节约磁盘空间"), page, mPageLabels));
    mGenClearCacheButton = new ZHighlightButton(QStringLiteral("立即清除"), page);
    mGenClearCacheButton->setObjectName(QStringLiteral("genClearCacheButton"));
    mGenClearCacheButton->setFixedSize(120, 30);
    layout->addWidget(mGenClearCacheButton);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

QWidget* ASettingDialog::setupSyncPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page_2"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 0);

    // This container groups the controls that setSyncState disables during a run. The instant
    // button and the last-time label sit outside it, so a run can still be stopped.
    mSyncSettingContainer = new QWidget(page);
    mSyncSettingContainer->setObjectName(QStringLiteral("syncSettingContainer"));
    auto* settings = new QVBoxLayout(mSyncSettingContainer);
    settings->setSpacing(20);
    settings->setContentsMargins(0, 0, 0, 0);

    auto* listColumn = new QVBoxLayout();
    listColumn->setSpacing(8);
    listColumn->addWidget(pageLabel("label_4", QStringLiteral("选择要同步的工作空间"), mSyncSettingContainer,
                                    mPageLabels));
    mSyncWorkspaceListView = new QListView(mSyncSettingContainer);
    mSyncWorkspaceListView->setObjectName(QStringLiteral("syncWorkspaceListView"));
    mSyncWorkspaceListView->setFixedSize(340, 100);
    // Items can only be ticked, never renamed.
    mSyncWorkspaceListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listColumn->addWidget(mSyncWorkspaceListView);
    settings->addLayout(listColumn);

    auto* folderColumn = new QVBoxLayout();
    folderColumn->setSpacing(8);
    folderColumn->addWidget(pageLabel("label_5", QStringLiteral("选择本地文件夹："), mSyncSettingContainer,
                                      mPageLabels));
    auto* folderRow = new QHBoxLayout();
    folderRow->setSpacing(10);
    // Read-only, so a folder only arrives through the browse button. initSyncPage always replaces
    // this initial text through showSyncDirectory.
    mSyncDirLineEdit = new QLineEdit(QStringLiteral("D:\\"), mSyncSettingContainer);
    mSyncDirLineEdit->setObjectName(QStringLiteral("syncDirLineEdit"));
    mSyncDirLineEdit->setReadOnly(true);
    mSyncDirLineEdit->setFixedSize(220, 30);
    folderRow->addWidget(mSyncDirLineEdit);
    mSyncDirBrowseButton = new ZButton(QStringLiteral("浏览"), mSyncSettingContainer);
    mSyncDirBrowseButton->setObjectName(QStringLiteral("syncDirBrowseButton"));
    mSyncDirBrowseButton->setFixedSize(50, 30);
    folderRow->addWidget(mSyncDirBrowseButton);
    folderRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    folderColumn->addLayout(folderRow);
    settings->addLayout(folderColumn);

    auto* dailyRow = new QHBoxLayout();
    dailyRow->setSpacing(6);
    // The box has no text of its own; the labels and combo box after it on the same row read as
    // its caption.
    mSyncAutoCheckBox = new ZCheckBox(mSyncSettingContainer);
    mSyncAutoCheckBox->setObjectName(QStringLiteral("syncAutoCheckBox"));
    dailyRow->addWidget(mSyncAutoCheckBox);
    mSyncDialyLabel = pageLabel("syncDialyLabel", QStringLiteral("每日"), mSyncSettingContainer, mPageLabels);
    dailyRow->addWidget(mSyncDialyLabel);
    mSyncDailyComboBox = new QComboBox(mSyncSettingContainer);
    mSyncDailyComboBox->setObjectName(QStringLiteral("syncDailyComboBox"));
    mSyncDailyComboBox->setFixedSize(80, 20);
    dailyRow->addWidget(mSyncDailyComboBox);
    mSyncDailyAutoLabel = pageLabel("syncDailyAutoLabel", QStringLiteral("自动同步"), mSyncSettingContainer, mPageLabels);
    dailyRow->addWidget(mSyncDailyAutoLabel);
    dailyRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    settings->addLayout(dailyRow);
    layout->addWidget(mSyncSettingContainer);

    auto* instantRow = new QHBoxLayout();
    instantRow->setSpacing(15);
    // Checkable so that checked means running: applyStyles colours the checked state differently,
    // and setSyncState keeps the check in step with the scheduler.
    mSyncInstantButton = new QPushButton(QStringLiteral("立即同步"), page);
    mSyncInstantButton->setObjectName(QStringLiteral("syncInstantButton"));
    mSyncInstantButton->setCheckable(true);
    mSyncInstantButton->setFixedSize(120, 30);
    instantRow->addWidget(mSyncInstantButton);
    mSyncLastTimeLabel = new QLabel(QStringLiteral("上次同步：-"), page);
    mSyncLastTimeLabel->setObjectName(QStringLiteral("syncLastTimeLabel"));
    instantRow->addWidget(mSyncLastTimeLabel);
    instantRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(instantRow);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

QWidget* ASettingDialog::setupAboutPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page_3"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(15);
    layout->setContentsMargins(0, 65, 0, 0);
    auto* logoRow = new QHBoxLayout();
    mAboutLogoIcon = new QWidget(page);
    mAboutLogoIcon->setObjectName(QStringLiteral("aboutLogoIcon"));
    mAboutLogoIcon->setFixedSize(70, 70);
    mAboutLogoIcon->setStyleSheet(
        QStringLiteral("background-image: url(:/TRVDesktop/Resources/Images/App/logo.png);"));
    logoRow->addWidget(mAboutLogoIcon);
    layout->addLayout(logoRow);
    // initAboutPage replaces this text with the text built from CURRENT_VERSION.
    mVersionLabel = new QLabel(QStringLiteral("V2.0"), page);
    mVersionLabel->setObjectName(QStringLiteral("versionLabel"));
    mVersionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(mVersionLabel);
    auto* buttonRow = new QHBoxLayout();
    mCheckVersionButton = new ZHighlightButton(QStringLiteral("检查最新版本"), page);
    mCheckVersionButton->setObjectName(QStringLiteral("checkVersionButton"));
    mCheckVersionButton->setFixedSize(120, 30);
    buttonRow->addWidget(mCheckVersionButton);
    layout->addLayout(buttonRow);

    // Hidden until the first check result arrives; it holds two rows, of which
    // slotCheckVersionFinished shows exactly one.
    mVersionResultContainer = new QWidget(page);
    mVersionResultContainer->setObjectName(QStringLiteral("versionResultContainer"));
    auto* results = new QVBoxLayout(mVersionResultContainer);
    results->setContentsMargins(0, 0, 0, 0);
    mLatestVersionContainer = new QWidget(mVersionResultContainer);
    mLatestVersionContainer->setObjectName(QStringLiteral("latestVersionContainer"));
    auto* latestRow = new QHBoxLayout(mLatestVersionContainer);
    latestRow->setContentsMargins(0, 0, 0, 0);
    latestRow->addItem(new QSpacerItem(40, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    latestRow->addWidget(infoIcon("latestVersionIcon", mLatestVersionContainer));
    mLatestVersionLabel = new QLabel(QString::fromUtf8(kLatestVersionText), mLatestVersionContainer);
    mLatestVersionLabel->setObjectName(QStringLiteral("latestVersionLabel"));
    latestRow->addWidget(mLatestVersionLabel);
    latestRow->addItem(new QSpacerItem(40, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    results->addWidget(mLatestVersionContainer);
    mOldVersionContainer = new QWidget(mVersionResultContainer);
    mOldVersionContainer->setObjectName(QStringLiteral("oldVersionContainer"));
    auto* oldRow = new QHBoxLayout(mOldVersionContainer);
    oldRow->setContentsMargins(0, 0, 0, 0);
    oldRow->setSpacing(4);
    oldRow->addItem(new QSpacerItem(40, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    oldRow->addWidget(infoIcon("updateVersionIcon", mOldVersionContainer));
    mUpdateVersionPrompt = new QLabel(QStringLiteral("检测到新版本，"), mOldVersionContainer);
    mUpdateVersionPrompt->setObjectName(QStringLiteral("updateVersionPrompt"));
    oldRow->addWidget(mUpdateVersionPrompt);
    mUpdateVersionLabel = new ZLinkLabel(QStringLiteral("立即更新"), mOldVersionContainer);
    mUpdateVersionLabel->setObjectName(QStringLiteral("updateVersionLabel"));
    oldRow->addWidget(mUpdateVersionLabel);
    oldRow->addItem(new QSpacerItem(40, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
    results->addWidget(mOldVersionContainer);
    layout->addWidget(mVersionResultContainer);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

// Must run after setupForm, since it reaches every widget and every label collected in mPageLabels
// there.
void ASettingDialog::applyStyles()
{
    mTabContainer->setStyleSheet(QStringLiteral(
        "QWidget {background: #EEEEEE}"
        "QPushButton {border: none; text-align: left; padding-left: 10px; color: #666666; background: #EEEEEE}"
        "QPushButton:hover {background: #F8F8F8; color: #333333}"
        "QPushButton:checked {background: white; color: #333333}"));
    // The disabled colour is what greys the daily labels when setDailyControlsEnabled turns them
    // off.
    for (QLabel* label : mPageLabels)
        label->setStyleSheet(QStringLiteral("QLabel {color: #333333} QLabel:disabled {color: #CCCCCC}"));
    mGenSepLine->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    mSyncDailyComboBox->setStyleSheet(QStringLiteral(
        "QComboBox {border: 1px solid #DDDDDD; font-size: 12px; background: white; padding-left: 4px}"
        "QComboBox::drop-down {border: none; width: 16px}"
        "QComboBox::down-arrow {image: url(:/TRVDesktop/Resources/Images/General/Widget/combo_extend.png)}"
        "QComboBox::down-arrow:on {image: url(:/TRVDesktop/Resources/Images/General/Widget/combo_collapse.png)}"
        "QComboBox QAbstractItemView::item {height: 20px}"));
    // The checked states give the running look that setSyncState switches on; the disabled state
    // is used when no workspace is ticked.
    mSyncInstantButton->setStyleSheet(QStringLiteral(
        "QPushButton {background: #45D87C; border: 1px solid #2BCA66; border-radius: 5px; color: white;"
        " font-size: 14px}"
        "QPushButton:hover {background: #26B75C; border-color: #23A755}"
        "QPushButton:checked {background: #FFA54C; border-color: #FFA54C}"
        "QPushButton:checked:hover {background: #FF870F; border-color: #FF870F}"
        "QPushButton:disabled {background: #EEEEEE; border-color: #DDDDDD; color: #BBBBBB}"));
    mSyncLastTimeLabel->setStyleSheet(QStringLiteral("QLabel {color: #999999; font-size: 12px}"));
    mVersionLabel->setStyleSheet(QStringLiteral("QLabel {font-size: 14px}"));
    mLatestVersionLabel->setStyleSheet(QStringLiteral("QLabel {color: #999999}"));
    mUpdateVersionPrompt->setStyleSheet(QStringLiteral("QLabel {color: #999999}"));
}

// ---------------------------------------------------------------------------------------------
// Set-up of the pages

void ASettingDialog::initGeneralPage()
{
    // The auto-run box is hidden only when startup parameters exist and turn auto-run off; with no
    // application or no parameters it stays visible.
    TRVApplication* application = TRVApplication::instance();
    const TRVStartupParameters* parameters = application ? application->getStartupParameters() : nullptr;
    mGenAutoRunCheckBox->setVisible(!parameters || parameters->isAutoRunEnabled());
    // Reads the machine's current auto-run state rather than a stored setting, so the box matches
    // what is actually set up.
    mGenAutoRunCheckBox->setChecked(AConfiguration::isAutoRunOnMachine());
    mGenMinSystemTrayCheckBox->setChecked(
        AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool());
    // Connected after the values are set, so loading them does not write them straight back.
    connect(mGenAutoRunCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotAutoRunToggled(bool)));
    connect(mGenMinSystemTrayCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotMinSystemTrayToggled(bool)));
    connect(mGenClearCacheButton, SIGNAL(clicked()), this, SLOT(slotClearCacheButtonClicked()));
}

void ASettingDialog::initSyncPage()
{
    // Owned by the dialog and deleted in its destructor.
    mWorkspaceModel = new SyncWorkspaceModel();
    mSyncWorkspaceListView->setModel(mWorkspaceModel);
    updateSyncWorkspaceView();
    ASyncManager* scheduler = syncManager();
    // An empty folder is shown when there is no sync manager.
    showSyncDirectory(scheduler ? scheduler->getSyncPath() : QString());
    const bool autoSync = scheduler && scheduler->isAutoSync();
    mSyncAutoCheckBox->setChecked(autoSync);
    // The daily time controls are greyed whenever automatic sync is off.
    setDailyControlsEnabled(autoSync);
    // The style sheet's item height for the popup only takes effect with a QStyledItemDelegate, so
    // one is installed, owned by the combo box.
    mSyncDailyComboBox->setItemDelegate(new QStyledItemDelegate(mSyncDailyComboBox));
    // Twenty-four entries, where index n is hour n.
    for (int hour = 0; hour < 24; ++hour)
        mSyncDailyComboBox->addItem(hourText(hour));
    // The stored hour is clamped into range: 30 shows 23:00 and -1 shows 00:00. This runs before
    // currentIndexChanged is connected, so it does not call setDailySyncTime.
    mSyncDailyComboBox->setCurrentIndex(scheduler ? qBound(0, scheduler->getDailySyncTime(), 23) : 0);
    // Passing ok as true means an idle scheduler shows its last sync time instead of the failure
    // text.
    setSyncState(scheduler && scheduler->isSyncing(), true);

    // The list is rebuilt whenever the workspace query finishes; without a cloud manager it stays
    // as first filled.
    if (BZCloudManager* manager = cloudManager())
        connect(manager, SIGNAL(queryAllWorkspaceFinished(bool)), this, SLOT(updateSyncWorkspaceView()));
    connect(mWorkspaceModel, SIGNAL(workspaceToggled(const QString&, bool)), this,
            SLOT(slotSyncWorkspaceToggled(const QString&, bool)));
    connect(mSyncDirBrowseButton, SIGNAL(clicked()), this, SLOT(slotSyncDirBrowseButtonClicked()));
    connect(mSyncAutoCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotSyncAutoToggled(bool)));
    connect(mSyncDailyComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(slotSyncAutoTimeChanged(int)));
    connect(mSyncInstantButton, SIGNAL(clicked()), this, SLOT(slotSyncInstantButtonClicked()));
    // A click makes that workspace the scheduler's current one, which the browse button then
    // changes.
    connect(mSyncWorkspaceListView, SIGNAL(clicked(QModelIndex)), this, SLOT(slotWorkspaceItemClicked(QModelIndex)));
    // Without a scheduler the page never follows runs and keeps the state set just above.
    if (scheduler) {
        connect(scheduler, SIGNAL(syncStarted()), this, SLOT(slotSyncStarted()));
        connect(scheduler, SIGNAL(syncFinished(bool)), this, SLOT(slotSyncFinished(bool)));
    }
}

void ASettingDialog::initAboutPage()
{
    TRVApplication* application = TRVApplication::instance();
    const TRVStartupParameters* parameters = application ? application->getStartupParameters() : nullptr;
    // The check button is hidden only when startup parameters exist and turn version checks off.
    mCheckVersionButton->setVisible(!parameters || parameters->isCheckVersionEnabled());
    mUpdateVersionLabel->setStyleInfo(QStringLiteral("#408CDF"), QStringLiteral("12px"));
    // The link text is never read: slotUpdateVersionClicked ignores its argument.
    mUpdateVersionLabel->setLink(QStringLiteral("update"));
    // Stays hidden until a check result arrives.
    mVersionResultContainer->hide();
    connect(mCheckVersionButton, SIGNAL(clicked()), this, SLOT(slotCheckVersionButtonClicked()));
    connect(mUpdateVersionLabel, SIGNAL(linkActivated(const QString&)), this,
            SLOT(slotUpdateVersionClicked(const QString&)));
    mVersionLabel->setText(QStringLiteral("CorvelaPC版\n当前版本 V") + TRVVersionManager::CURRENT_VERSION);
    // The result arrives later through versionAvailable; without a version manager the check
    // button does nothing.
    if (TRVVersionManager* manager = versionManager())
        connect(manager, SIGNAL(versionAvailable(bool, const QString&, bool)), this,
                SLOT(slotCheckVersionFinished(bool, const QString, bool)));
}

// ---------------------------------------------------------------------------------------------
// Tabs and the general page

void ASettingDialog::showPage(int page)
{
    // Ticks only the tab for page and unticks the other two before switching the stack.
    mGeneralTabButton->setChecked(page == 0);
    mSyncTabButton->setChecked(page == 1);
    mAboutTabButton->setChecked(page == 2);
    mContentStackedWidget->setCurrentIndex(page);
}

// Clicking an already ticked checkable button unticks it, so clicking the current tab only ticks
// it again; any other page goes through showPage.
void ASettingDialog::slotGeneralTabButtonClicked()
{
    if (mContentStackedWidget->currentIndex() == 0) {
        mGeneralTabButton->setChecked(true);
        return;
    }
    showPage(0);
}

void ASettingDialog::slotSyncTabButtonClicked()
{
    if (mContentStackedWidget->currentIndex() == 1) {
        mSyncTabButton->setChecked(true);
        return;
    }
    showPage(1);
}

void ASettingDialog::slotAboutTabButtonClicked()
{
    if (mContentStackedWidget->currentIndex() == 2) {
        mAboutTabButton->setChecked(true);
        return;
    }
    showPage(2);
}

// Takes effect at once on the machine, with no apply step.
void ASettingDialog::slotAutoRunToggled(bool on)
{
    AConfiguration::setAutoRunOnMachine(on);
}

void ASettingDialog::slotMinSystemTrayToggled(bool on)
{
    // Stored at once; nothing in this dialog reads it back until it is opened again.
    AConfiguration::setValue(AConfiguration::minimizeSystemTray(), on);
}

// Does nothing when the dialog has no main window.
void ASettingDialog::slotClearCacheButtonClicked()
{
    if (mMainWindow)
        mMainWindow->clearAllCaches();
}

// ---------------------------------------------------------------------------------------------
// Backup page

void ASettingDialog::updateSyncWorkspaceView()
{
    // Rebuilds the list from scratch. It lists only workspaces whose creator is the current user,
    // and with no manager or no user it stays empty, which disables the instant button. A
    // workspace is ticked when its id appears, matched case-sensitively, in the scheduler's list.
    // For example, a chosen list of a and c with the user's own workspaces a and b ticks a, leaves
    // b unticked and enables the button.
    mWorkspaceModel->clear();
    ASyncManager* scheduler = syncManager();
    const QStringList chosen = scheduler ? scheduler->getSyncWorkspaces() : QStringList();
    BZCloudManager* manager = cloudManager();
    QString userId;
    if (manager && manager->getCurrentUser())
        userId = manager->getCurrentUser()->getId();
    bool anyTicked = false;
    if (manager && !userId.isEmpty()) {
        for (TRVModel::MWorkspace* workspace : *manager->getWorkspaces()) {
            // Null entries and workspaces created by other users are skipped.
            if (!workspace || workspace->getCreator().getId() != userId)
                continue;
            auto* item = new QStandardItem(workspace->getName());
            item->setData(workspace->getId(), SyncWorkspaceModel::WorkspaceIdRole);
            item->setCheckable(true);
            item->setEditable(false);
            const bool ticked = chosen.contains(workspace->getId(), Qt::CaseSensitive);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            anyTicked = anyTicked || ticked;
            // The tick is set on the item before it joins the model: filling reports nothing.
            mWorkspaceModel->appendRow(item);
        }
    }
    // Ids in the scheduler's list that match no listed workspace do not count towards enabling the
    // button.
    mSyncInstantButton->setEnabled(anyTicked);
}

// Ignores which item changed and rebuilds the whole list from the rows in order, then replaces the
// scheduler's list. With rows a ticked, b unticked and c ticked, the result is a, c. Ids that were
// chosen but are not listed drop out. The button follows the rebuilt list even when there is no
// scheduler.
void ASettingDialog::slotSyncWorkspaceToggled(const QString&, bool)
{
    QStringList ticked;
    for (int row = 0; row < mWorkspaceModel->rowCount(); ++row) {
        const QStandardItem* item = mWorkspaceModel->item(row);
        if (item && item->checkState() == Qt::Checked)
            ticked.append(item->data(SyncWorkspaceModel::WorkspaceIdRole).toString());
    }
    if (ASyncManager* scheduler = syncManager())
        scheduler->setSyncWorkspaces(ticked);
    mSyncInstantButton->setEnabled(!ticked.isEmpty());
}

// getSyncPath answers for the scheduler's current workspace, so the workspace is selected first
// and its folder is read afterwards.
void ASettingDialog::slotWorkspaceItemClicked(QModelIndex index)
{
    const QStandardItem* item = mWorkspaceModel->item(index.row());
    ASyncManager* scheduler = syncManager();
    if (!item || !scheduler)
        return;
    scheduler->setCurrentSelectWorkspaceId(item->data(SyncWorkspaceModel::WorkspaceIdRole).toString());
    showSyncDirectory(scheduler->getSyncPath());
}

// Cursor at 0 keeps the start of a long path visible; the tooltip shows the whole of it.
void ASettingDialog::showSyncDirectory(const QString& folder)
{
    mSyncDirLineEdit->setText(folder);
    mSyncDirLineEdit->setCursorPosition(0);
    mSyncDirLineEdit->setToolTip(folder);
}

// The folder dialog runs its own event loop, during which this dialog can be deleted, so the
// QPointer is checked after it returns and after each message box. A choice is dropped when it was
// cancelled, when there is no scheduler, or when no workspace is selected.
void ASettingDialog::slotSyncDirBrowseButtonClicked()
{
    const QPointer<ASettingDialog> self(this);
    const QString folder = chooseFolder(this, QStringLiteral("选择文件夹"), mSyncDirLineEdit->text());
    if (!self)
        return;
    ASyncManager* scheduler = syncManager();
    if (folder.isEmpty() || !scheduler)
        return;
    const QString selected = scheduler->getCurrentSelectWorkspaceId();
    if (selected.isEmpty())
        return;
    // Folders are told apart as the file system does: exactly, after cleaning.
    const QString cleaned = QDir::cleanPath(folder);
    // Reads every other listed workspace's folder by briefly making it the scheduler's current
    // one. For example, a chosen D:/Work/ matches a stored D:/Work, since both clean to the same
    // path. A match only warns: the loop goes on and the folder is still applied.
    for (int row = 0; row < mWorkspaceModel->rowCount(); ++row) {
        const QStandardItem* item = mWorkspaceModel->item(row);
        const QString id = item ? item->data(SyncWorkspaceModel::WorkspaceIdRole).toString() : QString();
        if (id.isEmpty() || id == selected)
            continue;
        scheduler->setCurrentSelectWorkspaceId(id);
        const QString other = scheduler->getSyncPath();
        if (!other.isEmpty() && QDir::cleanPath(other) == cleaned) {
            QMessageBox::about(nullptr, QStringLiteral("提示"),
                               QStringLiteral("当前路径与工作空间(") + item->text() + QStringLiteral(")的存储路径相同"));
            if (!self)
                return;
        }
    }
    // The loop above changed the scheduler's selection, so it is put back before the folder is
    // stored. The raw chosen folder, not the cleaned one, is shown and stored for the selected
    // workspace.
    scheduler->setCurrentSelectWorkspaceId(selected);
    showSyncDirectory(folder);
    scheduler->setSyncPath(folder);
    scheduler->addWorkspaceSyncPath(selected, folder);
}

// The two labels grey through the disabled style that applyStyles gave them.
void ASettingDialog::setDailyControlsEnabled(bool enabled)
{
    mSyncDialyLabel->setEnabled(enabled);
    mSyncDailyComboBox->setEnabled(enabled);
    mSyncDailyAutoLabel->setEnabled(enabled);
}

// Written to the scheduler at once; the daily time controls follow the box.
void ASettingDialog::slotSyncAutoToggled(bool on)
{
    if (ASyncManager* scheduler = syncManager())
        scheduler->setAutoSync(on);
    setDailyControlsEnabled(on);
}

// The index is the hour, following the order of the items built from hourText.
void ASettingDialog::slotSyncAutoTimeChanged(int index)
{
    if (ASyncManager* scheduler = syncManager())
        scheduler->setDailySyncTime(index);
}

// Clicking a checkable button toggles it, so without a scheduler the tick is taken back. Otherwise
// the click stops a run in progress or starts a new one.
void ASettingDialog::slotSyncInstantButtonClicked()
{
    ASyncManager* scheduler = syncManager();
    if (!scheduler) {
        mSyncInstantButton->setChecked(false);
        return;
    }
    if (scheduler->isSyncing())
        scheduler->stopSync();
    else
        scheduler->startSync();
    // The button shows the scheduler's state, not the click: a run that could not
    // start leaves it unticked.
    mSyncInstantButton->setChecked(scheduler->isSyncing());
}

// Driven by the scheduler's own signal, so runs started elsewhere also show here.
void ASettingDialog::slotSyncStarted()
{
    setSyncState(true, true);
}

// A failed run keeps the failure text until the next run, instead of showing a time.
void ASettingDialog::slotSyncFinished(bool ok)
{
    setSyncState(false, ok);
}

// ok is only read when running is false. While running, the button shows the stop text and the
// settings container is disabled. When idle, the label shows the failure text if ok is false,
// otherwise the scheduler's last sync time, or nothing without a scheduler.
void ASettingDialog::setSyncState(bool running, bool ok)
{
    mSyncInstantButton->setChecked(running);
    mSyncInstantButton->setText(running ? QStringLiteral("停止同步") : QStringLiteral("立即同步"));
    mSyncSettingContainer->setEnabled(!running);
    if (running) {
        mSyncLastTimeLabel->setText(QStringLiteral("同步正在更新中..."));
        return;
    }
    ASyncManager* scheduler = syncManager();
    if (!ok) {
        mSyncLastTimeLabel->setText(QStringLiteral("同步失败！请重试"));
        return;
    }
    mSyncLastTimeLabel->setText(scheduler ? scheduler->getLastSyncTime() : QString());
}

// ---------------------------------------------------------------------------------------------
// About page

void ASettingDialog::slotCheckVersionButtonClicked()
{
    // Only sends the request; the answer comes back through versionAvailable to
    // slotCheckVersionFinished.
    if (TRVVersionManager* manager = versionManager())
        manager->checkNewVersion();
}

void ASettingDialog::slotUpdateVersionClicked(const QString&)
{
    // The download dialog is given this dialog as its parent.
    if (TRVVersionManager* manager = versionManager())
        manager->runDownloadDialog(this);
}

// Only the first argument is used. When a newer version exists, the row with the update link shows
// and the label text is left alone. Otherwise the latest-version row shows, with its text picked
// by the manager's last-check state.
void ASettingDialog::slotCheckVersionFinished(bool hasNewVersion, const QString, bool)
{
    mVersionResultContainer->show();
    mLatestVersionContainer->setVisible(!hasNewVersion);
    mOldVersionContainer->setVisible(hasNewVersion);
    // A check that got no answer says so rather than claiming the version is current.
    const TRVVersionManager* manager = versionManager();
    const bool failed = !hasNewVersion && manager && manager->isLastCheckFailed();
    mLatestVersionLabel->setText(QString::fromUtf8(failed ? kCheckFailedText : kLatestVersionText));
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
