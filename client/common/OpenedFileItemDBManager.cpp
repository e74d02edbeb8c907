/*
 * Keeps the table of locally opened files in step with MOpenedFileItem objects on top of
 * SqliteManagerBase. Each public call checks its ids, fills a placeholder-to-value map and passes
 * a statement to execQuery, with the table name put in for "%1". Reads pass true to execQuery, so
 * the base calls back into handleResult, which turns the rows into items in itemList. The caller
 * then copies them out and clears itemList. Only insert creates the table, so updates, deletes and
 * queries on a database without it fail and return false.
 */
#include "OpenedFileItemDBManager.h"

#include "private/StoreText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

using namespace StoreText;

namespace {

// Used when the constructor gets an empty table name.
const QString kDefaultTableName = QStringLiteral("OpenedFileItem");
// Every instance uses this connection name. The base adds and removes the connection inside each
// call while holding its static mutex, so two instances never hold the name at the same time.
const QString kConnectionName = QStringLiteral("openedFileItem");

const QString kId = QStringLiteral("id");
const QString kUserId = QStringLiteral("user_id");
const QString kFileId = QStringLiteral("file_id");
const QString kWorkspaceId = QStringLiteral("workspace_id");
const QString kRemotePath = QStringLiteral("remote_path");
const QString kLocalPath = QStringLiteral("local_path");
const QString kDigest = QStringLiteral("digest");
const QString kLastModifiedTime = QStringLiteral("last_modified_time");

// Turns a column name into its named placeholder, e.g. "user_id" becomes ":user_id", matching the
// ":name" markers in the statements below.
QString placeholder(const QString& column)
{
    return QLatin1Char(':') + column;
}

} // namespace

OpenedFileItemDBManager::OpenedFileItemDBManager(const QString& tableName, const QString& databaseFile)
    : SqliteManagerBase(databaseFile)
    , tableName(tableName.isEmpty() ? kDefaultTableName : tableName)
{
    setConnectionName(kConnectionName);
}

OpenedFileItemDBManager::~OpenedFileItemDBManager() = default;

bool OpenedFileItemDBManager::createTableIfNotExist()
{
    // Built once on first use and shared by every instance. Only "%1" changes per call, so
    // instances with different table names can share it.
    static const QString statement = [] {
        QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS %1(") + tabs(12) + QStringLiteral("id TEXT PRIMARY KEY,");
        const QStringList rest{QStringLiteral("user_id TEXT,"),     QStringLiteral("file_id TEXT,"),
                               QStringLiteral("workspace_id TEXT,"), QStringLiteral("remote_path TEXT,"),
                               QStringLiteral("local_path TEXT,"),   QStringLiteral("digest TEXT,"),
                               QStringLiteral("last_modified_time INTEGER)")};
        for (const QString& definition : rest)
            text += blanks(1) + tabs(12) + definition;
        return text;
    }();
    // Passing false means no rows are read back, so handleResult does not run.
    return execQuery(statement.arg(tableName), false);
}

void OpenedFileItemDBManager::getValuesFromItem(const Item& item, ValueMap& values) const
{
    // Clearing first means keys left by an earlier item never reach the next statement.
    values.clear();
    values.insert(placeholder(kId), item.getId());
    values.insert(placeholder(kUserId), item.getUserId());
    values.insert(placeholder(kFileId), item.getFileId());
    values.insert(placeholder(kWorkspaceId), item.getWorkspaceId());
    values.insert(placeholder(kRemotePath), item.getRemotePath());
    values.insert(placeholder(kLocalPath), item.getLocalPath());
    values.insert(placeholder(kDigest), item.getDigest());
    // The time goes through toStoredTime here and comes back through fromStoredTime in
    // handleResult, so the two must stay paired.
    values.insert(placeholder(kLastModifiedTime), toStoredTime(item.getLastModifiedTime()));
}

bool OpenedFileItemDBManager::insert(const Item& item)
{
    static const QString statement =
        QStringLiteral("REPLACE INTO %1 (id, user_id, file_id, workspace_id, remote_path, local_path, digest, "
                       "last_modified_time)")
        + blanks(1) + tabs(10) + blanks(3)
        + QStringLiteral("VALUES(:id, :user_id, :file_id, :workspace_id, :remote_path, :local_path, :digest, "
                         ":last_modified_time)");
    // All three ids are required. An empty one refuses the insert before anything runs.
    if (item.getId().isEmpty() || item.getFileId().isEmpty() || item.getUserId().isEmpty())
        return false;
    // The result is ignored. If the table cannot be made, the REPLACE below fails and that failure
    // is what gets returned.
    createTableIfNotExist();
    ValueMap values;
    getValuesFromItem(item, values);
    // REPLACE deletes any row whose primary key id matches and writes this one, so inserting twice
    // with one id leaves a single row.
    return execQuery(statement.arg(tableName), values, false);
}

bool OpenedFileItemDBManager::updateByFileIdAndUserId(const Item& item)
{
    static const QString statement =
        QStringLiteral("UPDATE %1") + blanks(1) + tabs(15)
        + QStringLiteral("SET workspace_id = :workspace_id, remote_path = :remote_path, local_path = :local_path,")
        + blanks(1) + tabs(15) + QStringLiteral("digest = :digest, last_modified_time = :last_modified_time")
        + blanks(1) + tabs(15) + QStringLiteral("WHERE user_id = :user_id AND file_id = :file_id");
    // The id is not checked, because rows are matched by user and file only. Every matching row
    // gets the same workspace, paths, digest and time.
    if (item.getFileId().isEmpty() || item.getUserId().isEmpty())
        return false;
    ValueMap values;
    getValuesFromItem(item, values);
    return execQuery(statement.arg(tableName), values, false);
}

bool OpenedFileItemDBManager::updateById(const Item& item)
{
    static const QString statement =
        QStringLiteral("UPDATE %1") + blanks(1) + tabs(11) + blanks(3)
        + QStringLiteral(
            "SET user_id = :user_id, file_id = :file_id, workspace_id = :workspace_id, remote_path = :remote_path,")
        + blanks(1) + tabs(11) + blanks(3)
        + QStringLiteral("local_path = :local_path, digest = :digest, last_modified_time = :last_modified_time")
        + blanks(1) + tabs(11) + blanks(3) + QStringLiteral("WHERE id = :id");
    // Every column except id is rewritten from the item, including user and file.
    if (item.getId().isEmpty())
        return false;
    ValueMap values;
    getValuesFromItem(item, values);
    return execQuery(statement.arg(tableName), values, false);
}

bool OpenedFileItemDBManager::deleteById(const QString& id)
{
    static const QString statement =
        QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(11) + blanks(3) + QStringLiteral("WHERE id = :id");
    if (id.isEmpty())
        return false;
    // Returns true even when no row had that id.
    return execQuery(statement.arg(tableName), {{placeholder(kId), id}}, false);
}

bool OpenedFileItemDBManager::deleteByFileIdAndUserId(const QString& fileId, const QString& userId)
{
    static const QString statement = QStringLiteral("DELETE FROM %1") + blanks(1) + tabs(15)
                                     + QStringLiteral("WHERE file_id = :file_id AND user_id = :user_id");
    if (fileId.isEmpty() || userId.isEmpty())
        return false;
    return execQuery(statement.arg(tableName), {{placeholder(kFileId), fileId}, {placeholder(kUserId), userId}},
                     false);
}

bool OpenedFileItemDBManager::queryByUserId(const QString& userId, QList<Item>& items)
{
    static const QString statement = QStringLiteral("SELECT * FROM %1") + blanks(1) + tabs(12) + blanks(3)
                                     + QStringLiteral("WHERE user_id = :user_id") + blanks(1) + tabs(12) + blanks(3)
                                     + QStringLiteral("ORDER BY last_modified_time DESC");
    if (userId.isEmpty())
        return false;
    // The output list is emptied even if the query then fails, so callers never see rows from an
    // earlier call.
    items.clear();
    const bool ok = execQuery(statement.arg(tableName), {{placeholder(kUserId), userId}}, true);
    // itemList was filled by handleResult during execQuery.
    if (ok)
        items.append(itemList);
    // Cleared so that rows held on this object do not linger between calls.
    itemList.clear();
    return ok;
}

bool OpenedFileItemDBManager::queryByFileIdAndUserId(const QString& fileId, const QString& userId, Item& item)
{
    static const QString statement = QStringLiteral("SELECT * FROM %1") + blanks(1) + tabs(15)
                                     + QStringLiteral("WHERE file_id = :file_id AND user_id = :user_id") + blanks(1)
                                     + tabs(15) + QStringLiteral("ORDER BY last_modified_time DESC");
    if (fileId.isEmpty() || userId.isEmpty())
        return false;
    const bool ok = execQuery(statement.arg(tableName),
                              {{placeholder(kFileId), fileId}, {placeholder(kUserId), userId}}, true);
    // Because of the DESC order, the first row is the most recently modified one. With no rows the
    // call still returns true and item keeps its old contents.
    if (ok && !itemList.isEmpty())
        item = itemList.constFirst();
    itemList.clear();
    return ok;
}

void OpenedFileItemDBManager::handleResult(QSqlQuery& query)
{
    // Emptied first, so a query that is inactive or returns nothing leaves an empty list.
    itemList.clear();
    if (!query.isActive())
        return;
    // Columns are looked up by name once per result, so the order of columns in "SELECT *" does
    // not matter.
    const QSqlRecord record = query.record();
    const int id = record.indexOf(kId);
    const int userId = record.indexOf(kUserId);
    const int fileId = record.indexOf(kFileId);
    const int workspaceId = record.indexOf(kWorkspaceId);
    const int remotePath = record.indexOf(kRemotePath);
    const int localPath = record.indexOf(kLocalPath);
    const int digest = record.indexOf(kDigest);
    const int lastModifiedTime = record.indexOf(kLastModifiedTime);
    // Forward-only iteration, which matches the forward-only query the base sets up.
    while (query.next()) {
        Item item;
        item.setId(query.value(id).toString());
        item.setUserId(query.value(userId).toString());
        item.setFileId(query.value(fileId).toString());
        item.setWorkspaceId(query.value(workspaceId).toString());
        item.setRemotePath(query.value(remotePath).toString());
        item.setLocalPath(query.value(localPath).toString());
        item.setDigest(query.value(digest).toString());
        item.setLastModifiedTime(fromStoredTime(query.value(lastModifiedTime)));
        itemList.append(item);
    }
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
