/*
 * Declares the settings dialog as a ZDialog with a row of three tab buttons above a
 * QStackedWidget, followed by the widget pointers of the general, backup and about pages. Each
 * page has a setup helper that returns its QWidget and an init helper that returns nothing, and
 * each control has a private slot of its own. The backup, cloud and version managers are reached
 * only through three const accessors.
 */
#pragma once

#include "Widgets/ZDialog.h"

#include <QModelIndex>
#include <QString>

#include <functional>

// Forward declarations are enough because the class holds only pointers to these types, so
// including this header does not pull in the widget headers.
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
// The same holds for the studio widgets and managers, which appear here only as pointers and
// return types.
class ASyncManager;
class ZButton;
class ZCheckBox;
class ZHighlightButton;
class ZLinkLabel;
class ZSysCloseButton;
}
namespace TRVController {
class BZCloudManager;
}
namespace TRVDesktop {

class AMainWindow;
class SyncWorkspaceModel;
class TRVVersionManager;

// "设置": general settings (auto-start, closing to the tray, the file cache), the local
// backup of the user's own workspaces, and the version with the check for a newer one.
// Every change takes effect at once. One modal run.
class ASettingDialog : public TRVStudio::ZDialog
{
    Q_OBJECT
public:
    // mainWindow: the AMainWindow whose backup scheduler and cloud manager are used.
    explicit ASettingDialog(QWidget* mainWindow, QWidget* parent = nullptr);
    ~ASettingDialog() override;

    // Asks for a folder (parent, caption, start folder); the desktop's folder dialog
    // unless replaced (tests).
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    // Static, so a test can install its chooser before any dialog exists.
    static void setFolderChooser(FolderChooser chooser);

    static QString hourText(int hour);

private slots:
    void slotGeneralTabButtonClicked();
    void slotSyncTabButtonClicked();
    void slotAboutTabButtonClicked();
    void slotAutoRunToggled(bool on);
    void slotMinSystemTrayToggled(bool on);
    void slotClearCacheButtonClicked();
    void updateSyncWorkspaceView();
    void slotSyncWorkspaceToggled(const QString& workspaceId, bool checked);
    void slotWorkspaceItemClicked(QModelIndex index);
    void slotSyncDirBrowseButtonClicked();
    void slotSyncAutoToggled(bool on);
    void slotSyncAutoTimeChanged(int index);
    void slotSyncInstantButtonClicked();
    void slotSyncStarted();
    void slotSyncFinished(bool ok);
    void slotCheckVersionButtonClicked();
    void slotUpdateVersionClicked(const QString& link);
    void slotCheckVersionFinished(bool hasNewVersion, const QString newVersion, bool forceUpdate);

private:
    void setupForm();
    QWidget* setupGeneralPage();
    QWidget* setupSyncPage();
    QWidget* setupAboutPage();
    void applyStyles();
    void initGeneralPage();
    void initSyncPage();
    void initAboutPage();
    void showPage(int page);
    void showSyncDirectory(const QString& folder);
    void setSyncState(bool running, bool ok);
    void setDailyControlsEnabled(bool enabled);
    TRVStudio::ASyncManager* syncManager() const;
    TRVController::BZCloudManager* cloudManager() const;
    TRVVersionManager* versionManager() const;

    // Every pointer member starts as nullptr through its default initializer, so a read before the
    // form is built yields null rather than an indeterminate value.
    AMainWindow* mMainWindow = nullptr;
    SyncWorkspaceModel* mWorkspaceModel = nullptr;

    // Chrome shared by all pages: the close button, the tab row, and the stack whose current
    // widget is the page on view.
    TRVStudio::ZSysCloseButton* mSysCloseButton = nullptr;
    QWidget* mTabContainer = nullptr;
    QPushButton* mGeneralTabButton = nullptr;
    QPushButton* mSyncTabButton = nullptr;
    QPushButton* mAboutTabButton = nullptr;
    QStackedWidget* mContentStackedWidget = nullptr;

    TRVStudio::ZCheckBox* mGenAutoRunCheckBox = nullptr;
    TRVStudio::ZCheckBox* mGenMinSystemTrayCheckBox = nullptr;
    QFrame* mGenSepLine = nullptr;
    TRVStudio::ZHighlightButton* mGenClearCacheButton = nullptr;

    // Backup page: the workspace list, the target folder with its browse button, the automatic
    // daily schedule, and the run-now button with its last-time label.
    QWidget* mSyncSettingContainer = nullptr;
    QListView* mSyncWorkspaceListView = nullptr;
    QLineEdit* mSyncDirLineEdit = nullptr;
    TRVStudio::ZButton* mSyncDirBrowseButton = nullptr;
    TRVStudio::ZCheckBox* mSyncAutoCheckBox = nullptr;
    QLabel* mSyncDialyLabel = nullptr;
    QComboBox* mSyncDailyComboBox = nullptr;
    QLabel* mSyncDailyAutoLabel = nullptr;
    QPushButton* mSyncInstantButton = nullptr;
    QLabel* mSyncLastTimeLabel = nullptr;

    // About page: the version label and check button, then a result container holding one
    // container for the latest-version text and one for the update prompt with its link label.
    QWidget* mAboutLogoIcon = nullptr;
    QLabel* mVersionLabel = nullptr;
    TRVStudio::ZHighlightButton* mCheckVersionButton = nullptr;
    QWidget* mVersionResultContainer = nullptr;
    QWidget* mLatestVersionContainer = nullptr;
    QLabel* mLatestVersionLabel = nullptr;
    QWidget* mOldVersionContainer = nullptr;
    QLabel* mUpdateVersionPrompt = nullptr;
    TRVStudio::ZLinkLabel* mUpdateVersionLabel = nullptr;
    QList<QLabel*> mPageLabels;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
