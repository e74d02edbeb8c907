/*
 * Keeps the favourites page's model in step with the active workspace's favourites, and turns user
 * actions into calls on the cloud manager and the file-operation helper. The constructor builds a
 * privilege helper and an item model that uses it, gives that model to both views with one shared
 * selection model, and wires up the view and cloud-manager signals. Requests to the cloud manager
 * are answered later through the Finished slots, which check that the answer still concerns the
 * active workspace before touching the model. Row operations take model indexes from the shared
 * selection or from the detail view's row buttons, and resolve them to weak file references when
 * they run.
 */
#include "Favorite/AFavoriteExplorerManager.h"

#include "ACloudWorld.h"
#include "AFileOperationHelper.h"
#include "AFilePrivilegeHelper.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "Favorite/AFavoriteExplorer.h"
#include "FileList/AFileItemModel.h"
#include "MWorkspace.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZMenu.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;

namespace {

// Chooses the enabled or the disabled image of a menu action once, at the time the menu is built.
QIcon menuIcon(bool enabled, const char* normal, const char* disabled)
{
    return QIcon(QStringLiteral(":/TRVStudio/Resources/Images/Menu/") +
                 QLatin1String(enabled ? normal : disabled));
}

} // namespace

AFavoriteExplorerManager::AFavoriteExplorerManager(AFavoriteExplorer* explorer, QObject* parent)
    : QObject(parent), mExplorer(explorer)
{
    // The helper is made first because the model is constructed with a pointer to it; the member
    // order in the header keeps the helper alive until after the model is destroyed.
    mPrivilegeHelper = std::make_unique<AFilePrivilegeHelper>();
    mModel = std::make_unique<AFileItemModel>(mPrivilegeHelper.get(), nullptr);

    ZFavoriteListView* listView = mExplorer->getFavoriteListView();
    ZFavoriteDetailView* detailView = mExplorer->getFavoriteDetailView();
    listView->setModel(mModel.get());
    detailView->setModel(mModel.get());
    // One selection serves both views.
    QItemSelectionModel* ownSelection = detailView->selectionModel();
    // The detail view takes over the list view's selection model, so selecting in either view
    // selects the same rows. The detail view's own selection model is no longer used and is
    // deleted later, unless it was already the shared one.
    detailView->setSelectionModel(listView->selectionModel());
    if (ownSelection && ownSelection != listView->selectionModel())
        ownSelection->deleteLater();

    // Columns 1 to 3 get fixed widths; column 0 takes the remaining width in slotResizeDetailView.
    detailView->header()->setSortIndicator(0, Qt::AscendingOrder);
    detailView->setColumnWidth(1, 115);
    detailView->setColumnWidth(2, 75);
    detailView->setColumnWidth(3, 140);

    connectViews();
    connectCloudManager();
}

AFavoriteExplorerManager::~AFavoriteExplorerManager() = default;

void AFavoriteExplorerManager::connectViews()
{
    ZFavoriteListView* listView = mExplorer->getFavoriteListView();
    ZFavoriteDetailView* detailView = mExplorer->getFavoriteDetailView();
    // Connecting to the list view's selection model is enough, since both views now use it.
    connect(listView->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(slotSelectionChanged(QItemSelection, QItemSelection)));
    connect(detailView, SIGNAL(resized()), this, SLOT(slotResizeDetailView()));
    connect(listView, SIGNAL(requestContextMenu()), this, SLOT(slotRequestContextMenu()));
    connect(detailView, SIGNAL(requestContextMenu()), this, SLOT(slotRequestContextMenu()));
    connect(listView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    connect(detailView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(slotItemDoubleClicked(QModelIndex)));
    connect(listView, SIGNAL(requestThumbnail(QModelIndex)), this, SLOT(slotRequestFileThumbnail(QModelIndex)));
    connect(detailView, SIGNAL(requestOperation(int, QModelIndexList)), this,
            SLOT(slotRequestOperation(int, QModelIndexList)));
}

void AFavoriteExplorerManager::connectCloudManager()
{
    ACloudWorld* world = mExplorer->getCloudWorld();
    BZCloudManager* manager = world ? world->getZCloudManager() : nullptr;
    // Without a world or a cloud manager, the page never receives listing, removal or thumbnail
    // results.
    if (!manager)
        return;
    connect(manager, SIGNAL(queryFavoriteFilesFinished(bool, QString)), this,
            SLOT(slotQueryFavoriteFilesFinished(bool, QString)));
    connect(manager, SIGNAL(activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)), this,
            SLOT(slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)));
    connect(manager,
            SIGNAL(removeFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)), this,
            SLOT(slotRemoveFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)));
    connect(manager, SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
}

namespace {

// Returns null whenever the explorer or its world is missing; callers skip the cloud call in that
// case.
BZCloudManager* cloudManagerOf(AFavoriteExplorer* explorer)
{
    ACloudWorld* world = explorer ? explorer->getCloudWorld() : nullptr;
    return world ? world->getZCloudManager() : nullptr;
}

} // namespace

// --- Rows -------------------------------------------------------------------------------

QModelIndexList AFavoriteExplorerManager::getSelectedRows() const
{
    // Reads the shared selection through the detail view and returns one column-0 index per
    // selected row; the list is empty when any link in that chain is missing.
    if (!mExplorer || !mExplorer->getFavoriteDetailView() || !mExplorer->getFavoriteDetailView()->selectionModel())
        return QModelIndexList();
    return mExplorer->getFavoriteDetailView()->selectionModel()->selectedRows(0);
}

QList<MWeakFile> AFavoriteExplorerManager::getSelectedFiles() const
{
    return mModel->getFiles(getSelectedRows());
}

void AFavoriteExplorerManager::testPrivileges(const QModelIndexList& rows, bool& canDownload, bool& canShare) const
{
    // Both answers start true for a non-empty list and false for an empty one. Each row whose file
    // still exists can only turn them false, rows whose file is gone are skipped, and the loop
    // stops once both are false. Example: with three rows where all may be downloaded but the
    // second may not be shared, canDownload stays true and canShare ends false.
    canDownload = !rows.isEmpty();
    canShare = !rows.isEmpty();
    for (const QModelIndex& row : rows) {
        if (!canDownload && !canShare)
            break;
        const MWeakFile file = mModel->getFile(row);
        if (!file.toStrongRef())
            continue;
        canDownload = canDownload && mPrivilegeHelper->canDownload(file);
        canShare = canShare && mPrivilegeHelper->canShare(file);
    }
}

void AFavoriteExplorerManager::removeFavorites(const QModelIndexList& rows)
{
    // The favourites are named by id before the confirmation: its event loop may refill the
    // model, after which the same row numbers name other favourites and the listed files may
    // be released for new ones of the same ids.
    QStringList ids;
    for (const MWeakFile& weak : mModel->getFiles(rows)) {
        if (const QSharedPointer<MFile> file = weak.toStrongRef())
            ids << file->getId();
    }
    const QString workspaceId = mModel->getWorkspaceId();
    // The confirmation dialog runs its own event loop, during which this manager may be deleted;
    // the guarded pointer shows whether that happened.
    QPointer<AFavoriteExplorerManager> self(this);
    const int answer = AWarningDialog::warning(QString::fromUtf8("取消收藏"), QString::fromUtf8("您确定要取消收藏吗？"),
                                               mExplorer->getTopWindow(), QString());
    // Stops on any answer other than 1, on a selection with no live files, and when the model was
    // switched to another workspace while the dialog was open.
    if (!self || answer != 1 || ids.isEmpty() || mModel->getWorkspaceId() != workspaceId)
        return;
    QList<MWeakFile> files;
    // Each remembered id is looked up again in the current model; ids no longer listed are
    // dropped, so the request names only favourites that are still shown.
    for (const QString& id : ids) {
        const QModelIndex index = mModel->indexOfFileId(id);
        if (index.isValid() && mModel->getFile(index).toStrongRef())
            files << mModel->getFile(index);
    }
    if (files.isEmpty())
        return;
    // The rows leave the model only when the cloud manager reports success, in
    // slotRemoveFavoriteFilesFinished.
    if (BZCloudManager* manager = cloudManagerOf(mExplorer))
        manager->removeFavoriteFiles(workspaceId, files);
}

void AFavoriteExplorerManager::shareFiles(const QModelIndexList& rows)
{
    // An empty row list does nothing; otherwise all the files go to one share-link request.
    if (!rows.isEmpty())
        AFileOperationHelper::createShareLink(mExplorer->getCloudWorld(), mModel->getFiles(rows));
}

void AFavoriteExplorerManager::downloadFiles(const QModelIndexList& rows)
{
    // Passes the top window along with the files of all rows; an empty row list does nothing.
    if (!rows.isEmpty())
        AFileOperationHelper::downloadFiles(mExplorer->getCloudWorld(), mExplorer->getTopWindow(),
                                            mModel->getFiles(rows));
}

void AFavoriteExplorerManager::gotoFolder(const QModelIndexList& rows)
{
    if (rows.isEmpty())
        return;
    // Only the first row counts. The request names the file's parent folder and asks for the file
    // to be selected there, with the by-path flag false.
    const QSharedPointer<MFile> file = mModel->getFile(rows.first()).toStrongRef();
    if (file)
        mExplorer->emitRequestGotoFolder(file->getWorkspaceId(), file->getParentId(), false, file->getId());
}

void AFavoriteExplorerManager::slotDeleteSelections()
{
    removeFavorites(getSelectedRows());
}

void AFavoriteExplorerManager::slotDownloadSelections()
{
    downloadFiles(getSelectedRows());
}

void AFavoriteExplorerManager::slotShareSelections()
{
    shareFiles(getSelectedRows());
}

void AFavoriteExplorerManager::slotPreviewSelections()
{
    const QModelIndexList rows = getSelectedRows();
    // Preview needs exactly one selected row; with several rows or none, nothing happens.
    if (rows.size() == 1)
        AFileOperationHelper::previewFile(mExplorer->getCloudWorld(), mModel->getFile(rows.first()));
}

void AFavoriteExplorerManager::slotRequestOperation(int code, const QModelIndexList& rows)
{
    // The codes come from the detail view's row buttons; an unknown code is ignored.
    switch (code) {
    case ZFavoriteDetailItemDelegate::RemoveFavorite:
        removeFavorites(rows);
        break;
    case ZFavoriteDetailItemDelegate::Share:
        shareFiles(rows);
        break;
    case ZFavoriteDetailItemDelegate::Download:
        downloadFiles(rows);
        break;
    case ZFavoriteDetailItemDelegate::ShowFolder:
        gotoFolder(rows);
        break;
    default:
        break;
    }
}

// --- Selection, menu, double-click ------------------------------------------------------

void AFavoriteExplorerManager::slotSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    const QModelIndexList rows = getSelectedRows();
    const bool any = !rows.isEmpty();
    // Remove is enabled for any selection; download and share are shown for any selection and
    // enabled only when every live selected file allows them.
    mExplorer->enableRemoveFavoriteButton(any);
    bool canDownload = false;
    bool canShare = false;
    testPrivileges(rows, canDownload, canShare);
    mExplorer->updateDownloadFavoriteButton(any, canDownload);
    mExplorer->updateShareFavoriteButton(any, canShare);
}

void AFavoriteExplorerManager::slotRequestContextMenu()
{
    const QModelIndexList rows = getSelectedRows();
    if (rows.isEmpty())
        return;
    bool canDownload = false;
    bool canShare = false;
    testPrivileges(rows, canDownload, canShare);
    bool canPreview = false;
    // Preview is offered only for a single row whose file still exists and is not a folder.
    if (rows.size() == 1) {
        const QSharedPointer<MFile> file = mModel->getFile(rows.first()).toStrongRef();
        canPreview = file && !file->getIsFolder();
    }

    // The menu lives on the stack and exec blocks until it closes; each action's slot reads the
    // selection again when triggered.
    ZMenu menu(mExplorer->getTopWindow());
    menu.setFixedWidth(120);
    QAction* preview = menu.addAction(menuIcon(canPreview, "icon_preview.png", "icon_preview_disable.png"),
                                      QString::fromUtf8("预览"));
    preview->setEnabled(canPreview);
    menu.addSeparator();
    // Remove is always enabled here because the selection is known to be non-empty.
    QAction* remove = menu.addAction(QIcon(QStringLiteral(":/TRVStudio/Resources/Images/Menu/icon_deleteFavorite.png")),
                                     QString::fromUtf8("取消收藏"));
    menu.addSeparator();
    QAction* download = menu.addAction(menuIcon(canDownload, "icon_download.png", "icon_download_disable.png"),
                                       QString::fromUtf8("下载"));
    download->setEnabled(canDownload);
    menu.addSeparator();
    QAction* share =
        menu.addAction(menuIcon(canShare, "icon_share.png", "icon_share_disable.png"), QString::fromUtf8("分享"));
    share->setEnabled(canShare);
    connect(preview, SIGNAL(triggered()), this, SLOT(slotPreviewSelections()));
    connect(remove, SIGNAL(triggered()), this, SLOT(slotDeleteSelections()));
    connect(download, SIGNAL(triggered()), this, SLOT(slotDownloadSelections()));
    connect(share, SIGNAL(triggered()), this, SLOT(slotShareSelections()));
    menu.exec(QCursor::pos());
}

void AFavoriteExplorerManager::slotItemDoubleClicked(const QModelIndex& index)
{
    const QSharedPointer<MFile> file = mModel->getFile(index).toStrongRef();
    if (!file)
        return;
    // A folder is opened as the target folder with nothing to select in it; any other file is
    // opened through the file-operation helper.
    if (file->getIsFolder())
        mExplorer->emitRequestGotoFolder(file->getWorkspaceId(), file->getId(), false, QString());
    else
        AFileOperationHelper::openFile(mExplorer->getCloudWorld(), mExplorer->getTopWindow(), file);
}

// --- Keeping the list current -----------------------------------------------------------

void AFavoriteExplorerManager::refreshFavorites()
{
    BZCloudManager* manager = cloudManagerOf(mExplorer);
    // Only the active workspace is queried; the answer comes back in
    // slotQueryFavoriteFilesFinished.
    if (manager && manager->getActiveWorkspace())
        manager->queryFavoriteFiles(manager->getActiveWorkspace()->getId());
}

void AFavoriteExplorerManager::slotQueryFavoriteFilesFinished(bool ok, const QString& workspaceId)
{
    BZCloudManager* manager = cloudManagerOf(mExplorer);
    if (workspaceId.isEmpty() || !manager)
        return;
    const MWorkspace* workspace = manager->getActiveWorkspace();
    // Answers for a workspace that is no longer active are dropped, so a late reply cannot fill
    // the model with another workspace's favourites.
    if (!workspace || workspace->getId() != workspaceId)
        return;
    // Rows already shown stay after a failure; an empty view must not claim that there
    // are no favourites.
    const ListState state = ok ? ListState::Listed : ListState::ListingFailed;
    mExplorer->getFavoriteListView()->setListState(state);
    mExplorer->getFavoriteDetailView()->setListState(state);
    if (!ok)
        return;
    // On success the whole model is replaced with the workspace's favourite list and tagged with
    // its id, which removeFavorites and the workspace-change handler compare against.
    mModel->setFiles(workspaceId, workspace->getFavoriteFiles());
    notifyFileNumber();
}

void AFavoriteExplorerManager::slotActiveWorkspaceChanged(MWorkspace* workspace)
{
    if (!workspace) {
        // With no active workspace, all rows are removed.
        mModel->removeRows(0, mModel->rowCount());
        return;
    }
    // A different workspace is queried only while the page is visible; a hidden page keeps its old
    // rows until it is refreshed.
    if (workspace->getId() != mModel->getWorkspaceId() && mExplorer->isVisible())
        refreshFavorites();
}

void AFavoriteExplorerManager::slotRemoveFavoriteFilesFinished(bool ok, const QString& workspaceId,
                                                               const QList<MWeakFile>& files)
{
    if (!ok) {
        // A failed removal leaves the model untouched.
        ZSimpleFadeInfoWidget::showInfo(QString::fromUtf8("取消收藏失败"), mExplorer->getTopWindow());
        return;
    }
    // Rows are removed only when the reply is for the workspace the model shows; the success
    // notice appears either way.
    if (workspaceId == mModel->getWorkspaceId() && !files.isEmpty()) {
        mModel->removeFiles(files);
        notifyFileNumber();
    }
    ZSimpleFadeInfoWidget::showInfo(QString::fromUtf8("已经取消该收藏"), mExplorer->getTopWindow());
}

void AFavoriteExplorerManager::notifyFileNumber()
{
    // The count is reported only while the page is visible, so a hidden page sends no
    // fileNumberChanged.
    if (mExplorer->isVisible())
        mExplorer->notifyFileNumberChanged(mModel->rowCount());
}

// --- Thumbnails and layout --------------------------------------------------------------

void AFavoriteExplorerManager::slotRequestFileThumbnail(const QModelIndex& index)
{
    const QSharedPointer<MFile> file = mModel->getFile(index).toStrongRef();
    BZCloudManager* manager = cloudManagerOf(mExplorer);
    // The reply arrives in slotQueryFileThumbnailFinished; the query uses the file's own workspace
    // id, not the model's.
    if (file && manager)
        manager->queryFileThumbnail(file->getWorkspaceId(), file);
}

void AFavoriteExplorerManager::slotQueryFileThumbnailFinished(bool ok, MWeakFile file)
{
    ZFavoriteListView* listView = mExplorer->getFavoriteListView();
    // Skipped on failure, for a file already released, or while the icon view is hidden; otherwise
    // only the one cell that shows the file is repainted.
    if (!ok || !file.toStrongRef() || !listView->isVisible())
        return;
    const QModelIndex index = mModel->indexOfFile(file);
    if (index.isValid())
        listView->update(index);
}

void AFavoriteExplorerManager::slotResizeDetailView()
{
    ZFavoriteDetailView* detailView = mExplorer->getFavoriteDetailView();
    // Column 0 takes whatever width the fixed columns leave, less 8 pixels; for a 600-pixel
    // viewport that is 600 - 115 - 75 - 140 - 8 = 262.
    const int width = detailView->viewport()->width() - detailView->columnWidth(1) - detailView->columnWidth(2) -
                      detailView->columnWidth(3) - 8;
    detailView->setColumnWidth(0, width);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
