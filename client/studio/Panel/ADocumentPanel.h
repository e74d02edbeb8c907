#pragma once

#include "Panel/AFile.h"

#include <QList>
#include <QString>
#include <QWidget>

class QStackedWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ACloudWorld;
class AFavoriteExplorer;
class AFileExplorer;
class AFileTransferStatusBar;
class AShareExplorer;
class ZMainTabButton;

// The document area of the main window: a column of three tabs ("全部", "我的分享",
// "我的收藏") switching a stack of the file, share and favourite explorers, with the
// transfer bar floating over the bottom-right corner. It relays the explorers' counts and
// warnings, follows login and logout, and lets the favourites and the transfer bar open a
// folder in the file explorer.
class ADocumentPanel : public QWidget
{
    Q_OBJECT
public:
    // Builds the form only; initContext adds the content.
    explicit ADocumentPanel(QWidget* parent = nullptr);
    // The world and the top window are not owned and must outlive the panel.
    ADocumentPanel(ACloudWorld* world, QWidget* topWindow, QWidget* parent = nullptr);
    ~ADocumentPanel() override;

    // Creates the explorers and the transfer bar; once, with a world that has a cloud
    // manager. Later calls change nothing.
    void initContext(ACloudWorld* world, QWidget* topWindow);

    void showAttributesInFileExplorer(bool shown);
    // The live files selected on the tab in front, in selection order; empty on the shares tab.
    QList<AFile> getSelectedFiles() const;

    // Default widths of the detail view's columns while it shows attribute columns.
    static void setDefaultColumnWidth(const QString& columnName, int width);
    static void setDefaultPropertyWidth(int width);

    // For the main window and tests.
    AFileExplorer* getFileExplorer() const { return mFileExplorer; }
    AShareExplorer* getShareExplorer() const { return mShareExplorer; }
    AFavoriteExplorer* getFavoriteExplorer() const { return mFavoriteExplorer; }
    AFileTransferStatusBar* getFileTransferStatusBar() const { return mFileTransferStatusBar; }

signals:
    void fileNumberChanged(int number);
    void warningTriggered(const QString& message, int type);

public slots:
    void setContentViewMode(bool iconMode);
    void slotLogin(int status);
    void slotLoginByToken();
    void slotLogout();

private slots:
    void slotAllFilesTabClicked();
    void slotShareTabClicked();
    void slotFavoriteTabClicked();
    void showFolderInFileExplorer(const QString& workspaceId, const QString& folderInfo, bool byPath,
                                  const QString& fileToSelect);
    void updateFileTransferBarPosition();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupForm();
    void initTabs();
    void initTransferBar();
    void connectExplorers();
    // Checks the tab of the page, clears the others and shows the page.
    void showPage(int page);

    // The form.
    QWidget* mContentTabContainer = nullptr;
    ZMainTabButton* mAllTabButton = nullptr;
    ZMainTabButton* mShareTabButton = nullptr;
    ZMainTabButton* mFavoriteTabButton = nullptr;
    QStackedWidget* mContentStackedWidget = nullptr;

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    AFileExplorer* mFileExplorer = nullptr;
    AShareExplorer* mShareExplorer = nullptr;
    AFavoriteExplorer* mFavoriteExplorer = nullptr;
    AFileTransferStatusBar* mFileTransferStatusBar = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
