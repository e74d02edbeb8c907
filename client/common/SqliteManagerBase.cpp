/*
 * Gives every table manager its access to one SQLite file. Each statement, or batch of statements,
 * runs on its own freshly opened connection while a process-wide mutex is held. Subclasses call
 * execQuery or execBatchQueries and, when asked to, get the live query back through the virtual
 * handleResult to read rows. The last failure is kept in lastError. Each public call resets it,
 * except runSingle, which resets it itself.
 */
#include "SqliteManagerBase.h"

#include "ApplicationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

namespace {

const QString kDriverName = QStringLiteral("QSQLITE");

// One connection for the length of one call: added and opened on construction,
// closed and removed on destruction. Queries on it must be gone before it is.
class ScopedConnection
{
public:
    // An empty name falls back to Qt's default connection name.
    ScopedConnection(const QString& name, const QString& databaseFile)
        : m_name(name.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : name)
    {
        m_database = QSqlDatabase::addDatabase(kDriverName, m_name);
        m_database.setDatabaseName(databaseFile);
        m_open = m_database.open();
    }

    ~ScopedConnection()
    {
        m_database.close();
        // The handle is dropped before removeDatabase, because Qt's removeDatabase expects no
        // QSqlDatabase copies to remain in use.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase& database() { return m_database; }

private:
    QString m_name;
    QSqlDatabase m_database;
    bool m_open = false;
};

void bindAll(QSqlQuery& query, const SqliteManagerBase::ValueMap& values, const QStringList& names)
{
    // Every name of the batch is bound each time, so a set that lacks one stores NULL
    // there instead of the previous set's value.
    for (const QString& name : names)
        query.bindValue(name, values.value(name), QSql::In);
}

} // namespace

// A single static lock for every instance of every subclass. Calls run one at a time across all
// managers, which also keeps their connection names from clashing.
QMutex SqliteManagerBase::mutex4Thread;

SqliteManagerBase::SqliteManagerBase(const QString& databaseFile)
    : databaseFile(databaseFile.isEmpty() ? ApplicationSettings::defaultDBFile() : databaseFile)
{
    // SQLite takes an empty file for an empty database. Failures surface at the first
    // statement, which then cannot open the file.
    if (QFileInfo::exists(this->databaseFile))
        return;
    // Creates the parent folders when they are missing.
    if (!QDir().mkpath(QFileInfo(this->databaseFile).absolutePath()))
        return;
    QFile file(this->databaseFile);
    // NewOnly never truncates a file that appeared since the exists check.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

SqliteManagerBase::~SqliteManagerBase() = default;

void SqliteManagerBase::setConnectionName(const QString& name)
{
    connectionName = name;
}

const QString& SqliteManagerBase::getConnectionName() const
{
    return connectionName;
}

const QString& SqliteManagerBase::getDatabaseFile() const
{
    return databaseFile;
}

const QSqlError& SqliteManagerBase::getLastError() const
{
    return lastError;
}

bool SqliteManagerBase::execQuery(const QString& statement, bool handle)
{
    return runSingle(statement, nullptr, handle);
}

bool SqliteManagerBase::execQuery(const QString& statement, const ValueMap& values, bool handle)
{
    return runSingle(statement, &values, handle);
}

bool SqliteManagerBase::execBatchQueries(const QStringList& statements, bool handle)
{
    lastError = QSqlError();
    // An empty list is refused with lastError left clear.
    if (statements.isEmpty())
        return false;
    return runBatch(statements, {}, Mode::Direct, handle);
}

bool SqliteManagerBase::execBatchQueries(const QString& statement, const QList<ValueMap>& valueSets, bool handle)
{
    lastError = QSqlError();
    if (statement.isEmpty() || valueSets.isEmpty())
        return false;
    return runBatch({statement}, valueSets, Mode::Prepared, handle);
}

void SqliteManagerBase::handleResult(QSqlQuery& query)
{
    Q_UNUSED(query);
}

bool SqliteManagerBase::runSingle(const QString& statement, const ValueMap* values, bool handle)
{
    lastError = QSqlError();
    // Refused before the lock is taken or a connection is opened.
    if (statement.isEmpty())
        return false;
    QMutexLocker locker(&mutex4Thread);
    bool result = false;
    try {
        // Declared before the query, so the query is destroyed first, as ScopedConnection
        // requires.
        ScopedConnection connection(connectionName, databaseFile);
        if (!connection.isOpen()) {
            lastError = connection.database().lastError();
            return false;
        }
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        bool ran = false;
        if (values) {
            ran = query.prepare(statement);
            if (ran) {
                // The map's keys are the placeholder names, e.g. ":id".
                bindAll(query, *values, values->keys());
                ran = query.exec();
            }
        } else {
            ran = query.exec(statement);
        }
        // A statement can run without error and still leave the query inactive. That case is also
        // treated as a failure.
        if (!ran || !query.isActive()) {
            lastError = query.lastError();
            return false;
        }
        result = true;
        // Rows are read here, while the connection is still open. Once the connection goes, the
        // query is dead.
        if (handle)
            handleResult(query);
    } catch (...) {
        // The connection and the lock are released by their owners on the way out.
    }
    // After an exception, result stays false and lastError keeps whatever was set before the
    // exception.
    return result;
}

bool SqliteManagerBase::runBatch(const QStringList& statements, const QList<ValueMap>& valueSets, Mode mode,
                                 bool handle)
{
    QMutexLocker locker(&mutex4Thread);
    bool result = false;
    try {
        ScopedConnection connection(connectionName, databaseFile);
        QSqlDatabase& database = connection.database();
        if (!connection.isOpen()) {
            lastError = database.lastError();
            return false;
        }
        // Without a transaction the batch would no longer be all or nothing.
        if (!database.transaction()) {
            lastError = database.lastError();
            return false;
        }
        bool ok = true;
        {
            QSqlQuery query(database);
            query.setForwardOnly(true);
            if (mode == Mode::Direct) {
                for (const QString& statement : statements) {
                    if (!query.exec(statement) || !query.isActive()) {
                        lastError = query.lastError();
                        ok = false;
                        break;
                    }
                    // Called after each statement. A subclass that clears its list inside
                    // handleResult keeps only the last statement's rows.
                    if (handle)
                        handleResult(query);
                }
            } else if (!query.prepare(statements.constFirst())) {
                lastError = query.lastError();
                ok = false;
            } else {
                // The union of names across all sets. For example, sets {":a"} and {":a", ":b"}
                // give [":a", ":b"], so the first set binds NULL to ":b".
                QSet<QString> nameSet;
                for (const ValueMap& values : valueSets) {
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        nameSet.insert(it.key());
                }
                const QStringList names = nameSet.values();
                for (const ValueMap& values : valueSets) {
                    bindAll(query, values, names);
                    if (!query.exec() || !query.isActive()) {
                        lastError = query.lastError();
                        ok = false;
                        break;
                    }
                    if (handle)
                        handleResult(query);
                }
            }
            // The query's scope closes before commit, so no statement is left running on the
            // transaction.
            query.finish();
        }
        if (ok && !database.commit()) {
            lastError = database.lastError();
            ok = false;
        }
        // A failed statement or a failed commit both lead to a rollback, so the batch leaves none
        // of its changes.
        if (!ok)
            database.rollback();
        result = ok;
    } catch (...) {
        // Closing the connection without a commit undoes the open transaction.
    }
    return result;
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
