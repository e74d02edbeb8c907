/*
 * Maps the local items of an upload to the remote paths they will get, keeps their attributes
 * keyed by workspace and remote path, and sends those attributes once an upload of that path is
 * reported. addUploadedFileAttributes has to run before the reports arrive, since slotFileUploaded
 * only acts on keys already stored. Each report sends one request through the document service;
 * its answer, accepted or not, removes the key, and only an accepted answer emits
 * addAttributesByPathFinished. The access token is read from the manager each time a request is
 * sent.
 */
#include "BFileAttributeUpdateHelper.h"

#include "BActionFinishedCaller.h"
#include "BFileOperationHandlers.h"
#include "BZCloudManager.h"

#include "FileUtils.h"
#include "MToken.h"
#include "TRVDocument.h"

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::FileUtils;

namespace {

const QChar kSeparator = QLatin1Char('/');

// True when path is folder itself or lies below it: "/w/Plan" holds "/w/Plan/a.txt" but
// not "/w/Plans.txt".
bool isSameOrInside(const QString& path, const QString& folder)
{
    if (!path.startsWith(folder))
        return false;
    // A folder that ends with the separator, such as "/", already has its boundary matched, so any
    // longer path under it counts.
    return path.size() == folder.size() || folder.endsWith(kSeparator) || path.at(folder.size()) == kSeparator;
}

// The root target has the empty path: an item then lies directly below it.
QString below(const QString& remoteFolder, const QString& relative)
{
    // With remoteFolder "Docs" and relative "Plan/a.txt" the result joins them; with an empty
    // remoteFolder it is "Plan/a.txt" itself.
    return remoteFolder.isEmpty() ? relative : FileUtils::concat(remoteFolder, relative);
}

} // namespace

BFileAttributeUpdateHelper::BFileAttributeUpdateHelper(BZCloudManager* manager)
    : mManager(manager)
{
}

QString BFileAttributeUpdateHelper::generateUploadedFileKey(const QString& workspaceId, const QString& remotePath)
{
    return FileUtils::concat(workspaceId, remotePath);
}

QString BFileAttributeUpdateHelper::remotePathOf(const QString& localPath, const QString& remoteFolder,
                                                 const QMap<QString, QString>& uploadedFolders)
{
    // QMap walks the folders in key order and the first one that holds the path decides its remote
    // path.
    for (auto it = uploadedFolders.cbegin(); it != uploadedFolders.cend(); ++it) {
        const QString& folder = it.key();
        if (!isSameOrInside(localPath, folder))
            continue;
        QString rest = localPath.mid(folder.size());
        // Drops the separators left after the folder prefix: folder "/w/Plan" named "Plan" and
        // path "/w/Plan/x/a.txt" give rest "x/a.txt" and remote path "Plan/x/a.txt" below
        // remoteFolder.
        while (rest.startsWith(kSeparator))
            rest.remove(0, 1);
        const QString& folderName = it.value();
        // A path equal to the folder itself maps to the folder's own name.
        return below(remoteFolder, rest.isEmpty() ? folderName : FileUtils::concat(folderName, rest));
    }
    const QString name = FileUtils::getFileName(localPath);
    // An item outside every uploaded folder keeps only its name, as a top-level item of the
    // upload; a path with no file name yields an empty string, which the caller skips.
    return name.isEmpty() ? QString() : below(remoteFolder, name);
}

void BFileAttributeUpdateHelper::addUploadedFileAttributes(const QString& workspaceId, const QString& remoteFolder,
                                                           const QList<QString>& localPaths,
                                                           const QMap<QString, QMap<QString, QString>>& attributesByPath)
{
    if (workspaceId.isEmpty() || localPaths.isEmpty() || attributesByPath.isEmpty())
        return;

    QMap<QString, QString> folders;
    // Only items that are folders on disk at this moment are treated as folders; a missing path or
    // a file is taken as a plain file item. Both these items and the attribute keys pass through
    // formatPath, so the prefix test compares them in the same form.
    for (const QString& entry : localPaths) {
        const QString path = FileUtils::formatPath(entry);
        const QFileInfo info(path);
        if (info.isDir())
            folders.insert(path, info.fileName());
    }

    for (auto it = attributesByPath.cbegin(); it != attributesByPath.cend(); ++it) {
        const QString remotePath = remotePathOf(FileUtils::formatPath(it.key()), remoteFolder, folders);
        const QMap<QString, QString>& attributes = it.value();
        if (remotePath.isEmpty() || attributes.isEmpty())
            continue;
        // operator[] creates the entry on first use; attributes given for the same remote path in
        // two calls are merged, a later value replacing an earlier one with the same key.
        QMap<QString, QString>& pending = mPendingAttributes[generateUploadedFileKey(workspaceId, remotePath)];
        for (auto a = attributes.cbegin(); a != attributes.cend(); ++a)
            pending.insert(a.key(), a.value());
    }
}

void BFileAttributeUpdateHelper::slotFileUploaded(const QString& workspaceId, const QString& remotePath)
{
    // Only uploads registered with attributes have anything to set. The entry stays until
    // the answer comes.
    const auto it = mPendingAttributes.constFind(generateUploadedFileKey(workspaceId, remotePath));
    if (it == mPendingAttributes.cend())
        return;
    // The entry is not removed here, so a second report of the same upload before the answer sends
    // the attributes again.
    addAttributesByPath(workspaceId, remotePath, it.value());
}

void BFileAttributeUpdateHelper::addAttributesByPath(const QString& workspaceId, const QString& remotePath,
                                                     const QMap<QString, QString>& attributes)
{
    auto* caller = new BActionFinishedCaller<BFileAttributeUpdateHelper>(
        this, &BFileAttributeUpdateHelper::onAddAttributesByPathFinished);
    auto* handler = new BAddAttributesByPathHandler(caller, attributes, workspaceId, remotePath);
    TRVService::TRVDocument::AddAttributesByPath(getToken(), workspaceId, remotePath, attributes, handler);
    // Not sent (no session): the entry stays for a later report of the same upload.
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BFileAttributeUpdateHelper::onAddAttributesByPathFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BAddAttributesByPathHandler*>(handler);
    if (!h)
        return;
    // Removed whatever the outcome: a refused or failed request is not sent again for this upload.
    mPendingAttributes.remove(generateUploadedFileKey(h->getWorkspaceId(), h->getPath()));
    // The service may accept the request and still refuse the attributes: its "message" says.
    if (h->isSucceeded() && h->isSuccess())
        emit addAttributesByPathFinished(h->getWorkspaceId(), h->getPath(), h->getAttributes());
}

QString BFileAttributeUpdateHelper::getToken() const
{
    // A gone manager or a missing token gives an empty string.
    if (!mManager || !mManager->getToken())
        return QString();
    return mManager->getToken()->getAccessToken();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
