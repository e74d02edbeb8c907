// Favourites and share links of the cloud manager's workspaces.

#include "BZCloudManager.h"

#include "BActionFinishedCaller.h"
#include "BFavoriteShareHandlers.h"

#include "TRVDocument.h"

#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using TRVModel::MFileShareLink;
using TRVModel::MWeakFile;
using TRVModel::MWeakFileShareLink;
using TRVModel::MWorkspace;
using TRVService::TRVDocument;
using MFileShared = QSharedPointer<MFile>;
using MLinkShared = QSharedPointer<MFileShareLink>;

namespace {

// A reply object without a link in it reads as a link without a token: that is no link.
bool isReadLink(const MLinkShared& link)
{
    return link && !link->getToken().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Favourites

void BZCloudManager::addFavoriteFiles(const QString& workspaceId, const QList<MWeakFile>& files)
{
    // Without a token nothing is sent and no signal is emitted, so a caller waiting on
    // addFavoriteFilesFinished gets no answer in this case.
    if (!mToken)
        return;
    // sendPerFile is given two callbacks: the first builds and sends a request for one file and
    // stores the given list in its handler, and the second reports failure for that list. Each
    // handler gets its own caller, so each reply arrives on its own at onAddFavoriteFilesFinished.
    sendPerFile(
        files,
        [&](const MFileShared& file, const QList<MWeakFile>& one) -> BReplyHandlerBase* {
            auto* caller =
                new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onAddFavoriteFilesFinished);
            // The handler keeps the workspace id and the list it was built with. The finished
            // callback reads both back from it, since nothing else ties the reply to its request.
            auto* handler = new BAddFavoriteFilesHandler(caller, workspaceId, one);
            TRVDocument::addFavoriteFile(accessToken(), workspaceId, file->getId(), handler);
            return handler;
        },
        [&](const QList<MWeakFile>& one) {
            // An empty workspace id is never reported here, which matches the finished callback;
            // it also stays silent for an empty id.
            if (!workspaceId.isEmpty())
                emit addFavoriteFilesFinished(false, workspaceId, one);
        });
}

void BZCloudManager::onAddFavoriteFilesFinished(BReplyHandlerBase* handler)
{
    // A handler of any other type is ignored and no signal is emitted.
    auto* h = dynamic_cast<BAddFavoriteFilesHandler*>(handler);
    if (!h)
        return;
    // The list is not changed here: the caller reads it again.
    if (!h->getWorkspaceId().isEmpty() && !h->getFiles().isEmpty())
        emit addFavoriteFilesFinished(h->isSucceeded(), h->getWorkspaceId(), h->getFiles());
}

// Built like addFavoriteFiles, but both the reply and a failed send go through
// finishRemoveFavorites, so the workspace's list is changed in one place only.
void BZCloudManager::removeFavoriteFiles(const QString& workspaceId, const QList<MWeakFile>& files)
{
    if (!mToken)
        return;
    sendPerFile(
        files,
        [&](const MFileShared& file, const QList<MWeakFile>& one) -> BReplyHandlerBase* {
            auto* caller =
                new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onRemoveFavoriteFilesFinished);
            auto* handler = new BRemoveFavoriteFilesHandler(caller, workspaceId, one);
            TRVDocument::removeFavoriteFile(accessToken(), workspaceId, file->getId(), handler);
            return handler;
        },
        [&](const QList<MWeakFile>& one) { finishRemoveFavorites(false, workspaceId, one); });
}

void BZCloudManager::onRemoveFavoriteFilesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BRemoveFavoriteFilesHandler*>(handler);
    if (!h)
        return;
    finishRemoveFavorites(h->isSucceeded(), h->getWorkspaceId(), h->getFiles());
}

void BZCloudManager::finishRemoveFavorites(bool ok, const QString& workspaceId, const QList<MWeakFile>& files)
{
    // An empty id or an empty list ends here with no signal, for success and failure alike.
    if (workspaceId.isEmpty() || files.isEmpty())
        return;
    // A slot connected to the signal may delete the manager. The QPointer then reads null, and the
    // check after the emit keeps this call from touching freed state.
    QPointer<BZCloudManager> self(this);
    emit removeFavoriteFilesFinished(ok, workspaceId, files);
    if (!ok || !self)
        return;
    // The workspace is looked up by id only after the emit, so one removed from the list while the
    // signal ran is not used. Listeners receive the signal while the favourites are still stored.
    if (MWorkspace* workspace = getWorkspaceById(workspaceId))
        workspace->removeFavoriteFiles(files);
}

void BZCloudManager::queryFavoriteFiles(const QString& workspaceId)
{
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFavoriteFilesFinished);
    auto* handler = new BQueryFavoriteFilesHandler(caller, workspaceId);
    TRVDocument::queryFavoriteFiles(accessToken(), workspaceId, handler);
    // When disposeIfUnsent returns true, failure is reported at once. Otherwise
    // onQueryFavoriteFilesFinished reports the outcome later.
    if (BReplyHandlerBase::disposeIfUnsent(handler) && !workspaceId.isEmpty())
        emit queryFavoriteFilesFinished(false, workspaceId);
}

void BZCloudManager::onQueryFavoriteFilesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryFavoriteFilesHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    if (workspaceId.isEmpty())
        return;
    bool success = false;
    // On failure the stored favourites stay as they were and false is emitted.
    if (h->isSucceeded()) {
        // If waitForPrivileges below returns false, this call ends with nothing stored and no
        // signal emitted.
        const QList<MFileShared> favorites = h->getFiles();
        // Every favourite knows the user's privileges before the list is stored.
        if (!waitForPrivileges(workspaceId, favorites, MFileShared(), false))
            return;
        // If the workspace is no longer listed, the list is dropped, but success is still reported
        // as true.
        if (MWorkspace* workspace = getWorkspaceById(workspaceId))
            workspace->setFavoriteFiles(favorites);
        success = true;
    }
    emit queryFavoriteFilesFinished(success, workspaceId);
}

// ---------------------------------------------------------------------------------------
// Share links

void BZCloudManager::queryShareLinks(const QString& workspaceId)
{
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryShareLinksFinished);
    auto* handler = new BQueryShareLinksHandler(caller, workspaceId);
    TRVDocument::QueryShareLinks(accessToken(), workspaceId, handler);
    // As with favourites, a request that was not sent is reported as failed at once, and an empty
    // workspace id is never reported.
    if (BReplyHandlerBase::disposeIfUnsent(handler) && !workspaceId.isEmpty())
        emit queryShareLinksFinished(false, workspaceId);
}

void BZCloudManager::onQueryShareLinksFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryShareLinksHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    if (workspaceId.isEmpty())
        return;
    const bool ok = h->isSucceeded();
    if (ok) {
        // Links replace the stored ones only on success. True is emitted even when the workspace
        // is no longer listed.
        if (MWorkspace* workspace = getWorkspaceById(workspaceId))
            workspace->setShareLinks(h->getShareLinks());
    }
    emit queryShareLinksFinished(ok, workspaceId);
}

void BZCloudManager::createShareLink(const QString& workspaceId, const MFileShareLink& link)
{
    // A link with no file ids is not sent and produces no signal. Only the link's ids, flags and
    // expiry are sent; the new link is read from the reply in onCreateShareLinkFinished.
    if (!mToken || link.getFileIds().isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onCreateShareLinkFinished);
    auto* handler = new BCreateShareLinkHandler(caller, workspaceId);
    // The download and transfer privileges go as two separate booleans taken from hasPrivilege,
    // next to the encrypt flag and the expiry time.
    TRVDocument::CreateShareLink(accessToken(), workspaceId, link.getFileIds(), link.getEncrypt(),
                                 link.getExpireTime(), link.hasPrivilege(MFileShareLink::PrivilegeDownload),
                                 link.hasPrivilege(MFileShareLink::PrivilegeTransfer), handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler) && !workspaceId.isEmpty())
        emit createShareLinkFinished(false, workspaceId, MWeakFileShareLink());
}

void BZCloudManager::onCreateShareLinkFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BCreateShareLinkHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    if (workspaceId.isEmpty())
        return;
    const bool ok = h->isSucceeded();
    MLinkShared link;
    // link stays null unless three things hold: the call succeeded, the reply holds a link with a
    // token, and the workspace is still listed. So ok can be true with a null link, for example a
    // successful reply whose link has an empty token.
    if (ok && isReadLink(h->getShareLink())) {
        if (MWorkspace* workspace = getWorkspaceById(workspaceId)) {
            link = h->getShareLink();
            workspace->addShareLink(link);
        }
    }
    emit createShareLinkFinished(ok, workspaceId, link);
}

void BZCloudManager::updateShareLink(const QString& workspaceId, const MFileShareLink& link,
                                     const MWeakFileShareLink& target)
{
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onUpdateShareLinkFinished);
    // The handler holds only a weak pointer to the link object being edited. The link argument
    // just supplies the values, and its token names which link to update.
    auto* handler = new BUpdateShareLinkHandler(caller, workspaceId, target);
    TRVDocument::UpdateShareLink(accessToken(), workspaceId, link.getToken(), link.getExpireTime(),
                                 link.getEncrypt(), link.hasPrivilege(MFileShareLink::PrivilegeDownload),
                                 link.hasPrivilege(MFileShareLink::PrivilegeTransfer), handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler) && !workspaceId.isEmpty())
        emit updateShareLinkFinished(false, workspaceId, target);
}

void BZCloudManager::onUpdateShareLinkFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BUpdateShareLinkHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    if (workspaceId.isEmpty())
        return;
    const bool ok = h->isSucceeded();
    const MWeakFileShareLink targetWeak = h->getTargetShareLink();
    // The link object the panels hold takes the new data in place, so their pointers stay valid.
    const MLinkShared target = targetWeak.toStrongRef();
    const MLinkShared read = h->getShareLink();
    // If the edited object was freed in the meantime, or the reply has no readable link, nothing
    // is copied. The signal still carries ok and the same weak pointer, which may then be null.
    if (ok && target && isReadLink(read))
        *target = *read;
    emit updateShareLinkFinished(ok, workspaceId, targetWeak);
}

void BZCloudManager::removeShareLinks(const QString& workspaceId, const QList<MWeakFileShareLink>& links)
{
    if (!mToken)
        return;
    QList<MWeakFileShareLink> alive;
    QStringList tokens;
    // Freed links are skipped, so alive and tokens stay in step: tokens[i] belongs to alive[i].
    for (const MWeakFileShareLink& weak : links) {
        if (const MLinkShared link = weak.toStrongRef()) {
            alive.append(weak);
            tokens.append(link->getToken());
        }
    }
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onRemoveShareLinksFinished);
    auto* handler = new BRemoveShareLinksHandler(caller, workspaceId, alive);
    // The tokens travel as one comma-separated string; for example, tokens "a" and "b" become
    // "a,b".
    TRVDocument::RemoveShareLinks(accessToken(), workspaceId, tokens.join(QLatin1Char(',')), handler);
    // This failure path does not test the workspace id itself; finishRemoveShareLinks does that.
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        finishRemoveShareLinks(false, workspaceId, alive);
}

void BZCloudManager::onRemoveShareLinksFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BRemoveShareLinksHandler*>(handler);
    if (!h)
        return;
    finishRemoveShareLinks(h->isSucceeded(), h->getWorkspaceId(), h->getTokens());
}

void BZCloudManager::finishRemoveShareLinks(bool ok, const QString& workspaceId,
                                            const QList<MWeakFileShareLink>& links)
{
    if (workspaceId.isEmpty())
        return;
    // Failure is emitted even for an empty list. Success with an empty list emits nothing and
    // changes nothing.
    if (!ok) {
        emit removeShareLinksFinished(false, workspaceId, links);
        return;
    }
    if (links.isEmpty())
        return;
    // This uses the same guard as finishRemoveFavorites: slots may delete the manager during the
    // emit. The links leave the workspace only after listeners have seen the signal.
    QPointer<BZCloudManager> self(this);
    emit removeShareLinksFinished(true, workspaceId, links);
    if (!self)
        return;
    if (MWorkspace* workspace = getWorkspaceById(workspaceId))
        workspace->removeShareLinks(links);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
