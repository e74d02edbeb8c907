#pragma once

#include "AFilePrivilegeHelper.h"
#include "EmptyTips.h"
#include "FileList/AFileModelColumnList.h"
#include "MFile.h"
#include "MFileShareLink.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <memory>

class QAbstractItemView;
class QMimeData;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {

class ACloudWorld;
class AFileItemModel;
class AFileListMimeData;
class ZFileDetailView;
class ZFileListView;

// Controls the all-files list: lists the active folder of the active workspace into its
// model, shows that model in the icon and the detail view with one shared selection, and
// keeps the rows in step with the cloud manager's results. A result that names another
// workspace or a folder that is no longer the active one is dropped. GUI thread only.
class AFileManager : public QObject, public AFilePrivilegeHelper
{
    Q_OBJECT
public:
    // The world, the top window and both views are not owned and must outlive the manager.
    AFileManager(ACloudWorld* world, QWidget* topWindow, ZFileListView* listView, ZFileDetailView* detailView,
                 QObject* parent = nullptr);
    ~AFileManager() override;

    // Makes the folder the active one and lists it; without force nothing happens while it
    // already is the active folder of the active workspace.
    void enterFolder(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder, bool force);
    void queryFolderChildren(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder, bool force);
    // Lists the active folder again, always from the service.
    void refresh();
    void goUp();
    // Whether there is a folder above the active one.
    bool canGoUp() const;
    // Shows the folder given by id or path and selects the file in it once it is listed.
    void gotoDocument(const QString& workspaceId, const QString& idOrPath, bool byPath, const QString& fileId);
    void selectFileById(const QString& fileId);

    // Counts from the next listing.
    void setAttributesShown(bool shown) { mAttributesShown = shown; }
    bool isAttributesShown() const { return mAttributesShown; }

    QList<TRVModel::MWeakFile> getSelectedFiles() const;
    QList<TRVModel::MWeakFile> getFilesOfIndexes(const QModelIndexList& indexes) const;
    TRVModel::MWeakFile getActiveFolder() const;
    TRVModel::MWorkspace* getActiveWorkspace() const;
    // The icon view while it is visible, else the detail view.
    QAbstractItemView* getCurrentView() const;
    ZFileDetailView* getFileDetailView() const { return mDetailView; }
    AFileItemModel* getFileItemModel() const { return mModel.get(); }
    // Removes every row; the columns stay.
    void clearRows();

signals:
    void folderRenamed(Brevik::Pav::TRVModel::MWorkspace* workspace, Brevik::Pav::TRVModel::MWeakFile folder,
                       const QString& oldName, const QString& newName);
    void foldersCreated(Brevik::Pav::TRVModel::MWorkspace* workspace,
                        const QList<Brevik::Pav::TRVModel::MWeakFile>& folders);
    void foldersDeleted(Brevik::Pav::TRVModel::MWorkspace* workspace,
                        const QList<Brevik::Pav::TRVModel::MWeakFile>& folders);
    // A paste of something other than the list's own record: local files to upload.
    void requestUploadFiles(const QMimeData* mimeData);
    void fileNumberChanged(int count);
    void warningTriggered(const QString& text, int level);

public slots:
    void slotResizeDetailView();
    void slotRequestContextMenu();
    void slotRequestCopySelection();
    // A cut makes a move record; the paste moves the files.
    void slotRequestMoveSelection();
    void slotRequestPasteClipboard();
    void slotRequestFileThumbnail(const QModelIndex& index);
    void slotRequestRenameFile(const QModelIndex& index, const QString& oldName, const QString& newName);
    void slotItemDoubleClicked(const QModelIndex& index);
    void slotItemClicked(const QModelIndex& index);
    void slotRequestUpdateFileAttributes(const QModelIndex& index, const QMap<QString, QString>& attributes);
    // The detail view's row buttons: 0 delete, 1 download, 2 preview.
    void slotRequestOperation(int operation, const QModelIndexList& indexes);
    void slotRequestDeleteItems(const QModelIndexList& indexes);
    void slotRequestDownloadFiles(const QModelIndexList& indexes);
    void slotRequestPreviewItem(const QModelIndexList& indexes);
    void slotChildrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile folder);
    void slotAddAttributesFinished(bool success, Brevik::Pav::TRVModel::MWeakFile file,
                                   const QMap<QString, QString>& attributes);
    void slotRequestCreateFolder();
    void slotRequestRefresh();
    void slotRequestPreviewSelection();
    void slotRequestRenameSelection();
    void slotRequestDownloadSelection();
    void slotRequestDeleteSelection();
    void slotRequestFavoriteSelection();
    void slotRequestShareSelection();
    void slotQueryFileThumbnailFinished(bool success, Brevik::Pav::TRVModel::MWeakFile file);
    void slotQueryChildrenFinished(int status, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile folder);
    void slotGotoDocumentByInfoFinished(int status, const QString& workspaceId,
                                        Brevik::Pav::TRVModel::MWeakFile folder);
    void slotRenameFileFinished(bool success, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile file,
                                const QString& oldName, const QString& newName);
    void slotCreateFolderFinished(bool success, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile parent,
                                  Brevik::Pav::TRVModel::MWeakFile folder, const QString& name);
    void slotDeleteFilesFinished(bool success, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile parent,
                                 const QList<Brevik::Pav::TRVModel::MWeakFile>& files);
    void slotAddFilesFinished(bool success, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile target,
                              const QList<Brevik::Pav::TRVModel::MWeakFile>& files);
    void slotUpdateFilesFinished(bool success, const QString& workspaceId, Brevik::Pav::TRVModel::MWeakFile target,
                                 const QList<Brevik::Pav::TRVModel::MWeakFile>& files);
    // Follows the download of a file being opened in a modal progress dialog.
    void slotStartFileOpenProgress(const QString& fileId);
    void slotOpenFileFailed(const QString& fileName, const QString& localPath, const QString& reason);
    void slotQueryFileMetaFinished(bool success, Brevik::Pav::TRVModel::MWeakFile file);
    void slotCreateShareLinkFinished(bool success, const QString& workspaceId,
                                     Brevik::Pav::TRVModel::MWeakFileShareLink link);
    void slotAddFavoriteFilesFinished(bool success, const QString& workspaceId,
                                      const QList<Brevik::Pav::TRVModel::MWeakFile>& files);
    void notifyItemNumChanged();

public:
    // A new folder row at the top of the list, its name open for editing; the folder is
    // created on the service when the name is committed.
    void createNewFolder();
    // Creates the locally made folder on the service in the active folder.
    void createFolder(const TRVModel::MWeakFile& placeholder, const QString& name);
    // Puts a record of the selected files on the clipboard; nothing when none is selected.
    void copySelectionToClipboard(bool move);

    // Deleting may be decided by the world's property setter instead of the privilege.
    bool canDelete(const TRVModel::MWeakFile& file) override;

private:
    void init();
    void connectViews();
    void connectCloudManager();
    TRVController::BZCloudManager* cloudManager() const;
    void clearModel();
    void setListState(ListState state);
    // Shows a listing's answer when it is for the active folder of the active workspace.
    void showListing(int status, const QString& workspaceId, const TRVModel::MWeakFile& folder);
    // The base columns and, for a folder with attributes, one column per shown key.
    AFileModelColumnList listingColumns(const QSharedPointer<TRVModel::MFile>& folder) const;
    // The selected rows (column 0) of the shared selection.
    QModelIndexList selectedRows() const;
    // Sends a committed name edit: creates a new folder or renames a file.
    void commitNameEdit(const TRVModel::MWeakFile& file, const QString& oldName, const QString& newName);
    void pasteRecord(const AFileListMimeData& record);
    // Whether the rows are the active folder's: not while a folder being entered is listed.
    bool listsActiveFolder() const;
    // Whether the rows shown are the folder's, in the active workspace.
    bool isListed(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder) const;
    // When the active folder, or one it lies in, is among the deleted files of the parent:
    // the parent is entered, and the user told the folder is gone.
    void leaveDeletedFolder(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& parent,
                            const QList<TRVModel::MWeakFile>& files);
    // Removes a new folder's row and node that were never sent (an empty name), saying why.
    void dropNewFolder(const QSharedPointer<TRVModel::MFile>& folder);
    // The notice that a new folder was not made, with the reason in words.
    void tellFolderNotCreated(const QString& name, const QString& reason);
    // The service no longer has a folder asked for by id or path: when it is the one the
    // last jump went to, the user is told, and the view stays as it is.
    void tellJumpTargetGone(const QString& workspaceId, const QString& idOrPath);
    // The name of a folder addressed by id or path, as the user knows it: the last name of
    // the address, or for an id the names the uploads addressed to it know it by.
    QString addressedFolderName(const QString& idOrPath) const;

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    std::unique_ptr<AFileItemModel> mModel;
    ZFileListView* mListView = nullptr;
    ZFileDetailView* mDetailView = nullptr;
    bool mAttributesShown = false;
    QString mPendingFileId;
    // The folder whose rows the list shows; the active folder once its listing is shown.
    TRVModel::MWeakFile mListedFolder;
    // The folder a jump by id or path goes to, while it switches the workspace.
    TRVModel::MWeakFile mArriving;
    // The address of the last jump sent, until its folder is known to be gone.
    QString mJumpWorkspaceId;
    QString mJumpIdOrPath;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
