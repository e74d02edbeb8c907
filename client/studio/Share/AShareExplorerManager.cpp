/*
 * Drives the share list: it owns the AShareModel shown in the explorer's detail view, answers the
 * view's selection, resize, operation and context-menu signals, and talks to the cloud manager for
 * queries and removals. A refresh asks the cloud manager to query the active workspace. When
 * queryShareLinksFinished arrives for that same workspace, the model is refilled from the
 * workspace's links and the row count goes up through the explorer. Removals pass a confirmation,
 * go to the cloud manager, and the finished signal drops the matching rows. The explorer's detail
 * view must exist before the manager is built, since init installs the model on it.
 */
#include "Share/AShareExplorerManager.h"


#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "MWorkspace.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareModel.h"
#include "Share/AShareSettingDialog.h"
#include "Share/ZShareDetailView.h"
#include "Util/FileUtil.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZMenu.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFileShareLink;
using TRVModel::MWeakFileShareLink;
using TRVModel::MWorkspace;

AShareExplorerManager::AShareExplorerManager(AShareExplorer* explorer, QObject* parent)
    : QObject(parent), mExplorer(explorer)
{
    init();
}

AShareExplorerManager::~AShareExplorerManager()
{
    // The view may outlive the manager by a moment; it must not keep a dead model.
    if (ZShareDetailView* view = mExplorer->getShareDetailView())
        view->setModel(nullptr);
    // The model was created without a parent, so the manager alone deletes it.
    delete mModel;
}

void AShareExplorerManager::init()
{
    mModel = new AShareModel(nullptr);
    ZShareDetailView* view = mExplorer->getShareDetailView();
    view->setModel(mModel);
    // Widths for columns 1 to 6, which sum to 580 pixels; column 0 is sized from what is left by
    // slotResizeDetailView.
    const int widths[] = {100, 115, 140, 75, 75, 75};
    for (int column = 1; column <= 6; ++column)
        view->setColumnWidth(column, widths[column - 1]);

    // setModel gives the view a new selection model, so this connection must come after it.
    connect(view->selectionModel(), SIGNAL(selectionChanged(const QItemSelection&, const QItemSelection&)), this,
            SLOT(slotSelectionChanged(const QItemSelection&, const QItemSelection&)));
    connect(view, SIGNAL(resized()), this, SLOT(slotResizeDetailView()));
    connect(view, SIGNAL(requestOperation(int, const QModelIndexList&)), this,
            SLOT(slotRequestOperation(int, const QModelIndexList&)));
    connect(view, SIGNAL(requestContextMenu()), this, SLOT(slotRequestContextMenu()));

    // Without a world or cloud manager the view still responds, but the list is never filled or
    // updated from the service.
    ACloudWorld* world = mExplorer->getCloudWorld();
    TRVController::BZCloudManager* cloud = world ? world->getZCloudManager() : nullptr;
    if (!cloud)
        return;
    // Query results refill the list, removal results drop rows, and a workspace switch clears or
    // refreshes it.
    connect(cloud, SIGNAL(queryShareLinksFinished(bool, const QString&)), this,
            SLOT(slotQueryShareLinksFinished(bool, const QString&)));
    connect(cloud,
            SIGNAL(removeShareLinksFinished(bool, const QString&,
                                            const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>&)),
            this,
            SLOT(slotRemoveShareLinksFinished(bool, const QString&,
                                              const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>&)));
    connect(cloud, SIGNAL(activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)), this,
            SLOT(slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)));
}

namespace {

// The cloud manager of the explorer's world, or null when there is no world.
TRVController::BZCloudManager* cloudOf(AShareExplorer* explorer)
{
    ACloudWorld* world = explorer->getCloudWorld();
    return world ? world->getZCloudManager() : nullptr;
}

// The active workspace, or null when there is no cloud manager or none is active.
MWorkspace* activeWorkspace(AShareExplorer* explorer)
{
    TRVController::BZCloudManager* cloud = cloudOf(explorer);
    return cloud ? cloud->getActiveWorkspace() : nullptr;
}

} // namespace

void AShareExplorerManager::refreshShareLinks()
{
    // Nothing is queried without an active workspace; the answer arrives later through
    // slotQueryShareLinksFinished.
    if (MWorkspace* workspace = activeWorkspace(mExplorer))
        cloudOf(mExplorer)->queryShareLinks(workspace->getId());
}

void AShareExplorerManager::deleteSelections()
{
    removeShareLinks(selectedRows());
}

void AShareExplorerManager::slotQueryShareLinksFinished(bool bSuccess, const QString& workspaceId)
{
    MWorkspace* workspace = activeWorkspace(mExplorer);
    // Answers for another workspace are dropped: if the user switched from A to B while A's query
    // ran, A's result must not replace B's list.
    if (!bSuccess || workspaceId.isEmpty() || !workspace || workspace->getId() != workspaceId)
        return;
    // The model records the workspace id, which slotActiveWorkspaceChanged compares to decide on a
    // refresh.
    mModel->setShareLinks(workspace->getId(), workspace->getShareLinks());
    updateFileNumber();
}

void AShareExplorerManager::slotRemoveShareLinksFinished(bool bSuccess, const QString& workspaceId,
                                                         const QList<MWeakFileShareLink>& sharesToRemove)
{
    // A failure is reported even while the page is hidden.
    if (!bSuccess) {
        ZSimpleFadeInfoWidget::showInfo(QString::fromUtf8("取消分享失败"), mExplorer->getTopWindow());
        return;
    }
    // While the page is hidden, a success neither changes the rows nor shows a notice.
    if (!mExplorer->isVisible())
        return;
    MWorkspace* workspace = activeWorkspace(mExplorer);
    // Rows are dropped only if the removal was for the workspace still active; the success notice
    // appears either way.
    if (workspace && workspace->getId() == workspaceId) {
        mModel->removeShareLinks(sharesToRemove);
        updateFileNumber();
    }
    ZSimpleFadeInfoWidget::showInfo(QString::fromUtf8("已经取消该分享"), mExplorer->getTopWindow());
}

void AShareExplorerManager::slotActiveWorkspaceChanged(MWorkspace* workspace)
{
    // With no active workspace the rows are cleared, while the model keeps its last workspace id.
    if (!workspace) {
        mModel->removeRows(0, mModel->rowCount());
        return;
    }
    // A refresh happens only for a different workspace and only while the page is visible.
    if (workspace->getId() != mModel->workspaceId() && mExplorer->isVisible())
        refreshShareLinks();
}

void AShareExplorerManager::slotRequestOperation(int operationIndex, const QModelIndexList& indexes)
{
    // Operation indexes come from the item delegate's buttons; any other value is ignored.
    switch (operationIndex) {
    case ZShareDetailItemDelegate::RemoveShare:
        removeShareLinks(indexes);
        break;
    case ZShareDetailItemDelegate::ShareSettings:
        configureShareLink(indexes);
        break;
    case ZShareDetailItemDelegate::CopyLink:
        copyShareLink(indexes);
        break;
    case ZShareDetailItemDelegate::ViewLink:
        viewShareLink(indexes);
        break;
    default:
        break;
    }
}

QModelIndexList AShareExplorerManager::selectedRows() const
{
    ZShareDetailView* view = mExplorer->getShareDetailView();
    if (!view || !view->selectionModel())
        return {};
    // selectedRows(0) lists column 0 of the rows whose every column is selected, so each row
    // appears once.
    return view->selectionModel()->selectedRows(0);
}

void AShareExplorerManager::slotViewSelections()
{
    viewShareLink(selectedRows());
}

void AShareExplorerManager::slotCopySelections()
{
    copyShareLink(selectedRows());
}

void AShareExplorerManager::slotConfigureSelections()
{
    configureShareLink(selectedRows());
}

void AShareExplorerManager::slotDeleteSelections()
{
    removeShareLinks(selectedRows());
}

void AShareExplorerManager::slotRequestContextMenu()
{
    // No menu opens without a selected row.
    const int selected = selectedRows().size();
    if (selected < 1)
        return;
    // View, copy and settings act on one link only. With several rows they are disabled and use
    // the _disable icons, such as icon_linkCopy_disable.png, while remove stays enabled for any
    // count.
    const bool single = selected == 1;
    const QString menuFolder = QStringLiteral(":/TRVStudio/Resources/Images/Menu/");
    auto icon = [&](const char* name) {
        return QIcon(menuFolder + QLatin1String(name) + (single ? QStringLiteral(".png") : QStringLiteral("_disable.png")));
    };

    // The menu lives on the stack and exec blocks until it closes, so its actions and their
    // connections end with this call.
    ZMenu menu(mExplorer->getTopWindow());
    menu.setFixedWidth(120);
    QAction* view = menu.addAction(icon("icon_linkView"), QString::fromUtf8("查看链接"));
    menu.addSeparator();
    QAction* copy = menu.addAction(icon("icon_linkCopy"), QString::fromUtf8("复制链接"));
    menu.addSeparator();
    QAction* configure = menu.addAction(icon("icon_linkSetting"), QString::fromUtf8("分享设置"));
    menu.addSeparator();
    QAction* remove = menu.addAction(QIcon(menuFolder + QStringLiteral("icon_linkDelete.png")),
                                     QString::fromUtf8("取消分享"));
    view->setEnabled(single);
    copy->setEnabled(single);
    configure->setEnabled(single);
    connect(view, SIGNAL(triggered()), this, SLOT(slotViewSelections()));
    connect(copy, SIGNAL(triggered()), this, SLOT(slotCopySelections()));
    connect(configure, SIGNAL(triggered()), this, SLOT(slotConfigureSelections()));
    connect(remove, SIGNAL(triggered()), this, SLOT(slotDeleteSelections()));
    menu.exec(QCursor::pos());
}

void AShareExplorerManager::slotResizeDetailView()
{
    ZShareDetailView* view = mExplorer->getShareDetailView();
    // Column 0 takes the viewport width minus the six other columns and an 8-pixel margin: with
    // the default 580 pixels of other columns, a 1000-pixel viewport gives 412.
    int others = 0;
    for (int column = 1; column <= 6; ++column)
        others += view->columnWidth(column);
    view->setColumnWidth(0, view->viewport()->width() - others - 8);
}

void AShareExplorerManager::slotSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The tool bar's remove button follows whether any full row is selected.
    mExplorer->setRemoveShareButtonEnabled(!selectedRows().isEmpty());
}

MWeakFileShareLink AShareExplorerManager::singleLiveLink(const QModelIndexList& indexes) const
{
    if (indexes.size() != 1)
        return {};
    const MWeakFileShareLink link = mModel->shareLinkAt(indexes.first());
    // isNull is also true once the link object is gone, so a stale row yields an empty link.
    return link.isNull() ? MWeakFileShareLink() : link;
}

void AShareExplorerManager::viewShareLink(const QModelIndexList& indexes)
{
    // The strong reference keeps the link alive while its address is read.
    const QSharedPointer<MFileShareLink> link = singleLiveLink(indexes).toStrongRef();
    if (!link)
        return;
    Util::FileUtil::openWebPage(QUrl(link->getUrl()), mExplorer->getTopWindow());
}

void AShareExplorerManager::copyShareLink(const QModelIndexList& indexes)
{
    const QSharedPointer<MFileShareLink> link = singleLiveLink(indexes).toStrongRef();
    if (!link)
        return;
    QGuiApplication::clipboard()->setText(link->getUrl());
    // Reported through the explorer's warningTriggered signal with type 0.
    mExplorer->notifyWarningTriggered(QString::fromUtf8("链接地址已复制"), 0);
}

void AShareExplorerManager::configureShareLink(const QModelIndexList& indexes)
{
    // The weak link, not a row index, identifies the link after the dialog closes.
    const MWeakFileShareLink link = singleLiveLink(indexes);
    if (link.isNull())
        return;
    {
        // The dialog is modal and scoped, so it is destroyed, with its connections to the cloud
        // manager, before the rows are searched.
        AShareSettingDialog dialog(mExplorer->getCloudWorld(), link, mExplorer->getTopWindow());
        dialog.exec();
    }
    // The dialog's event loop may have refilled or shrunk the list: find the link's row anew.
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex index = mModel->index(row, 0);
        // A refill replaces the link objects, so after one no row matches and nothing is
        // refreshed.
        if (mModel->shareLinkAt(index) == link) {
            mModel->refreshRow(index);
            return;
        }
    }
}

void AShareExplorerManager::removeShareLinks(const QModelIndexList& indexes)
{
    // There is nothing to confirm or send for an empty request.
    if (indexes.isEmpty())
        return;
    // Taken before the confirmation: its event loop may refill the rows, and a refill
    // replaces the workspace's link objects. Holding them keeps the chosen links' tokens.
    QList<MWeakFileShareLink> links;
    QList<QSharedPointer<MFileShareLink>> held;
    for (const QModelIndex& index : indexes) {
        links.append(mModel->shareLinkAt(index));
        held.append(links.last().toStrongRef());
    }
    // Only a dialog result of 1 goes on to the removal; any other result cancels.
    if (AWarningDialog::warning(QString::fromUtf8("取消分享"), QString::fromUtf8("您确定要取消该分享吗？"),
                                mExplorer->getTopWindow(), QString())
        != 1)
        return;
    // The removal is sent for the workspace active after the confirmation; without one, nothing is
    // sent.
    if (MWorkspace* workspace = activeWorkspace(mExplorer))
        cloudOf(mExplorer)->removeShareLinks(workspace->getId(), links);
}

void AShareExplorerManager::updateFileNumber()
{
    // The page's file count is sent only while the page is visible.
    if (mExplorer->isVisible())
        mExplorer->notifyFileNumberChanged(mModel->rowCount());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
