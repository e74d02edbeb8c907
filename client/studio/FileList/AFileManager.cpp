/*
 * Connects a list view and a detail view to one item model and one shared selection, and turns
 * their requests into calls on the cloud manager: opening, context menu commands, copy, cut and
 * paste, name edits and attribute edits. The cloud manager's answers come back as signals and
 * change rows only when they concern the working workspace and mListedFolder, the folder whose
 * rows are shown. That folder lags behind the active folder while a listing is on its way. Jumps
 * go through gotoDocument, whose pending target and mArriving carry the jump across a workspace
 * switch. Handlers that run dialogs or host code recheck everything through QPointer guards
 * afterwards.
 */
#include "FileList/AFileManager.h"

#include "ACloudWorld.h"
#include "AFileOperationHelper.h"
#include "AFilePropertySettingHelperBase.h"
#include "BFileOpenManager.h"
#include "BFileTransferManager.h"
#include "BZCloudManager.h"
#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileListMimeData.h"
#include "FileList/AFileNoticeText.h"
#include "MWorkspace.h"
#include "Share/AShareSettingDialog.h"
#include "Util/FileUtil.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZMenu.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

// Two weak pointers count as the same only when the first is alive and both resolve to one node,
// so two dead or null pointers never match and a cleared mListedFolder matches nothing.
bool sameObject(const MWeakFile& a, const MWeakFile& b)
{
    const MFileShared strongA = a.toStrongRef();
    return strongA && strongA == b.toStrongRef();
}

// Keeps the order and drops entries whose node has been destroyed; an empty input gives an empty
// list.
QList<MWeakFile> liveFiles(const QList<MWeakFile>& files)
{
    QList<MWeakFile> live;
    for (const MWeakFile& file : files) {
        if (file.toStrongRef())
            live.append(file);
    }
    return live;
}

QIcon menuIcon(const char* name, bool enabled)
{
    // For example "icon_share" gives .../Menu/icon_share.png when enabled and
    // .../Menu/icon_share_disable.png when disabled.
    QString path = QStringLiteral(":/TRVStudio/Resources/Images/Menu/") + QLatin1String(name);
    if (!enabled)
        path += QStringLiteral("_disable");
    return QIcon(path + QStringLiteral(".png"));
}

// An entry of the context menu, enabled or not, with the picture that says which.
QAction* addMenuEntry(QMenu& menu, const char* icon, const QString& text, bool enabled)
{
    QAction* action = menu.addAction(menuIcon(icon, enabled), text);
    // A disabled entry is still connected by the caller but cannot be triggered from the menu.
    action->setEnabled(enabled);
    return action;
}

} // namespace

// The world, windows and views are stored as given; init builds the model and wiring at once, so
// the views and the world must exist before construction.
AFileManager::AFileManager(ACloudWorld* world, QWidget* topWindow, ZFileListView* listView,
                           ZFileDetailView* detailView, QObject* parent)
    : QObject(parent), mWorld(world), mTopWindow(topWindow), mListView(listView), mDetailView(detailView)
{
    init();
}

AFileManager::~AFileManager() = default;

// Fetched from the world on every call; no pointer to the cloud manager is kept here.
BZCloudManager* AFileManager::cloudManager() const
{
    return mWorld->getZCloudManager();
}

void AFileManager::init()
{
    // With no stretch of the last section the header can end short of the view;
    // slotResizeDetailView widens it when the gap grows.
    mDetailView->header()->setStretchLastSection(false);

    // The model is given this manager as its AFilePrivilegeHelper, so its per-row checks go
    // through the privilege methods here, canDelete included.
    mModel.reset(new AFileItemModel(static_cast<AFilePrivilegeHelper*>(this), nullptr));
    mListView->setModel(mModel.get());
    mDetailView->setModel(mModel.get());
    // Widths are restored only after the model is set, because the model supplies the columns.
    mDetailView->restoreColumnWidths();
    mDetailView->header()->setSortIndicator(0, Qt::AscendingOrder);

    // Both views allow several rows to be selected and always select whole rows, which
    // selectedRows(0) relies on to give one index per row.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(mListView),
                                    static_cast<QAbstractItemView*>(mDetailView)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // One selection serves both views.
    QItemSelectionModel* ownSelection = mDetailView->selectionModel();
    // From here selectedRows and selectFileById read and write one selection, so a row chosen in
    // either view is the selection in both.
    mDetailView->setSelectionModel(mListView->selectionModel());
    // setSelectionModel does not delete the model it replaces, so the detail view's own one is
    // released here; deleteLater lets any pending use of it finish first.
    if (ownSelection && ownSelection != mListView->selectionModel())
        ownSelection->deleteLater();

    connectViews();
    connectCloudManager();
}

void AFileManager::connectViews()
{
    // The header width is refitted when the detail view resizes and when the model's column count
    // changes (the last connect below).
    connect(mDetailView, SIGNAL(resized()), this, SLOT(slotResizeDetailView()));
    connect(mListView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    connect(mDetailView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    // Single clicks matter only for attribute cells and are taken from the detail view alone.
    connect(mDetailView, SIGNAL(clicked(QModelIndex)), this, SLOT(slotItemClicked(QModelIndex)));
    for (QObject* view : {static_cast<QObject*>(mListView), static_cast<QObject*>(mDetailView)}) {
        connect(view, SIGNAL(requestContextMenu()), this, SLOT(slotRequestContextMenu()));
        connect(view, SIGNAL(requestCopySelection()), this, SLOT(slotRequestCopySelection()));
        connect(view, SIGNAL(requestMoveSelection()), this, SLOT(slotRequestMoveSelection()));
        connect(view, SIGNAL(requestPasteClipboard()), this, SLOT(slotRequestPasteClipboard()));
    }
    // Only the list view asks for thumbnails; slotQueryFileThumbnailFinished repaints the row
    // there when the picture arrives.
    connect(mListView, SIGNAL(requestThumbnail(QModelIndex)), this, SLOT(slotRequestFileThumbnail(QModelIndex)));
    // The detail view's operation codes are mapped to commands in slotRequestOperation.
    connect(mDetailView, SIGNAL(requestOperation(int, QModelIndexList)), this,
            SLOT(slotRequestOperation(int, QModelIndexList)));
    // The model raises this when an edited name cell is committed; the work itself is deferred to
    // commitNameEdit.
    connect(mModel.get(), SIGNAL(requestRenameFile(QModelIndex, QString, QString)), this,
            SLOT(slotRequestRenameFile(QModelIndex, QString, QString)));
    connect(mModel.get(), SIGNAL(requestUpdateFileAttributes(QModelIndex, QMap<QString, QString>)), this,
            SLOT(slotRequestUpdateFileAttributes(QModelIndex, QMap<QString, QString>)));
    connect(mModel.get(), SIGNAL(columnCountChanged()), this, SLOT(slotResizeDetailView()));
}

void AFileManager::connectCloudManager()
{
    // The string-based connections need the signal's argument types spelled exactly as declared,
    // namespaces included; a mismatch fails only at run time, with a warning.
    BZCloudManager* manager = cloudManager();
    connect(manager, SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager, SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    // A listing asked for by gotoDocument comes back on its own signal and is handled as a jump,
    // not as an ordinary listing.
    connect(manager, SIGNAL(queryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotGotoDocumentByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    // tellJumpTargetGone ignores any report that does not match the pending jump.
    connect(manager, &BZCloudManager::folderNotFound, this, &AFileManager::tellJumpTargetGone);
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
    // A folder made here learns its privileges only with its meta data; its row's name
    // cell follows them then, or it could not be renamed until the next listing.
    connect(manager, SIGNAL(queryFileMetaFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryFileMetaFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager, SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotChildrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager,
            SIGNAL(addAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile, QMap<QString, QString>)), this,
            SLOT(slotAddAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile, QMap<QString, QString>)));
    connect(manager,
            SIGNAL(createShareLinkFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFileShareLink)), this,
            SLOT(slotCreateShareLinkFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFileShareLink)));
    connect(manager, SIGNAL(addFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)),
            this, SLOT(slotAddFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)));
    // Without a file open manager, neither the open progress dialog nor the open failure notice is
    // wired.
    if (TRVController::BFileOpenManager* openManager = manager->getFileOpenManager()) {
        connect(openManager, SIGNAL(downloadFileStarted(QString)), this, SLOT(slotStartFileOpenProgress(QString)));
        // Queued: the failure is found while the download's progress dialog is still closing.
        connect(openManager, SIGNAL(openFileFailed(QString, QString, QString)), this,
                SLOT(slotOpenFileFailed(QString, QString, QString)), Qt::QueuedConnection);
    }
}

// --- Listing and navigation ----------------------------------------------------------

void AFileManager::enterFolder(MWorkspace* workspace, const MWeakFile& folder, bool force)
{
    // force skips both early returns below and relists the folder even when it is already the
    // working directory.
    BZCloudManager* manager = cloudManager();
    if (!force && manager->isWorkingDir(workspace, folder))
        return;
    // A jump into another workspace's folder switches the workspace first, which enters
    // its root; listed now, the root's answer would come after the jump's and replace the
    // folder's node (and the rows shown) by copies. The folder is entered instead.
    const MFileShared arriving = mArriving.toStrongRef();
    if (!force && arriving && workspace && workspace->getRootFolder() == folder.toStrongRef()
        && workspace->getRootFolder() != arriving)
        return;
    // A null workspace or a destroyed folder leaves nothing to show: the model is cleared and the
    // count becomes -1.
    if (workspace && folder.toStrongRef()) {
        // The folder is made active before its listing is asked for, because showListing drops any
        // answer for a folder that is not active.
        manager->setActiveFolder(folder);
        queryFolderChildren(workspace, folder, force);
    } else {
        clearModel();
    }
}

void AFileManager::queryFolderChildren(MWorkspace* workspace, const MWeakFile& folder, bool force)
{
    const MFileShared strong = folder.toStrongRef();
    // A node without a parent is a workspace root.
    const bool isRoot = strong && !strong->getParent();
    // A folder made here and not yet created on the service has nothing to list.
    if (strong && !isRoot && strong->getId().isEmpty())
        return;
    if (!workspace)
        return;
    // Child attributes are asked for only when attribute columns are on and the folder is not a
    // root.
    cloudManager()->queryChildren(workspace->getId(), folder, mAttributesShown && !isRoot, force);
}

void AFileManager::slotRequestRefresh()
{
    refresh();
}

void AFileManager::refresh()
{
    // Unlike enterFolder, this always forces a new query of the active folder, even when it is
    // already the working directory.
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
    // At the root, or with no live active folder, nothing happens; canGoUp applies the same test.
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
    if (!strong)
        return;
    // Folders are entered without force; files are opened through the operation helper, with the
    // top window as the parent for its dialogs.
    if (strong->getIsFolder())
        enterFolder(getActiveWorkspace(), file, false);
    else
        AFileOperationHelper::openFile(mWorld, mTopWindow, file);
}

void AFileManager::slotQueryChildrenFinished(int status, const QString& workspaceId, MWeakFile folder)
{
    showListing(status, workspaceId, folder);
}

void AFileManager::showListing(int status, const QString& workspaceId, const MWeakFile& folder)
{
    // Answers for another workspace, for a folder since left, or for a destroyed node are dropped,
    // so a slow listing cannot overwrite the one the user now sees.
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    const MFileShared strong = folder.toStrongRef();
    if (!strong || !manager->isWorkingWorkspace(workspace) || !sameObject(folder, manager->getActiveFolder()))
        return;

    // The old rows go before anything else, so a failed listing shows none of the previous
    // folder's rows.
    clearRows();
    // mListedFolder is set here and in slotChildrenAttributesQueried and cleared in clearModel;
    // the result handlers below compare against it, not against the active folder.
    mListedFolder = folder;
    // A status of 0 counts as failure and any other value as success.
    const bool failed = status == 0;
    setListState(failed ? ListState::ListingFailed : ListState::Listed);
    if (failed) {
        // The rows are unknown, not none: no count rather than a stale or a false one.
        emit fileNumberChanged(-1);
        emit warningTriggered(QStringLiteral("网络错误，获取文件或目录信息失败"), 1);
        return;
    }
    if (!mAttributesShown) {
        mModel->setFiles(workspaceId, *strong->getChildren());
    } else {
        // listingColumns may also ask for the children's attributes; their arrival triggers
        // slotChildrenAttributesQueried, which refills the rows.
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
    // A folder with no attributes of its own gives no attribute columns and sends no attribute
    // query.
    const QMap<QString, QString>& attributes = folder->getAttributes();
    if (attributes.isEmpty())
        return columns;

    // Sent even if the host then hides every column, so the children's values are fetched whenever
    // the folder has attributes.
    cloudManager()->queryChildrenAttributes(folder);
    AFilePropertySettingHelperBase* helper = mWorld->getFilePropertySettingHelper();
    const AFileRecord record{folder->getId(), folder->getFileName()};
    QStringList keys;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        // Without a property helper every attribute of the folder becomes a column; with one, the
        // host picks which are shown.
        if (!helper || helper->isAttributeColumnShown(record, it.key()))
            keys.append(it.key());
    }
    if (keys.isEmpty())
        return columns;
    // The host may reorder the keys in place, and the columns are appended in the order it leaves.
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
    // Already in the target folder: no query is sent, and only the selection moves to fileId, or
    // is cleared if that file is not listed.
    if (manager->isWorkingDir(workspaceId, idOrPath, byPath)) {
        selectFileById(fileId);
        return;
    }
    // The target is kept so tellJumpTargetGone can match a not-found report to this jump; a newer
    // jump overwrites it.
    mJumpWorkspaceId = workspaceId;
    mJumpIdOrPath = idOrPath;
    manager->queryChildrenByInfo(workspaceId, idOrPath, byPath);
    // slotGotoDocumentByInfoFinished selects this file once the folder is shown.
    mPendingFileId = fileId;
}

void AFileManager::tellJumpTargetGone(const QString& workspaceId, const QString& idOrPath)
{
    // An empty path, or a report about any folder other than the pending jump's, is ignored; a
    // match clears the pending target, so a repeated report stays silent.
    if (idOrPath.isEmpty() || workspaceId != mJumpWorkspaceId || idOrPath != mJumpIdOrPath)
        return;
    mJumpWorkspaceId.clear();
    mJumpIdOrPath.clear();
    // The jump ends here, as one that cannot reach the service does: nothing shown changes.
    emit warningTriggered(AFileNoticeText::folderGone(addressedFolderName(idOrPath)), 1);
}

QString AFileManager::addressedFolderName(const QString& idOrPath) const
{
    // "<id>/<names below it>", names alone, or a bare id.
    const QStringList parts = idOrPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A string of slashes alone, such as "//", splits into nothing and is shown as given.
    if (parts.isEmpty())
        return idOrPath;
    // With "abc/Docs/Reports" the parts are abc, Docs and Reports, and "Reports" is shown.
    if (parts.size() > 1)
        return parts.last();
    // A single part may be an id; when the transfer manager's upload folder names know it, the
    // last segment of that name path is shown instead.
    QString names;
    TRVController::BFileTransferManager* transfers = cloudManager()->getFileTransferManager();
    if (transfers && transfers->getUploadFolderNames()->namesOf(parts.first(), &names)) {
        const QStringList known = names.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!known.isEmpty())
            return known.last();
    }
    // Nothing known: the bare id or single name is shown.
    return parts.first();
}

void AFileManager::slotGotoDocumentByInfoFinished(int status, const QString& workspaceId, MWeakFile folder)
{
    // A failed query or a destroyed folder ends here without a notice, and the pending target
    // stays set.
    if (status == 0 || !folder.toStrongRef())
        return;
    BZCloudManager* manager = cloudManager();
    // While set, mArriving stops enterFolder, which the workspace switch calls, from listing the
    // new workspace's root over this folder.
    mArriving = folder;
    // Switching the workspace emits signals whose handlers may destroy this manager, so self is
    // checked before any member is touched.
    QPointer<AFileManager> self(this);
    manager->setActiveWorkspace(manager->getWorkspaceById(workspaceId));
    if (!self)
        return;
    mArriving.clear();
    if (!folder.toStrongRef())
        return;
    manager->setActiveFolder(folder);
    // The jump's own status is passed on, so the rows come from the folder's children as the jump
    // query left them.
    showListing(status, workspaceId, folder);
    selectFileById(mPendingFileId);
}

void AFileManager::selectFileById(const QString& fileId)
{
    QItemSelectionModel* selection = mListView->selectionModel();
    // Cleared first, so an id that is not listed, or an empty one, leaves nothing selected.
    selection->clearSelection();
    const QModelIndex index = mModel->indexOfFileId(fileId);
    if (!index.isValid())
        return;
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Both views scroll, since either may be the one on screen.
    mListView->scrollTo(index, QAbstractItemView::EnsureVisible);
    mDetailView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// --- Attributes ----------------------------------------------------------------------

void AFileManager::slotChildrenAttributesQueried(MWeakFile folder)
{
    const MFileShared strong = folder.toStrongRef();
    // Only an answer for the active folder is shown; the rows are rebuilt from its children so the
    // attribute values appear.
    if (!strong || !sameObject(folder, getActiveFolder()))
        return;
    clearRows();
    mListedFolder = folder;
    mModel->setFiles(strong->getWorkspaceId(), *strong->getChildren());
}

void AFileManager::slotAddAttributesFinished(bool, MWeakFile file, const QMap<QString, QString>&)
{
    const MFileShared strong = file.toStrongRef();
    // Only a file whose parent is the listed folder has a row to update.
    if (!strong || !sameObject(strong->getParent(), mListedFolder))
        return;
    mModel->updateFile(file, true);
}

// --- Thumbnails ----------------------------------------------------------------------

void AFileManager::slotRequestFileThumbnail(const QModelIndex& index)
{
    const MWeakFile file = mModel->getFile(index);
    MWorkspace* workspace = getActiveWorkspace();
    // A destroyed file, or no active workspace, sends no query.
    if (file.toStrongRef() && workspace)
        cloudManager()->queryFileThumbnail(workspace->getId(), file);
}

void AFileManager::slotQueryFileThumbnailFinished(bool success, MWeakFile file)
{
    const MFileShared strong = file.toStrongRef();
    // Thumbnails appear only in the list view, so a hidden list view, or a file outside the listed
    // folder, needs no repaint.
    if (!success || !strong || !mListView->isVisible() || !sameObject(strong->getParent(), mListedFolder))
        return;
    const QModelIndex index = mModel->indexOfFile(file);
    if (index.isValid())
        mListView->update(index);
}

// --- Results of file operations ------------------------------------------------------

void AFileManager::slotCreateFolderFinished(bool success, const QString& workspaceId, MWeakFile parent,
                                            MWeakFile folder, const QString& name)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    const MFileShared created = folder.toStrongRef();
    // Worked out before anything changes: whether the parent's rows are the ones on screen.
    const bool shown = isListed(workspace, parent);
    if (success && created) {
        // The service answers a taken name with the folder that has it: that folder's own
        // row is the one to show, and the new row (which the controller drops) goes.
        if (const MFileShared held = BZCloudManager::heldTwinOf(folder)) {
            if (shown) {
                // The placeholder row goes, and the selection moves to the folder that already had
                // the name.
                mModel->removeFile(folder);
                emit fileNumberChanged(mModel->rowCount());
                selectFileById(held->getId());
            }
            return;
        }
        // The new row sits at the top, where createNewFolder put it; resort moves it to its sorted
        // place before it is selected.
        mModel->resort();
        mModel->updateFile(folder, false);
        selectFileById(created->getId());
        emit foldersCreated(workspace, QList<MWeakFile>{folder});
        manager->queryFileMeta(workspaceId, folder);
        return;
    }
    // A success whose node has been destroyed leaves nothing to show or remove.
    if (success)
        return;
    // On failure the placeholder row is removed, but only while its parent is still listed in the
    // working workspace.
    if (shown) {
        mModel->removeFile(folder);
        emit fileNumberChanged(mModel->rowCount());
    }
    // Outside the working workspace no notice is shown.
    if (!manager->isWorkingWorkspace(workspace))
        return;
    // Without a word the row would just vanish.
    const TRVController::BNameRefusal& refusal = manager->getCreateFolderRefusal();
    tellFolderNotCreated(name, AFileNoticeText::createFolderRefusalReason(refusal.status, refusal.message));
}

void AFileManager::tellFolderNotCreated(const QString& name, const QString& reason)
{
    ZSimpleFadeInfoWidget::showInfo(AFileNoticeText::literal(AFileNoticeText::createFolderRefused(name, reason)),
                                    mTopWindow);
}

void AFileManager::slotQueryFileMetaFinished(bool success, MWeakFile file)
{
    // Only the row's own node: a copy of the same file (an upload's answer, an older
    // listing) may lack the privileges the row's node has.
    const MFileShared strong = file.toStrongRef();
    // The row's node must be this very object; a different node for the same file leaves the row
    // untouched.
    if (success && strong && mModel->getFile(mModel->indexOfFile(file)).toStrongRef() == strong)
        mModel->updateFile(file, false);
}

void AFileManager::slotDeleteFilesFinished(bool success, const QString& workspaceId, MWeakFile parent,
                                           const QList<MWeakFile>& files)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    if (!success || !manager->isWorkingWorkspace(workspace))
        return;
    // Leaving a deleted folder first: the parent's rows then show, and lose the deleted.
    // Listing the parent may wait for its attributes, and anything may go meanwhile.
    QPointer<AFileManager> self(this);
    QPointer<ACloudWorld> world(mWorld);
    QPointer<BZCloudManager> guard(manager);
    leaveDeletedFolder(workspace, parent, files);
    if (!self || !world || !guard || !manager->isWorkingWorkspace(workspace))
        return;
    // Checked after leaving, against whatever folder is listed by then.
    const bool shown = isListed(workspace, parent);
    QList<MWeakFile> folders;
    for (const MWeakFile& file : files) {
        const MFileShared strong = file.toStrongRef();
        if (!strong)
            continue;
        // Deleted folders are collected even when their rows are not shown, so listeners hear of
        // all of them.
        if (strong->getIsFolder())
            folders.append(file);
        if (shown)
            mModel->removeFile(file);
    }
    // The count is sent even when no row was removed.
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
    const bool shown = isListed(workspace, target);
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
    // The rows are resorted once, after all appends, and only when at least one row was added.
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
    // Only a result for the listed folder of the working workspace touches rows.
    if (success && isListed(workspace, target))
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
    // The row is refreshed on success and on failure alike, because the cell still holds the typed
    // text until the node's name is shown again.
    if (sameObject(strong->getParent(), mListedFolder))
        mModel->updateFile(file, true);
    if (success)
        return;
    // The rename was announced when it was sent; announcing the name the file has now
    // undoes it (a later rename of the file, still waiting, keeps its own name shown).
    const QString current = strong->getFileName();
    if (strong->getIsFolder())
        emit folderRenamed(workspace, file, newName, current);
    // Without a word the refusal would look like a slip.
    const TRVController::BNameRefusal& refusal = manager->getRenameRefusal();
    const QString reason = AFileNoticeText::renameRefusalReason(refusal.status, refusal.message);
    // If the file still has oldName, the rename was refused; if it has another name, a later
    // rename has taken over, and the notice says newName was not kept.
    const QString text = current == oldName ? AFileNoticeText::renameRefused(oldName, newName, reason)
                                            : AFileNoticeText::renameNotKept(newName, reason);
    ZSimpleFadeInfoWidget::showInfo(AFileNoticeText::literal(text), mTopWindow);
}

// --- Privileges ----------------------------------------------------------------------

bool AFileManager::canDelete(const MWeakFile& file)
{
    const MFileShared strong = file.toStrongRef();
    if (!strong)
        return false;
    AFilePropertySettingHelperBase* helper = mWorld->getFilePropertySettingHelper();
    // Without a host helper the base class rule decides.
    if (!helper)
        return AFilePrivilegeHelper::canDelete(file);
    QStringList pathNames;
    // Walks up to the root, prepending, so a.txt in Docs under the root gives root, Docs, a.txt.
    for (MFileShared node = strong; node; node = node->getParent())
        pathNames.prepend(node->getFileName());
    return helper->canDeleteFile(AFileRecord{strong->getId(), strong->getFileName()}, strong->getAttributes(),
                                 pathNames);
}

// --- Context menu --------------------------------------------------------------------

void AFileManager::slotRequestContextMenu()
{
    const QModelIndexList rows = selectedRows();
    ZMenu menu(nullptr);
    menu.setFixedWidth(120);

    // With rows selected the menu offers file commands; with none, it offers a new folder and
    // refresh.
    if (!rows.isEmpty()) {
        // Preview and rename are offered only for a single row; for several rows, download, share
        // and delete need every row to pass.
        bool preview = false;
        bool rename = false;
        bool download = true;
        bool share = true;
        bool remove = true;
        if (rows.size() == 1) {
            const MWeakFile file = mModel->getFile(rows.first());
            preview = canPreview(file);
            rename = canRename(file);
            download = canDownload(file);
            share = canShare(file);
            remove = canDelete(file);
        } else {
            for (const QModelIndex& row : rows) {
                // Stops early once all three are refused, since no further row can enable them
                // again.
                if (!download && !share && !remove)
                    break;
                const MWeakFile file = mModel->getFile(row);
                download = download && canDownload(file);
                share = share && canShare(file);
                remove = remove && canDelete(file);
            }
        }
        QAction* previewAction = addMenuEntry(menu, "icon_preview", QStringLiteral("预览"), preview);
        menu.addSeparator();
        QAction* renameAction = addMenuEntry(menu, "icon_rename", QStringLiteral("重命名"), rename);
        menu.addSeparator();
        QAction* downloadAction = addMenuEntry(menu, "icon_download", QStringLiteral("下载"), download);
        menu.addSeparator();
        // Favorite is always enabled while rows are selected.
        QAction* favoriteAction = menu.addAction(menuIcon("icon_favorite", true), QStringLiteral("收藏"));
        menu.addSeparator();
        QAction* shareAction = addMenuEntry(menu, "icon_share", QStringLiteral("分享"), share);
        menu.addSeparator();
        QAction* deleteAction = addMenuEntry(menu, "icon_delete", QStringLiteral("删除"), remove);
        // The actions belong to the menu, so these connections end when the menu is destroyed at
        // the end of this method.
        connect(previewAction, SIGNAL(triggered()), this, SLOT(slotRequestPreviewSelection()));
        connect(renameAction, SIGNAL(triggered()), this, SLOT(slotRequestRenameSelection()));
        connect(downloadAction, SIGNAL(triggered()), this, SLOT(slotRequestDownloadSelection()));
        connect(favoriteAction, SIGNAL(triggered()), this, SLOT(slotRequestFavoriteSelection()));
        connect(shareAction, SIGNAL(triggered()), this, SLOT(slotRequestShareSelection()));
        connect(deleteAction, SIGNAL(triggered()), this, SLOT(slotRequestDeleteSelection()));
    } else {
        QAction* newFolderAction =
            addMenuEntry(menu, "icon_new", QStringLiteral("新建文件夹"),
                         listsActiveFolder() && canCreate(getActiveFolder()));
        menu.addSeparator();
        QAction* refreshAction = menu.addAction(menuIcon("icon_refresh", true), QStringLiteral("刷新"));
        connect(newFolderAction, SIGNAL(triggered()), this, SLOT(slotRequestCreateFolder()));
        connect(refreshAction, SIGNAL(triggered()), this, SLOT(slotRequestRefresh()));
    }
    // The entries run their commands from inside the menu's event loop, and this manager
    // may be gone when it returns: nothing of it is touched afterwards.
    menu.exec(QCursor::pos());
}

// --- Commands ------------------------------------------------------------------------

void AFileManager::slotRequestOperation(int operation, const QModelIndexList& indexes)
{
    // Codes from the detail view: 0 deletes, 1 downloads, 2 previews when exactly one index is
    // given; any other code is ignored.
    switch (operation) {
    case 0:
        slotRequestDeleteItems(indexes);
        break;
    case 1:
        slotRequestDownloadFiles(indexes);
        break;
    case 2:
        if (indexes.size() == 1)
            slotRequestPreviewItem(indexes);
        break;
    default:
        break;
    }
}

void AFileManager::slotRequestPreviewItem(const QModelIndexList& indexes)
{
    if (indexes.size() == 1)
        AFileOperationHelper::previewFile(mWorld, mModel->getFile(indexes.first()));
}

void AFileManager::slotRequestDownloadFiles(const QModelIndexList& indexes)
{
    // Destroyed files are dropped before the download is started.
    if (!indexes.isEmpty())
        AFileOperationHelper::downloadFiles(mWorld, mTopWindow, liveFiles(mModel->getFiles(indexes)));
}

void AFileManager::slotRequestDeleteItems(const QModelIndexList& indexes)
{
    const QList<MWeakFile> files = liveFiles(mModel->getFiles(indexes));
    if (files.isEmpty())
        return;
    // The question names the first file and gives the count of live files.
    const QString text = AFileNoticeText::deleteQuestion(files.first().toStrongRef()->getFileName(), files.size());

    // The confirmation runs an event loop: the manager, the world and the files may all
    // be gone when it returns.
    QPointer<AFileManager> self(this);
    QPointer<ACloudWorld> world(mWorld);
    const int answer =
        AWarningDialog::warning(QStringLiteral("删除文件"), AFileNoticeText::literal(text), mTopWindow, QString());
    // Only an answer of 1 goes on; any other answer, or a destroyed manager, world or cloud
    // manager, drops the delete.
    if (answer != 1 || !self || !world || !world->getZCloudManager())
        return;
    // The rows are the listed folder's, which is not the active one while the listing of
    // a folder being entered is on its way: the files leave the folder they are in.
    const MFileShared folder = mListedFolder.toStrongRef();
    MWorkspace* workspace = getActiveWorkspace();
    QList<MWeakFile> stillLive;
    // Files are checked again after the dialog: those destroyed, or no longer children of the
    // listed folder, are left out.
    for (const MWeakFile& file : liveFiles(files)) {
        if (folder && file.toStrongRef()->getParent() == folder)
            stillLive.append(file);
    }
    if (stillLive.isEmpty() || !workspace)
        return;
    // The listed folder is sent as the parent, and slotDeleteFilesFinished later compares it with
    // mListedFolder.
    cloudManager()->deleteFiles(workspace->getId(), folder, stillLive);
}

void AFileManager::slotRequestPreviewSelection()
{
    const QModelIndexList rows = selectedRows();
    if (rows.size() == 1)
        slotRequestPreviewItem(rows);
}

void AFileManager::slotRequestRenameSelection()
{
    const QModelIndexList rows = selectedRows();
    // The editor opens in whichever view is visible, on the first selected row only.
    if (!rows.isEmpty())
        getCurrentView()->edit(rows.first());
}

void AFileManager::slotRequestDownloadSelection()
{
    slotRequestDownloadFiles(selectedRows());
}

void AFileManager::slotRequestDeleteSelection()
{
    const QModelIndexList rows = selectedRows();
    if (!rows.isEmpty())
        slotRequestDeleteItems(rows);
}

void AFileManager::slotRequestFavoriteSelection()
{
    const QList<MWeakFile> files = getSelectedFiles();
    MWorkspace* workspace = getActiveWorkspace();
    // Nothing is sent without an active workspace or with only destroyed files selected.
    if (!files.isEmpty() && workspace)
        cloudManager()->addFavoriteFiles(workspace->getId(), files);
}

void AFileManager::slotRequestShareSelection()
{
    const QList<MWeakFile> files = getSelectedFiles();
    if (!files.isEmpty())
        AFileOperationHelper::createShareLink(mWorld, files);
}

void AFileManager::slotAddFavoriteFilesFinished(bool success, const QString&, const QList<MWeakFile>&)
{
    // Success and failure both get a fading notice; the workspace and files in the answer are not
    // used.
    ZSimpleFadeInfoWidget::showInfo(success ? QStringLiteral("收藏成功") : QStringLiteral("收藏失败"), mTopWindow);
}

void AFileManager::slotCreateShareLinkFinished(bool success, const QString&, TRVModel::MWeakFileShareLink link)
{
    if (!success || !link.toStrongRef())
        return;
    // On the heap: the top window may be destroyed while the dialog runs, and takes the
    // dialog with it.
    QPointer<AShareSettingDialog> dialog = new AShareSettingDialog(mWorld, link, mTopWindow);
    dialog->exec();
    // If the top window was destroyed during exec, the pointer is null here and the delete does
    // nothing.
    delete dialog.data();
}

void AFileManager::slotStartFileOpenProgress(const QString& fileId)
{
    TRVController::BFileOpenManager* openManager = cloudManager()->getFileOpenManager();
    if (!openManager)
        return;
    QPointer<AFileManager> self(this);
    QPointer<ACloudWorld> world(mWorld);
    // The dialog follows the download progress reported for this file id.
    QPointer<AProgressDialog> dialog = new AProgressDialog(fileId, mTopWindow);
    connect(openManager, SIGNAL(downloadFileProgressUpdated(QString, bool, int)), dialog,
            SLOT(setProgressWithId(QString, bool, int)));
    const int result = dialog->exec();
    // The dialog goes with its parent; the world takes the open manager with it.
    if (!dialog)
        return;
    // The status is read before the dialog is deleted.
    const bool statusOk = dialog->isStatusOk();
    delete dialog.data();
    if (!self || !world || !world->getZCloudManager())
        return;
    // An accepted dialog with a bad status gets a retry notice; any other result cancels the open
    // through the open manager the world holds now.
    if (result == QDialog::Accepted) {
        if (!statusOk)
            AWarningDialog::information(QStringLiteral("打开文件"), QStringLiteral("获取文件失败，请重试！"), mTopWindow,
                                        QString());
    } else if (TRVController::BFileOpenManager* current = world->getZCloudManager()->getFileOpenManager()) {
        current->cancelOpenFile(fileId);
    }
}

void AFileManager::slotOpenFileFailed(const QString& fileName, const QString& localPath, const QString& reason)
{
    // Copies: nothing the dialog's event loop destroys is used afterwards.
    const QString path = localPath;
    const QPointer<QWidget> top(mTopWindow);
    const int answer = AWarningDialog::warning(
        QStringLiteral("打开文件"), AFileNoticeText::literal(AFileNoticeText::openFailed(fileName, reason)),
        mTopWindow, QStringLiteral("查看"));
    // When accepted, the local path is shown in the system file browser, parented to the top
    // window only if it still exists.
    if (answer == QDialog::Accepted)
        Util::FileUtil::showInExplorer(path, top.data());
}

// --- New folders and name edits ------------------------------------------------------

void AFileManager::slotRequestCreateFolder()
{
    createNewFolder();
}

void AFileManager::createNewFolder()
{
    MWorkspace* workspace = getActiveWorkspace();
    const MFileShared folder = getActiveFolder().toStrongRef();
    // The rows shown are another folder's until the active one is listed.
    if (!workspace || !folder || !listsActiveFolder())
        return;
    QAbstractItemView* view = getCurrentView();
    // The placeholder row goes in at row 0, so the view scrolls there first to show its editor.
    view->scrollToTop();
    // The default name is derived from the folder's existing children.
    const QString name = folder->getNewFolderName(QStringLiteral("新建文件夹"));
    // The child exists only in this client until commitNameEdit sends its name to the service.
    const MFileShared child = folder->createFolderChild(name);
    child->setParent(folder);
    mModel->insertFile(0, child);
    emit fileNumberChanged(mModel->rowCount());
    // Editing row 0, column 0 starts the name edit that commitNameEdit turns into a create or a
    // drop.
    view->edit(mModel->index(0, 0));
}

void AFileManager::createFolder(const MWeakFile& placeholder, const QString& name)
{
    MWorkspace* workspace = getActiveWorkspace();
    // The folder the new row was made in, which the user may have left meanwhile.
    const MFileShared made = placeholder.toStrongRef();
    // A placeholder made in Docs still goes to Docs after the user moves to Photos; the active
    // folder is used only when the placeholder or its parent is gone.
    const MWeakFile folder = made && made->getParent() ? made->getParent().toWeakRef() : getActiveFolder();
    if (workspace && folder.toStrongRef())
        cloudManager()->createFolder(workspace->getId(), folder, placeholder, name);
}

void AFileManager::slotRequestRenameFile(const QModelIndex& index, const QString& oldName, const QString& newName)
{
    const MWeakFile file = mModel->getFile(index);
    if (!file.toStrongRef())
        return;
    // The model writes the typed text into the cell after this slot returns. A request
    // that cannot be sent is reported at once, and its result removes or refreshes rows:
    // sent from here, the cell written afterwards could be another row's.
    QTimer::singleShot(0, this, [this, file, oldName, newName] { commitNameEdit(file, oldName, newName); });
}

void AFileManager::commitNameEdit(const MWeakFile& file, const QString& oldName, const QString& newName)
{
    const MFileShared strong = file.toStrongRef();
    if (!strong)
        return;
    // A placeholder folder: an empty name discards it, and any other name is sent as a create.
    if (strong->hasStatus(MFile::StatusNewFolder)) {
        if (newName.isEmpty()) {
            dropNewFolder(strong);
            return;
        }
        createFolder(file, newName);
        // The status is cleared at once, so a later edit of the same row is treated as a rename.
        strong->setStatus(MFile::StatusNewFolder, false);
        return;
    }
    MWorkspace* workspace = getActiveWorkspace();
    // An empty or unchanged name sends nothing and puts the node's name back in the cell.
    if (newName.isEmpty() || newName == oldName) {
        // Nothing to send: the edit ends with the name the file has.
        mModel->updateFile(file, false);
        return;
    }
    if (!workspace)
        return;
    // The tree takes the new name before the request goes: one that cannot be sent is
    // refused at once, and the refusal's undo must come after it.
    if (strong->getIsFolder())
        emit folderRenamed(workspace, file, oldName, newName);
    cloudManager()->renameName(workspace->getId(), file, oldName, newName);
    // A file whose extension changed, for example from a.txt to a.png, gets a new icon; folders
    // keep theirs.
    if (!strong->getIsFolder() && Util::FileUtil::getExtentsion(newName) != Util::FileUtil::getExtentsion(oldName)) {
        const QModelIndex index = mModel->indexOfFile(file);
        if (index.isValid())
            mModel->updateIcon(index);
    }
}

void AFileManager::dropNewFolder(const MFileShared& folder)
{
    // No name, nothing the service could take: the row goes, and the user hears why.
    mModel->removeFile(folder.toWeakRef());
    // The node also leaves its parent's children, so the parent no longer holds it.
    if (const MFileShared parent = folder->getParent())
        parent->removeChild(folder);
    emit fileNumberChanged(mModel->rowCount());
    tellFolderNotCreated(QString(), AFileNoticeText::emptyNameReason());
}

// --- Attribute cells -----------------------------------------------------------------

void AFileManager::slotRequestUpdateFileAttributes(const QModelIndex& index, const QMap<QString, QString>& attributes)
{
    const MWeakFile file = mModel->getFile(index);
    // An empty attribute map, or a destroyed file, sends nothing.
    if (!attributes.isEmpty() && file.toStrongRef())
        cloudManager()->updateFileAttributes(file, attributes);
}

void AFileManager::slotItemClicked(const QModelIndex& index)
{
    AFilePropertySettingHelperBase* helper = mWorld->getFilePropertySettingHelper();
    // Handled only for attribute cells, with attribute columns on and a host helper present.
    if (!mAttributesShown || !helper || !index.isValid()
        || !mModel->getColumnList().isColumnType(index.column(), AFileModelColumn::Attribute))
        return;
    const MWeakFile file = mModel->getFile(index);
    QString id;
    QString name;
    QMap<QString, QString> attributes;
    {
        // The strong reference lives only while the values are copied, so the host's dialogs do
        // not keep the node alive.
        const MFileShared strong = file.toStrongRef();
        if (!strong)
            return;
        id = strong->getId();
        name = strong->getFileName();
        attributes = strong->getAttributes();
    }
    const QString key = mModel->getColumnList().getColumnName(index.column());
    // A persistent index follows the row if rows move while the host runs, and becomes invalid if
    // the row is removed.
    const QPersistentModelIndex cell(index);
    QPointer<AFileManager> self(this);
    QPointer<ACloudWorld> world(mWorld);
    QMap<QString, QString> output;
    // The host's setter may run dialogs of its own.
    const bool handled = helper->editFileAttribute(AFileRecord{id, name}, attributes, key, output);
    if (!self || !world || !world->getZCloudManager() || !file.toStrongRef() || !cell.isValid())
        return;
    // The cell stays editable only when the host did not handle it, so a handled cell never opens
    // the inline editor.
    if (QStandardItem* item = mModel->itemFromIndex(cell))
        item->setEditable(!handled);
    if (handled) {
        // An empty output sends nothing.
        if (!output.isEmpty())
            cloudManager()->updateFileAttributes(file, output);
    } else {
        // Not handled: the cell is edited inline, and its commit comes back as
        // requestUpdateFileAttributes.
        mDetailView->edit(cell);
    }
}

// --- Clipboard -----------------------------------------------------------------------

void AFileManager::slotRequestCopySelection()
{
    copySelectionToClipboard(false);
}

void AFileManager::slotRequestMoveSelection()
{
    copySelectionToClipboard(true);
}

void AFileManager::copySelectionToClipboard(bool move)
{
    MWorkspace* workspace = getActiveWorkspace();
    // The selected rows are the listed folder's.
    const MWeakFile folder = mListedFolder;
    if (!workspace || !folder.toStrongRef())
        return;
    // A selection of only destroyed files copies nothing and leaves the clipboard as it was.
    const QList<MWeakFile> files = getSelectedFiles();
    if (files.isEmpty())
        return;
    // The clipboard owns the record from here on.
    QGuiApplication::clipboard()->setMimeData(new AFileListMimeData(workspace->getId(), folder, files, move),
                                              QClipboard::Clipboard);
}

void AFileManager::slotRequestPasteClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    // The cast succeeds only for a record made in this process; any other data goes to the upload
    // path.
    const auto* record = qobject_cast<const AFileListMimeData*>(data);
    if (!record) {
        emit requestUploadFiles(data);
        return;
    }
    pasteRecord(*record);
}

void AFileManager::pasteRecord(const AFileListMimeData& record)
{
    // Into the folder the user sees: none while a folder being entered is listed.
    const MFileShared target = listsActiveFolder() ? getActiveFolder().toStrongRef() : MFileShared();
    const MFileShared source = record.getParentFolder().toStrongRef();
    // Files gone since the copy (deleted, or replaced by a new listing) take no part.
    const QList<MWeakFile> files = liveFiles(record.getFiles());
    // Pasting into the source folder itself, with no target, or with no live files does nothing.
    if (!target || !source || source == target || files.isEmpty())
        return;
    // A copy sends every live file without checking names.
    if (!record.isMove()) {
        cloudManager()->copyFiles(record.getWorkspaceId(), source, target, files, false);
        return;
    }
    QList<MWeakFile> kept;
    QString lastConflict;
    // A move skips files whose name already exists in the target; the rest move in one call.
    for (const MWeakFile& file : files) {
        const MFileShared strong = file.toStrongRef();
        if (!strong)
            continue;
        if (target->getChild(strong->getFileName()))
            lastConflict = strong->getFileName();
        else
            kept.append(file);
    }
    if (!kept.isEmpty())
        cloudManager()->copyFiles(record.getWorkspaceId(), source, target, kept, true);
    if (!lastConflict.isEmpty())
        AWarningDialog::information(QStringLiteral("移动文件"),
                                    AFileNoticeText::literal(AFileNoticeText::moveConflict(lastConflict)), mTopWindow,
                                    QString());
}

// --- Selection, views and counts -----------------------------------------------------

QModelIndexList AFileManager::selectedRows() const
{
    // Column 0 of each selected row; with whole-row selection, each row appears once.
    return mListView->selectionModel()->selectedRows(0);
}

QList<MWeakFile> AFileManager::getSelectedFiles() const
{
    return liveFiles(mModel->getFiles(selectedRows()));
}

QList<MWeakFile> AFileManager::getFilesOfIndexes(const QModelIndexList& indexes) const
{
    // Unlike getSelectedFiles, this keeps destroyed files in the list.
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

bool AFileManager::listsActiveFolder() const
{
    // False while a folder being entered waits for its listing, and after clearModel, when nothing
    // is listed.
    return sameObject(mListedFolder, getActiveFolder());
}

bool AFileManager::isListed(MWorkspace* workspace, const MWeakFile& folder) const
{
    return cloudManager()->isWorkingWorkspace(workspace) && sameObject(folder, mListedFolder);
}

void AFileManager::leaveDeletedFolder(MWorkspace* workspace, const MWeakFile& parent, const QList<MWeakFile>& files)
{
    const MFileShared from = parent.toStrongRef();
    if (!from)
        return;
    // The active folder, or a folder it lies in, is among the deleted.
    MFileShared deleted;
    // Walks from the active folder up to the root and stops at the first node among the deleted:
    // with Docs/Old active and Docs deleted, Docs is found.
    for (MFileShared node = getActiveFolder().toStrongRef(); node && !deleted; node = node->getParent()) {
        for (const MWeakFile& file : files) {
            if (file.toStrongRef() == node) {
                deleted = node;
                break;
            }
        }
    }
    if (!deleted)
        return;
    // The name is copied before enterFolder, which may release the node.
    const QString name = deleted->getFileName();
    QPointer<AFileManager> self(this);
    // The parent of the deleted files is entered without force; this may run other slots that
    // destroy the manager.
    enterFolder(workspace, parent, false);
    if (self)
        emit warningTriggered(AFileNoticeText::folderGone(name), 1);
}

QAbstractItemView* AFileManager::getCurrentView() const
{
    // The list view when it is visible, otherwise the detail view, whether or not that one is
    // shown.
    if (mListView->isVisible())
        return mListView;
    return mDetailView;
}

void AFileManager::clearRows()
{
    // Only rows go; unlike clearModel, the columns and mListedFolder stay.
    mModel->removeRows(0, mModel->rowCount());
}

void AFileManager::setListState(ListState state)
{
    // Each view keeps its own state display, so both are told together.
    mListView->setListState(state);
    mDetailView->setListState(state);
}

void AFileManager::clearModel()
{
    mListedFolder.clear();
    setListState(ListState::NoFolder);
    mModel->clear();
    // No folder, no count (a count of the folder shown before would be a stale one).
    emit fileNumberChanged(-1);
}

void AFileManager::slotResizeDetailView()
{
    QHeaderView* header = mDetailView->header();
    const int viewWidth = mDetailView->width();
    // With a view 500 wide and a header 480 wide, 487 is less than 500, so the header becomes 494
    // wide; a header 495 wide is left alone.
    if (header->width() + 7 < viewWidth)
        header->resize(viewWidth - 6, header->height());
}

void AFileManager::notifyItemNumChanged()
{
    // Sends the model's present row count.
    emit fileNumberChanged(mModel->rowCount());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
