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

void BFileCacheManager::addCacheItem(const QString& fileId, const QString& digest, const QString& localPath)
{
    MFileCacheItem item;
    buildCacheItem(fileId, digest, localPath, item);
    mCacheTable.insertItem(item);
}

bool BFileCacheManager::addCacheItem(const MFileCacheItem& item)
{
    return mCacheTable.insertItem(item);
}

bool BFileCacheManager::addCacheItems(const QList<MFileCacheItem>& items)
{
    return mCacheTable.insertItems(items);
}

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

bool BFileCacheManager::getCacheItem(const QWeakPointer<TRVModel::MFile>& file, MFileCacheItem& out,
                                     const QString& localDir, const QString& localName)
{
    const QSharedPointer<TRVModel::MFile> strong = file.toStrongRef();
    if (!strong)
        return false;
    QList<MFileCacheItem> records;
    if (!mCacheTable.getCacheItems(strong->getId(), records) || records.isEmpty())
        return false;

    QList<MFileCacheItem> usable;
    QList<MFileCacheItem> stale;
    for (const MFileCacheItem& record : records) {
        if (record.getDigest() == strong->getDigest() && !isCachedFileModified(record))
            usable.append(record);
        else
            stale.append(record);
    }

    if (usable.isEmpty()) {
        if (!stale.isEmpty())
            mCacheTable.deleteItemByFileId(strong->getId());
        return false;
    }

    for (const MFileCacheItem& record : qAsConst(stale))
        mCacheTable.deleteItemById(record.getId());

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
    return mCacheTable.deleteItemByLocalDir(FileUtils::formatPath(localDir));
}

bool BFileCacheManager::updateCacheItemLocalDir(const QString& oldDir, const QString& newDir)
{
    return mCacheTable.updateItemLocalDir(FileUtils::formatPath(oldDir), FileUtils::formatPath(newDir));
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
