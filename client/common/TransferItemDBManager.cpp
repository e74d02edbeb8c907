/*
 * Stores transfer items as rows of one SQLite table and reads them back. Each write turns an item
 * into a map of ":column" values and passes a statement, with the table name filled in through
 * arg, to execQuery or execBatchQueries of the base class. Reads go through readItems, which runs
 * its statement with handle set so the base calls handleResult, and handleResult fills the member
 * itemList. readItems then copies itemList into the caller's list and empties it. Only the two
 * insert paths create the table first.
 */
#include "TransferItemDBManager.h"

#include "private/StoreText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

using namespace StoreText;
using TRVModel::MFileTransferItem;

namespace {

// Used when the constructor gets an empty table name.
const QString kDefaultTableName = QStringLiteral("FileTransferItem");
// Every instance sets this same connection name, whatever its table or file.
const QString kConnectionName = QStringLiteral("transferItem");

// Each name serves twice: with a leading colon as a bound placeholder, and bare as the field
// looked up in handleResult. It must match the CREATE TABLE text and the statements below.
const QString kId = QStringLiteral("id");
const QString kUserId = QStringLiteral("user_id");
const QString kWorkspaceId = QStringLiteral("workspace_id");
const QString kFileId = QStringLiteral("file_id");
const QString kRemotePath = QStringLiteral("remote_path");
const QString kRemoteParentPath = QStringLiteral("remote_parent_path");
const QString kLocalPath = QStringLiteral("local_path");
const QString kSize = QStringLiteral("size");
const QString kBytesCompleted = QStringLiteral("bytes_completed");
const QString kIsDownload = QStringLiteral("is_download");
const QString kCreateTime = QStringLiteral("create_time");
const QString kUpdateTime = QStringLiteral("update_time");
const QString kStatus = QStringLiteral("status");
const QString kErrorCode = QStringLiteral("error_code");
const QString kErrorMessage = QStringLiteral("error_message");

// For example, "id" gives ":id", the form the statements use.
QString placeholder(const QString& column)
{
    return QLatin1Char(':') + column;
}

// Only the statuses the queue knows are taken from the file; anything else counts as
// a failed transfer.
MFileTransferItem::TransferStatus toStatus(int value)
{
    // Any int outside the five listed values, read from the file, becomes StatusFailed rather than
    // an enum value with no name.
    switch (value) {
    case MFileTransferItem::StatusQueued:
    case MFileTransferItem::StatusRunning:
    case MFileTransferItem::StatusFinished:
    case MFileTransferItem::StatusFailed:
    case MFileTransferItem::StatusInterrupted:
        return static_cast<MFileTransferItem::TransferStatus>(value);
    default:
        return MFileTransferItem::StatusFailed;
    }
}

// Applies only to a negative limit; a limit of 0 is bound as it is, so LIMIT 0 returns no rows.
constexpr int kDefaultFinishedLimit = 50;

} // namespace

// REPLACE deletes a row with the same id (the primary key) and inserts a new one, so all fifteen
// columns are rewritten, create_time included. The tab and blank runs only change spacing, which
// SQLite ignores. The placeholders must be exactly the keys getItemValues inserts.
const QString TransferItemDBManager::DML_INSERT_ITEM_FORMAT =
    QStringLiteral("REPLACE INTO %1 (id, user_id, workspace_id,") + blanks(1) + tabs(16) + blanks(1)
    + QStringLiteral("file_id, remote_path, remote_parent_path, local_path, size, bytes_completed,") + blanks(1)
    + tabs(16) + blanks(1) + QStringLiteral("is_download, create_time, update_time, status, error_code,")
    + blanks(1) + tabs(16) + blanks(1) + QStringLiteral("error_message)") + blanks(1) + tabs(15) + blanks(3)
    + QStringLiteral("VALUES(:id, :user_id, :workspace_id, :file_id, :remote_path, :remote_parent_path,")
    + blanks(1) + tabs(16) + blanks(1) + QStringLiteral(":local_path, :size, :bytes_completed, :is_download,")
    + blanks(1) + tabs(12) + blanks(2) + tabs(4) + blanks(1)
    + QStringLiteral(":create_time, :update_time, :status, :error_code, :error_message)");

// Keyed by id, it rewrites six columns and keeps user, workspace, paths, size, direction and
// create_time. An id with no row changes nothing, and SQLite does not count that as an error.
const QString TransferItemDBManager::DML_UPDATE_ITEM_FORMAT =
    QStringLiteral("UPDATE %1") + blanks(1) + tabs(15) + blanks(3)
    + QStringLiteral("SET file_id = :file_id, bytes_completed = :bytes_completed, update_time = :update_time,")
    + blanks(1) + tabs(17) + QStringLiteral("status = :status, error_code = :error_code, error_message = :error_message")
    + blanks(1) + tabs(15) + blanks(3) + QStringLiteral("WHERE id = :id");

// The table name goes into the SQL text through arg, not as a bound value, so it must be a valid
// table identifier.
TransferItemDBManager::TransferItemDBManager(const QString& tableName, const QString& databaseFile)
    : SqliteManagerBase(databaseFile)
    , tableName(tableName.isEmpty() ? kDefaultTableName : tableName)
{
    setConnectionName(kConnectionName);
}

TransferItemDBManager::~TransferItemDBManager() = default;

bool TransferItemDBManager::createTableIfNotExist()
{
    // The text is built once per process (a function-local static); only the table name is filled
    // in on each call.
    static const QString statement = [] {
        const QStringList definitions{
            QStringLiteral("id TEXT PRIMARY KEY,"), QStringLiteral("user_id TEXT,"),
            QStringLiteral("workspace_id TEXT,"), QStringLiteral("file_id TEXT,"),
            QStringLiteral("remote_path TEXT,"), QStringLiteral("remote_parent_path TEXT,"),
            QStringLiteral("local_path TEXT,"), QStringLiteral("size INTEGER,"),
            QStringLiteral("bytes_completed INTEGER,"), QStringLiteral("is_download INTEGER,"),
            QStringLiteral("create_time INTEGER,"), QStringLiteral("update_time INTEGER,"),
            QStringLiteral("status INTEGER,"), QStringLiteral("error_code TEXT,"),
            QStringLiteral("error_message TEXT)")};
        QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS %1(");
        for (const QString& definition : definitions) {
            // The trailing space keeps this test to the id column itself. The three branches
            // differ only in whitespace before a definition.
            if (definition.startsWith(QLatin1String("id ")))
                text += tabs(13);
            else if (definition.startsWith(QLatin1String("remote_parent_path ")))
                text += blanks(53);
            else
                text += blanks(1) + tabs(13);
            text += definition;
        }
        return text;
    }();
    // With no ":name" placeholders, the overload without values is enough.
    return execQuery(statement.arg(tableName), false);
}

void TransferItemDBManager::getItemValues(const Item& item, ValueMap& values) const
{
    // Clearing first keeps keys from an earlier item out of a reused map.
    values.clear();
    values.insert(placeholder(kId), item.getId());
    values.insert(placeholder(kUserId), item.getUserId());
    values.insert(placeholder(kWorkspaceId), item.getWorkspaceId());
    values.insert(placeholder(kFileId), item.getFileId());
    values.insert(placeholder(kRemotePath), item.getRemotePath());
    values.insert(placeholder(kRemoteParentPath), item.getRemoteParentPath());
    values.insert(placeholder(kLocalPath), item.getLocalPath());
    values.insert(placeholder(kSize), item.getSize());
    values.insert(placeholder(kBytesCompleted), item.getBytesCompleted());
    // Stored as 0 or 1; handleResult reads it back with toBool.
    values.insert(placeholder(kIsDownload), item.getIsDownload() ? 1 : 0);
    // An invalid time is stored as 0 and comes back as fromMSecsSinceEpoch(0), the epoch, not as
    // an invalid QDateTime.
    values.insert(placeholder(kCreateTime), toStoredTime(item.getCreateTime()));
    values.insert(placeholder(kUpdateTime), toStoredTime(item.getUpdateTime()));
    values.insert(placeholder(kStatus), static_cast<int>(item.getStatus()));
    values.insert(placeholder(kErrorCode), item.getErrorCode());
    values.insert(placeholder(kErrorMessage), item.getErrorMessage());
}

// Fills exactly the seven placeholders of DML_UPDATE_ITEM_FORMAT; the other columns are left out
// of the map.
void TransferItemDBManager::getItemUpdateValues(const Item& item, ValueMap& values) const
{
    values.clear();
    values.insert(placeholder(kId), item.getId());
    values.insert(placeholder(kFileId), item.getFileId());
    values.insert(placeholder(kBytesCompleted), item.getBytesCompleted());
    values.insert(placeholder(kUpdateTime), toStoredTime(item.getUpdateTime()));
    values.insert(placeholder(kStatus), static_cast<int>(item.getStatus()));
    values.insert(placeholder(kErrorCode), item.getErrorCode());
    values.insert(placeholder(kErrorMessage), item.getErrorMessage());
}

bool TransferItemDBManager::insertItem(const Item& item)
{
    // This runs before every insert, so the first write to a new file finds the table. Its result
    // is ignored; if creation fails, the insert itself fails.
    createTableIfNotExist();
    ValueMap values;
    getItemValues(item, values);
    return execQuery(DML_INSERT_ITEM_FORMAT.arg(tableName), values, false);
}

bool TransferItemDBManager::insertItems(const QList<Item*>& items)
{
    // An empty list returns false without touching the file.
    if (items.isEmpty())
        return false;
    createTableIfNotExist();
    QList<ValueMap> valueSets;
    for (const Item* item : items) {
        if (!item)
            continue;
        ValueMap values;
        getItemValues(*item, values);
        valueSets.append(values);
    }
    // One REPLACE per non-null item in a single transaction, so either every row is written or
    // none is.
    return execBatchQueries(DML_INSERT_ITEM_FORMAT.arg(tableName), valueSets, false);
}

bool TransferItemDBManager::updateItem(const Item& item)
{
    ValueMap values;
    getItemUpdateValues(item, values);
    return execQuery(DML_UPDATE_ITEM_FORMAT.arg(tableName), values, false);
}

// The list is taken by value; qAsConst stops the range-for from detaching that copy. No table is
// created here, so on a file without the table the statement fails.
bool TransferItemDBManager::updateItems(QList<Item*> items)
{
    if (items.isEmpty())
        return false;
    QList<ValueMap> valueSets;
    for (const Item* item : qAsConst(items)) {
        if (!item)
            continue;
        ValueMap values;
        getItemUpdateValues(*item, values);
        valueSets.append(values);
    }
    return execBatchQueries(DML_UPDATE_ITEM_FORMAT.arg(tableName), valueSets, false);
}

bool TransferItemDBManager::deleteItem(const Item& item)
{
    static const QString statement =
        QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(11) + blanks(4) + QStringLiteral("WHERE id = :id");
    // Only :id is bound; a missing row is not an error to SQLite.
    return execQuery(statement.arg(tableName), {{placeholder(kId), item.getId()}}, false);
}

bool TransferItemDBManager::deleteItems(const QList<Item*>& items)
{
    static const QString statement = QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(11) + blanks(3) + tabs(1)
                                     + QStringLiteral("WHERE id = :id");
    // The static statement is built even when the list is empty and the call returns false.
    if (items.isEmpty())
        return false;
    QList<ValueMap> valueSets;
    for (const Item* item : items) {
        if (item)
            valueSets.append({{placeholder(kId), item->getId()}});
    }
    return execBatchQueries(statement.arg(tableName), valueSets, false);
}

// "Not finished" takes in queued, running, failed and interrupted rows. Rows with a higher numeric
// status come first, and ties go oldest create_time first.
bool TransferItemDBManager::getUnfinishedItems(const QString& userId, QList<Item>& items)
{
    static const QString statement = QStringLiteral("SELECT * FROM %1") + blanks(1) + tabs(10) + blanks(14)
                                     + QStringLiteral("WHERE user_id = :user_id AND status != :status") + blanks(1)
                                     + tabs(10) + blanks(14)
                                     + QStringLiteral("ORDER BY status DESC, create_time ASC");
    // Cleared because readItems appends.
    items.clear();
    return readItems(statement.arg(tableName),
                     {{placeholder(kUserId), userId},
                      {placeholder(kStatus), static_cast<int>(MFileTransferItem::StatusFinished)}},
                     items);
}

// The inner query takes the newest rows and the outer one reverses their order. For example, with
// 120 finished rows and limit -1: the limit becomes 50, the 50 newest are chosen and they are
// returned oldest first.
bool TransferItemDBManager::getFinishedItems(const QString& userId, QList<Item>& items, int limit)
{
    // The newest rows are chosen, then shown oldest first.
    static const QString statement =
        QStringLiteral("SELECT * FROM (SELECT * FROM %1") + blanks(1) + tabs(13)
        + QStringLiteral("WHERE user_id = :user_id AND status = :status") + blanks(1) + tabs(13)
        + QStringLiteral("ORDER BY create_time DESC") + blanks(1) + tabs(13) + QStringLiteral("LIMIT :limit)")
        + blanks(1) + tabs(13) + QStringLiteral("ORDER BY create_time ASC");
    items.clear();
    return readItems(statement.arg(tableName),
                     {{placeholder(kUserId), userId},
                      {placeholder(kStatus), static_cast<int>(MFileTransferItem::StatusFinished)},
                      {QStringLiteral(":limit"), limit < 0 ? kDefaultFinishedLimit : limit}},
                     items);
}

bool TransferItemDBManager::readItems(const QString& statement, const ValueMap& values, QList<Item>& items)
{
    // Passing true makes the base call handleResult with the run query, which refills itemList
    // before execQuery returns.
    const bool ok = execQuery(statement, values, true);
    if (ok)
        items.append(itemList);
    // Cleared on success and on failure, so rows of this read never show up in a later one.
    itemList.clear();
    return ok;
}

void TransferItemDBManager::handleResult(QSqlQuery& query)
{
    // Emptied first, so an inactive query leaves no rows behind.
    itemList.clear();
    if (!query.isActive())
        return;
    const QSqlRecord record = query.record();
    // Indexes are looked up by name once, so the column order of SELECT * does not matter. A
    // missing column gives -1, query.value returns an invalid QVariant for it, and that converts
    // to an empty string, 0 or false.
    const int id = record.indexOf(kId);
    const int userId = record.indexOf(kUserId);
    const int workspaceId = record.indexOf(kWorkspaceId);
    const int fileId = record.indexOf(kFileId);
    const int remotePath = record.indexOf(kRemotePath);
    const int remoteParentPath = record.indexOf(kRemoteParentPath);
    const int localPath = record.indexOf(kLocalPath);
    const int size = record.indexOf(kSize);
    const int bytesCompleted = record.indexOf(kBytesCompleted);
    const int isDownload = record.indexOf(kIsDownload);
    const int createTime = record.indexOf(kCreateTime);
    const int updateTime = record.indexOf(kUpdateTime);
    const int status = record.indexOf(kStatus);
    const int errorCode = record.indexOf(kErrorCode);
    const int errorMessage = record.indexOf(kErrorMessage);
    while (query.next()) {
        Item item;
        item.setId(query.value(id).toString());
        item.setUserId(query.value(userId).toString());
        item.setWorkspaceId(query.value(workspaceId).toString());
        item.setFileId(query.value(fileId).toString());
        item.setRemotePath(query.value(remotePath).toString());
        item.setRemoteParentPath(query.value(remoteParentPath).toString());
        item.setLocalPath(query.value(localPath).toString());
        // Read as unsigned 64-bit and cast back, so the stored bits come back unchanged.
        item.setSize(storedInteger(query.value(size)));
        item.setBytesCompleted(storedInteger(query.value(bytesCompleted)));
        item.setIsDownload(query.value(isDownload).toBool());
        item.setCreateTime(fromStoredTime(query.value(createTime)));
        item.setUpdateTime(fromStoredTime(query.value(updateTime)));
        // An unknown stored number becomes StatusFailed through toStatus.
        item.setStatus(toStatus(query.value(status).toInt()));
        item.setErrorCode(query.value(errorCode).toString());
        item.setErrorMessage(query.value(errorMessage).toString());
        itemList.append(item);
    }
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
