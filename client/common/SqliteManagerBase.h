#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// Runs statements on the local SQLite file. Each call opens a connection of its own,
// runs one statement or one transaction and removes the connection again, all under
// one process-wide lock, so a manager is a small value that any thread may use.
// Values always travel as bound parameters (":name" placeholders).
class SqliteManagerBase
{
public:
    using ValueMap = QMap<QString, QVariant>;

    // Serialises every statement and batch of every manager in the process.
    static QMutex mutex4Thread;

    explicit SqliteManagerBase(const QString& databaseFile = QString());
    SqliteManagerBase(const SqliteManagerBase&) = default;
    SqliteManagerBase& operator=(const SqliteManagerBase&) = default;
    virtual ~SqliteManagerBase();

    void setConnectionName(const QString& name);
    const QString& getConnectionName() const;
    const QString& getDatabaseFile() const;

    // The error of the last call; each call starts with no error.
    const QSqlError& getLastError() const;

    bool execQuery(const QString& statement, bool handle);
    bool execQuery(const QString& statement, const ValueMap& values, bool handle);

    // All statements in one transaction: true only when every one ran and the
    // transaction was committed; otherwise nothing of the batch stays.
    bool execBatchQueries(const QStringList& statements, bool handle);
    bool execBatchQueries(const QString& statement, const QList<ValueMap>& valueSets, bool handle);

protected:
    // Called with each query that has run when the caller asked for it, under the
    // lock: an override must not run statements itself.
    virtual void handleResult(QSqlQuery& query);

private:
    enum class Mode { Direct, Prepared };
    bool runSingle(const QString& statement, const ValueMap* values, bool handle);
    bool runBatch(const QStringList& statements, const QList<ValueMap>& valueSets, Mode mode, bool handle);

    QString databaseFile;
    QString connectionName;
    QSqlError lastError;
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
