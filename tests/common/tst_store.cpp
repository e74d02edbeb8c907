/*
 * Qt Test cases for SQLite stores: a base class that runs single statements and batches, and three
 * managers that keep transfer, cache and opened-file rows in one database file. Every test uses
 * the same file in a temporary folder, and init deletes that file first, so each test starts with
 * no tables. A message handler counts Qt warnings that name QSqlDatabase, and cleanup fails any
 * test that caused one, so every test also checks connection handling. ProbeManager runs raw SQL
 * through the base and keeps the rows it is given. The item builders derive every text field from
 * the id, so a row read back can be compared field by field.
 */
#include "TestMain.h"

#include <ApplicationSettings.h>
#include <CacheItemDBManager.h>
#include <OpenedFileItemDBManager.h>
#include <SqliteManagerBase.h>
#include <TransferItemDBManager.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <memory>
#include <thread>

using namespace Brevik::Pav;
using TRVCommon::ApplicationSettings;
using TRVCommon::CacheItemDBManager;
using TRVCommon::OpenedFileItemDBManager;
using TRVCommon::SqliteManagerBase;
using TRVCommon::TransferItemDBManager;
using TRVModel::MFileCacheItem;
using TRVModel::MFileTransferItem;
using TRVModel::MOpenedFileItem;

namespace {

// Counts the warnings Qt's SQL module gives when a connection is still in use at its
// removal or a connection name is taken twice.
std::atomic<int> g_connectionWarnings{0};
// The handler that was installed before ours, kept so that messages still reach it.
QtMessageHandler g_previousHandler = nullptr;

// Counts any message whose text contains QSqlDatabase, whatever its type, so cleanup fails on it.
void sqlWarningHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QSqlDatabase")))
        ++g_connectionWarnings;
    // Passes every message on, so it still shows in the usual test output.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A bare manager that runs given statements and keeps what handleResult saw.
class ProbeManager : public SqliteManagerBase
{
public:
    // Uses the connection name "probe", which none of the three managers use, so the probe can run
    // beside them on the same file.
    explicit ProbeManager(const QString& file) : SqliteManagerBase(file) { setConnectionName("probe"); }
    // Counts handleResult calls, so tests can see which statements the base passed on for result
    // handling.
    int handled = 0;
    // Holds the result of the latest handled statement only; in a batch, that is the last
    // statement passed on.
    QList<QVariantList> rows;

protected:
    // Reads every row of the result, each as a list of its column values in column order.
    void handleResult(QSqlQuery& query) override
    {
        ++handled;
        // Clearing first keeps rows from an earlier statement out of this result.
        rows.clear();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            rows.append(row);
        }
    }
};

// Builds a transfer row whose text fields all carry the id: for example, id "t1" gives workspace
// "ws-t1", remote path "/remote/t1.txt" and error code "Et1". The update time is the create time
// plus 7 ms, so a swap of the two columns would show.
MFileTransferItem transferItem(const QString& id, const QString& userId, int status, qint64 createMs)
{
    MFileTransferItem item;
    item.setId(id);
    item.setUserId(userId);
    item.setWorkspaceId("ws-" + id);
    item.setFileId("file-" + id);
    item.setRemotePath("/remote/" + id + ".txt");
    item.setRemoteParentPath("/remote");
    item.setLocalPath("/home/u/" + id + ".txt");
    // 5000000000 is larger than 2^32 (4294967296), so a column that kept only 32 bits would return
    // a different size.
    item.setSize(5000000000LL);
    item.setBytesCompleted(1234);
    item.setIsDownload(true);
    item.setCreateTime(QDateTime::fromMSecsSinceEpoch(createMs));
    item.setUpdateTime(QDateTime::fromMSecsSinceEpoch(createMs + 7));
    // Status comes in as a plain int, so test tables can list statuses as numbers.
    item.setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
    item.setErrorCode("E" + id);
    item.setErrorMessage("message of " + id);
    return item;
}

// Builds a cache row named "<id>.bin" with digest "digest-<id>"; the file id and folder are passed
// in so tests can put rows into groups.
MFileCacheItem cacheItem(const QString& id, const QString& fileId, const QString& dir, qint64 cachedMs)
{
    MFileCacheItem item;
    item.setId(id);
    item.setFileId(fileId);
    item.setLocalDir(dir);
    item.setLocalName(id + ".bin");
    item.setDigest("digest-" + id);
    item.setCachedTime(QDateTime::fromMSecsSinceEpoch(cachedMs));
    return item;
}

// Builds an opened-file row; only the workspace is fixed ("ws"), the paths and digest carry the
// id.
MOpenedFileItem openedItem(const QString& id, const QString& userId, const QString& fileId, qint64 modifiedMs)
{
    MOpenedFileItem item;
    item.setId(id);
    item.setUserId(userId);
    item.setFileId(fileId);
    item.setWorkspaceId("ws");
    item.setRemotePath("/r/" + id);
    item.setLocalPath("/l/" + id);
    item.setDigest("d-" + id);
    item.setLastModifiedTime(QDateTime::fromMSecsSinceEpoch(modifiedMs));
    return item;
}

// Turns a list into its ids in order, so a single QCOMPARE checks both which rows came back and
// their order.
QStringList ids(const QList<MFileTransferItem>& items)
{
    QStringList result;
    for (const MFileTransferItem& item : items)
        result.append(item.getId());
    return result;
}

QStringList ids(const QList<MFileCacheItem>& items)
{
    QStringList result;
    for (const MFileCacheItem& item : items)
        result.append(item.getId());
    return result;
}

QStringList ids(const QList<MOpenedFileItem>& items)
{
    QStringList result;
    for (const MOpenedFileItem& item : items)
        result.append(item.getId());
    return result;
}

// Compares every field; a failing QCOMPARE returns from this helper only, but the failure is still
// recorded for the running test.
void compareTransfer(const MFileTransferItem& actual, const MFileTransferItem& expected)
{
    QCOMPARE(actual.getId(), expected.getId());
    QCOMPARE(actual.getUserId(), expected.getUserId());
    QCOMPARE(actual.getWorkspaceId(), expected.getWorkspaceId());
    QCOMPARE(actual.getFileId(), expected.getFileId());
    QCOMPARE(actual.getRemotePath(), expected.getRemotePath());
    QCOMPARE(actual.getRemoteParentPath(), expected.getRemoteParentPath());
    QCOMPARE(actual.getLocalPath(), expected.getLocalPath());
    QCOMPARE(actual.getSize(), expected.getSize());
    QCOMPARE(actual.getBytesCompleted(), expected.getBytesCompleted());
    QCOMPARE(actual.getIsDownload(), expected.getIsDownload());
    // Times are compared as milliseconds since the epoch.
    QCOMPARE(actual.getCreateTime().toMSecsSinceEpoch(), expected.getCreateTime().toMSecsSinceEpoch());
    QCOMPARE(actual.getUpdateTime().toMSecsSinceEpoch(), expected.getUpdateTime().toMSecsSinceEpoch());
    QCOMPARE(actual.getStatus(), expected.getStatus());
    QCOMPARE(actual.getErrorCode(), expected.getErrorCode());
    QCOMPARE(actual.getErrorMessage(), expected.getErrorMessage());
}

} // namespace

// m_dir lives as long as the test object, so all tests share one temporary folder.
class StoreTest : public QObject
{
    Q_OBJECT

private:
    // A database in a "data" subfolder; the managers make the folder themselves, and init removes
    // only the file.
    QString databaseFile() const { return m_dir.path() + "/data/default.db"; }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run; the previous handler is kept for forwarding.
        g_previousHandler = qInstallMessageHandler(sqlWarningHandler);
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Deleting the file drops every table, so no rows or tables carry over from the test
        // before.
        QFile::remove(databaseFile());
        // Resetting the count makes each test answer only for its own warnings.
        g_connectionWarnings = 0;
    }
    void cleanup()
    {
        // Every manager and probe in the test must be gone by now without a connection warning.
        QCOMPARE(g_connectionWarnings.load(), 0);
        // Resetting the custom data location keeps the folder set in constructionCreatesTheFile
        // from reaching later default-constructed managers.
        ApplicationSettings::setAppCustomDataLocation(QString());
    }

    // --- the execution base ---

    void constructionCreatesTheFile()
    {
        // The folder is three levels deep and does not exist yet, so construction must make all of
        // it.
        const QString folder = m_dir.path() + "/fresh/a/b";
        ApplicationSettings::setAppCustomDataLocation(folder);
        TransferItemDBManager first;
        QCOMPARE(first.getDatabaseFile(), folder + "/default.db");
        QVERIFY(QFileInfo(folder + "/default.db").isFile());
        // Size 0 shows that construction makes an empty file and no table.
        QCOMPARE(QFileInfo(folder + "/default.db").size(), qint64(0));

        QVERIFY(first.insertItem(transferItem("1", "7", 0, 1)));
        // Snapshot of the file after one insert; a failed open gives empty bytes, which then will
        // not match.
        const QByteArray before = [&] {
            QFile file(folder + "/default.db");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Constructing a manager of another class on an existing file must leave its bytes
        // unchanged.
        CacheItemDBManager second;
        QFile file(folder + "/default.db");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void connectionNamesAndTables()
    {
        // Each class has its own connection name; an empty first argument keeps the default table
        // name.
        QCOMPARE(TransferItemDBManager({}, databaseFile()).getConnectionName(), QStringLiteral("transferItem"));
        QCOMPARE(CacheItemDBManager({}, databaseFile()).getConnectionName(), QStringLiteral("cacheItem"));
        QCOMPARE(OpenedFileItemDBManager({}, databaseFile()).getConnectionName(), QStringLiteral("openedFileItem"));
        QCOMPARE(TransferItemDBManager({}, databaseFile()).getTableName(), QStringLiteral("FileTransferItem"));
        QCOMPARE(CacheItemDBManager({}, databaseFile()).getTableName(), QStringLiteral("FileCacheItem"));
        QCOMPARE(OpenedFileItemDBManager({}, databaseFile()).getTableName(), QStringLiteral("OpenedFileItem"));
        // A given table name replaces the default.
        QCOMPARE(TransferItemDBManager("Other", databaseFile()).getTableName(), QStringLiteral("Other"));
    }

    // The empty statement fails but sets no error, which is why the error check below excludes it.
    void execQueryResults_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rowCount");
        const QStringList table{"CREATE TABLE t(x TEXT)", "INSERT INTO t VALUES('a')"};
        QTest::newRow("empty statement") << table << "" << false << 0;
        QTest::newRow("rows") << table << "SELECT x FROM t" << true << 1;
        QTest::newRow("no matching row") << table << "SELECT x FROM t WHERE x = 'none'" << true << 0;
        QTest::newRow("missing table") << QStringList() << "SELECT x FROM t" << false << 0;
        QTest::newRow("syntax") << table << "SELEC x FROM t" << false << 0;
    }
    void execQueryResults()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(bool, ok);
        QFETCH(int, rowCount);
        ProbeManager probe(databaseFile());
        if (!setup.isEmpty())
            QVERIFY(probe.execBatchQueries(setup, false));
        // With true as the second argument a successful result goes to handleResult; on failure it
        // does not, so handled is 1 exactly when ok.
        QCOMPARE(probe.execQuery(statement, true), ok);
        QCOMPARE(probe.handled, ok ? 1 : 0);
        QCOMPARE(probe.rows.size(), rowCount);
        // Every failure except the empty statement leaves a valid last error.
        QCOMPARE(probe.getLastError().isValid(), !ok && !statement.isEmpty());
    }

    // Each value would change the statement if it were pasted into the text: a quote ends the
    // literal, "%1" style markers would be filled by QString::arg, and the injection row would
    // drop t.
    void boundValuesAreLiteral_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << "o'brien";
        QTest::newRow("markers") << "%1 %2 %3";
        QTest::newRow("injection") << "x'); DROP TABLE t; --";
        QTest::newRow("unicode") << QString::fromUtf8("文件 ü");
    }
    void boundValuesAreLiteral()
    {
        QFETCH(QString, value);
        ProbeManager probe(databaseFile());
        QVERIFY(probe.execQuery("CREATE TABLE t(x TEXT)", false));
        // An entry the statement does not use is ignored.
        QVERIFY(probe.execQuery("INSERT INTO t VALUES(:x)", {{":x", value}, {":unused", 1}}, false));
        // Finding exactly one row by the bound value shows that the value was stored and matched
        // unchanged.
        QVERIFY(probe.execQuery("SELECT x FROM t WHERE x = :x", {{":x", value}}, true));
        QCOMPARE(probe.rows.size(), 1);
        QCOMPARE(probe.rows.first().first().toString(), value);
    }

    // In "third fails" the first two inserts ran and were passed on, then the batch stopped; in
    // "commit fails" the ROLLBACK inside the batch ends the transaction, so the closing commit
    // fails and the error text names the transaction.
    void batchIsAllOrNothing_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("handled");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("all run")
            << QStringList{"INSERT INTO t VALUES(1)", "INSERT INTO t VALUES(2)", "INSERT INTO t VALUES(3)"} << true << 3
            << "";
        QTest::newRow("third fails")
            << QStringList{"INSERT INTO t VALUES(1)", "INSERT INTO t VALUES(2)", "INSERT INTO missing VALUES(3)",
                           "INSERT INTO t VALUES(4)"}
            << false << 2 << "missing";
        QTest::newRow("commit fails")
            << QStringList{"INSERT INTO t VALUES(1)", "ROLLBACK"} << false << 2 << "transaction";
    }
    void batchIsAllOrNothing()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, ok);
        QFETCH(int, handled);
        QFETCH(QString, errorText);
        ProbeManager probe(databaseFile());
        QVERIFY(probe.execQuery("CREATE TABLE t(x INTEGER)", false));
        QCOMPARE(probe.execBatchQueries(statements, true), ok);
        QCOMPARE(probe.handled, handled);
        // For "all run" errorText is empty, and every text contains the empty string, so this
        // check always passes there.
        QVERIFY(probe.getLastError().text().contains(errorText));
        QVERIFY(probe.execQuery("SELECT count(*) FROM t", true));
        // 3 rows on success; 0 after any failure, since the whole batch is undone.
        QCOMPARE(probe.rows.first().first().toInt(), ok ? statements.size() : 0);
    }

    void batchOfValueSets()
    {
        ProbeManager probe(databaseFile());
        // An empty list of value sets and an empty statement both return false.
        QVERIFY(!probe.execBatchQueries("INSERT INTO t VALUES(:x)", {}, false));
        QVERIFY(!probe.execBatchQueries(QString(), {{{":x", 1}}}, false));
        QVERIFY(probe.execQuery("CREATE TABLE t(x INTEGER PRIMARY KEY, y TEXT)", false));
        // Two value sets: the first binds both names, the second only :x.
        QVERIFY(probe.execBatchQueries("INSERT INTO t VALUES(:x, :y)", {{{":x", 1}, {":y", "a"}}, {{":x", 2}}}, false));
        // A set that lacks a name stores NULL there, not the previous set's value.
        QVERIFY(probe.execQuery("SELECT y FROM t WHERE x = 2", true));
        QVERIFY(probe.rows.first().first().isNull());
        // A duplicate key in the second set undoes the first.
        QVERIFY(!probe.execBatchQueries("INSERT INTO t VALUES(:x, :y)", {{{":x", 3}}, {{":x", 1}}, {{":x", 4}}}, false));
        QVERIFY(probe.getLastError().isValid());
        QVERIFY(probe.execQuery("SELECT count(*) FROM t", true));
        // Still 2 rows (x = 1 and x = 2): the set with x = 3 was undone and the set with x = 4 was
        // never stored.
        QCOMPARE(probe.rows.first().first().toInt(), 2);
    }

    // Each call sets the last error again, so a success clears the error a failure left behind.
    void lastErrorIsResetByEachCall()
    {
        ProbeManager probe(databaseFile());
        QVERIFY(!probe.execQuery("SELECT * FROM missing", false));
        QVERIFY(probe.getLastError().isValid());
        QVERIFY(probe.execQuery("SELECT 1", false));
        QVERIFY(!probe.getLastError().isValid());
    }

    void openFailure()
    {
        // The database's folder is a file, so neither it nor the database can be made.
        QFile blocker(m_dir.path() + "/blocker");
        // An empty file named "blocker" stands where the database folder would have to be.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProbeManager probe(m_dir.path() + "/blocker/default.db");
        // Both the single-statement and the batch paths report the failure and set the last error.
        QVERIFY(!probe.execQuery("SELECT 1", false));
        QVERIFY(probe.getLastError().isValid());
        QVERIFY(!probe.execBatchQueries(QStringList{"SELECT 1"}, false));
        QVERIFY(probe.getLastError().isValid());
    }

    // A copy keeps the table name, the file and the connection name; both objects are destroyed at
    // the end, and cleanup checks that no connection warning came of it.
    void copiesKeepTheirFields()
    {
        TransferItemDBManager original("Copied", databaseFile());
        TransferItemDBManager copy = original;
        QCOMPARE(copy.getTableName(), QStringLiteral("Copied"));
        QCOMPARE(copy.getDatabaseFile(), databaseFile());
        QCOMPARE(copy.getConnectionName(), QStringLiteral("transferItem"));
    }

    // Three threads insert 150 rows each at once: two through TransferItemDBManager, which share a
    // connection name, and one through CacheItemDBManager. Each thread makes its own manager
    // inside the lambda.
    void twoThreadsWriteAtOnce()
    {
        constexpr int kRows = 150;
        std::atomic<int> failures{0};
        auto transfers = [&](const QString& prefix) {
            TransferItemDBManager manager({}, databaseFile());
            for (int i = 0; i < kRows; ++i) {
                // The prefix makes ids unique across the two threads ("a0".."a149", "b0".."b149");
                // with the same ids, REPLACE would merge them and only 150 rows would remain.
                if (!manager.insertItem(transferItem(prefix + QString::number(i), "7", 0, i)))
                    ++failures;
            }
        };
        auto caches = [&] {
            CacheItemDBManager manager({}, databaseFile());
            for (int i = 0; i < kRows; ++i) {
                if (!manager.insertItem(cacheItem(QString::number(i), "f", "/d", i)))
                    ++failures;
            }
        };
        // Two managers of one class share their connection name; a third writes another table.
        std::thread a(transfers, QStringLiteral("a"));
        std::thread b(transfers, QStringLiteral("b"));
        std::thread c(caches);
        a.join();
        b.join();
        c.join();
        // The failure count is atomic because all three threads add to it.
        QCOMPARE(failures.load(), 0);

        // Fresh managers read back after every thread has joined: 300 transfer rows for user "7"
        // (all status 0) and 150 cache rows for file "f".
        TransferItemDBManager transfers2({}, databaseFile());
        QList<MFileTransferItem> rows;
        QVERIFY(transfers2.getUnfinishedItems("7", rows));
        QCOMPARE(rows.size(), 2 * kRows);
        CacheItemDBManager caches2({}, databaseFile());
        QList<MFileCacheItem> cached;
        QVERIFY(caches2.getCacheItems("f", cached));
        QCOMPARE(cached.size(), kRows);
    }

    // --- transfer rows ---

    void transferRowsSurviveReopening()
    {
        // A failed transfer still counts as unfinished; the millisecond part of the time checks
        // that milliseconds are kept.
        const MFileTransferItem item = transferItem("t1", "42", MFileTransferItem::StatusFailed, 1700000000123);
        {
            // The writer is destroyed at the end of this block, before the reader opens the file.
            TransferItemDBManager writer({}, databaseFile());
            QVERIFY(writer.insertItem(item));
        }
        TransferItemDBManager reader({}, databaseFile());
        // The stale entry must vanish, so the read replaces the list rather than appending to it.
        QList<MFileTransferItem> rows{transferItem("stale", "42", 0, 0)};
        QVERIFY(reader.getUnfinishedItems("42", rows));
        QCOMPARE(rows.size(), 1);
        compareTransfer(rows.first(), item);
    }

    // Cases: an upload at time 0, a large millisecond count, a size of -1, and a create time that
    // was never set, which reads back as time 0.
    void transferValuesRoundTrip_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("isDownload");
        QTest::addColumn<qint64>("createMs");
        QTest::addColumn<qint64>("expectedCreateMs");
        QTest::newRow("upload at the epoch") << qint64(0) << false << qint64(0) << qint64(0);
        QTest::newRow("large download") << qint64(1) << true << qint64(4102444800000) << qint64(4102444800000);
        QTest::newRow("unknown size") << qint64(-1) << true << qint64(5) << qint64(5);
        QTest::newRow("time never set") << qint64(9) << false << qint64(-2) << qint64(0);
    }
    void transferValuesRoundTrip()
    {
        QFETCH(qint64, size);
        QFETCH(bool, isDownload);
        QFETCH(qint64, createMs);
        QFETCH(qint64, expectedCreateMs);
        MFileTransferItem item = transferItem("v", "1", 0, 0);
        item.setSize(size);
        item.setIsDownload(isDownload);
        // -2 marks the case that stores a default-constructed QDateTime.
        item.setCreateTime(createMs == -2 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(createMs));
        TransferItemDBManager manager({}, databaseFile());
        QVERIFY(manager.insertItem(item));
        QList<MFileTransferItem> rows;
        QVERIFY(manager.getUnfinishedItems("1", rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().getSize(), size);
        QCOMPARE(rows.first().getIsDownload(), isDownload);
        QCOMPARE(rows.first().getCreateTime(), QDateTime::fromMSecsSinceEpoch(expectedCreateMs));
    }

    // Statuses 0, 1, 3 and 4 come back and status 2 does not. Rows sort by status from high to
    // low, then by create time from old to new: int-1 (4, 10), int-2 (4, 20), fail (3), run (1),
    // q-old (0, 100), q-new (0, 300).
    void unfinishedOrderAndOwner()
    {
        TransferItemDBManager manager({}, databaseFile());
        const QList<MFileTransferItem> items{
            transferItem("q-new", "7", 0, 300), transferItem("q-old", "7", 0, 100), transferItem("run", "7", 1, 50),
            transferItem("fail", "7", 3, 60),   transferItem("int-2", "7", 4, 20), transferItem("int-1", "7", 4, 10),
            transferItem("done", "7", 2, 1),    transferItem("other", "8", 0, 1),  transferItem("prefix", "70", 0, 1)};
        for (const MFileTransferItem& item : items)
            QVERIFY(manager.insertItem(item));
        QList<MFileTransferItem> rows;
        QVERIFY(manager.getUnfinishedItems("7", rows));
        QCOMPARE(ids(rows), (QStringList{"int-1", "int-2", "fail", "run", "q-old", "q-new"}));
    }

    void userIdsMatchLiterally_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::newRow("decimal") << "12";
        QTest::newRow("leading zero") << "012";
        QTest::newRow("quote") << "o'brien";
        QTest::newRow("markers") << "%2%3";
        QTest::newRow("injection") << "1 OR 1=1";
        QTest::newRow("guid") << "{6f1c0a8e-0000-4000-8000-000000000001}";
    }
    void userIdsMatchLiterally()
    {
        QFETCH(QString, userId);
        TransferItemDBManager manager({}, databaseFile());
        QVERIFY(manager.insertItem(transferItem("mine", userId, 0, 1)));
        QVERIFY(manager.insertItem(transferItem("mine-done", userId, 2, 1)));
        QVERIFY(manager.insertItem(transferItem("theirs", "1", 0, 1)));
        // "12 " with a trailing space must not match "12".
        QVERIFY(manager.insertItem(transferItem("theirs-done", "12 ", 2, 1)));
        QList<MFileTransferItem> rows;
        QVERIFY(manager.getUnfinishedItems(userId, rows));
        QCOMPARE(ids(rows), QStringList{"mine"});
        QVERIFY(manager.getFinishedItems(userId, rows, 10));
        QCOMPARE(ids(rows), QStringList{"mine-done"});
        // The user id reads back as stored, so "012" keeps its leading zero.
        QCOMPARE(rows.first().getUserId(), userId);
    }

    void finishedRowsAreTheNewest_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        // 60 finished rows created at 0..59: the newest ones come back, oldest first.
        QTest::newRow("negative means 50") << -1 << 10 << 50;
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("ten") << 10 << 50 << 10;
        QTest::newRow("more than stored") << 200 << 0 << 60;
    }
    void finishedRowsAreTheNewest()
    {
        QFETCH(int, limit);
        QFETCH(int, first);
        QFETCH(int, count);
        TransferItemDBManager manager({}, databaseFile());
        QList<MFileTransferItem> items;
        // Inserted in a shuffled order so that only the create time can order them.
        for (int i = 0; i < 60; ++i) {
            // 37 and 60 share no factor, so n takes each value 0..59 once in a mixed order: i = 0,
            // 1, 2, 3 give 0, 37, 14, 51.
            const int n = (i * 37) % 60;
            items.append(transferItem(QString::number(n), "7", 2, n));
        }
        items.append(transferItem("unfinished", "7", 0, 1000));
        items.append(transferItem("other user", "8", 2, 1000));
        // Pointers are taken only after the last append, since appending can move the items.
        QList<MFileTransferItem*> pointers;
        for (MFileTransferItem& item : items)
            pointers.append(&item);
        QVERIFY(manager.insertItems(pointers));

        // The stale entry must not appear in the expected list, so the output is replaced. For
        // limit 10 the newest ten are 50..59; for -1 the newest fifty are 10..59.
        QList<MFileTransferItem> rows{transferItem("stale", "7", 2, 0)};
        QVERIFY(manager.getFinishedItems("7", rows, limit));
        QStringList expected;
        for (int n = first; n < first + count; ++n)
            expected.append(QString::number(n));
        QCOMPARE(ids(rows), expected);
    }

    void insertReplacesAndUpdateChangesItsColumns()
    {
        TransferItemDBManager manager({}, databaseFile());
        MFileTransferItem item = transferItem("x", "7", 0, 100);
        // Inserting the same id twice leaves one row holding the second version, with local path
        // "/replaced".
        QVERIFY(manager.insertItem(item));
        item.setLocalPath("/replaced");
        QVERIFY(manager.insertItem(item));

        // This change differs in user, create time and local path as well; those must stay as
        // stored, because only file id, bytes completed, update time, status and error fields are
        // updated.
        MFileTransferItem changed = transferItem("x", "other", 3, 999);
        changed.setFileId("new-file");
        changed.setBytesCompleted(777);
        changed.setUpdateTime(QDateTime::fromMSecsSinceEpoch(555));
        // A quote and a marker in the new error texts check that they are bound, not pasted.
        changed.setErrorCode("E'1");
        changed.setErrorMessage("%1 failed");
        changed.setLocalPath("/not/written");
        QVERIFY(manager.updateItem(changed));
        // Updating an id that is not stored still returns true and adds no row.
        QVERIFY(manager.updateItem(transferItem("not stored", "7", 3, 1)));

        QList<MFileTransferItem> rows;
        QVERIFY(manager.getUnfinishedItems("7", rows));
        QCOMPARE(rows.size(), 1);
        // The expected row is the stored item with just the updated columns changed.
        MFileTransferItem expected = item;
        expected.setFileId("new-file");
        expected.setBytesCompleted(777);
        expected.setUpdateTime(QDateTime::fromMSecsSinceEpoch(555));
        expected.setStatus(MFileTransferItem::StatusFailed);
        expected.setErrorCode("E'1");
        expected.setErrorMessage("%1 failed");
        compareTransfer(rows.first(), expected);
    }

    void listOperations()
    {
        TransferItemDBManager manager({}, databaseFile());
        // Empty lists do nothing, not even create the table.
        QVERIFY(!manager.insertItems({}));
        // Reading before any table exists fails, empties the output list and sets the last error.
        QList<MFileTransferItem> rows{transferItem("stale", "7", 0, 0)};
        QVERIFY(!manager.getUnfinishedItems("7", rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(manager.getLastError().isValid());
        QVERIFY(!manager.updateItems({}));
        QVERIFY(!manager.deleteItems({}));

        MFileTransferItem a = transferItem("a", "7", 0, 1);
        MFileTransferItem b = transferItem("b", "7", 0, 2);
        // An id with a quote checks that update and delete by id bind it.
        MFileTransferItem c = transferItem("c'", "7", 0, 3);
        // Null pointers in the list are skipped, not treated as failures.
        QVERIFY(manager.insertItems({&a, nullptr, &b, &c}));
        a.setStatus(MFileTransferItem::StatusRunning);
        c.setStatus(MFileTransferItem::StatusRunning);
        QVERIFY(manager.updateItems({&a, nullptr, &c}));
        QVERIFY(manager.getUnfinishedItems("7", rows));
        // The two rows now running come before the still-queued b, each group ordered by create
        // time.
        QCOMPARE(ids(rows), (QStringList{"a", "c'", "b"}));

        QVERIFY(manager.deleteItems({&a, nullptr, &c}));
        QVERIFY(manager.getUnfinishedItems("7", rows));
        QCOMPARE(ids(rows), QStringList{"b"});
        QVERIFY(manager.deleteItem(b));
        QVERIFY(manager.getUnfinishedItems("7", rows));
        QVERIFY(rows.isEmpty());
    }

    void statementsKeepTheirLayout()
    {
        // The statement texts are part of the store's form: a REPLACE that names every
        // column, with the runs of blanks and tabs it was first written with.
        struct Exposed : TransferItemDBManager {
            using TransferItemDBManager::DML_INSERT_ITEM_FORMAT;
            using TransferItemDBManager::DML_UPDATE_ITEM_FORMAT;
        };
        // Exposed only re-declares the protected statement texts as public, so the test can read
        // them.
        const QString insert = Exposed::DML_INSERT_ITEM_FORMAT;
        QVERIFY(insert.startsWith("REPLACE INTO %1 (id, user_id, workspace_id, " + QString(16, '\t') + " file_id"));
        QVERIFY(insert.endsWith(":create_time, :update_time, :status, :error_code, :error_message)"));
        // 15 colons: one named placeholder for each of the 15 columns checked below.
        QCOMPARE(insert.count(':'), 15);
        const QString update = Exposed::DML_UPDATE_ITEM_FORMAT;
        QVERIFY(update.startsWith("UPDATE %1 " + QString(15, '\t') + "   SET file_id = :file_id"));
        QVERIFY(update.endsWith("   WHERE id = :id"));
        // No quote marks: every value reaches these statements by binding.
        QVERIFY(!insert.contains('\'') && !update.contains('\''));

        // The table has the columns in their order.
        TransferItemDBManager manager({}, databaseFile());
        QVERIFY(manager.insertItem(transferItem("a", "7", 0, 1)));
        ProbeManager probe(databaseFile());
        QVERIFY(probe.execQuery("SELECT name FROM pragma_table_info('FileTransferItem')", true));
        QStringList columns;
        for (const QVariantList& row : qAsConst(probe.rows))
            columns.append(row.first().toString());
        QCOMPARE(columns, (QStringList{"id", "user_id", "workspace_id", "file_id", "remote_path", "remote_parent_path",
                                       "local_path", "size", "bytes_completed", "is_download", "create_time",
                                       "update_time", "status", "error_code", "error_message"}));
    }

    // --- cache rows ---

    void cacheRowsNewestFirst()
    {
        // Before any table exists a read fails and empties the list; an empty insert is refused,
        // and the second failed read shows it made no table either.
        CacheItemDBManager manager({}, databaseFile());
        QList<MFileCacheItem> rows{cacheItem("stale", "f", "/d", 0)};
        QVERIFY(!manager.getCacheItems("f", rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(!manager.insertItems({}));
        QVERIFY(!manager.getCacheItems("f", rows));

        QVERIFY(manager.insertItems({cacheItem("mid", "f", "/d", 200), cacheItem("old", "f", "/d", 100),
                                     cacheItem("other", "g", "/d", 999)}));
        QVERIFY(manager.insertItem(cacheItem("new", "f", "/d", 300)));
        {
            // A second manager reads the rows, so they are stored in the file and not just held by
            // the first object.
            CacheItemDBManager reopened({}, databaseFile());
            QVERIFY(reopened.getCacheItems("f", rows));
        }
        // Newest cached time first: new (300), mid (200), old (100); file "g" is left out.
        QCOMPARE(ids(rows), (QStringList{"new", "mid", "old"}));
        QCOMPARE(rows.first().getLocalName(), QStringLiteral("new.bin"));
        QCOMPARE(rows.first().getDigest(), QStringLiteral("digest-new"));
        QCOMPARE(rows.first().getLocalDir(), QStringLiteral("/d"));
        QCOMPARE(rows.first().getCachedTime(), QDateTime::fromMSecsSinceEpoch(300));
        // A file id with no rows is a successful read that gives an empty list.
        QVERIFY(manager.getCacheItems("nothing", rows));
        QVERIFY(rows.isEmpty());

        // Same id with time 50: the row is replaced, not added, so it moves last and file "f"
        // still has three rows.
        MFileCacheItem replaced = cacheItem("new", "f", "/moved", 50);
        QVERIFY(manager.insertItem(replaced));
        QVERIFY(manager.getCacheItems("f", rows));
        QCOMPARE(ids(rows), (QStringList{"mid", "old", "new"}));
    }

    void cacheFoldersMatchExactly_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/home/u/cache";
        QTest::newRow("quote") << "/home/o'brien/cache";
        QTest::newRow("markers") << "/home/%2/%3";
        // "/home/%" would match every folder under /home if the folder were compared as a LIKE
        // pattern.
        QTest::newRow("like pattern") << "/home/%";
    }
    void cacheFoldersMatchExactly()
    {
        QFETCH(QString, folder);
        // The new folder name adds a quote and a marker of its own.
        const QString moved = folder + "-moved'%3";
        CacheItemDBManager manager({}, databaseFile());
        QVERIFY(manager.insertItems({cacheItem("a", "f1", folder, 1), cacheItem("b", "f2", folder, 2),
                                     cacheItem("below", "f3", folder + "/x", 3), cacheItem("else", "f4", "/else", 4)}));
        // Only rows whose folder equals the given one move; the subfolder row "below" and "/else"
        // keep theirs.
        QVERIFY(manager.updateItemLocalDir(folder, moved));
        QList<MFileCacheItem> rows;
        QVERIFY(manager.getCacheItems("f1", rows));
        QCOMPARE(rows.first().getLocalDir(), moved);
        QVERIFY(manager.getCacheItems("f3", rows));
        QCOMPARE(rows.first().getLocalDir(), folder + "/x");
        QVERIFY(manager.getCacheItems("f4", rows));
        QCOMPARE(rows.first().getLocalDir(), QStringLiteral("/else"));

        // Deleting by the new folder removes a and b and leaves the subfolder row.
        QVERIFY(manager.deleteItemByLocalDir(moved));
        QVERIFY(manager.getCacheItems("f1", rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(manager.getCacheItems("f2", rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(manager.getCacheItems("f3", rows));
        QCOMPARE(rows.size(), 1);
    }

    void cacheDeletes()
    {
        CacheItemDBManager manager({}, databaseFile());
        // Deleting before any table exists returns false.
        QVERIFY(!manager.deleteItemById("x"));
        // A generated UUID string is used as an id.
        const QString uuid = QUuid::createUuid().toString();
        QVERIFY(manager.insertItems({cacheItem(uuid, "f", "/d", 1), cacheItem("keep", "f", "/d", 2),
                                     cacheItem("q'1", "f'", "/d", 3), cacheItem("q'2", "f'", "/d", 4)}));
        QVERIFY(manager.deleteItemById(uuid));
        QList<MFileCacheItem> rows;
        QVERIFY(manager.getCacheItems("f", rows));
        QCOMPARE(ids(rows), QStringList{"keep"});
        // Deleting by file id removes both rows of "f'" and leaves "keep".
        QVERIFY(manager.deleteItemByFileId("f'"));
        QVERIFY(manager.getCacheItems("f'", rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(manager.getCacheItems("f", rows));
        QCOMPARE(rows.size(), 1);
    }

    // --- opened-file rows ---

    void openedRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("fileId");
        // Each case leaves one of the three key fields empty.
        QTest::newRow("no id") << "" << "u" << "f";
        QTest::newRow("no user") << "i" << "" << "f";
        QTest::newRow("no file") << "i" << "u" << "";
    }
    void openedRefusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, userId);
        QFETCH(QString, fileId);
        OpenedFileItemDBManager manager({}, databaseFile());
        QVERIFY(!manager.insert(openedItem(id, userId, fileId, 1)));
        // No last error: the insert is refused before it reaches the database.
        QVERIFY(!manager.getLastError().isValid());
        // No table was made: a well-formed query now fails in the database.
        QList<MOpenedFileItem> rows;
        QVERIFY(!manager.queryByUserId("u", rows));
        QVERIFY(manager.getLastError().isValid());

        const MOpenedFileItem item = openedItem(id, userId, fileId, 1);
        rows = {item};
        // An empty user id returns false and leaves the list as it was, unlike the transfer reads
        // that empty it.
        QVERIFY(!manager.queryByUserId(QString(), rows));
        QCOMPARE(rows.size(), 1);
        // Each call below returns false here, where one key field is empty or the table does not
        // exist.
        QCOMPARE(manager.updateById(item), false);
        QVERIFY(!manager.deleteById(QString()));
        QVERIFY(!manager.deleteByFileIdAndUserId(fileId, userId));
        MOpenedFileItem out = openedItem("untouched", "u", "f", 5);
        // A failed read leaves the output item unchanged.
        QVERIFY(!manager.queryByFileIdAndUserId(fileId, userId, out));
        QCOMPARE(out.getId(), QStringLiteral("untouched"));
        QVERIFY(!manager.updateByFileIdAndUserId(item));
    }

    void openedRows()
    {
        OpenedFileItemDBManager manager({}, databaseFile());
        // A quote in the user id and a marker in the file id check that both are bound.
        QVERIFY(manager.insert(openedItem("early", "u'1", "f%2", 100)));
        QVERIFY(manager.insert(openedItem("late", "u'1", "f%2", 200)));
        QVERIFY(manager.insert(openedItem("other file", "u'1", "g", 300)));
        QVERIFY(manager.insert(openedItem("other user", "u2", "f%2", 400)));

        MOpenedFileItem out;
        // Two rows share this file and user; the one with the later modified time, "late" (200),
        // is returned.
        QVERIFY(manager.queryByFileIdAndUserId("f%2", "u'1", out));
        QCOMPARE(out.getId(), QStringLiteral("late"));
        QCOMPARE(out.getLocalPath(), QStringLiteral("/l/late"));
        QCOMPARE(out.getLastModifiedTime(), QDateTime::fromMSecsSinceEpoch(200));
        MOpenedFileItem untouched = openedItem("untouched", "x", "y", 1);
        // No match is still a success, and the output item is left unchanged.
        QVERIFY(manager.queryByFileIdAndUserId("none", "u'1", untouched));
        QCOMPARE(untouched.getId(), QStringLiteral("untouched"));

        QList<MOpenedFileItem> rows;
        QVERIFY(manager.queryByUserId("u'1", rows));
        // Newest modified time first: other file (300), late (200), early (100).
        QCOMPARE(ids(rows), (QStringList{"other file", "late", "early"}));

        // Every row of that user and file changes, ids included in nothing.
        MOpenedFileItem change = openedItem("ignored", "u'1", "f%2", 50);
        change.setWorkspaceId("ws2");
        change.setDigest("new digest");
        QVERIFY(manager.updateByFileIdAndUserId(change));
        QVERIFY(manager.queryByUserId("u'1", rows));
        // Both rows of f%2 also took the change's modified time, 50, so they now sort after other
        // file (300).
        QCOMPARE(ids(rows), (QStringList{"other file", "early", "late"}));
        // Position 1 is early and position 2 is late; both took the new digest and workspace, and
        // other file kept its own.
        QCOMPARE(rows.at(1).getDigest(), QStringLiteral("new digest"));
        QCOMPARE(rows.at(2).getWorkspaceId(), QStringLiteral("ws2"));
        QCOMPARE(rows.at(0).getDigest(), QStringLiteral("d-other file"));

        MOpenedFileItem moved = openedItem("early", "u3", "h", 10);
        // Updating by id moves "early" to user u3 and file h, so it is found there.
        QVERIFY(manager.updateById(moved));
        QVERIFY(manager.queryByFileIdAndUserId("h", "u3", out));
        QCOMPARE(out.getId(), QStringLiteral("early"));

        // Only "late" still belongs to f%2 and u'1, so it is the one deleted; "other user" under
        // u2 stays until it is deleted by id.
        QVERIFY(manager.deleteByFileIdAndUserId("f%2", "u'1"));
        QVERIFY(manager.queryByUserId("u'1", rows));
        QCOMPARE(ids(rows), QStringList{"other file"});
        QVERIFY(manager.queryByUserId("u2", rows));
        QCOMPARE(ids(rows), QStringList{"other user"});
        QVERIFY(manager.deleteById("other user"));
        QVERIFY(manager.queryByUserId("u2", rows));
        QVERIFY(rows.isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

TRV_TEST_MAIN(StoreTest)
#include "tst_store.moc"
