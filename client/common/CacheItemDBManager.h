#pragma once

#include "SqliteManagerBase.h"

#include <MFileCacheItem.h>

#include <QList>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// The index of the local file cache: one row per kept copy of a service file in the
// table FileCacheItem.
class CacheItemDBManager : public SqliteManagerBase
{
public:
    using Item = TRVModel::MFileCacheItem;

    explicit CacheItemDBManager(const QString& tableName = QString(), const QString& databaseFile = QString());
    CacheItemDBManager(const CacheItemDBManager&) = default;
    CacheItemDBManager& operator=(const CacheItemDBManager&) = default;
    ~CacheItemDBManager() override;

    // A row with the same id is replaced.
    bool insertItem(const Item& item);
    // All rows or none.
    bool insertItems(const QList<Item>& items);
    // The copies of a file, newest cached time first.
    bool getCacheItems(const QString& fileId, QList<Item>& items);
    // Every row, newest cached time first (the table is made when missing).
    bool getAllItems(QList<Item>& items);
    bool deleteItemById(const QString& id);
    bool deleteItemByFileId(const QString& fileId);
    // Rows whose folder is exactly the given one (not the folders below it).
    bool deleteItemByLocalDir(const QString& localDir);
    bool updateItemLocalDir(const QString& oldLocalDir, const QString& newLocalDir);

    const QString& getTableName() const { return tableName; }

protected:
    bool createTableIfNotExist();
    void getItemValues(const Item& item, ValueMap& values) const;
    void handleResult(QSqlQuery& query) override;

private:
    static const QString DML_INSERT_ITEM_FORMAT;

    QString tableName;
    QList<Item> itemList;
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
