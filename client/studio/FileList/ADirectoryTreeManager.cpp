/*
 * Keeps a folder tree view in step with the active workspace's folder model. Each tree item
 * carries a weak reference to its folder in FolderRole, and lookups compare those references.
 * Branches are filled from the folders' children as currently held: lazily on expansion, from the
 * cloud manager's query replies, or along the whole way to a folder when it is selected or reached
 * by id. Add, remove and rename calls patch only items that are already present and loaded.
 * Expansion started by the code goes through expandQuietly, so it does not start a children query.
 */
#include "FileList/ADirectoryTreeManager.h"

#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "MWorkspace.h"
#include "Widgets/ZDirectoryTreeView.h"

#include <QItemSelectionModel>
#include <QStandardItem>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;

namespace {

// Kept as constants so expandQuietly disconnects exactly the connection made in the constructor
// and then makes it again.
const char* const kExpandedSignal = SIGNAL(expanded(const QModelIndex&));
const char* const kExpandedSlot = SLOT(slotItemExpanded(const QModelIndex&));

MWeakFile folderOf(const QStandardItem* item)
{
    // A null item, or one without the role, gives a null weak reference.
    return item ? item->data(ADirectoryTreeModel::FolderRole).value<MWeakFile>() : MWeakFile();
}

} // namespace

ADirectoryTreeManager::ADirectoryTreeManager(ACloudWorld* world, QWidget* topWindow, ZDirectoryTreeView* view,
                                             QObject* parent)
    : QObject(parent)
    , mWorld(world)
    , mTopWindow(topWindow)
    , mModel(std::make_unique<ADirectoryTreeModel>())
    , mView(view)
    , mFolderIcon(QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_dir.png"))
    , mAppFolderIcon(QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_AppDir.png"))
{
    // The constructor dereferences both the world and the view right away.
    Q_ASSERT(mWorld && mView);
    mView->setModel(mModel.get());
    mView->setSelectionMode(QAbstractItemView::SingleSelection);
    mView->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(mView.data(), SIGNAL(clicked(const QModelIndex&)), this, SLOT(slotItemClicked(const QModelIndex&)));
    connect(mView.data(), kExpandedSignal, this, kExpandedSlot);
    // The slots below drop replies that concern a workspace other than the active one.
    connect(mWorld->getZCloudManager(),
            SIGNAL(queryChildrenFinished(int, const QString&, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    connect(mWorld->getZCloudManager(),
            SIGNAL(queryChildrenByInfoFinished(int, const QString&, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
}

ADirectoryTreeManager::~ADirectoryTreeManager()
{
    // A view that outlives the manager must not keep the model that goes with it.
    if (mView && mView->model() == mModel.get())
        mView->setModel(nullptr);
}

ZDirectoryTreeView* ADirectoryTreeManager::getView() const
{
    return mView.data();
}

QStandardItem* ADirectoryTreeManager::findFolderItem(QStandardItem* start, const MWeakFile& folder,
                                                     bool recursive) const
{
    // Searches depth first among the descendants of start, not start itself. Each child is
    // compared before its own children are searched, and with recursive false only direct children
    // are checked.
    if (!start || folder.isNull())
        return nullptr;
    for (int row = 0; row < start->rowCount(); ++row) {
        QStandardItem* child = start->child(row);
        if (!child)
            continue;
        if (folderOf(child) == folder)
            return child;
        if (recursive) {
            if (QStandardItem* found = findFolderItem(child, folder, true))
                return found;
        }
    }
    return nullptr;
}

bool ADirectoryTreeManager::isLoaded(QStandardItem* item) const
{
    // A branch counts as loaded once it has rows or is expanded; updates skip other branches,
    // which get their children from fillItem when first expanded.
    return item->rowCount() > 0 || (mView && mView->isExpanded(item->index()));
}

QStandardItem* ADirectoryTreeManager::createFolderItem(const QSharedPointer<MFile>& folder, bool plainIcon) const
{
    // plainIcon forces the ordinary folder icon even for an app folder.
    auto* item = new QStandardItem(!plainIcon && folder->isAppFolder() ? mAppFolderIcon : mFolderIcon,
                                   folder->getFileName());
    item->setToolTip(folder->getFileName());
    item->setData(QVariant::fromValue(folder.toWeakRef()), ADirectoryTreeModel::FolderRole);
    return item;
}

void ADirectoryTreeManager::fillItem(QStandardItem* item, const MWeakFile& folder)
{
    const QSharedPointer<MFile> strong = folder.toStrongRef();
    if (!strong)
        return;
    // Rebuilds the branch from scratch: every existing row goes, then one item is added per child
    // folder, sorted by name. Non-folder and null children are skipped, and a released folder
    // leaves the item as it was.
    item->removeRows(0, item->rowCount());
    const MFile& parent = *strong;
    for (const QSharedPointer<MFile>& child : parent.getChildren()) {
        if (child && child->getIsFolder())
            item->appendRow(createFolderItem(child, false));
    }
    item->sortChildren(0, Qt::AscendingOrder);
}

bool ADirectoryTreeManager::showsChildrenOf(const QStandardItem* item, const MFile& folder) const
{
    QList<MWeakFile> shown;
    for (int row = 0; row < item->rowCount(); ++row)
        shown.append(folderOf(item->child(row)));
    // True only when the item's rows are exactly the folder's child folders. A folder with three
    // subfolders matches an item showing those three, but not one showing two of them, or those
    // three plus another.
    int folders = 0;
    for (const QSharedPointer<MFile>& child : folder.getChildren()) {
        if (!child || !child->getIsFolder())
            continue;
        ++folders;
        if (!shown.contains(child.toWeakRef()))
            return false;
    }
    return folders == shown.size();
}

void ADirectoryTreeManager::expandQuietly(const QModelIndex& index)
{
    if (!mView)
        return;
    // Without the disconnect, the expansion would call slotItemExpanded and could start a children
    // query for a branch filled here.
    disconnect(mView.data(), kExpandedSignal, this, kExpandedSlot);
    mView->expand(index);
    connect(mView.data(), kExpandedSignal, this, kExpandedSlot);
}

void ADirectoryTreeManager::reloadWorkspace()
{
    MWorkspace* workspace = mWorld->getZCloudManager()->getActiveWorkspace();
    // No active workspace empties the model; a workspace without a root folder leaves the tree as
    // it was.
    if (!workspace) {
        mModel->clear();
        return;
    }
    const QSharedPointer<MFile> root = workspace->getRootFolder();
    if (!root)
        return;

    // The old rows go first; the single top item stands for the root folder and is filled and
    // opened at once.
    mModel->removeRows(0, mModel->rowCount());
    auto* top = new QStandardItem(mFolderIcon, QStringLiteral("全部文件"));
    top->setToolTip(QStringLiteral("全部文件"));
    top->setData(QVariant::fromValue(root.toWeakRef()), ADirectoryTreeModel::FolderRole);
    mModel->appendRow(top);
    fillItem(top, root.toWeakRef());
    expandQuietly(top->index());
}

void ADirectoryTreeManager::selectFolder(MWorkspace* workspace, const MWeakFile& folder)
{
    const QSharedPointer<MFile> target = folder.toStrongRef();
    if (!workspace || !target || !mView)
        return;
    // An empty tree, such as before reloadWorkspace has run, selects nothing.
    if (mModel->rowCount() == 0)
        return;
    // A folder reached otherwise than through its node (a jump by id or path, the
    // breadcrumb) has its branch built from what is held, as a click in the tree has.
    QStandardItem* item = showWay(target);
    if (!item)
        item = findFolderItem(mModel->invisibleRootItem(), folder, true);
    if (!item)
        return;
    const QModelIndex index = item->index();
    // The selected folder is opened too, without starting a query.
    if (!mView->isExpanded(index))
        expandQuietly(index);
    mView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ADirectoryTreeManager::renameFolder(MWorkspace* workspace, const MWeakFile& folder,
                                         const QString& /*oldName*/, const QString& newName)
{
    // Only renames in the active workspace touch the tree; the siblings are sorted again because
    // the new name may change the order.
    if (!workspace || workspace != mWorld->getZCloudManager()->getActiveWorkspace())
        return;
    QStandardItem* item = findFolderItem(mModel->invisibleRootItem(), folder, true);
    if (!item)
        return;
    item->setText(newName);
    QStandardItem* parentItem = item->parent() ? item->parent() : mModel->invisibleRootItem();
    parentItem->sortChildren(0, Qt::AscendingOrder);
}

void ADirectoryTreeManager::addFolders(MWorkspace* workspace, const QList<MWeakFile>& folders)
{
    if (folders.isEmpty() || !mWorld->getZCloudManager()->isWorkingWorkspace(workspace))
        return;
    for (const MWeakFile& weak : folders) {
        const QSharedPointer<MFile> folder = weak.toStrongRef();
        if (!folder)
            continue;
        const QSharedPointer<MFile> parent = folder->getParent();
        if (!parent)
            continue;
        QStandardItem* parentItem = findFolderItem(mModel->invisibleRootItem(), parent.toWeakRef(), true);
        // A folder is added only under a parent that is in the tree and loaded, and only if it is
        // not there already; it gets the ordinary icon.
        if (!parentItem || !isLoaded(parentItem))
            continue;
        if (findFolderItem(parentItem, weak, true))
            continue;
        parentItem->appendRow(createFolderItem(folder, true));
        parentItem->sortChildren(0, Qt::AscendingOrder);
    }
}

void ADirectoryTreeManager::removeFolders(MWorkspace* workspace, const QList<MWeakFile>& folders)
{
    if (folders.isEmpty() || !mWorld->getZCloudManager()->isWorkingWorkspace(workspace))
        return;
    // The folders of one call share a parent; any live one of them names it. A folder that
    // is already gone cannot.
    QSharedPointer<MFile> parent;
    for (const MWeakFile& weak : folders) {
        if (const QSharedPointer<MFile> folder = weak.toStrongRef()) {
            parent = folder->getParent();
            break;
        }
    }
    if (!parent)
        return;
    QStandardItem* parentItem = findFolderItem(mModel->invisibleRootItem(), parent.toWeakRef(), true);
    if (!parentItem || !isLoaded(parentItem))
        return;
    // Folders already released are skipped; each remaining one is looked for among the parent's
    // direct children only.
    for (const MWeakFile& weak : folders) {
        if (!weak.toStrongRef())
            continue;
        if (QStandardItem* item = findFolderItem(parentItem, weak, false))
            parentItem->removeRow(item->row());
    }
}

void ADirectoryTreeManager::slotItemClicked(const QModelIndex& index)
{
    QStandardItem* item = mModel->itemFromIndex(index);
    MWorkspace* workspace = mWorld->getZCloudManager()->getActiveWorkspace();
    if (!item || !workspace)
        return;
    // The top item carries the root folder, so a click on it sends the workspace's root.
    emit documentClicked(workspace, folderOf(item));
}

void ADirectoryTreeManager::slotItemExpanded(const QModelIndex& index)
{
    QStandardItem* item = mModel->itemFromIndex(index);
    const MWeakFile weak = folderOf(item);
    const QSharedPointer<MFile> folder = weak.toStrongRef();
    if (!folder)
        return;
    // When the children are already held, the branch is rebuilt only if having rows disagrees with
    // having subfolders, for example an empty branch of a folder that now has subfolders.
    // Otherwise the children are queried, and the reply lands in slotQueryChildrenFinished.
    if (folder->hasCurrentChildren()) {
        if ((item->rowCount() > 0) != folder->containSubFolder())
            fillItem(item, weak);
        return;
    }
    BZCloudManager* manager = mWorld->getZCloudManager();
    if (MWorkspace* workspace = manager->getActiveWorkspace())
        manager->queryChildren(workspace->getId(), weak, false, false);
}

void ADirectoryTreeManager::slotQueryChildrenByInfoFinished(int status, QString workspaceId, MWeakFile folder)
{
    BZCloudManager* manager = mWorld->getZCloudManager();
    MWorkspace* active = manager->getActiveWorkspace();
    const QSharedPointer<MFile> target = folder.toStrongRef();
    // Status 0, a released folder, a reply for another workspace or an empty tree ends the
    // handling here.
    if (status == 0 || !target || !active || active != manager->getWorkspaceById(workspaceId)
        || mModel->rowCount() == 0)
        return;
    // A folder reached by its id or path (the return after a new login, a transfer's
    // destination) comes with its children and the nodes on its way read: the tree's nodes
    // on that way show what was read, not what they showed before.
    if (!showWay(target))
        return;
    // The selection moves only when the reply's folder is the cloud manager's active folder.
    if (manager->isActiveFolder(folder))
        selectFolder(active, folder);
}

QStandardItem* ADirectoryTreeManager::showWay(const QSharedPointer<MFile>& target)
{
    QList<QSharedPointer<MFile>> way;
    // Collects the target and its ancestors from the root down: for root, A, B with target B, the
    // list is root, A, B.
    for (QSharedPointer<MFile> node = target; node; node = node->getParent())
        way.prepend(node);
    QStandardItem* item = mModel->item(0);
    // The way must start at the folder held by the top item; otherwise the target is not in this
    // tree and null is returned.
    if (way.isEmpty() || !item || folderOf(item).toStrongRef() != way.first())
        return nullptr;
    for (int i = 0; i < way.size(); ++i) {
        const QSharedPointer<MFile>& node = way.at(i);
        // A node whose children were never read, or are to be read again, holds only
        // the way on.
        if (node->hasCurrentChildren() && !showsChildrenOf(item, *node))
            fillItem(item, node.toWeakRef());
        if (i + 1 == way.size())
            break;
        const QSharedPointer<MFile>& next = way.at(i + 1);
        // A missing child item is created and sorted in, and its parent is opened quietly. The
        // loop then moves down, so for root, A, B it ends on B's item with root and A opened and B
        // itself left unexpanded.
        QStandardItem* nextItem = findFolderItem(item, next.toWeakRef(), false);
        if (!nextItem) {
            nextItem = createFolderItem(next, false);
            item->appendRow(nextItem);
            item->sortChildren(0, Qt::AscendingOrder);
        }
        if (mView && !mView->isExpanded(item->index()))
            expandQuietly(item->index());
        item = nextItem;
    }
    return item;
}

void ADirectoryTreeManager::slotQueryChildrenFinished(int status, QString workspaceId, MWeakFile parentFile)
{
    BZCloudManager* manager = mWorld->getZCloudManager();
    MWorkspace* active = manager->getActiveWorkspace();
    // Replies with status 0 or 2, or for another workspace, are ignored. A loaded branch is
    // rebuilt from the folder's children; an unloaded one is left for its first expansion.
    if (!active || active != manager->getWorkspaceById(workspaceId) || status == 0 || status == 2)
        return;
    QStandardItem* item = findFolderItem(mModel->invisibleRootItem(), parentFile, true);
    if (item && isLoaded(item))
        fillItem(item, parentFile);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
