#pragma once

#include "BFileInfoHandlerBase.h"

#include <CacheItemDBManager.h>
#include <MFile.h>
#include <MFileCacheItem.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The index of local copies of remote files: which local file holds which remote file, in
// which content version, and when that local file was last modified when it was recorded.
// A record is usable only while the remote digest is unchanged and the local file still
// exists with the recorded modification time; others are deleted when they are found.
class BFileCacheManager {
public:
    BFileCacheManager() = default;
    BFileCacheManager(const BFileCacheManager&) = default;
    BFileCacheManager& operator=(const BFileCacheManager&) = default;
    virtual ~BFileCacheManager() = default;

    static void buildCacheItem(const QString& fileId, const QString& digest, const QString& localPath,
                               TRVModel::MFileCacheItem& out);

    void addCacheItem(const QString& fileId, const QString& digest, const QString& localPath);
    bool addCacheItem(const TRVModel::MFileCacheItem& item);
    bool addCacheItems(const QList<TRVModel::MFileCacheItem>& items);

    // out is written only when a usable record was found.
    bool getCacheItem(const QWeakPointer<TRVModel::MFile>& file, TRVModel::MFileCacheItem& out,
                      const QString& localDir = QString(), const QString& localName = QString());

    // For a walk over many files (a backup run): reads every record at once; from then on
    // getCacheItem looks records up in that copy, which this instance's own additions and
    // deletions keep in step. Records other instances write meanwhile are not seen, which
    // costs at most a download. False (and lookups stay with the table) when the read fails.
    bool loadAllRecords();

    bool removeCacheItemByLocalDir(const QString& localDir);
    // Removes the records of the folder's copies but those whose path is kept.
    bool removeCacheItemsInDirExcept(const QString& localDir, const QSet<QString>& keptPaths);
    bool updateCacheItemLocalDir(const QString& oldDir, const QString& newDir);

private:
    bool isCachedFileModified(const TRVModel::MFileCacheItem& item) const;

    void rememberRecords(const QList<TRVModel::MFileCacheItem>& items);
    void forgetRecord(const QString& fileId, const QString& id);

    TRVCommon::CacheItemDBManager mCacheTable;
    // The records read by loadAllRecords by file id, each list newest first.
    QHash<QString, QList<TRVModel::MFileCacheItem>> mRecords;
    bool mRecordsLoaded = false;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
