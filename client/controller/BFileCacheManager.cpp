/*
 * Keeps the index of local copies of remote files in the cache table and, after loadAllRecords, in
 * an in-memory copy keyed by file id. Each addition or deletion goes to the table first and
 * reaches the copy only when the table call succeeds. getCacheItem sorts a file's records into
 * usable and stale ones, deletes the stale ones and returns one usable record, preferring the
 * requested folder and name. The folder-wide operations drop the copy, so lookups go back to the
 * table until the next loadAllRecords.
 */
#include "BFileCacheManager.h"

#include <FileUtils.h>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::FileUtils;
using TRVModel::MFileCacheItem;

// The path is formatted once and split into folder and name, the row gets a fresh random id, and
// it is stamped with the file's current modification time, which isCachedFileModified later
// compares. A later write to the file therefore makes the record stale.
void BFileCacheManager::buildCacheItem(const QString& fileId, const QString& digest, const QString& localPath,
                                       MFileCacheItem& out)
{
    const QString path = FileUtils::formatPath(localPath);
    out.setId(QUuid::createUuid().toString());
    out.setFileId(fileId);
    out.setDigest(digest);
    out.setLocalDir(FileUtils::formatPath(FileUtils::getParentFolderPath(path)));
    out.setLocalName(FileUtils::getFileName(path));
    out.setCachedTime(QFileInfo(path).lastModified());
}

// The insert's result is dropped here; callers that need it use the bool overload.
void BFileCacheManager::addCacheItem(const QString& fileId, const QString& digest, const QString& localPath)
{
    MFileCacheItem item;
    buildCacheItem(fileId, digest, localPath, item);
    addCacheItem(item);
}

bool BFileCacheManager::addCacheItem(const MFileCacheItem& item)
{
    const bool ok = mCacheTable.insertItem(item);
    if (ok)
        rememberRecords({ item });
    return ok;
}

bool BFileCacheManager::addCacheItems(const QList<MFileCacheItem>& items)
{
    const bool ok = mCacheTable.insertItems(items);
    if (ok)
        rememberRecords(items);
    return ok;
}

// The copy and its flag are cleared before the read, so a failed read leaves lookups on the table
// and never on a partial copy. Rows are appended per file id in the order the table returns them.
bool BFileCacheManager::loadAllRecords()
{
    QList<MFileCacheItem> all;
    mRecords.clear();
    mRecordsLoaded = false;
    if (!mCacheTable.getAllItems(all))
        return false;
    for (const MFileCacheItem& record : qAsConst(all))
        mRecords[record.getFileId()].append(record);
    mRecordsLoaded = true;
    return true;
}

// Does nothing until loadAllRecords has succeeded. A row with the same id is removed first, so
// adding it again updates it instead of duplicating it. The item goes before the first record
// whose cached time is not later than its own: with times 10, 7, 3, a new item at 7 lands at index
// 1, ahead of the old 7.
void BFileCacheManager::rememberRecords(const QList<MFileCacheItem>& items)
{
    if (!mRecordsLoaded)
        return;
    for (const MFileCacheItem& item : items) {
        QList<MFileCacheItem>& records = mRecords[item.getFileId()];
        for (int i = records.size() - 1; i >= 0; --i) {
            if (records.at(i).getId() == item.getId())
                records.removeAt(i); // a row with the same id is replaced
        }
        int at = 0;
        while (at < records.size() && records.at(at).getCachedTime() > item.getCachedTime())
            ++at;
        records.insert(at, item);
    }
}

// An empty id forgets every record of the file, matching deleteItemByFileId; otherwise only rows
// with that id go.
void BFileCacheManager::forgetRecord(const QString& fileId, const QString& id)
{
    if (!mRecordsLoaded)
        return;
    auto it = mRecords.find(fileId);
    if (it == mRecords.end())
        return;
    if (id.isEmpty()) {
        mRecords.erase(it);
        return;
    }
    for (int i = it->size() - 1; i >= 0; --i) {
        if (it->at(i).getId() == id)
            it->removeAt(i);
    }
}

// The path is rebuilt with forward slashes and exactly one separator. A missing file counts as
// modified, so its record is never handed out.
bool BFileCacheManager::isCachedFileModified(const MFileCacheItem& item) const
{
    QString path = item.getLocalDir();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += item.getLocalName();
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return info.lastModified() != item.getCachedTime();
}

// Uses the loaded copy when there is one, else the table; a failed table read is reported as no
// record. A record is stale when its digest differs from the file's or its local file changed.
bool BFileCacheManager::getCacheItem(const QWeakPointer<TRVModel::MFile>& file, MFileCacheItem& out,
                                     const QString& localDir, const QString& localName)
{
    const QSharedPointer<TRVModel::MFile> strong = file.toStrongRef();
    if (!strong)
        return false;
    QList<MFileCacheItem> records;
    if (mRecordsLoaded)
        records = mRecords.value(strong->getId());
    else if (!mCacheTable.getCacheItems(strong->getId(), records))
        return false;
    if (records.isEmpty())
        return false;

    QList<MFileCacheItem> usable;
    QList<MFileCacheItem> stale;
    for (const MFileCacheItem& record : records) {
        if (record.getDigest() == strong->getDigest() && !isCachedFileModified(record))
            usable.append(record);
        else
            stale.append(record);
    }

    // With nothing usable, all of the file's rows go in one delete by file id, and the copy is
    // trimmed only if that delete succeeded.
    if (usable.isEmpty()) {
        if (!stale.isEmpty() && mCacheTable.deleteItemByFileId(strong->getId()))
            forgetRecord(strong->getId(), QString());
        return false;
    }

    // Stale rows are deleted one by one here so that the usable rows of the same file stay.
    for (const MFileCacheItem& record : qAsConst(stale)) {
        if (mCacheTable.deleteItemById(record.getId()))
            forgetRecord(strong->getId(), record.getId());
    }

    // The default is the first usable record. With a folder given, the last record in that folder
    // wins unless one also has the wanted name, which stops the search. Example: usable rows A/x,
    // B/y, B/z with folder B and name z pick index 2; with name w the loop runs out and also ends
    // on index 2.
    int chosen = 0;
    if (!localDir.isEmpty()) {
        const QDir wanted(localDir);
        for (int i = 0; i < usable.size(); ++i) {
            if (QDir(usable.at(i).getLocalDir()) != wanted)
                continue;
            chosen = i;
            if (localName.isEmpty() || localName == usable.at(i).getLocalName())
                break;
        }
    }
    out = usable.at(chosen);
    return true;
}

bool BFileCacheManager::removeCacheItemByLocalDir(const QString& localDir)
{
    // Changes by folder are rare: lookups go back to the table.
    mRecords.clear();
    mRecordsLoaded = false;
    return mCacheTable.deleteItemByLocalDir(FileUtils::formatPath(localDir));
}

// The copy is dropped because the folder's rows change. Kept paths are compared in the same
// formatted form that concat builds.
bool BFileCacheManager::removeCacheItemsInDirExcept(const QString& localDir, const QSet<QString>& keptPaths)
{
    mRecords.clear();
    mRecordsLoaded = false;
    QList<MFileCacheItem> items;
    if (!mCacheTable.getAllItems(items))
        return false;
    const QString folder = FileUtils::formatPath(localDir);
    bool ok = true;
    for (const MFileCacheItem& item : items) {
        if (FileUtils::formatPath(item.getLocalDir()) != folder
            || keptPaths.contains(FileUtils::concat(folder, item.getLocalName())))
            continue;
        // A failed delete makes the result false, but the loop still tries the remaining rows.
        ok = mCacheTable.deleteItemById(item.getId()) && ok;
    }
    return ok;
}

bool BFileCacheManager::updateCacheItemLocalDir(const QString& oldDir, const QString& newDir)
{
    mRecords.clear();
    mRecordsLoaded = false;
    return mCacheTable.updateItemLocalDir(FileUtils::formatPath(oldDir), FileUtils::formatPath(newDir));
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
