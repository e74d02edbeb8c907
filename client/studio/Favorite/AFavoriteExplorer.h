/*
 * Declares the favourites page widget. The page owns its manager and does not delete the world or
 * top window it is given. It exposes its views and button-state setters to the manager, which
 * calls back into it. Three signals carry the page's requests outward: a view-mode change, a jump
 * to a folder and the current file count.
 */
#pragma once

#include "MFile.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ACloudWorld;
class AFavoriteExplorerManager;
class ZButton;
class ZFavoriteDetailView;
class ZFavoriteListView;

// The favourites page: the tool bar above the icon grid and the table, one of which is
// visible at a time. Its manager does the work.
class AFavoriteExplorer : public QWidget
{
    Q_OBJECT
public:
    AFavoriteExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent = nullptr);
    ~AFavoriteExplorer() override;

    // true shows the list view and checks the icon-mode button; false shows the detail view and
    // checks the list-mode button.
    void setContentViewMode(bool iconMode);
    void refreshFavorites();
    // The current selection as weak file references, with dead ones already removed.
    QList<TRVModel::MWeakFile> getSelectedFiles() const;

    // For the manager.
    void enableRemoveFavoriteButton(bool enabled);
    void updateDownloadFavoriteButton(bool visible, bool enabled);
    void updateShareFavoriteButton(bool visible, bool enabled);
    void notifyFileNumberChanged(int count);
    void emitRequestGotoFolder(const QString& workspaceId, const QString& folderId, bool byPath,
                               const QString& fileIdToSelect);
    // These getters hand out the raw pointers set up by the constructor; none of them passes
    // ownership.
    ZFavoriteListView* getFavoriteListView() const { return mListView; }
    ZFavoriteDetailView* getFavoriteDetailView() const { return mDetailView; }
    QWidget* getTopWindow() const { return mTopWindow; }
    ACloudWorld* getCloudWorld() const { return mWorld; }
    AFavoriteExplorerManager* getManager() const { return mManager; }

signals:
    // Emitted with the mode the mode buttons ask for; setContentViewMode is what actually changes
    // the views.
    void requestChangeContentViewMode(bool iconMode);
    void requestGotoFolder(const QString& workspaceId, const QString& folderId, bool byPath,
                           const QString& fileIdToSelect);
    // The manager sends this only while the page is visible, with the model's row count.
    void fileNumberChanged(int count);

public slots:
    void slotSwitchContentViewMode();
    void slotDeleteSelections();
    void slotDownloadSelections();
    void slotShareSelections();
    void slotRefreshFavorites();

private:
    void setupForm();
    void init();
    // Sets the enabled state before the visibility and touches each property only when it differs.
    static void updateButton(QPushButton* button, bool visible, bool enabled);

    ZButton* mDeleteButton = nullptr;
    ZButton* mDownloadButton = nullptr;
    ZButton* mShareButton = nullptr;
    QPushButton* mRefreshButton = nullptr;
    QPushButton* mListModeButton = nullptr;
    QPushButton* mIconModeButton = nullptr;
    ZFavoriteListView* mListView = nullptr;
    ZFavoriteDetailView* mDetailView = nullptr;
    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    // Owned by the page and deleted in its destructor; null until init runs.
    AFavoriteExplorerManager* mManager = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
