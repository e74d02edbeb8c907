/*
 * Keeps file-cache entries in one SQLite table, with connection "cacheItem", through
 * SqliteManagerBase. Writes turn an Item into a map from ":column" names to values and run
 * REPLACE, DELETE or UPDATE with %1 replaced by the table name. The two readers pass true to
 * execQuery and then take the rows from itemList, which handleResult fills from a query. itemList
 * is member state shared between the readers and handleResult, and the readers clear it after each
 * read.
 */
#include "CacheItemDBManager.h"

#include "private/StoreText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

using namespace StoreText;

namespace {

// Table used when the constructor is given an empty name.
const QString kDefaultTableName = QStringLiteral("FileCacheItem");
const QString kConnectionName = QStringLiteral("cacheItem");

// Column names, used both to find result columns and, with a ':' prefix, as bind names.
const QString kId = QStringLiteral("id");
const QString kFileId = QStringLiteral("file_id");
const QString kLocalDir = QStringLiteral("local_dir");
const QString kLocalName = QStringLiteral("local_name");
const QString kDigest = QStringLiteral("digest");
const QString kCachedTime = QStringLiteral("cached_time");

// For example, kFileId gives ":file_id", which matches the placeholders in the statements.
QString placeholder(const QString& column)
{
    return QLatin1Char(':') + column;
}

} // namespace

// With REPLACE INTO, an item whose id already exists overwrites that row instead of failing on the
// primary key.
const QString CacheItemDBManager::DML_INSERT_ITEM_FORMAT =
    QStringLiteral("REPLACE INTO %1 (id, file_id, local_dir, local_name, digest, cached_time)") + blanks(1)
    + tabs(14) + blanks(4) + QStringLiteral("VALUES(:id, :file_id, :local_dir, :local_name, :digest, :cached_time)");

CacheItemDBManager::CacheItemDBManager(const QString& tableName, const QString& databaseFile)
    : SqliteManagerBase(databaseFile)
    , tableName(tableName.isEmpty() ? kDefaultTableName : tableName)
{
    setConnectionName(kConnectionName);
}

CacheItemDBManager::~CacheItemDBManager() = default;

bool CacheItemDBManager::createTableIfNotExist()
{
    // The function-level static builds the text once; the table name is filled in on each call. id
    // is the primary key, and cached_time is kept as an integer.
    static const QString statement =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(") + tabs(13) + QStringLiteral("id TEXT PRIMARY KEY,")
        + blanks(1) + tabs(13) + QStringLiteral("file_id TEXT,") + blanks(1) + tabs(13)
        + QStringLiteral("local_dir TEXT,") + blanks(1) + tabs(13) + QStringLiteral("local_name TEXT,") + blanks(1)
        + tabs(13) + QStringLiteral("digest TEXT,") + blanks(1) + tabs(13) + QStringLiteral("cached_time INTEGER)");
    return execQuery(statement.arg(tableName), false);
}

void CacheItemDBManager::getItemValues(const Item& item, ValueMap& values) const
{
    values.clear();
    values.insert(placeholder(kId), item.getId());
    values.insert(placeholder(kFileId), item.getFileId());
    values.insert(placeholder(kLocalDir), item.getLocalDir());
    values.insert(placeholder(kLocalName), item.getLocalName());
    values.insert(placeholder(kDigest), item.getDigest());
    // Time goes through toStoredTime here and comes back through fromStoredTime in handleResult.
    values.insert(placeholder(kCachedTime), toStoredTime(item.getCachedTime()));
}

bool CacheItemDBManager::insertItem(const Item& item)
{
    // The result of table creation is ignored; only the insert's result is returned.
    createTableIfNotExist();
    ValueMap values;
    getItemValues(item, values);
    return execQuery(DML_INSERT_ITEM_FORMAT.arg(tableName), values, false);
}

bool CacheItemDBManager::insertItems(const QList<Item>& items)
{
    // An empty list returns false without touching the database.
    if (items.isEmpty())
        return false;
    createTableIfNotExist();
    QList<ValueMap> valueSets;
    for (const Item& item : items) {
        ValueMap values;
        getItemValues(item, values);
        valueSets.append(values);
    }
    // One statement runs with one value set per item, in list order.
    return execBatchQueries(DML_INSERT_ITEM_FORMAT.arg(tableName), valueSets, false);
}

bool CacheItemDBManager::getCacheItems(const QString& fileId, QList<Item>& items)
{
    static const QString statement = QStringLiteral("SELECT * FROM %1") + blanks(1) + tabs(13)
                                     + QStringLiteral("WHERE file_id = :file_id") + blanks(1) + tabs(13)
                                     + QStringLiteral("ORDER BY cached_time DESC");
    // items is cleared first, so a failed read leaves the caller an empty list. itemList is
    // cleared afterwards, so no rows linger into the next read.
    items.clear();
    const bool ok = execQuery(statement.arg(tableName), {{placeholder(kFileId), fileId}}, true);
    if (ok)
        items.append(itemList);
    itemList.clear();
    return ok;
}

bool CacheItemDBManager::getAllItems(QList<Item>& items)
{
    static const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY cached_time DESC");
    items.clear();
    // The table is created first, so the first read of a new database finds an empty table.
    createTableIfNotExist();
    // Rows come newest first by cached_time.
    const bool ok = execQuery(statement.arg(tableName), true);
    if (ok)
        items.append(itemList);
    itemList.clear();
    return ok;
}

bool CacheItemDBManager::deleteItemById(const QString& id)
{
    static const QString statement = QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(11) + blanks(3) + tabs(1)
                                     + blanks(4) + QStringLiteral("WHERE id = :id");
    // id is the primary key, so at most one row goes.
    return execQuery(statement.arg(tableName), {{placeholder(kId), id}}, false);
}

bool CacheItemDBManager::deleteItemByFileId(const QString& fileId)
{
    static const QString statement = QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(12) + blanks(3) + tabs(2)
                                     + QStringLiteral("WHERE file_id = :file_id");
    // Removes every entry of the given file.
    return execQuery(statement.arg(tableName), {{placeholder(kFileId), fileId}}, false);
}

bool CacheItemDBManager::deleteItemByLocalDir(const QString& localDir)
{
    static const QString statement =
        QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(14) + blanks(2) + QStringLiteral("WHERE local_dir = :local_dir");
    return execQuery(statement.arg(tableName), {{placeholder(kLocalDir), localDir}}, false);
}

bool CacheItemDBManager::updateItemLocalDir(const QString& oldLocalDir, const QString& newLocalDir)
{
    static const QString statement = QStringLiteral("UPDATE %1") + blanks(1) + tabs(12) + blanks(8)
                                     + QStringLiteral("SET local_dir = :new_local_dir") + blanks(1) + tabs(12)
                                     + blanks(8) + QStringLiteral("WHERE local_dir = :old_local_dir");
    // Moves every row of one folder to a new folder; the two bind names are written out here
    // instead of being derived from the column constants.
    return execQuery(statement.arg(tableName),
                     {{QStringLiteral(":new_local_dir"), newLocalDir}, {QStringLiteral(":old_local_dir"), oldLocalDir}},
                     false);
}

void CacheItemDBManager::handleResult(QSqlQuery& query)
{
    itemList.clear();
    // A query that is not active leaves itemList empty.
    if (!query.isActive())
        return;
    const QSqlRecord record = query.record();
    // Positions are looked up by name once, so the column order of SELECT * does not matter. A
    // missing column gives -1, whose value is an invalid QVariant and reads as an empty string.
    const int id = record.indexOf(kId);
    const int fileId = record.indexOf(kFileId);
    const int localDir = record.indexOf(kLocalDir);
    const int localName = record.indexOf(kLocalName);
    const int digest = record.indexOf(kDigest);
    const int cachedTime = record.indexOf(kCachedTime);
    while (query.next()) {
        Item item;
        item.setId(query.value(id).toString());
        item.setFileId(query.value(fileId).toString());
        item.setLocalDir(query.value(localDir).toString());
        item.setLocalName(query.value(localName).toString());
        item.setDigest(query.value(digest).toString());
        item.setCachedTime(fromStoredTime(query.value(cachedTime)));
        itemList.append(item);
    }
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
