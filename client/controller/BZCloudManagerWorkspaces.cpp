// The workspaces of the cloud manager: the list, the active workspace, quota and logo.

#include "BZCloudManager.h"

#include "BActionFinishedCaller.h"
#include "BWorkspaceHandlers.h"

#include "TRVWorkspace.h"

#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using TRVModel::MWorkspace;
using TRVService::TRVWorkspace;

void BZCloudManager::queryAllWorkspace(bool merge)
{
    // Without a token nothing is sent. A request that fails to go out is disposed with no
    // queryAllWorkspaceFinished signal, unlike the favourite and link queries.
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryAllWorkspaceFinished);
    // The merge flag travels in the handler and comes back through getIsMerge to
    // updateWorkspaceList.
    auto* handler = new BQueryAllWorkspaceHandler(caller, merge);
    TRVWorkspace::GetAllWorkspaces(accessToken(), handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::queryWorkspaceQuota(const QString& workspaceId)
{
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryWorkspaceQuotaFinished);
    auto* handler = new BQueryWorkspaceQuotaHandler(caller, workspaceId);
    TRVWorkspace::GetWorkspaceQuota(accessToken(), workspaceId, handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::queryWorkspaceLogo(const QString& workspaceId)
{
    if (!mToken || workspaceId.isEmpty())
        return;
    MWorkspace* workspace = getWorkspaceById(workspaceId);
    if (!workspace)
        return;
    QString url = workspace->getLogoUrl();
    if (url.isEmpty())
        return;
    // The logo address is kept without a scheme (host first); it is only ever fetched over https.
    if (!url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        url = (url.startsWith(QLatin1String("//")) ? QStringLiteral("https:") : QStringLiteral("https://")) + url;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryWorkspaceLogoFinished);
    auto* handler = new BQueryWorkspaceLogoHandler(caller, workspaceId);
    TRVWorkspace::GetWorkspaceLogo(accessToken(), workspaceId, url, handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

MWorkspace* BZCloudManager::getWorkspaceById(const QString& id) const
{
    // An empty id never matches. Otherwise the first workspace with that id in list order is
    // returned, or null if there is none.
    if (id.isEmpty())
        return nullptr;
    for (MWorkspace* workspace : mWorkspaces) {
        if (workspace->getId() == id)
            return workspace;
    }
    return nullptr;
}

bool BZCloudManager::isWorkingWorkspace(const MWorkspace* workspace) const
{
    // A null workspace is never the working one, even while no workspace is active.
    return workspace && workspace == mActiveWorkspace;
}

void BZCloudManager::setActiveWorkspace(MWorkspace* workspace)
{
    // Any call is the newest choice: a switch still waiting for its root gives way to it.
    const quint64 serial = ++mSwitchSerial;
    // Choosing the active workspace again cancels any pending switch and emits nothing.
    if (workspace == mActiveWorkspace) {
        mPendingSwitchTarget = nullptr;
        return;
    }
    if (workspace) {
        mPendingSwitchTarget = workspace;
        QPointer<BZCloudManager> self(this);
        // The switch ends without changing the active workspace if, by the time queryFileMeta
        // returns, the manager is gone, mSwitchSerial has moved on, or the workspace is no longer
        // listed.
        queryFileMeta(workspace->getId(), workspace->getRootFolder());
        if (!self || serial != mSwitchSerial || !mWorkspaces.contains(workspace))
            return;
    }
    // A null workspace skips the fetch, clears the active workspace at once and emits null.
    mPendingSwitchTarget = nullptr;
    mActiveWorkspace = workspace;
    emit activeWorkspaceChanged(workspace);
}

void BZCloudManager::deleteWorkspace(MWorkspace* workspace)
{
    // Both pointers are cleared before the delete so neither is left dangling. Raising
    // mSwitchSerial makes a setActiveWorkspace still inside queryFileMeta for this workspace give
    // up. mWorkspaces is not touched; each caller here takes the workspace out of the list first.
    if (workspace == mActiveWorkspace)
        mActiveWorkspace = nullptr;
    if (workspace == mPendingSwitchTarget) {
        ++mSwitchSerial;
        mPendingSwitchTarget = nullptr;
    }
    delete workspace;
}

bool BZCloudManager::clearWorkspaceList()
{
    const bool wasActive = mActiveWorkspace != nullptr;
    // The list is emptied before any delete, so nothing reaches a workspace through mWorkspaces
    // while it is being freed. No signal is emitted; the return value tells the caller whether a
    // null activation must be announced.
    const QList<MWorkspace*> workspaces = mWorkspaces;
    mWorkspaces.clear();
    for (MWorkspace* workspace : workspaces)
        deleteWorkspace(workspace);
    mActiveWorkspace = nullptr;
    return wasActive;
}

void BZCloudManager::activateChoice(MWorkspace* choice, bool wasActive)
{
    if (choice) {
        setActiveWorkspace(choice);
        return;
    }
    ++mSwitchSerial;
    mPendingSwitchTarget = nullptr;
    // With no choice, null is announced only if a workspace was active before. So one empty list
    // followed by another emits nothing.
    if (wasActive)
        emit activeWorkspaceChanged(nullptr);
}

void BZCloudManager::updateWorkspaceList(QList<MWorkspace*>* fetched, bool merge)
{
    if (!fetched)
        return;
    bool wasActive = false;
    if (!merge)
        wasActive = clearWorkspaceList();

    // old counts the entries at the front of mWorkspaces that are not yet matched. A match is
    // refreshed with copyInformation and moved to the back, so the front part shrinks. Example:
    // [A,B,C] merged with [C,D] moves C to the back (old 2) and appends a copy of D; A and B are
    // then deleted, leaving [C,D].
    int old = mWorkspaces.size();
    for (const MWorkspace* f : *fetched) {
        if (!f)
            continue;
        bool matched = false;
        if (merge) {
            // Only the first old entries are searched. So a repeated id in the reply does not
            // match an entry already moved back, and it adds a second workspace.
            for (int i = 0; i < old; ++i) {
                MWorkspace* listed = mWorkspaces.at(i);
                if (listed->getId() == f->getId()) {
                    listed->copyInformation(*f);
                    mWorkspaces.move(i, mWorkspaces.size() - 1);
                    --old;
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) {
            // Each new workspace is a copy with a fresh, empty root folder; the fetched objects
            // are only read.
            auto* copy = new MWorkspace(*f);
            copy->setRootFolder(QSharedPointer<MFile>::create());
            mWorkspaces.append(copy);
        }
    }

    QPointer<BZCloudManager> self(this);
    // The first old entries are the ones missing from the reply. If the active workspace is among
    // them, the first remaining workspace is activated, and the QPointer covers the manager being
    // deleted during that activation.
    if (old > 0) {
        bool activeDeleted = false;
        for (int i = 0; i < old; ++i) {
            MWorkspace* gone = mWorkspaces.takeFirst();
            activeDeleted = activeDeleted || gone == mActiveWorkspace;
            deleteWorkspace(gone);
        }
        if (activeDeleted) {
            activateChoice(mWorkspaces.isEmpty() ? nullptr : mWorkspaces.first(), true);
            if (!self)
                return;
        }
    }

    // A merge keeps a still-active workspace. Otherwise the first default workspace is chosen, or
    // else the first in the list.
    if (merge && mActiveWorkspace)
        return;
    MWorkspace* choice = nullptr;
    for (MWorkspace* workspace : mWorkspaces) {
        if (workspace->isDefaultWorkspace()) {
            choice = workspace;
            break;
        }
    }
    if (!choice && !mWorkspaces.isEmpty())
        choice = mWorkspaces.first();
    activateChoice(choice, wasActive);
}

void BZCloudManager::onQueryAllWorkspaceFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryAllWorkspaceHandler*>(handler);
    if (!h)
        return;
    if (!h->isSucceeded()) {
        emit queryAllWorkspaceFinished(false);
        return;
    }
    QPointer<BZCloudManager> self(this);
    updateWorkspaceList(h->getWorkspaces(), h->getIsMerge());
    // updateWorkspaceList can emit activeWorkspaceChanged, so the manager may be gone by this
    // point.
    if (!self)
        return;
    emit queryAllWorkspaceFinished(true);
}

void BZCloudManager::onQueryWorkspaceQuotaFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryWorkspaceQuotaHandler*>(handler);
    if (!h)
        return;
    const QString id = h->getWorkspaceId();
    bool ok = false;
    // ok stays false when the reply failed, the id is empty or the workspace is no longer listed.
    // The signal always carries the id.
    if (h->isSucceeded() && !id.isEmpty()) {
        if (MWorkspace* workspace = getWorkspaceById(id)) {
            workspace->setQuota(h->takeQuota(true));
            ok = true;
        }
    }
    emit queryWorkspaceQuotaFinished(ok, id);
}

void BZCloudManager::onQueryWorkspaceLogoFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryWorkspaceLogoHandler*>(handler);
    if (!h)
        return;
    const QString id = h->getWorkspaceId();
    bool ok = false;
    if (h->isSucceeded() && !id.isEmpty()) {
        if (MWorkspace* workspace = getWorkspaceById(id)) {
            workspace->setLogoData(h->getLogoData());
            ok = true;
        }
    }
    emit queryWorkspaceLogoFinished(ok, id);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
