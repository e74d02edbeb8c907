#pragma once

#include "SqliteManagerBase.h"

#include <MOpenedFileItem.h>

#include <QList>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// The files a user opened locally: one row per opened copy in the table OpenedFileItem.
// Operations refuse (false, nothing run) when an id they need is empty.
class OpenedFileItemDBManager : public SqliteManagerBase
{
public:
    using Item = TRVModel::MOpenedFileItem;

    explicit OpenedFileItemDBManager(const QString& tableName = QString(), const QString& databaseFile = QString());
    OpenedFileItemDBManager(const OpenedFileItemDBManager&) = default;
    OpenedFileItemDBManager& operator=(const OpenedFileItemDBManager&) = default;
    ~OpenedFileItemDBManager() override;

    // A row with the same id is replaced.
    bool insert(const Item& item);
    // Every row of the item's user and file; ids, users and files stay.
    bool updateByFileIdAndUserId(const Item& item);
    bool updateById(const Item& item);
    bool deleteById(const QString& id);
    bool deleteByFileIdAndUserId(const QString& fileId, const QString& userId);
    // The user's rows, most recently modified first.
    bool queryByUserId(const QString& userId, QList<Item>& items);
    // The most recently modified row of that file and user; item stays as it is when
    // there is none.
    bool queryByFileIdAndUserId(const QString& fileId, const QString& userId, Item& item);

    const QString& getTableName() const { return tableName; }

protected:
    bool createTableIfNotExist();
    void getValuesFromItem(const Item& item, ValueMap& values) const;
    void handleResult(QSqlQuery& query) override;

private:
    QString tableName;
    QList<Item> itemList;
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
