#pragma once

#include "SqliteManagerBase.h"

#include <MFileTransferItem.h>

#include <QList>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// The transfer queue across runs: one row per upload or download in the table
// FileTransferItem.
class TransferItemDBManager : public SqliteManagerBase
{
public:
    using Item = TRVModel::MFileTransferItem;

    explicit TransferItemDBManager(const QString& tableName = QString(), const QString& databaseFile = QString());
    TransferItemDBManager(const TransferItemDBManager&) = default;
    TransferItemDBManager& operator=(const TransferItemDBManager&) = default;
    ~TransferItemDBManager() override;

    // A row with the same id is replaced.
    bool insertItem(const Item& item);
    // All rows or none; null entries are skipped.
    bool insertItems(const QList<Item*>& items);
    // Changes the file id, progress, update time, status and error of the row.
    bool updateItem(const Item& item);
    bool updateItems(QList<Item*> items);
    bool deleteItem(const Item& item);
    bool deleteItems(const QList<Item*>& items);

    // The user's rows that are not finished: highest status first, then oldest first.
    bool getUnfinishedItems(const QString& userId, QList<Item>& items);
    // The user's newest finished rows, at most limit (50 when negative), oldest first.
    bool getFinishedItems(const QString& userId, QList<Item>& items, int limit);

    const QString& getTableName() const { return tableName; }

protected:
    static const QString DML_INSERT_ITEM_FORMAT;
    static const QString DML_UPDATE_ITEM_FORMAT;

    bool createTableIfNotExist();
    void getItemValues(const Item& item, ValueMap& values) const;
    void getItemUpdateValues(const Item& item, ValueMap& values) const;
    void handleResult(QSqlQuery& query) override;

private:
    bool readItems(const QString& statement, const ValueMap& values, QList<Item>& items);

    QString tableName;
    QList<Item> itemList;
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
