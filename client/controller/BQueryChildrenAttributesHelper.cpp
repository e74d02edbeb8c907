/*
 * Loads missing attributes for the children of a folder and signals once all of them are accounted
 * for. queryChildrenAttributes counts the children that already have attributes, or are null, as
 * answered and sends one request per remaining child. It records the folder, keyed by its id,
 * together with that count. Each finished reply stores the child's attributes, counts the child
 * once in its parent's entry, and emits childrenAttributesQueried when the count reaches the
 * folder's current number of children. mAnsweredFiles keeps one child from being counted twice.
 */
#include "BQueryChildrenAttributesHelper.h"

#include "BActionFinishedCaller.h"
#include "BQueryHandlers.h"
#include "BZCloudManager.h"

#include "TRVDocument.h"

#include <utility>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using TRVModel::MWeakFile;

BQueryChildrenAttributesHelper::BQueryChildrenAttributesHelper(BZCloudManager* manager)
    : mManager(manager)
{
}

bool BQueryChildrenAttributesHelper::queryChildrenAttributes(const MWeakFile& folder)
{
    const QSharedPointer<MFile> f = folder.toStrongRef();
    if (!f || !f->getIsFolder())
        return false;
    const QList<QSharedPointer<MFile>> children = std::as_const(*f).getChildren();
    if (children.isEmpty())
        return false;

    // Asking again for a folder drops its earlier entry, so counting restarts from the children's
    // present state.
    mPendingFolders.remove(f->getId());
    int answered = 0;
    QList<QSharedPointer<MFile>> toAsk;
    for (const QSharedPointer<MFile>& child : children) {
        if (!child || child->hasStatus(MFile::StatusAttributesLoaded))
            ++answered;
        else
            toAsk.append(child);
    }
    // When every child is already answered, no request is sent and no signal is emitted, yet the
    // call still returns true.
    if (answered == children.size())
        return true;

    // For example, with 5 children of which 2 are loaded, the entry starts at 2, three requests go
    // out, and the signal fires when the third reply brings the count to 5.
    mPendingFolders.insert(f->getId(), PendingFolder{folder, answered});
    for (const QSharedPointer<MFile>& child : toAsk) {
        queryAttributes(child);
        // A child answered in an earlier round is forgotten, so its new reply counts toward this
        // round.
        forgetAnswered(child);
    }
    return true;
}

void BQueryChildrenAttributesHelper::queryAttributes(const MWeakFile& file)
{
    const QSharedPointer<MFile> f = file.toStrongRef();
    if (!f || !mManager || !mManager->getToken())
        return;
    const QString token = mManager->getToken()->getAccessToken();
    auto* caller = new BActionFinishedCaller<BQueryChildrenAttributesHelper>(
        this, &BQueryChildrenAttributesHelper::onQueryAttributesFinished);
    auto* handler = new BQueryAttributesHandler(caller, file);
    TRVService::TRVDocument::QueryAttributes(token, f->getWorkspaceId(), f->getId(), false, handler, QString());
    // The handler is disposed of here only if the request was never sent.
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BQueryChildrenAttributesHelper::forgetAnswered(const QSharedPointer<MFile>& file)
{
    // The loop walks backwards so that removeAt does not shift entries it has yet to check.
    for (int i = mAnsweredFiles.size() - 1; i >= 0; --i) {
        if (mAnsweredFiles.at(i).toStrongRef() == file)
            mAnsweredFiles.removeAt(i);
    }
}

void BQueryChildrenAttributesHelper::onQueryAttributesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryAttributesHandler*>(handler);
    if (!h)
        return;
    const QSharedPointer<MFile> child = h->getFile().toStrongRef();
    if (!child)
        return;
    // A failed reply still counts the child as answered; only its attributes are left unchanged.
    if (h->isSucceeded())
        child->setAttributes(h->getAttributes());

    bool seen = false;
    for (const MWeakFile& answered : mAnsweredFiles) {
        if (answered.toStrongRef() == child) {
            seen = true;
            break;
        }
    }
    if (!seen)
        mAnsweredFiles.append(child);

    // The pending entry is found through the child's parent id, because entries are keyed by
    // folder id.
    auto it = mPendingFolders.find(child->getParentId());
    if (it == mPendingFolders.end())
        return;
    const QSharedPointer<MFile> folder = it->folder.toStrongRef();
    // The folder is gone, so its entry is dropped and nothing is emitted.
    if (!folder) {
        mPendingFolders.erase(it);
        return;
    }
    if (!seen)
        ++it->answered;
    const QList<QSharedPointer<MFile>> children = std::as_const(*folder).getChildren();
    // The count is compared with the folder's children as they are now, not as they were when the
    // requests went out.
    if (it->answered == children.size()) {
        mPendingFolders.erase(it);
        // Clearing the folder's children from mAnsweredFiles lets a later round count them again.
        for (const QSharedPointer<MFile>& c : children)
            forgetAnswered(c);
        emit childrenAttributesQueried(folder);
    }
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
