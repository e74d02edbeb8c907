/*
 * Declares the controller behind the favourites page. It holds a raw pointer to the page it serves
 * and owns, through unique pointers, the privilege helper and the item model shared by the page's
 * two views. The public operations take model indexes, and the constructor wires the slots to the
 * views, the selection model and the cloud manager.
 */
#pragma once

#include "MFile.h"

#include <QItemSelection>
#include <QModelIndexList>
#include <QObject>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

class AFavoriteExplorer;
class AFileItemModel;
class AFilePrivilegeHelper;

// Fills the favourites page from the active workspace's favourite list and turns the
// selection, menus, double-clicks and row buttons into cloud-manager calls.
class AFavoriteExplorerManager : public QObject
{
    Q_OBJECT
public:
    explicit AFavoriteExplorerManager(AFavoriteExplorer* explorer, QObject* parent = nullptr);
    ~AFavoriteExplorerManager() override;

    AFileItemModel* getModel() const { return mModel.get(); }

    // Each row operation resolves its rows through the model when it runs; removal also asks for
    // confirmation and looks the files up again by id afterwards.
    void removeFavorites(const QModelIndexList& rows);
    void shareFiles(const QModelIndexList& rows);
    void downloadFiles(const QModelIndexList& rows);
    void gotoFolder(const QModelIndexList& rows);
    void refreshFavorites();
    void notifyFileNumber();
    // Writes both outputs; an empty row list gives false for both.
    void testPrivileges(const QModelIndexList& rows, bool& canDownload, bool& canShare) const;
    // Column-0 indexes of the rows selected in the shared selection model.
    QModelIndexList getSelectedRows() const;
    QList<TRVModel::MWeakFile> getSelectedFiles() const;

public slots:
    void slotDeleteSelections();
    void slotDownloadSelections();
    void slotShareSelections();
    void slotResizeDetailView();
    void slotQueryFavoriteFilesFinished(bool ok, const QString& workspaceId);
    void slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);
    void slotRemoveFavoriteFilesFinished(bool ok, const QString& workspaceId,
                                         const QList<Brevik::Pav::TRVModel::MWeakFile>& files);
    void slotRequestContextMenu();
    void slotItemDoubleClicked(const QModelIndex& index);
    void slotRequestOperation(int code, const QModelIndexList& rows);
    void slotRequestFileThumbnail(const QModelIndex& index);
    void slotQueryFileThumbnailFinished(bool ok, Brevik::Pav::TRVModel::MWeakFile file);
    void slotPreviewSelections();
    void slotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    void connectViews();
    void connectCloudManager();

    // Not owned; the page owns this manager and deletes it in its own destructor.
    AFavoriteExplorer* mExplorer = nullptr;
    // Declared before mModel so it is destroyed after the model, which keeps a pointer to it.
    std::unique_ptr<AFilePrivilegeHelper> mPrivilegeHelper;
    std::unique_ptr<AFileItemModel> mModel;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
