// File operations of the cloud manager: folders, deletion, copy and move, renaming, view
// codes, attributes, the entry points into the transfer queue, and the slots that take
// uploads and attribute settings into the folder tree.

#include "BZCloudManager.h"

#include "BActionFinishedCaller.h"
#include "BFileOperationHandlers.h"
#include "BFileTransferManager.h"
#include "BQueryHandlers.h"

#include "TRVDocument.h"

#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using TRVService::TRVDocument;
using MFileShared = QSharedPointer<MFile>;

namespace {

// A remote path that starts with this marker names its folders by id rather than by name. The
// marker is removed before the path is split.
const QString kByIdMarker = QStringLiteral("id:");

// `into` is taken by value, so the caller's map is left as it was. A key found in both maps takes
// the value from `from`: {a:1, b:2} merged with {b:3} gives {a:1, b:3}.
QMap<QString, QString> merged(QMap<QString, QString> into, const QMap<QString, QString>& from)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        into.insert(it.key(), it.value());
    return into;
}

// Why the service refused a name: its status (0 when no answer came) and its words.
BNameRefusal refusalOf(const BNamingHandlerBase& handler)
{
    BNameRefusal refusal;
    refusal.status = handler.getStatusCode();
    refusal.message = handler.getRefusalMessage();
    return refusal;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creating a folder

void BZCloudManager::createFolder(const QString& workspaceId, const MWeakFile& parent, const MWeakFile& newFolder,
                                  const QString& name)
{
    // Without a session token, a live parent and placeholder, or a workspace id, nothing is sent
    // and no signal follows. The placeholder stays where the caller put it.
    const MFileShared p = parent.toStrongRef();
    if (!mToken || !p || !newFolder.toStrongRef() || workspaceId.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onCreateFolderFinished);
    auto* handler = new BCreateFolderHandler(caller, workspaceId, parent, newFolder, name);
    TRVDocument::CreateFolder(accessToken(), workspaceId, p->getId(), name, handler);
    // A request that could not be sent is finished at once as a failure with a default refusal.
    // The placeholder leaves its parent, and listeners get the failure.
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        finishCreateFolder(nullptr, workspaceId, parent, newFolder, name);
}

void BZCloudManager::onCreateFolderFinished(BReplyHandlerBase* handler)
{
    // A handler of any other type is ignored.
    auto* h = dynamic_cast<BCreateFolderHandler*>(handler);
    if (!h)
        return;
    const bool ok = h->isSucceeded();
    // On success the read folder is taken with an empty refusal. On failure there is no folder,
    // and the refusal is read from the handler.
    const MFileShared read = ok ? h->getFile() : MFileShared();
    const BNameRefusal refusal = ok ? BNameRefusal() : refusalOf(*h);
    finishCreateFolder(read.data(), h->getWorkspaceId(), h->getParentFolder(), h->getPlaceholder(),
                       h->getFolderName(), refusal);
}

// Finds another child of the created folder's parent that has the same non-empty id. This is the
// case when the parent already held a node for the folder before the answer came. It is called
// after updateMetaInfo, so the id compared is the one the service gave.
MFileShared BZCloudManager::heldTwinOf(const MWeakFile& created)
{
    const MFileShared folder = created.toStrongRef();
    const MFileShared parent = folder ? folder->getParent() : MFileShared();
    if (!parent || folder->getId().isEmpty())
        return {};
    const MFile& holder = *parent;
    for (const MFileShared& child : holder.getChildren()) {
        if (child && child != folder && child->getId() == folder->getId())
            return child;
    }
    return {};
}

void BZCloudManager::finishCreateFolder(const MFile* read, const QString& workspaceId, const MWeakFile& parent,
                                        const MWeakFile& newFolder, const QString& folderName,
                                        const BNameRefusal& refusal)
{
    const MFileShared p = parent.toStrongRef();
    const MFileShared folder = newFolder.toStrongRef();
    if (!p || !folder)
        return;
    // The node keeps StatusNewFolder: the file list clears it once it has shown the folder.
    if (read)
        folder->updateMetaInfo(*read);
    // A folder the parent holds already stays the only node of it.
    const bool twin = read && heldTwinOf(newFolder);
    // Stored before the signal, so that receivers can read why the name was refused while they
    // handle it.
    mCreateFolderRefusal = refusal;
    // Success means only that a folder was read back. The signal is sent while the placeholder is
    // still a child of the parent.
    emit createFolderFinished(read != nullptr, workspaceId, parent, newFolder, folderName);
    // Only the local references are used from here: a receiver may have ended this manager.
    if (!read || twin)
        p->removeChild(folder);
}

// ---------------------------------------------------------------------------------------
// Deleting

void BZCloudManager::deleteFiles(const QString& workspaceId, const MWeakFile& parent, const QList<MWeakFile>& files)
{
    // Nothing is sent when there is no token, the parent is gone, the workspace id is empty or the
    // list is empty.
    if (!mToken || !parent.toStrongRef() || workspaceId.isEmpty() || files.isEmpty())
        return;
    // Each file gets its own request. A failure then reports only that file, and a file that could
    // not be sent is reported as failed at once.
    sendPerFile(
        files,
        [&](const MFileShared& file, const QList<MWeakFile>& one) -> BReplyHandlerBase* {
            auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onDeleteFilesFinished);
            auto* handler = new BDeleteFilesHandler(caller, workspaceId, parent, one);
            TRVDocument::DeleteFile(accessToken(), workspaceId, file->getId(), handler);
            return handler;
        },
        [&](const QList<MWeakFile>& one) { finishDelete(false, workspaceId, parent, one); });
}

// Files whose nodes are gone are skipped without any report. `send` returns the handler, and
// disposeIfUnsent frees it and returns true when the request did not go out.
void BZCloudManager::sendPerFile(
    const QList<MWeakFile>& files,
    const std::function<BReplyHandlerBase*(const MFileShared&, const QList<MWeakFile>&)>& send,
    const std::function<void(const QList<MWeakFile>&)>& refused)
{
    // A receiver of the failure report may destroy this manager. The guarded pointer tells the
    // loop to stop touching members.
    QPointer<BZCloudManager> self(this);
    for (const MWeakFile& weak : files) {
        const MFileShared file = weak.toStrongRef();
        if (!file)
            continue;
        // A list holding just this file, so each handler and each report covers exactly one file.
        const QList<MWeakFile> one{weak};
        if (BReplyHandlerBase::disposeIfUnsent(send(file, one))) {
            refused(one);
            // A receiver may have ended this manager or the session.
            if (!self || !mToken)
                return;
        }
    }
}

void BZCloudManager::onDeleteFilesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BDeleteFilesHandler*>(handler);
    if (!h)
        return;
    // Success needs both the request to succeed and the service's own yes in its answer.
    finishDelete(h->isSucceeded() && h->isSuccess(), h->getWorkspaceId(), h->getFolder(), h->getFiles());
}

// An empty list reports nothing. A failure is reported even when the parent is gone. On success
// the signal goes out first, and the nodes leave the parent only after it.
void BZCloudManager::finishDelete(bool ok, const QString& workspaceId, const MWeakFile& parent,
                                  const QList<MWeakFile>& files)
{
    if (files.isEmpty())
        return;
    if (!ok) {
        emit deleteFilesFinished(false, workspaceId, parent, files);
        return;
    }
    const MFileShared p = parent.toStrongRef();
    if (!p)
        return;
    emit deleteFilesFinished(true, workspaceId, parent, files);
    for (const MWeakFile& weak : files) {
        if (const MFileShared file = weak.toStrongRef())
            p->removeChild(file);
    }
}

// ---------------------------------------------------------------------------------------
// Copying and moving

void BZCloudManager::copyFiles(const QString& workspaceId, const MWeakFile& sourceParent,
                               const MWeakFile& targetParent, const QList<MWeakFile>& files, bool isMove)
{
    // A copy into the folder it comes from is dropped silently, as are calls without a token,
    // workspace, live folders or files.
    const MFileShared source = sourceParent.toStrongRef();
    const MFileShared target = targetParent.toStrongRef();
    if (!mToken || workspaceId.isEmpty() || !source || !target || source == target || files.isEmpty())
        return;
    sendPerFile(
        files,
        [&](const MFileShared& file, const QList<MWeakFile>& one) -> BReplyHandlerBase* {
            auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onCopyFilesFinished);
            auto* handler = new BCopyFilesHandler(caller, workspaceId, sourceParent, targetParent, one, isMove);
            // The destination is given by the target folder's id, and isMove tells the service to
            // move rather than copy.
            TRVDocument::CopyFile(accessToken(), workspaceId, file->getId(), target->getId(), isMove, handler);
            return handler;
        },
        [&](const QList<MWeakFile>& one) { reportCopyFailed(workspaceId, sourceParent, targetParent, one, isMove); });
}

void BZCloudManager::onCopyFilesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BCopyFilesHandler*>(handler);
    if (!h)
        return;
    // Everything needed is copied out of the handler before any signal is emitted.
    const QString workspaceId = h->getWorkspaceId();
    const MWeakFile sourceWeak = h->getSourceFolder();
    const MWeakFile targetWeak = h->getTargetFolder();
    const QList<MWeakFile> files = h->getFiles();
    const QList<MFileShared> copies = h->getCopiedFiles();
    const bool isMove = h->getIsMove();
    // An accepted reply that names no copy did not copy (or move) anything: the files stay
    // where they are.
    if (!h->isSucceeded() || copies.isEmpty()) {
        reportCopyFailed(workspaceId, sourceWeak, targetWeak, files, isMove);
        return;
    }

    QPointer<BZCloudManager> self(this);
    const MFileShared source = sourceWeak.toStrongRef();
    // A move takes the files out of the source: first the delete signal, then the nodes are
    // removed. When the source node is gone, this half is skipped.
    if (isMove && source && !files.isEmpty()) {
        emit deleteFilesFinished(true, workspaceId, sourceWeak, files);
        if (!self)
            return;
        for (const MWeakFile& weak : files) {
            if (const MFileShared file = weak.toStrongRef())
                source->removeChild(file);
        }
    }

    const MFileShared target = targetWeak.toStrongRef();
    if (!target)
        return;
    // The target's own workspace id is preferred; the request's id is used when the target has
    // none.
    QString w = target->getWorkspaceId();
    if (w.isEmpty())
        w = workspaceId;
    QList<MWeakFile> created;
    for (const MFileShared& copy : copies) {
        if (!copy)
            continue;
        // Each copy becomes a child of the target. Copies that are null are left out of both the
        // tree and the signal.
        target->addChild(copy, target);
        created.append(copy);
        // Waits for the copy's meta data and privileges; anything may happen meanwhile.
        queryFileMeta(w, copy);
        if (!self)
            return;
    }
    // The signal lists the new copies, not the original files.
    emit addFilesFinished(true, w, targetWeak, created);
}

void BZCloudManager::reportCopyFailed(const QString& workspaceId, const MWeakFile& source, const MWeakFile& target,
                                      const QList<MWeakFile>& files, bool isMove)
{
    // A failed move reports both halves, as a successful one does.
    QPointer<BZCloudManager> self(this);
    // The add half of the failure carries the original files, since no copies exist.
    if (isMove) {
        emit deleteFilesFinished(false, workspaceId, source, files);
        if (!self)
            return;
    }
    emit addFilesFinished(false, workspaceId, target, files);
}

// ---------------------------------------------------------------------------------------
// Renaming

void BZCloudManager::renameName(const QString& workspaceId, const MWeakFile& file, const QString& oldName,
                                const QString& newName)
{
    // Without a token, a live node or a workspace id, the name is left as it is and nothing is
    // queued.
    const MFileShared f = file.toStrongRef();
    if (!mToken || !f || workspaceId.isEmpty())
        return;
    // The new name shows at once; the answer decides what stays.
    f->setFileName(newName);
    // Keeps the file id and the parent folder, so that the node can be found again if a listing
    // replaces it before the answer.
    const BRenameOrder::Rename rename{workspaceId, f->getId(), file, f->getParent(), oldName, newName};
    // Behind an earlier rename of the file still under way, it goes once that is answered.
    if (mRenameOrder.admit(rename))
        sendRename(rename);
}

// Finds the node a rename applies to: first through its weak reference, then by id in the folder
// remembered when the rename was made. The result is empty when both fail.
MFileShared BZCloudManager::renamedNode(const BRenameOrder::Rename& rename)
{
    if (const MFileShared node = rename.file.toStrongRef())
        return node;
    // A listing of the folder replaced the node: its successor has the same id there.
    const MFileShared folder = rename.folder.toStrongRef();
    if (!folder || rename.fileId.isEmpty())
        return {};
    return folder->getChildById(rename.fileId);
}

// Taken by value: the loop updates the node and the old name, and replaces the whole rename with
// the next one waiting.
void BZCloudManager::sendRename(BRenameOrder::Rename rename)
{
    QPointer<BZCloudManager> self(this);
    for (;;) {
        // The handler is given the current node, which may be a successor that replaced the
        // original node.
        if (const MFileShared node = renamedNode(rename))
            rename.file = node;
        auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onRenameFileFinished);
        auto* handler = new BRenameFileHandler(caller, rename.workspaceId, rename.file, rename.oldName, rename.newName);
        // The handler's address is kept as the key the order later matches in answered().
        // disposeIfUnsent may free the handler itself.
        const BReplyHandlerBase* request = handler;
        TRVDocument::RenameFile(accessToken(), rename.workspaceId, rename.fileId, rename.newName, handler);
        if (!BReplyHandlerBase::disposeIfUnsent(handler)) {
            mRenameOrder.sent(rename, request);
            return;
        }
        // Not sent: the service still holds the old name, and the next rename waiting
        // starts from it.
        const QString held = rename.oldName;
        // A rename that was not sent restores the old name, unless a later rename is waiting for
        // this file.
        finishRename(false, nullptr, rename);
        if (!self || !mRenameOrder.next(rename.fileId, rename))
            return;
        // Example: the name is "a", a rename to "b" cannot be sent, and a rename to "c" waits. The
        // rename to "c" is then sent with "a" as its old name.
        rename.oldName = held;
    }
}

void BZCloudManager::onRenameFileFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BRenameFileHandler*>(handler);
    if (!h)
        return;
    const bool ok = h->isSucceeded();
    const MFileShared read = ok ? h->getFile() : MFileShared();
    const BNameRefusal refusal = ok ? BNameRefusal() : refusalOf(*h);
    BRenameOrder::Rename rename;
    // A handler the order did not send is rebuilt from its own data, with no file id and no
    // folder. Its node is then found only through the weak reference, and no waiting rename is
    // started from it.
    const bool ordered = mRenameOrder.answered(h, rename);
    if (!ordered)
        rename = BRenameOrder::Rename{h->getWorkspaceId(), QString(), h->getTargetFile(), MWeakFile(),
                                      h->getOldName(), h->getNewName()};
    // What the service holds now: the start of the next rename waiting.
    QString held = rename.oldName;
    // Example: success that reads back "b.txt" holds "b.txt"; success without a readable answer
    // holds the new name; failure holds the old name.
    if (ok)
        held = read ? read->getFileName() : rename.newName;
    QPointer<BZCloudManager> self(this);
    finishRename(ok, read.data(), rename, refusal);
    if (!self || !ordered)
        return;
    BRenameOrder::Rename next;
    if (!mRenameOrder.next(rename.fileId, next))
        return;
    // The next rename starts from the name the service holds now, not from the name it was queued
    // with.
    next.oldName = held;
    sendRename(next);
}

void BZCloudManager::finishRename(bool ok, const MFile* read, const BRenameOrder::Rename& rename,
                                  const BNameRefusal& refusal)
{
    const MFileShared f = renamedNode(rename);
    if (!f)
        return;
    // A later rename waits: the name it gives stays shown until its own answer.
    const bool later = !rename.fileId.isEmpty() && mRenameOrder.isWaiting(rename.fileId);
    // Success is reported only when the service's answer could be read; in that case the update
    // time is taken from it.
    bool success = false;
    if (ok) {
        // Accepted without a readable answer: the new name stays, but nothing confirms it.
        if (read) {
            if (!later)
                f->setFileName(read->getFileName());
            f->setUpdateTime(read->getUpdateTime());
            success = true;
        } else if (!later) {
            f->setFileName(rename.newName);
        }
    } else if (!later) {
        f->setFileName(rename.oldName);
    }
    // Stored before the signal, so that receivers can read it. The signal names the node the
    // rename resolved to, which may be a successor.
    mRenameRefusal = refusal;
    emit renameFileFinished(success, rename.workspaceId, f, rename.oldName, rename.newName);
}

// ---------------------------------------------------------------------------------------
// View codes

void BZCloudManager::queryViewCode(const QString& workspaceId, const MWeakFile& file)
{
    // A request that could not be sent is reported at once as a failure with an empty code and
    // URL.
    const MFileShared f = file.toStrongRef();
    if (!mToken || !f || workspaceId.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryViewcodeFinished);
    auto* handler = new BQueryViewcodeHandler(caller, workspaceId, file);
    TRVDocument::GetViewCode(accessToken(), workspaceId, f->getId(), handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        emit queryViewcodeFinished(false, workspaceId, file, QString(), QString());
}

void BZCloudManager::onQueryViewcodeFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryViewcodeHandler*>(handler);
    if (!h)
        return;
    const bool ok = h->isSucceeded();
    QString code;
    QString url;
    if (ok) {
        // A success whose answer holds no view code is still reported as ok, with an empty code
        // and URL.
        if (const TRVModel::MDocumentViewcode* viewcode = h->takeViewcode(false)) {
            code = viewcode->getViewcode();
            url = viewcode->getViewURL();
        }
    }
    emit queryViewcodeFinished(ok, h->getWorkspaceId(), h->getFile(), code, url);
}

// ---------------------------------------------------------------------------------------
// Attributes

void BZCloudManager::updateFileAttributes(const MWeakFile& file, const QMap<QString, QString>& attributes)
{
    // The workspace is taken from the file itself. An empty attribute map sends nothing.
    const MFileShared f = file.toStrongRef();
    if (!mToken || !f || attributes.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onAddAttributesFinished);
    auto* handler = new BAddAttributesHandler(caller, attributes, file);
    TRVDocument::AddAttributes(accessToken(), f->getWorkspaceId(), f->getId(), attributes, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        finishAddAttributes(false, file, attributes);
}

void BZCloudManager::onAddAttributesFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BAddAttributesHandler*>(handler);
    if (!h)
        return;
    // Success needs both the request to succeed and the service's own yes.
    finishAddAttributes(h->isSucceeded() && h->isSuccess(), h->getFile(), h->getAttributes());
}

// When the node is gone, nothing is emitted. On success the new attributes are merged over the old
// ones, and the new values win. A failure leaves the node's attributes unchanged.
void BZCloudManager::finishAddAttributes(bool ok, const MWeakFile& file, const QMap<QString, QString>& attributes)
{
    const MFileShared f = file.toStrongRef();
    if (!f)
        return;
    if (ok)
        f->setAttributes(merged(f->getAttributes(), attributes));
    emit addAttributesFinished(ok, file, attributes);
}

// ---------------------------------------------------------------------------------------
// Transfers

void BZCloudManager::downloadFile(const QString& workspaceId, const MWeakFile& file, const QString& localFolder,
                                  const QString& localName)
{
    // The transfer queue is given the file alone; this workspace id is not passed on.
    Q_UNUSED(workspaceId);
    if (!mToken)
        return;
    // Without a session token, nothing is queued.
    mFileTransferManager->download(file, localFolder, localName);
}

void BZCloudManager::downloadFiles(const QString& workspaceId, const QList<MWeakFile>& files,
                                   const QString& localFolder)
{
    Q_UNUSED(workspaceId);
    if (!mToken)
        return;
    mFileTransferManager->download(files, localFolder);
}

void BZCloudManager::uploadFiles(const QString& workspaceId, const QStringList& localPaths,
                                 const QString& targetFolderId)
{
    // An empty workspace id or an empty path list queues nothing.
    if (workspaceId.isEmpty() || localPaths.isEmpty())
        return;
    mFileTransferManager->upload(localPaths, workspaceId, targetFolderId);
}

void BZCloudManager::uploadFiles(const QString& workspaceId, const QStringList& localPaths,
                                 const MWeakFile& targetFolder)
{
    const MFileShared folder = targetFolder.toStrongRef();
    if (!folder)
        return;
    // A root whose meta data has not been read yet is named by its workspace.
    const QString targetId = folder->getId().isEmpty() ? folder->getWorkspaceId() : folder->getId();
    // The queue addresses the folder by id; the user knows it by its names.
    mFileTransferManager->getUploadFolderNames()->remember(targetId, folder->getPath());
    uploadFiles(workspaceId, localPaths, targetId);
}

// ---------------------------------------------------------------------------------------
// Slots

void BZCloudManager::slotFileUploaded(QString workspaceId, QString remotePath)
{
    // Walks the loaded folders along the uploaded path and lists again the folder where the walk
    // stops. It does not add the file itself.
    if (workspaceId.isEmpty() || remotePath.isEmpty())
        return;
    MWorkspace* workspace = getWorkspaceById(workspaceId);
    if (!workspace)
        return;
    const bool byId = remotePath.startsWith(kByIdMarker);
    // The copy is needed because remove changes the string in place.
    const QStringList parts = QString(remotePath).remove(kByIdMarker).split(QLatin1Char('/'));

    MFileShared node = workspace->getRootFolder();
    int i = 0;
    while (node) {
        // A folder on the way whose children were never loaded is not listed again, and the walk
        // ends there.
        if (!node->getIsFolder() || !node->hasStatus(MFile::StatusChildrenLoaded))
            return;
        if (i >= parts.size())
            return;
        // Example: "a/b/f.txt" with a and b loaded moves from the root to a, then to b. At
        // "f.txt", i + 1 is 3, which is not below 3, so b is listed again.
        const MFileShared child = byId ? node->getChildById(parts.at(i)) : node->getChild(parts.at(i));
        if (child && i + 1 < parts.size()) {
            node = child;
            ++i;
            continue;
        }
        // A forced listing without attributes, so the folder is read again even if its children
        // are current.
        queryChildren(workspaceId, node, false, true);
        return;
    }
}

void BZCloudManager::slotUploadModifiedFileMetaAvailable(QString workspaceId, QString folderPath,
                                                         MWeakFile newFile)
{
    // Nothing happens when the file, the workspace or its root is gone.
    const MFileShared file = newFile.toStrongRef();
    MWorkspace* workspace = getWorkspaceById(workspaceId);
    if (!file || !workspace || !workspace->getRootFolder())
        return;
    MFileShared folder = workspace->getRootFolder();
    // Empty parts are skipped, so an empty path or "/" names the root. A folder missing on the way
    // drops the update.
    const QStringList parts = folderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        folder = folder->getChild(part);
        if (!folder)
            return;
    }
    // A file of the same name already in the folder keeps its node and takes the new meta data;
    // only a new name adds a node.
    if (const MFileShared existing = folder->getChild(file->getFileName())) {
        existing->updateMetaInfo(*file);
        emit updateFilesFinished(true, workspaceId, folder, QList<MWeakFile>{existing});
        return;
    }
    folder->addChild(file, folder);
    emit addFilesFinished(true, workspaceId, folder, QList<MWeakFile>{file});
}

void BZCloudManager::slotAddAttributesByPathFinished(QString workspaceId, QString remotePath,
                                                     QMap<QString, QString> attributes)
{
    // The path is resolved by getFileByPath. When no node is found, nothing is emitted; otherwise
    // the node is passed as the weak file of the signal.
    const MFileShared node = getFileByPath(workspaceId, remotePath).toStrongRef();
    if (!node)
        return;
    node->setAttributes(merged(node->getAttributes(), attributes));
    emit addAttributesFinished(true, node, attributes);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
