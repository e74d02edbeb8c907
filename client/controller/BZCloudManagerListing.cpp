// Folder listing and file meta data of the cloud manager.

#include "BZCloudManager.h"

#include "BActionFinishedCaller.h"
#include "BGetFilePrivilegeHandler.h"
#include "BQueryChildrenAttributesHelper.h"
#include "BQueryHandlers.h"
#include "BSyncWorker.h"

#include "FileUtils.h"
#include "TRVDocument.h"

#include <QHash>
#include <QNetworkReply>
#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using TRVModel::MFilePath;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using TRVService::TRVDocument;
using MFileShared = QSharedPointer<MFile>;

namespace {

// A handler that is still unsent after its call was refused is freed here; the result
// tells whether the request is under way.
bool sent(BReplyHandlerBase* handler)
{
    // Most callers ignore the result: whether or not the request went out, a handler that was not
    // sent does not stay allocated.
    return !BReplyHandlerBase::disposeIfUnsent(handler);
}

// Stores what a listing read as the folder's children and marks the folder loaded. A
// subfolder that was there before keeps its node, with what it holds, and takes the
// listing's meta data: a copy in its place would leave a folder shown below it (the one
// the user is in, or on the way to it) on a node its parent no longer holds, with rows
// that lead nowhere; a listing of a parent comes at any time, after an upload into it for
// one. What such a subfolder holds was not read now, though: it is marked to be read
// again before anything answers from it, and it is shown as it is until then.
void storeListedChildren(const MFileShared& folder, const QList<MFileShared>& listed)
{
    // The folder counts as freshly read, so any earlier stale mark is cleared.
    folder->setStatus(MFile::StatusChildrenLoaded, true);
    folder->setStatus(MFile::StatusChildrenStale, false);
    // By id, as the service names them (in any letter case): a folder of many subfolders
    // is matched in one pass.
    QHash<QString, MFileShared> subfolders;
    // as_const selects the const getChildren, which the loop iterates directly; the non-const one
    // yields a pointer, as used below. Folders without an id cannot be matched, and their nodes go
    // with the old list.
    for (const MFileShared& kept : std::as_const(*folder).getChildren()) {
        if (kept && kept->getIsFolder() && !kept->getId().isEmpty())
            subfolders.insert(kept->getId().toLower(), kept);
    }
    // The hash holds the old subfolder nodes while the new list replaces the children.
    folder->setChildren(listed, folder);
    if (subfolders.isEmpty())
        return;
    // Iterated by reference, so that a kept node can take the place of the listed copy in the list
    // itself.
    for (MFileShared& child : *folder->getChildren()) {
        if (!child || !child->getIsFolder())
            continue;
        // Both sides are lowered, so an old "AbC" matches a listed "abc".
        const MFileShared kept = subfolders.value(child->getId().toLower());
        if (!kept)
            continue;
        kept->updateMetaInfo(*child);
        kept->setStatus(MFile::StatusChildrenStale, true);
        // In the copy's place; its parent is this folder already.
        child = kept;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Waiting steps

bool BZCloudManager::waitForPrivileges(const QString& workspaceId, const QList<MFileShared>& files,
                                       const MFileShared& folder, bool setWorkspaceIdField)
{
    // Sends one privilege request for each non-null file and blocks until all are answered or the
    // time limit ends. The answers are stored on the files by onQueryFilePrivilegeFinished. The
    // result is that of runWait.
    BSyncWorkerManger wait(BSyncWorkerManger::defaultTimeLimit());
    const QString token = accessToken();
    const QString userId = currentUserId();
    for (const MFileShared& file : files) {
        if (!file)
            continue;
        auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFilePrivilegeFinished);
        // With the flag set, the workspace id is written to the manager's field before each
        // request.
        if (setWorkspaceIdField)
            mWorkspaceId = workspaceId;
        auto* handler = new BGetFilePrivilegeHandler(caller, userId, file, folder);
        wait.addWorker(handler);
        TRVDocument::GetFilePrivilege(token, workspaceId, file->getId(), handler);
        sent(handler);
    }
    return runWait(wait);
}

// Removes and returns the result waiting for this handler; it returns null when none is
// registered.
BZCloudManager::WaitResult* BZCloudManager::takeWaitResult(const BReplyHandlerBase* handler)
{
    return mWaitResults.take(handler);
}

// Removes the entry only while it still points at this result. An entry the answer already took,
// or one another wait registered at the same address, is left alone.
void BZCloudManager::dropWaitResult(const BReplyHandlerBase* handler, WaitResult* result)
{
    if (mWaitResults.value(handler) == result)
        mWaitResults.remove(handler);
}

// The result lives on this stack frame and is found through the handler's address. The meta answer
// fills it and stores the workspace id there when the read file has none.
bool BZCloudManager::waitForMetaByPath(const QString& workspaceId, const QString& path, MFileShared& meta)
{
    meta.reset();
    WaitResult result;
    result.workspaceId = workspaceId;
    BSyncWorkerManger wait(BSyncWorkerManger::defaultTimeLimit());
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFileMetaFinished);
    auto* handler = new BQueryFileMetaHandler(caller, path);
    const BReplyHandlerBase* key = handler;
    wait.addWorker(handler);
    mWaitResults.insert(key, &result);
    TRVDocument::GetFileMetaByPath(accessToken(), workspaceId, path, handler);
    sent(handler);
    if (!runWait(wait))
        return false;
    dropWaitResult(key, &result);
    if (result.ok)
        meta = result.meta;
    // True means the wait ended. `meta` stays null when the answer failed.
    return true;
}

// Works like the meta wait: the path answer fills the result. Here `ok` carries the answer's
// success, and the return value only whether the wait ended.
bool BZCloudManager::waitForAncestors(const QString& workspaceId, const QString& fileId, MFilePath& ancestors,
                                      QString& pathString, bool& ok)
{
    ok = false;
    WaitResult result;
    BSyncWorkerManger wait(BSyncWorkerManger::defaultTimeLimit());
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFilePathFinished);
    auto* handler = new BGetFilePathHandler(caller, fileId);
    const BReplyHandlerBase* key = handler;
    wait.addWorker(handler);
    mWaitResults.insert(key, &result);
    TRVDocument::GetFilePath(accessToken(), workspaceId, fileId, handler);
    sent(handler);
    if (!runWait(wait))
        return false;
    dropWaitResult(key, &result);
    if (result.ok) {
        ancestors = result.ancestors;
        pathString = result.pathString;
        ok = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Listing

void BZCloudManager::queryChildren(const QString& workspaceId, const MWeakFile& folder, bool withAttributes,
                                   bool force)
{
    MFileShared f = folder.toStrongRef();
    if (!f || workspaceId.isEmpty())
        return;
    // Children that are current and not forced are reported with code 2 and no request, even
    // without a token. Answers report 1 for read and 0 for failed.
    if (!force && f->hasCurrentChildren()) {
        emit queryChildrenFinished(2, workspaceId, folder);
        return;
    }
    if (!mToken)
        return;

    // A folder named "/" is asked for by the workspace id. A folder with neither an id nor that
    // name is asked for as the root by "/".
    QString id = f->getFileName() == QLatin1String("/") ? workspaceId : f->getId();
    bool root = false;
    if (id.isEmpty()) {
        id = QStringLiteral("/");
        root = true;
    }

    if (withAttributes) {
        // The attributes are read first, in a blocking wait. If that wait fails, no listing is
        // sent.
        BSyncWorkerManger wait(BSyncWorkerManger::defaultTimeLimit());
        auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFilePropertyFinished);
        auto* handler = new BQueryAttributesHandler(caller, folder);
        wait.addWorker(handler);
        TRVDocument::QueryAttributes(accessToken(), workspaceId, id, root, handler, QString());
        sent(handler);
        // The folder is held only weakly while the attributes are asked.
        f.reset();
        if (!runWait(wait))
            return;
    }

    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryChildrenFinished);
    auto* handler = new BQueryChildrenHandler(caller, workspaceId, folder);
    // Each listing takes the next serial. Only the listing that can claim the folder with it
    // stores children.
    handler->setListingSerial(mListingOrder.next());
    TRVDocument::GetChildFiles(accessToken(), workspaceId, id, handler, root);
    sent(handler);
}

void BZCloudManager::onQueryChildrenFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryChildrenHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    // A folder that was dropped while its listing ran ends the handler without a signal.
    const MFileShared folder = h->getFolder().toStrongRef();
    if (!folder) {
        h->notifyEnded();
        return;
    }
    bool ok = false;
    const quint64 serial = h->getListingSerial();
    if (h->isSucceeded()) {
        // Privileges of every listed child are read before the children are stored. If that wait
        // fails, nothing is stored and no signal is sent.
        if (!waitForPrivileges(workspaceId, h->getChildren(), folder, true)) {
            h->notifyEnded();
            return;
        }
        // A listing that a newer one overtook leaves the newer children in place.
        if (mListingOrder.claim(folder, serial))
            storeListedChildren(folder, h->getChildren());
        ok = true;
    } else if (h->getStatusCode() == 404) {
        if (mListingOrder.claim(folder, serial)) {
            h->notifyEnded();
            QPointer<BZCloudManager> self(this);
            dropMissingFolder(workspaceId, folder);
            if (self)
                emit queryChildrenFinished(0, workspaceId, folder);
            return;
        }
        // A newer listing found the folder (the service had it again by then) and stored
        // what it holds: this answer is overtaken, as an older success would be.
        ok = true;
    }
    h->notifyEnded();
    // Any other failure is reported with code 0.
    emit queryChildrenFinished(ok ? 1 : 0, workspaceId, folder);
}

void BZCloudManager::dropMissingFolder(const QString& workspaceId, const MFileShared& folder)
{
    // The service no longer has the folder: it leaves its parent as a deleted one does,
    // so that every list and tree that shows it lets it go. A root has nowhere to go.
    const MFileShared parent = folder->getParent();
    // A folder already gone from its parent is not reported again.
    if (!parent || !parent->getChildren()->contains(folder))
        return;
    QPointer<BZCloudManager> self(this);
    emit deleteFilesFinished(true, workspaceId, parent, QList<MWeakFile>{folder});
    if (self)
        parent->removeChild(folder);
}

void BZCloudManager::onQueryFilePrivilegeFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BGetFilePrivilegeHandler*>(handler);
    if (!h)
        return;
    if (h->isSucceeded()) {
        if (const MFileShared file = h->getFile().toStrongRef())
            file->setPrivileges(QStringList(h->getPrivileges()));
    }
    h->notifyEnded();
}

void BZCloudManager::onQueryFilePropertyFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryAttributesHandler*>(handler);
    if (!h)
        return;
    // A failed query still marks the folder, with no attributes, so it is not asked again.
    if (const MFileShared file = h->getFile().toStrongRef())
        file->setAttributes(h->getAttributes());
    h->notifyEnded();
}

void BZCloudManager::onQueryFilePathFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BGetFilePathHandler*>(handler);
    if (!h)
        return;
    // Only a success fills the waiting result; without a waiting result, the answer is dropped.
    if (WaitResult* result = takeWaitResult(h)) {
        if (h->isSucceeded()) {
            result->ancestors = h->getFilePath();
            result->pathString = h->getPathString();
            result->ok = true;
        }
    }
    h->notifyEnded();
}

void BZCloudManager::queryChildrenByInfo(const QString& workspaceId, const QString& idOrPath, bool byPath)
{
    // A request naming the active folder is skipped, as is one without a token or a workspace id.
    if (!mToken || workspaceId.isEmpty() || isWorkingDir(workspaceId, idOrPath, byPath))
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryChildrenByInfoFinished);
    auto* handler = new BQueryChildrenByInfoHandler(caller, workspaceId, idOrPath, byPath);
    handler->setListingSerial(mListingOrder.next());
    // When the folder is named by path, the request is sent as a root query.
    TRVDocument::GetChildFiles(accessToken(), workspaceId, idOrPath, handler, byPath);
    sent(handler);
}

// Builds the folder's node from its meta data and ancestors, then stores the listed children in
// it.
void BZCloudManager::onQueryChildrenByInfoFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryChildrenByInfoHandler*>(handler);
    if (!h)
        return;
    const QString workspaceId = h->getWorkspaceId();
    MWeakFile result;
    bool ok = false;
    if (h->isSucceeded()) {
        const QString idOrPath = h->getFolderId();
        const quint64 serial = h->getListingSerial();
        MFileShared meta;
        MFilePath ancestors;
        QString pathString;
        bool haveAncestors = false;
        // For a path, the meta data is read first and the ancestors come from its id. For an id,
        // the ancestors come first and give the path for the meta data. A wait that does not end
        // returns with no signal.
        if (h->getIsRoot()) {
            if (!waitForMetaByPath(workspaceId, idOrPath, meta))
                return;
            if (meta && !waitForAncestors(workspaceId, meta->getId(), ancestors, pathString, haveAncestors))
                return;
        } else {
            if (!waitForAncestors(workspaceId, idOrPath, ancestors, pathString, haveAncestors))
                return;
            if (haveAncestors && !waitForMetaByPath(workspaceId, pathString, meta))
                return;
        }
        MWorkspace* workspace = getWorkspaceById(workspaceId);
        const MFileShared folder =
            createFileByPath(workspace, meta, haveAncestors ? &ancestors : nullptr).toStrongRef();
        // ok needs a folder node; a newer listing may still keep this one from storing its
        // children.
        if (!folder.isNull() && folder->getIsFolder()) {
            if (!waitForPrivileges(workspaceId, h->getChildren(), folder, false))
                return;
            if (mListingOrder.claim(folder, serial))
                storeListedChildren(folder, h->getChildren());
            ok = true;
        }
        result = folder;
    }
    emit queryChildrenByInfoFinished(ok ? 1 : 0, workspaceId, result);
}

// Walks the ancestors by name from the root and returns the last one's node. This is null when the
// workspace, root, meta data or ancestors are missing.
MWeakFile BZCloudManager::createFileByPath(MWorkspace* workspace, const MFileShared& meta, const MFilePath* ancestors)
{
    if (!workspace || !meta || !ancestors)
        return MWeakFile();
    const QString workspaceId = workspace->getId();
    const MFileShared root = workspace->getRootFolder();
    if (!root)
        return MWeakFile();

    MFileShared node = root;
    const QList<MFilePath::PathItem> items = ancestors->getPath();
    for (int i = 0; i < items.size(); ++i) {
        const MFilePath::PathItem& item = items.at(i);
        MFileShared child = node->getChild(item.name);
        // A missing step gets a placeholder folder node. Nodes that already exist are used as they
        // are, and their meta data is not updated.
        if (!child) {
            child = MFileShared::create();
            child->setId(item.id);
            child->setFileName(item.name);
            child->setIsFolder(true);
            child->setStatus(MFile::StatusPlaceholder, true);
            node->addChild(child, node);
            // Example: for [a, b] where both are missing, a is read through a blocking meta query,
            // and b takes the given meta data.
            if (i + 1 < items.size()) {
                QPointer<BZCloudManager> self(this);
                queryFileMeta(workspaceId, child);
                if (!self)
                    return MWeakFile();
            } else {
                child->updateMetaInfo(*meta);
            }
        }
        node = child;
    }
    // The workspace may have been dropped while an ancestor was read.
    MWorkspace* still = getWorkspaceById(workspaceId);
    if (!still || still->getRootFolder() != root)
        return MWeakFile();
    return node;
}

// Backslashes become slashes and empty parts are skipped. "\\a\\b" looks up a, then b, and an
// empty list of parts returns the root.
MWeakFile BZCloudManager::getFileByPath(const QString& workspaceId, const QString& path)
{
    if (workspaceId.isEmpty() || path.isEmpty())
        return MWeakFile();
    MWorkspace* workspace = getWorkspaceById(workspaceId);
    if (!workspace)
        return MWeakFile();
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    MFileShared node = workspace->getRootFolder();
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!node)
            return MWeakFile();
        // Each part is looked up by name after FileUtils::removeContinuousSpacesInFileName is
        // applied to it. A missing part makes the next step return null.
        node = node->getChild(TRVCommon::FileUtils::removeContinuousSpacesInFileName(part));
    }
    return node;
}

// ---------------------------------------------------------------------------------------
// Meta data and thumbnails

void BZCloudManager::queryFileMeta(const QString& workspaceId, const MWeakFile& file)
{
    MFileShared f = file.toStrongRef();
    if (!f || !mToken || workspaceId.isEmpty())
        return;
    // A node without a workspace id takes the one asked for, so the answer's privilege query has
    // one.
    if (f->getWorkspaceId().isEmpty())
        f->setWorkspaceId(workspaceId);
    const QString fileId = f->getId();
    // Only the weak reference is held during the blocking wait, so the node may be freed
    // meanwhile. The result of the wait is not used.
    f.reset();

    BSyncWorkerManger wait(BSyncWorkerManger::defaultTimeLimit());
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFileMetaFinished);
    auto* handler = new BQueryFileMetaHandler(caller, file);
    wait.addWorker(handler);
    TRVDocument::GetFileMetaById(accessToken(), workspaceId, fileId, false, handler);
    sent(handler);
    runWait(wait);
}

void BZCloudManager::onQueryFileMetaFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryFileMetaHandler*>(handler);
    if (!h)
        return;
    MFileShared result;
    bool ok = false;
    // A failed answer stores nothing and emits nothing.
    const MFileShared meta = h->isSucceeded() ? h->getFile() : MFileShared();
    if (meta) {
        // A target node still alive takes the meta data in place. Otherwise the read file itself
        // is the result and is not added to any tree.
        if (const MFileShared target = h->getTargetFile().toStrongRef()) {
            target->updateMetaInfo(*meta);
            result = target;
        } else {
            result = meta;
        }
        WaitResult* waiting = takeWaitResult(h);
        if (waiting && result->getWorkspaceId().isEmpty())
            result->setWorkspaceId(waiting->workspaceId);
        if (waiting) {
            waiting->meta = result;
            waiting->ok = true;
        }
        // Reads the result's privileges, with its parent as the folder, before reporting it. If
        // that wait fails, the handler ends with no signal.
        if (!waitForPrivileges(result->getWorkspaceId(), {result}, result->getParent(), false)) {
            h->notifyEnded();
            return;
        }
        ok = true;
    }
    // Clears a waiting entry that a failed answer left behind.
    takeWaitResult(h);
    h->notifyEnded();
    if (ok && result)
        emit queryFileMetaFinished(true, result);
}

void BZCloudManager::queryFileThumbnail(const QString& workspaceId, const MWeakFile& file)
{
    const MFileShared f = file.toStrongRef();
    // Thumbnails already loaded are not asked for again.
    if (!f || !mToken || workspaceId.isEmpty() || f->hasStatus(MFile::StatusThumbnailLoaded))
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryFileThumbnailFinished);
    auto* handler = new BQueryFileThumbnailHandler(caller, file);
    TRVDocument::GetFileThumbnailById(accessToken(), workspaceId, f->getId(), handler);
    sent(handler);
}

void BZCloudManager::onQueryFileThumbnailFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryFileThumbnailHandler*>(handler);
    if (!h)
        return;
    const MFileShared file = h->getFile().toStrongRef();
    if (!file)
        return;
    bool ok = false;
    // A file without a thumbnail is answered "not found": it is marked so it is not asked again.
    if (h->isSucceeded() || h->getNetworkError() == QNetworkReply::ContentNotFoundError) {
        file->setThumbnailData(h->getThumbnailData());
        ok = true;
    }
    emit queryFileThumbnailFinished(ok, file);
}

void BZCloudManager::queryChildrenAttributes(const MWeakFile& folder)
{
    // Handled entirely by the children-attributes helper.
    mChildrenAttributesHelper->queryChildrenAttributes(folder);
}

// ---------------------------------------------------------------------------------------
// The active folder

void BZCloudManager::setActiveFolder(const MWeakFile& folder)
{
    // A null or expired folder, or the current one, changes nothing. The folder is stored even
    // without an active workspace, but the signal is sent only when there is one.
    if (folder.isNull() || !folder.toStrongRef())
        return;
    if (folder == mActiveFolder)
        return;
    mActiveFolder = folder;
    if (mActiveWorkspace)
        emit activeFolderChanged(mActiveWorkspace, mActiveFolder);
}

bool BZCloudManager::isActiveFolder(const MWeakFile& folder) const
{
    // True only for a live folder that is the stored active folder.
    return !folder.isNull() && folder.toStrongRef() && folder == mActiveFolder;
}

bool BZCloudManager::isWorkingDir(const QString& workspaceId, const QString& idOrPath, bool byPath) const
{
    const MFileShared active = mActiveFolder.toStrongRef();
    if (!active)
        return false;
    // By id the workspace is not compared; by path, both the workspace and the folder's path must
    // match.
    if (!byPath)
        return active->getId() == idOrPath;
    return mActiveWorkspace && mActiveWorkspace->getId() == workspaceId && active->getPath() == idOrPath;
}

bool BZCloudManager::isWorkingDir(const MWorkspace* workspace, const MWeakFile& folder) const
{
    // Compares the workspace pointer and the folder node itself with the active ones.
    if (!workspace || workspace != mActiveWorkspace)
        return false;
    const MFileShared f = folder.toStrongRef();
    return f && f == mActiveFolder.toStrongRef();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
