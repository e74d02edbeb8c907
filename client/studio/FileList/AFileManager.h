#pragma once

#include "AFilePrivilegeHelper.h"
#include "FileList/AFileModelColumnList.h"
#include "MFile.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <memory>

class QAbstractItemView;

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
    void fileNumberChanged(int count);
    void warningTriggered(const QString& text, int level);

public slots:
    void slotResizeDetailView();
    void slotRequestFileThumbnail(const QModelIndex& index);
    void slotItemDoubleClicked(const QModelIndex& index);
    void slotChildrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile folder);
    void slotAddAttributesFinished(bool success, Brevik::Pav::TRVModel::MWeakFile file,
                                   const QMap<QString, QString>& attributes);
    void slotRequestRefresh();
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
    void notifyItemNumChanged();

private:
    void init();
    void connectViews();
    void connectCloudManager();
    TRVController::BZCloudManager* cloudManager() const;
    void clearModel();
    // Shows a listing's answer when it is for the active folder of the active workspace.
    void showListing(int status, const QString& workspaceId, const TRVModel::MWeakFile& folder);
    // The base columns and, for a folder with attributes, one column per shown key.
    AFileModelColumnList listingColumns(const QSharedPointer<TRVModel::MFile>& folder) const;

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    std::unique_ptr<AFileItemModel> mModel;
    ZFileListView* mListView = nullptr;
    ZFileDetailView* mDetailView = nullptr;
    bool mAttributesShown = false;
    QString mPendingFileId;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
