/*
 * Opens remote files for the user and sends edits back. openFile records the file as waiting, asks
 * for its meta data, and asks for its parent path too when the node has no parent. openFileImpl
 * then reuses a usable cached copy or downloads one into the cache folder through the private
 * transfer queue. Once a local file exists, doOpenFile moves the record from mFilesToOpen to
 * mOpenedFiles and hands the file to the drawing viewer or to a BFileOpenWorker. A file reported
 * as modified is uploaded to its parent folder, and the new meta data fetched after the upload is
 * recorded in the file cache.
 */
#include "BFileOpenManager.h"

#include "BTransferLocalName.h"

#include "BActionFinishedCaller.h"
#include "BFileOpenWorker.h"
#include "BQueryFileMetaWithPathHandler.h"
#include "BQueryHandlers.h"
#include "BZCloudManager.h"

#include <ApplicationSettings.h>
#include <FileUtils.h>
#include <IDesktopPlatform.h>
#include <MFileCacheItem.h>
#include <TRVDocument.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::ApplicationSettings;
using TRVCommon::FileUtils;
using TRVModel::MFile;
using TRVModel::MFileCacheItem;
using TRVModel::MFileTransferItem;
using TRVService::TRVDocument;

namespace {

// The drawing viewer reads the access token from here when its second argument is empty:
// a command line is readable by every local user.
const QString kViewerTokenVariable = QStringLiteral("SKETVON_ACCESS_TOKEN");

} // namespace

BFileOpenManager::BFileOpenManager(BZCloudManager* manager)
    : mManager(manager)
    , mCacheFolder(ApplicationSettings::fileCacheLocation())
    , mTransferQueue(false)
{
    // The queue is owned by value; its signals drive the download and upload steps in the slots
    // below.
    connect(&mTransferQueue, SIGNAL(transferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)), this,
            SLOT(slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)));
    connect(&mTransferQueue, SIGNAL(transferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)),
            this, SLOT(slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)));
}

BFileOpenManager::~BFileOpenManager()
{
    clear();
}

// Only the records go; transfers already in the queue stay there.
void BFileOpenManager::clear()
{
    mFilesToOpen.clear();
    mOpenedFiles.clear();
}

void BFileOpenManager::setAccessToken(const QString& accessToken)
{
    mAccessToken = accessToken;
    mTransferQueue.setAccessToken(accessToken);
}

void BFileOpenManager::setUserId(const QString& userId, const QString& accessToken, const QString& userName)
{
    // The queue holds the user id and name; startViewer reads them back from it.
    mTransferQueue.setUserId(userId, accessToken);
    mTransferQueue.setUserName(userName);
}

QString BFileOpenManager::getProgramFolder() const
{
    return mProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : mProgramFolder;
}

// ---------------------------------------------------------------------------------------------
// Opening

void BFileOpenManager::openFile(QWeakPointer<MFile> file)
{
    // Folders and expired pointers are ignored. The parent path is needed to find the record again
    // after an upload; without a parent object it is fetched separately, and parentPathKnown stays
    // false until that reply arrives, which blocks an upload in slotOpenFinished.
    const QSharedPointer<MFile> node = file.toStrongRef();
    if (!node || node->getIsFolder())
        return;
    auto record = ItemPtr::create();
    record->fileId = node->getId();
    record->workspaceId = node->getWorkspaceId();
    record->fileName = node->getFileName();
    if (const QSharedPointer<MFile> parent = node->getParent()) {
        record->parentPath = parent->getPath();
        record->parentPathKnown = true;
    } else {
        queryFilePath(node);
    }
    // A second openFile for the same id replaces the waiting record.
    mFilesToOpen.insert(record->fileId, record);
    queryFileMeta(node);
}

void BFileOpenManager::queryFileMeta(const QSharedPointer<MFile>& file)
{
    // Without a token nothing is sent and the record just stays in mFilesToOpen.
    if (mAccessToken.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BFileOpenManager>(this, &BFileOpenManager::onQueryFileMetaFinished);
    auto* handler = new BQueryFileMetaHandler(caller, file.toWeakRef());
    TRVDocument::GetFileMetaById(mAccessToken, file->getWorkspaceId(), file->getId(), false, handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BFileOpenManager::queryFilePath(const QSharedPointer<MFile>& file)
{
    if (!file || mAccessToken.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BFileOpenManager>(this, &BFileOpenManager::onQueryFilePathFinished);
    auto* handler = new BQueryFileMetaWithPathHandler(caller, file.toWeakRef());
    TRVDocument::GetFileMetaById(mAccessToken, file->getWorkspaceId(), file->getId(), true, handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BFileOpenManager::queryFileMetaByPath(const QString& workspaceId, const QString& path)
{
    if (mAccessToken.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BFileOpenManager>(this, &BFileOpenManager::onQueryFileMetaFinished);
    auto* handler = new BQueryFileMetaHandler(caller, path);
    TRVDocument::GetFileMetaByPath(mAccessToken, workspaceId, path, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        removeFileOpenedItem(path);
}

// One callback serves two requests, told apart by the handler's path. An empty path means the meta
// data openFile asked for; a path means the lookup after an upload. Success needs status 200 and a
// succeeded envelope.
void BFileOpenManager::onQueryFileMetaFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = dynamic_cast<BQueryFileMetaHandler*>(baseHandler);
    if (!handler)
        return;
    const bool ok = handler->getStatusCode() == 200 && handler->isSucceeded();
    const QSharedPointer<MFile> file = handler->getFile();
    const QString path = handler->getPath();

    if (path.isEmpty()) {
        // The meta data asked for by openFile.
        if (ok) {
            if (file)
                openFileImpl(file);
            return;
        }
        // On failure the reply has no file, so the waiting record is found through the target file
        // the handler kept.
        if (const QSharedPointer<MFile> node = handler->getTargetFile().toStrongRef())
            removeFileToOpenItem(node->getId());
        return;
    }

    // The meta data of a changed file after its upload.
    if (!ok) {
        removeFileOpenedItem(path);
        return;
    }
    if (!file)
        return;
    // The record is found by parent path plus name. The uploaded local file is then recorded under
    // the new digest so the next open can reuse it, and the record is dropped because the round
    // trip is over.
    const ItemPtr record = getOpenedFile(path);
    if (!record)
        return;
    emit uploadModifiedFileMetaAvailable(record->workspaceId, record->parentPath, file.toWeakRef());
    mFileCache.addCacheItem(file->getId(), file->getDigest(), record->localPath);
    removeFileOpenedItem(path);
}

// Sets the parent path only on records still lacking one, in both maps; a failed or unparsable
// reply leaves parentPathKnown false.
void BFileOpenManager::onQueryFilePathFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = dynamic_cast<BQueryFileMetaHandler*>(baseHandler);
    if (!handler || handler->getStatusCode() != 200 || !handler->isSucceeded())
        return;
    const QSharedPointer<MFile> file = handler->getFile();
    QString parent;
    if (!file || !BQueryFileMetaWithPathHandler::parentNamesPath(*file, &parent))
        return;
    for (QMap<QString, ItemPtr>* records : {&mFilesToOpen, &mOpenedFiles}) {
        const ItemPtr record = records->value(file->getId());
        if (record && !record->parentPathKnown) {
            record->parentPath = parent;
            record->parentPathKnown = true;
        }
    }
}

void BFileOpenManager::openFileImpl(const QSharedPointer<MFile>& file)
{
    // A usable cached copy opens at once with the file's revision number. Otherwise finished
    // transfers are pruned and a local name is generated in the cache folder for the download.
    const QString cached = getCachedFile(file);
    if (!cached.isEmpty()) {
        doOpenFile(file->getId(), cached, file->getRevisionNumber());
        return;
    }
    mTransferQueue.removeFinishedItems();
    const QString localName = FileUtils::generateUniqueName(mCacheFolder, file->getFileName());
    if (localName.isEmpty()) {
        // Every variant of the name is taken: there is nowhere to put the copy.
        removeFileToOpenItem(file->getId());
        emit downloadFileProgressUpdated(file->getId(), false, 100);
        return;
    }
    // The digest is kept until the download ends, so the cache record carries the version that was
    // asked for.
    mDownloadDigests.insert(file->getId(), file->getDigest());
    mTransferQueue.download(file.toWeakRef(), mCacheFolder, localName);
    emit downloadFileStarted(file->getId());
}

// A record already in the cache folder is used as it is. A record in another folder is copied into
// the cache folder under the service's name and recorded, so the next lookup finds the
// cache-folder copy. Passing the cache folder to getCacheItem makes a copy that is already there
// preferred.
QString BFileOpenManager::getCachedFile(const QSharedPointer<MFile>& file)
{
    if (!file)
        return QString();
    MFileCacheItem row;
    if (!mFileCache.getCacheItem(file.toWeakRef(), row, mCacheFolder, QString()))
        return QString();
    if (QDir(row.getLocalDir()) == QDir(mCacheFolder))
        return FileUtils::concat(row.getLocalDir(), row.getLocalName());
    // The copy is named after the service's name for the file: only a plain name keeps it
    // inside the cache folder.
    if (!BTransferLocalName::isUsable(file->getFileName()))
        return QString();
    const QString newName = FileUtils::copyFile(row.getLocalDir(), row.getLocalName(), mCacheFolder,
                                                file->getFileName(), false);
    if (newName.isEmpty())
        return QString();
    const QString result = FileUtils::concat(mCacheFolder, newName);
    mFileCache.addCacheItem(file->getId(), file->getDigest(), result);
    return result;
}

void BFileOpenManager::doOpenFile(const QString& fileId, const QString& localPath, qint64 revision)
{
    // Nothing happens when the path is not a regular file.
    if (!QFileInfo(localPath).isFile())
        return;
    QString workspaceId;
    QString name;
    // The record moves from waiting to opened and keeps the local path, which getOpenedFile and
    // clearAllCaches rely on. The viewer gets the name before its first dot, so "plan.v2.dwg"
    // becomes "plan"; a name starting with a dot is kept whole.
    if (const ItemPtr record = mFilesToOpen.take(fileId)) {
        record->localPath = localPath;
        mOpenedFiles.insert(fileId, record);
        workspaceId = record->workspaceId;
        name = record->fileName;
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0)
            name = name.left(dot);
    }
    // Lower-casing makes the test case-insensitive, so "A.DWG" also goes to the viewer.
    const QString extension = FileUtils::getFileExtension(QFileInfo(localPath).fileName(), true).toLower();
    if (extension == QLatin1String(".dwg")) {
        startViewer(fileId, localPath, workspaceId, name, revision);
        return;
    }
    auto* worker = new BFileOpenWorker(fileId, localPath);
    // The worker thread deletes itself when it finishes; its result comes back through
    // slotOpenFinished.
    connect(worker, SIGNAL(finished()), worker, SLOT(deleteLater()));
    connect(worker, SIGNAL(openFinished(bool, bool, const QString&)), this,
            SLOT(slotOpenFinished(bool, bool, const QString&)));
    worker->start(QThread::InheritPriority);
}

void BFileOpenManager::startViewer(const QString& fileId, const QString& localPath, const QString& workspaceId,
                                   const QString& name, qint64 revision)
{
    // The token argument is left empty because the token goes through the environment. The
    // revision is at least 1: the download path passes 0, and the viewer receives "1".
    const QString program = getProgramFolder() + QStringLiteral("/sketvon/sketvon");
    const QStringList arguments{localPath,
                                QString(), // the token travels in the environment
                                workspaceId,
                                fileId,
                                mTransferQueue.getUserId(),
                                mTransferQueue.getUserName(),
                                name,
                                QString::number(qMax<qint64>(1, revision))};
    const bool started =
        Platform::desktopPlatform().startDetachedProgram(program, arguments, {{kViewerTokenVariable, mAccessToken}});
    if (started)
        return;
    // The message depends on whether the program file exists and is executable. The record is
    // taken out of mOpenedFiles, so a viewer that failed to start leaves nothing marked as in use.
    qWarning().noquote() << "The drawing viewer could not be started:" << program;
    const QFileInfo programInfo(program);
    const QString reason = programInfo.isFile() && programInfo.isExecutable()
                               ? QStringLiteral("看图程序无法启动。")
                               : QStringLiteral("找不到看图程序。");
    const ItemPtr record = mOpenedFiles.take(fileId);
    emit openFileFailed(record ? record->fileName : QFileInfo(localPath).fileName(), localPath, reason);
}

// ---------------------------------------------------------------------------------------------
// Transfers and the opening's end

void BFileOpenManager::slotTransferItemProgressUpdated(MFileTransferItem* pFileTransferItem)
{
    // The percentage is bytes done times 100 over size, so 512 of 2048 bytes gives 25. An unknown
    // size, or bytes done at or past the size, reports 100.
    if (!pFileTransferItem)
        return;
    const qint64 size = pFileTransferItem->getSize();
    const qint64 done = pFileTransferItem->getBytesCompleted();
    const int progress = size > 0 && done < size ? static_cast<int>(done * 100 / size) : 100;
    if (pFileTransferItem->getIsDownload())
        emit downloadFileProgressUpdated(pFileTransferItem->getFileId(), true, progress);
    else
        emit uploadFileProgressUpdated(pFileTransferItem->getRemoteFileName(), true, progress);
}

void BFileOpenManager::slotTransferItemStatusUpdated(MFileTransferItem* pFileTransferItem, int, int newStatus)
{
    // Queued and running are not final states, so only an ending gets past here. An upload's end
    // is always announced, with its parent path in names form, before success and failure are
    // split.
    if (!pFileTransferItem || newStatus == MFileTransferItem::StatusQueued
        || newStatus == MFileTransferItem::StatusRunning)
        return;
    MFileTransferItem* item = pFileTransferItem;
    const bool finished = newStatus == MFileTransferItem::StatusFinished;
    const QString fileId = item->getFileId();
    const QString remotePath = namesPathOf(item->getRemotePath(), item->getWorkspaceId());

    if (!item->getIsDownload())
        emit uploadModifiedFileFinished(finished, item->getLocalPath(), item->getWorkspaceId(),
                                        namesPathOf(item->getRemoteParentPath(), item->getWorkspaceId()));
    // A failed download forgets the waiting record and its digest; a failed upload drops the
    // opened record. Both paths emit a failed progress of 100 under the item's file id.
    if (!finished) {
        if (item->getIsDownload()) {
            removeFileToOpenItem(fileId);
            mDownloadDigests.remove(fileId);
        } else {
            removeFileOpenedItem(remotePath);
        }
        emit downloadFileProgressUpdated(fileId, false, 100);
        return;
    }
    // The digest is recorded only for a download that openFileImpl started. The file then opens
    // with revision 0, which startViewer raises to 1.
    if (item->getIsDownload()) {
        const QString localPath = item->getLocalPath();
        if (mDownloadDigests.contains(fileId))
            mFileCache.addCacheItem(fileId, mDownloadDigests.take(fileId), localPath);
        emit downloadFileProgressUpdated(fileId, true, 100);
        doOpenFile(fileId, localPath, 0);
        return;
    }
    // After an upload, an opened record found by the remote path triggers a lookup of the new meta
    // data by that path.
    if (const ItemPtr record = getOpenedFile(remotePath))
        queryFileMetaByPath(record->workspaceId, remotePath);
}

void BFileOpenManager::slotOpenFinished(bool opened, bool modified, const QString& fileId)
{
    // A file that failed to open, or that came back unchanged, leaves mOpenedFiles. A failure also
    // emits openFileFailed, with a message chosen by whether the platform refuses to open that
    // file.
    if (!opened || !modified) {
        // Its program is done with the file and nothing goes back: it is no longer in use.
        const ItemPtr record = mOpenedFiles.take(fileId);
        if (!opened && record) {
            // The platform's own reason went to the log; the user gets the gist.
            const bool refused = !Platform::IDesktopPlatform::refusalToOpen(record->localPath).isEmpty();
            emit openFileFailed(record->fileName, record->localPath,
                                refused ? QStringLiteral("这类文件可能会运行程序，不能直接打开。")
                                        : QStringLiteral("没有可以打开它的程序。"));
        }
        return;
    }
    // A modified file is uploaded only when its parent path is known. Its record stays in
    // mOpenedFiles until the upload's meta data arrives or the upload fails.
    const ItemPtr record = mOpenedFiles.value(fileId);
    if (!record || !record->parentPathKnown)
        return;
    mTransferQueue.upload(record->localPath, record->workspaceId, uploadParentOf(*record), record->fileName);
    emit uploadModifiedFileStarted(record->fileName);
}

// ---------------------------------------------------------------------------------------------
// Records, queue state and the cache folder

QString BFileOpenManager::uploadParentOf(const FileOpenItem& item)
{
    // Queue paths start with the workspace id: parent "a/b" in workspace W becomes "W/a/b", and an
    // empty parent becomes just "W".
    return item.parentPath.isEmpty() ? item.workspaceId : item.workspaceId + QLatin1Char('/') + item.parentPath;
}

// Reverses that form: "W/a/b" becomes "a/b" and "W" alone becomes empty. A path without the prefix
// comes back formatted but otherwise unchanged.
QString BFileOpenManager::namesPathOf(const QString& queuePath, const QString& workspaceId)
{
    const QString path = FileUtils::formatPath(queuePath);
    if (workspaceId.isEmpty())
        return path;
    if (path == workspaceId)
        return QString();
    const QString prefix = workspaceId + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

BFileOpenManager::ItemPtr BFileOpenManager::getOpenedFile(const QString& path) const
{
    if (path.isEmpty())
        return {};
    const QString wanted = FileUtils::formatPath(path);
    // A linear search that matches only records whose parent path is known.
    for (const ItemPtr& record : mOpenedFiles) {
        if (record->parentPathKnown && FileUtils::concat(record->parentPath, record->fileName) == wanted)
            return record;
    }
    return {};
}

void BFileOpenManager::removeFileOpenedItem(const QString& path)
{
    const ItemPtr record = getOpenedFile(path);
    if (record)
        mOpenedFiles.remove(record->fileId);
}

void BFileOpenManager::removeFileToOpenItem(const QString& fileId)
{
    if (!fileId.isEmpty())
        mFilesToOpen.remove(fileId);
}

void BFileOpenManager::cancelOpenFile(const QString& fileId)
{
    // Only a waiting open can be cancelled; its unfinished transfer is taken out of the queue and
    // its digest is forgotten.
    if (!mFilesToOpen.contains(fileId))
        return;
    mTransferQueue.removeUnfinishedItem(fileId, true, true);
    removeFileToOpenItem(fileId);
    mDownloadDigests.remove(fileId);
}

bool BFileOpenManager::hasUnfinishedTransferItem(bool isDownload) const
{
    for (const MFileTransferItem* item : mTransferQueue.getUnfinishedItems()) {
        if (item->getIsDownload() == isDownload)
            return true;
    }
    return false;
}

// Deletes every file in the cache folder except copies still open and the local targets of
// unfinished transfers, each target also kept with a ".trv" suffix. It then removes the cache
// records of the deleted files. Paths are formatted on both sides so that the kept set matches.
void BFileOpenManager::clearAllCaches()
{
    if (mCacheFolder.isEmpty())
        return;
    QSet<QString> kept;
    for (const ItemPtr& record : mOpenedFiles) {
        if (!record->localPath.isEmpty())
            kept.insert(FileUtils::formatPath(record->localPath));
    }
    for (const MFileTransferItem* item : mTransferQueue.getUnfinishedItems()) {
        const QString path = FileUtils::formatPath(item->getLocalPath());
        kept.insert(path);
        kept.insert(path + QStringLiteral(".trv"));
    }
    const QDir folder(mCacheFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString path = FileUtils::formatPath(folder.filePath(name));
        if (!kept.contains(path))
            QFile::remove(path);
    }
    mFileCache.removeCacheItemsInDirExcept(mCacheFolder, kept);
}

qint64 BFileOpenManager::getCachedFileSize() const
{
    return FileUtils::getFileSizeInDir(mCacheFolder);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
