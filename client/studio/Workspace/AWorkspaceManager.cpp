/*
 * Builds the switcher's list model from the cloud manager's replies and keeps the button's picture
 * current. A full list query rebuilds every row, then asks for each workspace's quota and logo.
 * Those replies repaint the button when they concern the active workspace, and logo replies also
 * replace the row's icon. Finished uploads are gathered per workspace, and each gathered quota is
 * asked again only once the transfer manager reports no unsettled upload; successful deletes ask
 * at once. The cloud manager is always reached through the button's world, so every step does
 * nothing when none is reachable.
 */
#include "AWorkspaceManager.h"

#include "ACloudWorld.h"
#include "AWorkspaceButton.h"
#include "ZWorkspaceContainer.h"

#include "BFileTransferManager.h"
#include "BZCloudManager.h"
#include "MFileTransferItem.h"
#include "MWorkspace.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>

#include <utility>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BFileTransferManager;
using TRVController::BZCloudManager;
using TRVModel::MFileTransferItem;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;

namespace {

// The role the rows keep their workspace id under; the delegate reads the same Qt::UserRole + 1,
// so both must change together.
const int kWorkspaceIdRole = Qt::UserRole + 1;
const char* const kDefaultLogo = ":/TRVStudio/Resources/Images/Main/Workspace/default-ws-project.png";

// Gives a null pixmap both when the workspace has no logo bytes and when the bytes do not decode,
// so callers test isNull() once for either case.
QPixmap decodedLogo(const MWorkspace& workspace)
{
    QPixmap pixmap;
    const QByteArray bytes = workspace.getLogoData();
    if (!bytes.isEmpty())
        pixmap.loadFromData(bytes);
    return pixmap;
}

} // namespace

AWorkspaceManager::AWorkspaceManager(AWorkspaceButton* button, QObject* parent)
    : QObject(parent)
    , mButton(button)
    , mModel(std::make_unique<QStandardItemModel>(0, 1))
{
    // When no manager is reachable at construction, the manager returns here and stays
    // unconnected.
    BZCloudManager* manager = cloudManager();
    if (!manager)
        return;
    // The string-based connections only match when the argument types are written fully qualified,
    // exactly as the signals declare them; a mismatch fails at run time with a warning, not at
    // compile time.
    connect(manager, SIGNAL(queryAllWorkspaceFinished(bool)), this, SLOT(slotQueryAllWorkspaceFinished(bool)));
    connect(manager, SIGNAL(activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)), this,
            SLOT(slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)));
    connect(manager, SIGNAL(queryWorkspaceQuotaFinished(bool, const QString&)), this,
            SLOT(slotQueryQorkspaceQuotaFinished(bool, const QString&)));
    connect(manager, SIGNAL(queryWorkspaceLogoFinished(bool, const QString&)), this,
            SLOT(slotQueryQorkspaceLogoFinished(bool, const QString&)));
    connect(manager,
            SIGNAL(deleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                       QList<Brevik::Pav::TRVModel::MWeakFile>)),
            this,
            SLOT(slotDeleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                         QList<Brevik::Pav::TRVModel::MWeakFile>)));
    if (BFileTransferManager* transfers = manager->getFileTransferManager())
        connect(transfers, SIGNAL(transferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)),
                this, SLOT(slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)));
    // A batch of uploads ends in many status changes at once: one check after them.
    mUploadsEndedTimer.setSingleShot(true);
    // A zero interval fires once control returns to the event loop, and each start() restarts it,
    // so a burst of status changes collapses into one check.
    mUploadsEndedTimer.setInterval(0);
    connect(&mUploadsEndedTimer, &QTimer::timeout, this, &AWorkspaceManager::refreshQuotasAfterUploads);
}

AWorkspaceManager::~AWorkspaceManager() = default;

BZCloudManager* AWorkspaceManager::cloudManager() const
{
    ACloudWorld* world = mButton ? mButton->getCloudWorld() : nullptr;
    return world ? world->getZCloudManager() : nullptr;
}

// Compares object identity, so an unknown id gives false even when no workspace is active.
bool AWorkspaceManager::isActiveWorkspace(const QString& workspaceId) const
{
    BZCloudManager* manager = cloudManager();
    if (!manager)
        return false;
    MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
    return workspace && workspace == manager->getActiveWorkspace();
}

void AWorkspaceManager::refreshWorkspaces()
{
    if (BZCloudManager* manager = cloudManager())
        manager->queryAllWorkspace(true);
}

void AWorkspaceManager::slotQueryAllWorkspaceFinished(bool success)
{
    BZCloudManager* manager = cloudManager();
    // On a failed query the old rows stay as they were.
    if (!success || !manager)
        return;
    mModel->removeRows(0, mModel->rowCount());
    // The ids first: the list may change while the requests go out.
    QStringList ids;
    for (const MWorkspace* workspace : *manager->getWorkspaces()) {
        auto* item = new QStandardItem(workspace->getName());
        QIcon icon(decodedLogo(*workspace));
        // Falls back to the default image when the logo is missing or does not decode; a later
        // logo reply replaces it through updateWorkspaceIcon().
        if (icon.isNull())
            icon = QIcon(QPixmap(QLatin1String(kDefaultLogo)));
        item->setIcon(icon);
        item->setData(workspace->getId(), kWorkspaceIdRole);
        item->setEditable(false);
        mModel->appendRow(item);
        ids << workspace->getId();
    }
    // Each reply lands in slotQueryQorkspaceQuotaFinished or slotQueryQorkspaceLogoFinished, which
    // repaint the button or row.
    for (const QString& id : qAsConst(ids)) {
        manager->queryWorkspaceQuota(id);
        manager->queryWorkspaceLogo(id);
    }
}

void AWorkspaceManager::slotActiveWorkspaceChanged(MWorkspace* workspace)
{
    // Null when no workspace is left, and at logout: show none, ask nothing.
    if (mButton)
        mButton->setWorkspace(workspace);
    if (!workspace)
        return;
    if (BZCloudManager* manager = cloudManager())
        manager->queryWorkspaceQuota(workspace->getId());
}

void AWorkspaceManager::slotQueryQorkspaceQuotaFinished(bool success, const QString& workspaceId)
{
    // Only the shown workspace's quota matters to the button; replies for other workspaces are not
    // repainted here.
    if (success && mButton && isActiveWorkspace(workspaceId))
        mButton->update();
}

void AWorkspaceManager::slotTransferItemStatusUpdated(MFileTransferItem* item, int, int newStatus)
{
    // Downloads do not change the storage used.
    if (!item || item->getIsDownload())
        return;
    // Only a finished upload marks its workspace; failed ones still restart the timer below, so
    // the batch's end is noticed even when its last upload fails.
    if (newStatus == MFileTransferItem::StatusFinished)
        mUploadedWorkspaces.insert(item->getWorkspaceId());
    // Any upload's news may be the batch's last, a failed one too.
    if (!mUploadedWorkspaces.isEmpty())
        mUploadsEndedTimer.start();
}

void AWorkspaceManager::refreshQuotasAfterUploads()
{
    BZCloudManager* manager = cloudManager();
    BFileTransferManager* transfers = manager ? manager->getFileTransferManager() : nullptr;
    if (!transfers)
        return;
    // The batch goes on (also while an ended upload's news is on its way): its last asks.
    if (transfers->hasUploadsUnsettled())
        return;
    // Emptying the set before the requests means uploads that finish during them start a fresh
    // set.
    const QSet<QString> workspaces = std::exchange(mUploadedWorkspaces, {});
    for (const QString& workspaceId : workspaces) {
        // An upload without a workspace id has nothing to ask for.
        if (!workspaceId.isEmpty())
            manager->queryWorkspaceQuota(workspaceId);
    }
}

// The parent and file list are not needed: the workspace id alone decides whose quota to refresh.
void AWorkspaceManager::slotDeleteFilesFinished(bool success, const QString& workspaceId, MWeakFile,
                                                const QList<MWeakFile>&)
{
    BZCloudManager* manager = cloudManager();
    if (success && manager && !workspaceId.isEmpty())
        manager->queryWorkspaceQuota(workspaceId);
}

void AWorkspaceManager::slotQueryQorkspaceLogoFinished(bool success, const QString& workspaceId)
{
    if (!success)
        return;
    if (mButton && isActiveWorkspace(workspaceId))
        mButton->update();
    // The row icon is updated whether or not the workspace is the active one.
    updateWorkspaceIcon(workspaceId);
}

void AWorkspaceManager::updateWorkspaceIcon(const QString& workspaceId)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager ? manager->getWorkspaceById(workspaceId) : nullptr;
    if (!workspace)
        return;
    // A linear scan for the first row with this id; the model holds one row per workspace of the
    // last list query.
    for (int row = 0; row < mModel->rowCount(); ++row) {
        QStandardItem* item = mModel->item(row);
        if (item->data(kWorkspaceIdRole).toString() != workspaceId)
            continue;
        const QPixmap logo = decodedLogo(*workspace);
        // An undecodable logo leaves the row's current icon, usually the default image.
        if (!logo.isNull())
            item->setIcon(QIcon(logo));
        return;
    }
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
