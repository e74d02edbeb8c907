#include "FileList/AFileManager.h"

#include "ACloudWorld.h"
#include "AFilePropertySettingHelperBase.h"
#include "BZCloudManager.h"
#include "FileList/AFileItemModel.h"
#include "MWorkspace.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

bool sameObject(const MWeakFile& a, const MWeakFile& b)
{
    const MFileShared strongA = a.toStrongRef();
    return strongA && strongA == b.toStrongRef();
}

} // namespace

AFileManager::AFileManager(ACloudWorld* world, QWidget* topWindow, ZFileListView* listView,
                           ZFileDetailView* detailView, QObject* parent)
    : QObject(parent), mWorld(world), mTopWindow(topWindow), mListView(listView), mDetailView(detailView)
{
    init();
}

AFileManager::~AFileManager() = default;

BZCloudManager* AFileManager::cloudManager() const
{
    return mWorld->getZCloudManager();
}

void AFileManager::init()
{
    mDetailView->header()->setStretchLastSection(false);

    mModel.reset(new AFileItemModel(static_cast<AFilePrivilegeHelper*>(this), nullptr));
    mListView->setModel(mModel.get());
    mDetailView->setModel(mModel.get());
    mDetailView->restoreColumnWidths();
    mDetailView->header()->setSortIndicator(0, Qt::AscendingOrder);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(mListView),
                                    static_cast<QAbstractItemView*>(mDetailView)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // One selection serves both views.
    QItemSelectionModel* ownSelection = mDetailView->selectionModel();
    mDetailView->setSelectionModel(mListView->selectionModel());
    if (ownSelection && ownSelection != mListView->selectionModel())
        ownSelection->deleteLater();

    connectViews();
    connectCloudManager();
}

void AFileManager::connectViews()
{
    connect(mDetailView, SIGNAL(resized()), this, SLOT(slotResizeDetailView()));
    connect(mListView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    connect(mDetailView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    connect(mListView, SIGNAL(requestThumbnail(QModelIndex)), this, SLOT(slotRequestFileThumbnail(QModelIndex)));
    connect(mModel.get(), SIGNAL(columnCountChanged()), this, SLOT(slotResizeDetailView()));
}

void AFileManager::connectCloudManager()
{
    BZCloudManager* manager = cloudManager();
    connect(manager, SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager, SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager, SIGNAL(queryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotGotoDocumentByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager,
            SIGNAL(renameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile, QString, QString)), this,
            SLOT(slotRenameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile, QString, QString)));
    connect(manager,
            SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                        Brevik::Pav::TRVModel::MWeakFile, QString)),
            this,
            SLOT(slotCreateFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                          Brevik::Pav::TRVModel::MWeakFile, QString)));
    connect(manager,
            SIGNAL(deleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                       QList<Brevik::Pav::TRVModel::MWeakFile>)),
            this,
            SLOT(slotDeleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                         QList<Brevik::Pav::TRVModel::MWeakFile>)));
    connect(manager,
            SIGNAL(addFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                    QList<Brevik::Pav::TRVModel::MWeakFile>)),
            this,
            SLOT(slotAddFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                      QList<Brevik::Pav::TRVModel::MWeakFile>)));
    connect(manager,
            SIGNAL(updateFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                       QList<Brevik::Pav::TRVModel::MWeakFile>)),
            this,
            SLOT(slotUpdateFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                         QList<Brevik::Pav::TRVModel::MWeakFile>)));
    connect(manager, SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotChildrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager,
            SIGNAL(addAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile, QMap<QString, QString>)), this,
            SLOT(slotAddAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile, QMap<QString, QString>)));
}

// --- Listing and navigation ----------------------------------------------------------

void AFileManager::enterFolder(MWorkspace* workspace, const MWeakFile& folder, bool force)
{
    BZCloudManager* manager = cloudManager();
    if (!force && manager->isWorkingDir(workspace, folder))
        return;
    if (workspace && folder.toStrongRef()) {
        manager->setActiveFolder(folder);
        queryFolderChildren(workspace, folder, force);
    } else {
        clearModel();
    }
}

void AFileManager::queryFolderChildren(MWorkspace* workspace, const MWeakFile& folder, bool force)
{
    const MFileShared strong = folder.toStrongRef();
    const bool isRoot = strong && !strong->getParent();
    // A folder made here and not yet created on the service has nothing to list.
    if (strong && !isRoot && strong->getId().isEmpty())
        return;
    if (!workspace)
        return;
    cloudManager()->queryChildren(workspace->getId(), folder, mAttributesShown && !isRoot, force);
}

void AFileManager::slotRequestRefresh()
{
    refresh();
}

void AFileManager::refresh()
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getActiveWorkspace();
    const MWeakFile folder = manager->getActiveFolder();
    if (workspace && folder.toStrongRef()) {
        manager->setActiveFolder(folder);
        queryFolderChildren(workspace, folder, true);
    } else {
        clearModel();
    }
}

void AFileManager::goUp()
{
    const MFileShared folder = getActiveFolder().toStrongRef();
    if (!folder)
        return;
    const MFileShared parent = folder->getParent();
    if (parent)
        enterFolder(getActiveWorkspace(), parent, false);
}

bool AFileManager::canGoUp() const
{
    const MFileShared folder = getActiveFolder().toStrongRef();
    return folder && folder->getParent();
}

void AFileManager::slotItemDoubleClicked(const QModelIndex& index)
{
    const MWeakFile file = mModel->getFile(index);
    const MFileShared strong = file.toStrongRef();
    if (strong && strong->getIsFolder())
        enterFolder(getActiveWorkspace(), file, false);
}

void AFileManager::slotQueryChildrenFinished(int status, const QString& workspaceId, MWeakFile folder)
{
    showListing(status, workspaceId, folder);
}

void AFileManager::showListing(int status, const QString& workspaceId, const MWeakFile& folder)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    const MFileShared strong = folder.toStrongRef();
    if (!strong || !manager->isWorkingWorkspace(workspace) || !sameObject(folder, manager->getActiveFolder()))
        return;

    clearRows();
    if (status == 0) {
        emit warningTriggered(QStringLiteral("网络错误，获取文件或目录信息失败"), 1);
        return;
    }
    if (!mAttributesShown) {
        mModel->setFiles(workspaceId, *strong->getChildren());
    } else {
        const AFileModelColumnList columns = listingColumns(strong);
        mModel->setColumnsAndFiles(workspaceId, columns, *strong->getChildren());
    }
    // The set of columns may have changed, and the widths are kept per set.
    mDetailView->restoreColumnWidths();
    emit fileNumberChanged(mModel->rowCount());
}

AFileModelColumnList AFileManager::listingColumns(const MFileShared& folder) const
{
    AFileModelColumnList columns;
    const QMap<QString, QString>& attributes = folder->getAttributes();
    if (attributes.isEmpty())
        return columns;

    cloudManager()->queryChildrenAttributes(folder);
    AFilePropertySettingHelperBase* helper = mWorld->getFilePropertySettingHelper();
    const AFileRecord record{folder->getId(), folder->getFileName()};
    QStringList keys;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        if (!helper || helper->isAttributeColumnShown(record, it.key()))
            keys.append(it.key());
    }
    if (keys.isEmpty())
        return columns;
    if (helper)
        helper->arrangeAttributeColumns(keys);
    for (const QString& key : qAsConst(keys))
        columns.appendColumn(AFileModelColumn::Attribute, key);
    return columns;
}

void AFileManager::gotoDocument(const QString& workspaceId, const QString& idOrPath, bool byPath,
                                const QString& fileId)
{
    BZCloudManager* manager = cloudManager();
    if (manager->isWorkingDir(workspaceId, idOrPath, byPath)) {
        selectFileById(fileId);
        return;
    }
    manager->queryChildrenByInfo(workspaceId, idOrPath, byPath);
    mPendingFileId = fileId;
}

void AFileManager::slotGotoDocumentByInfoFinished(int status, const QString& workspaceId, MWeakFile folder)
{
    if (status == 0 || !folder.toStrongRef())
        return;
    BZCloudManager* manager = cloudManager();
    manager->setActiveWorkspace(manager->getWorkspaceById(workspaceId));
    manager->setActiveFolder(folder);
    showListing(status, workspaceId, folder);
    selectFileById(mPendingFileId);
}

void AFileManager::selectFileById(const QString& fileId)
{
    QItemSelectionModel* selection = mListView->selectionModel();
    selection->clearSelection();
    const QModelIndex index = mModel->indexOfFileId(fileId);
    if (!index.isValid())
        return;
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    mListView->scrollTo(index, QAbstractItemView::EnsureVisible);
    mDetailView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// --- Attributes ----------------------------------------------------------------------

void AFileManager::slotChildrenAttributesQueried(MWeakFile folder)
{
    const MFileShared strong = folder.toStrongRef();
    if (!strong || !sameObject(folder, getActiveFolder()))
        return;
    clearRows();
    mModel->setFiles(strong->getWorkspaceId(), *strong->getChildren());
}

void AFileManager::slotAddAttributesFinished(bool, MWeakFile file, const QMap<QString, QString>&)
{
    const MFileShared strong = file.toStrongRef();
    if (!strong || !sameObject(strong->getParent(), getActiveFolder()))
        return;
    mModel->updateFile(file, true);
}

// --- Thumbnails ----------------------------------------------------------------------

void AFileManager::slotRequestFileThumbnail(const QModelIndex& index)
{
    const MWeakFile file = mModel->getFile(index);
    MWorkspace* workspace = getActiveWorkspace();
    if (file.toStrongRef() && workspace)
        cloudManager()->queryFileThumbnail(workspace->getId(), file);
}

void AFileManager::slotQueryFileThumbnailFinished(bool success, MWeakFile file)
{
    const MFileShared strong = file.toStrongRef();
    if (!success || !strong || !mListView->isVisible() || !sameObject(strong->getParent(), getActiveFolder()))
        return;
    const QModelIndex index = mModel->indexOfFile(file);
    if (index.isValid())
        mListView->update(index);
}

// --- Results of file operations ------------------------------------------------------

void AFileManager::slotCreateFolderFinished(bool success, const QString& workspaceId, MWeakFile parent,
                                            MWeakFile folder, const QString&)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    const MFileShared created = folder.toStrongRef();
    if (success && created) {
        mModel->resort();
        mModel->updateFile(folder, false);
        selectFileById(created->getId());
        emit foldersCreated(workspace, QList<MWeakFile>{folder});
        manager->queryFileMeta(workspaceId, folder);
    } else if (!success && manager->isWorkingDir(workspace, parent)) {
        mModel->removeFile(folder);
    }
}

void AFileManager::slotDeleteFilesFinished(bool success, const QString& workspaceId, MWeakFile parent,
                                           const QList<MWeakFile>& files)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    if (!success || !manager->isWorkingWorkspace(workspace))
        return;
    const bool shown = manager->isWorkingDir(workspace, parent);
    QList<MWeakFile> folders;
    for (const MWeakFile& file : files) {
        const MFileShared strong = file.toStrongRef();
        if (!strong)
            continue;
        if (strong->getIsFolder())
            folders.append(file);
        if (shown)
            mModel->removeFile(file);
    }
    emit fileNumberChanged(mModel->rowCount());
    if (!folders.isEmpty())
        emit foldersDeleted(workspace, folders);
}

void AFileManager::slotAddFilesFinished(bool success, const QString& workspaceId, MWeakFile target,
                                        const QList<MWeakFile>& files)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    if (!success || !manager->isWorkingWorkspace(workspace))
        return;
    const bool shown = manager->isWorkingDir(workspace, target);
    QList<MWeakFile> folders;
    bool appended = false;
    for (const MWeakFile& file : files) {
        const MFileShared strong = file.toStrongRef();
        if (!strong)
            continue;
        if (strong->getIsFolder())
            folders.append(file);
        if (shown) {
            mModel->appendFile(file);
            appended = true;
        }
    }
    if (appended) {
        emit fileNumberChanged(mModel->rowCount());
        mModel->resort();
    }
    if (!folders.isEmpty())
        emit foldersCreated(workspace, folders);
}

void AFileManager::slotUpdateFilesFinished(bool success, const QString& workspaceId, MWeakFile target,
                                           const QList<MWeakFile>& files)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    if (success && manager->isWorkingWorkspace(workspace) && manager->isWorkingDir(workspace, target))
        mModel->updateFiles(files, true);
}

void AFileManager::slotRenameFileFinished(bool success, const QString& workspaceId, MWeakFile file,
                                          const QString& oldName, const QString& newName)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    const MFileShared strong = file.toStrongRef();
    if (!strong || !manager->isWorkingWorkspace(workspace))
        return;
    if (sameObject(strong->getParent(), getActiveFolder()))
        mModel->updateFile(file, true);
    // The rename was announced when it was sent; announcing the reverse undoes it.
    if (!success && strong->getIsFolder())
        emit folderRenamed(workspace, file, newName, oldName);
}

// --- Selection, views and counts -----------------------------------------------------

QList<MWeakFile> AFileManager::getSelectedFiles() const
{
    return mModel->getFiles(mListView->selectionModel()->selectedRows(0));
}

QList<MWeakFile> AFileManager::getFilesOfIndexes(const QModelIndexList& indexes) const
{
    return mModel->getFiles(indexes);
}

MWeakFile AFileManager::getActiveFolder() const
{
    return cloudManager()->getActiveFolder();
}

MWorkspace* AFileManager::getActiveWorkspace() const
{
    return cloudManager()->getActiveWorkspace();
}

QAbstractItemView* AFileManager::getCurrentView() const
{
    if (mListView->isVisible())
        return mListView;
    return mDetailView;
}

void AFileManager::clearRows()
{
    mModel->removeRows(0, mModel->rowCount());
}

void AFileManager::clearModel()
{
    mModel->clear();
}

void AFileManager::slotResizeDetailView()
{
    QHeaderView* header = mDetailView->header();
    const int viewWidth = mDetailView->width();
    if (header->width() + 7 < viewWidth)
        header->resize(viewWidth - 6, header->height());
}

void AFileManager::notifyItemNumChanged()
{
    emit fileNumberChanged(mModel->rowCount());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
