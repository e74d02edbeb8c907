// Writes transfer rows to a fresh store in a private temporary folder and prints rows
// per second for each way of writing them:
//   bench_store [rows=10000] [batch=500]
// The sqlite3 command-line tool, when installed, runs the same insert and update
// statements (values written as literals) in one transaction each.

#include <TransferItemDBManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using Brevik::Pav::TRVCommon::TransferItemDBManager;
using Brevik::Pav::TRVModel::MFileTransferItem;

namespace {

// Makes the store's protected members public through using declarations. The benchmark can then
// create the table, read the statement formats and fill value maps itself.
class BenchManager : public TransferItemDBManager
{
public:
    using TransferItemDBManager::TransferItemDBManager;
    using TransferItemDBManager::createTableIfNotExist;
    using TransferItemDBManager::DML_INSERT_ITEM_FORMAT;
    using TransferItemDBManager::DML_UPDATE_ITEM_FORMAT;
    using TransferItemDBManager::getItemUpdateValues;
    using TransferItemDBManager::getItemValues;
};

// Row i gets unique ids from the index, a size of 1 MiB + i bytes, and alternating download and
// upload. Its creation and update times are i ms after the start.
QList<MFileTransferItem> makeRows(int count)
{
    QList<MFileTransferItem> rows;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        MFileTransferItem item;
        item.setId(QStringLiteral("{bench-%1}").arg(i));
        item.setUserId(QStringLiteral("1001"));
        item.setWorkspaceId(QStringLiteral("ws-1"));
        item.setFileId(QStringLiteral("file-%1").arg(i));
        item.setRemotePath(QStringLiteral("/projects/site plan/drawing-%1.dwg").arg(i));
        item.setRemoteParentPath(QStringLiteral("/projects/site plan"));
        item.setLocalPath(QStringLiteral("/home/user/Downloads/drawing-%1.dwg").arg(i));
        item.setSize(1048576 + i);
        item.setIsDownload(i % 2 == 0);
        item.setCreateTime(QDateTime::fromMSecsSinceEpoch(now + i));
        item.setUpdateTime(QDateTime::fromMSecsSinceEpoch(now + i));
        rows.append(item);
    }
    return rows;
}

// Marks each row finished with all bytes done and moves its update time 60 seconds on, so the
// update pass writes values that differ from the inserted ones.
void advance(QList<MFileTransferItem>& rows)
{
    for (MFileTransferItem& item : rows) {
        item.setBytesCompleted(item.getSize());
        item.setStatus(MFileTransferItem::StatusFinished);
        item.setUpdateTime(item.getUpdateTime().addSecs(60));
    }
}

// Returns pointers into rows, valid only while that list is not resized. The last batch is
// clipped: 10000 rows in batches of 3000 give 1000 pointers from 9000.
QList<MFileTransferItem*> pointers(QList<MFileTransferItem>& rows, int from, int count)
{
    QList<MFileTransferItem*> result;
    for (int i = from; i < from + count && i < rows.size(); ++i)
        result.append(&rows[i]);
    return result;
}

// Throughput is rows / seconds. A zero elapsed time prints 0 instead of dividing by zero.
void report(const char* what, int rows, qint64 nanoseconds)
{
    const double seconds = nanoseconds / 1e9;
    std::printf("%-44s %7d rows %9.3f s %12.0f rows/s\n", what, rows, seconds, seconds > 0 ? rows / seconds : 0.0);
    std::fflush(stdout);
}

// The statement with every placeholder replaced by its value as an SQL literal.
QString literalStatement(const QString& format, const QMap<QString, QVariant>& values)
{
    // A placeholder is a colon followed by lowercase letters and underscores. The expression is
    // compiled once and reused by every call.
    static const QRegularExpression placeholder(QStringLiteral(":[a-z_]+"));
    QString result;
    int last = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous placeholder and this one unchanged.
        result += format.midRef(last, match.capturedStart() - last);
        // A placeholder missing from the map yields an invalid variant. That falls to the numeric
        // branch and is written as 0.
        const QVariant value = values.value(match.captured());
        // Strings become quoted literals with single quotes doubled, so O'Neil becomes 'O''Neil'.
        // Every other type is written as the integer from toLongLong.
        if (value.type() == QVariant::String)
            result += QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
                      + QLatin1Char('\'');
        else
            result += QString::number(value.toLongLong());
        last = match.capturedEnd();
    }
    result += format.midRef(last);
    return result;
}

// The script is fed on standard input. -bail stops the tool at the first failing statement. The
// time includes starting the process, and success needs a normal exit with code 0.
bool runSqliteScript(const QString& program, const QString& database, const QString& script, qint64& nanoseconds)
{
    QProcess process;
    process.setStandardInputFile(script);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    nanoseconds = timer.nsecsElapsed();
    if (!ok)
        std::fprintf(stderr, "sqlite3 failed: %s\n", process.readAllStandardError().constData());
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int batch = args.size() > 2 ? args.at(2).toInt() : 500;
    // Zero, negative or non-numeric counts print the usage line and return 2.
    if (count <= 0 || batch <= 0) {
        std::fprintf(stderr, "usage: bench_store [rows] [batch]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QElapsedTimer timer;
    bool ok = true;

    {
        // One database file per way of writing, so no pass starts with another's rows.
        BenchManager manager({}, dir.filePath(QStringLiteral("single.db")));
        QList<MFileTransferItem> rows = makeRows(count);
        timer.start();
        for (const MFileTransferItem& item : qAsConst(rows))
            ok = manager.insertItem(item) && ok;
        report("store: insert, one call per row", count, timer.nsecsElapsed());
        // The same rows, now finished, are updated in place through one call per row.
        advance(rows);
        timer.start();
        for (const MFileTransferItem& item : qAsConst(rows))
            ok = manager.updateItem(item) && ok;
        report("store: update, one call per row", count, timer.nsecsElapsed());
    }

    // Two passes: batches of the given size, then all rows in a single call. 10000 rows in batches
    // of 500 make 20 calls each for insert and update.
    for (const int size : {batch, count}) {
        BenchManager manager({}, dir.filePath(QStringLiteral("batch-%1.db").arg(size)));
        QList<MFileTransferItem> rows = makeRows(count);
        const QByteArray insertLabel = QStringLiteral("store: insert, batches of %1").arg(size).toUtf8();
        const QByteArray updateLabel = QStringLiteral("store: update, batches of %1").arg(size).toUtf8();
        timer.start();
        for (int from = 0; from < count; from += size)
            ok = manager.insertItems(pointers(rows, from, size)) && ok;
        report(insertLabel.constData(), count, timer.nsecsElapsed());
        advance(rows);
        timer.start();
        for (int from = 0; from < count; from += size)
            ok = manager.updateItems(pointers(rows, from, size)) && ok;
        report(updateLabel.constData(), count, timer.nsecsElapsed());
    }

    // The tool is looked up on the executable search path. Without it, only its rows are left out.
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        std::printf("sqlite3 command-line tool not found; its figures are left out\n");
    } else {
        const QString database = dir.filePath(QStringLiteral("cli.db"));
        // The store creates the table here, so the command-line tool runs against the same schema
        // the store uses.
        BenchManager manager({}, database);
        ok = manager.createTableIfNotExist() && ok;
        QList<MFileTransferItem> rows = makeRows(count);
        // Writes a script of BEGIN, one literal statement per row and COMMIT, using the store's
        // own value map for inserts or updates. The value map is reused from row to row. It
        // returns an empty name when the file cannot be opened.
        auto writeScript = [&](const QString& name, const QString& format, bool update) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
                return QString();
            QTextStream out(&file);
            out.setCodec("UTF-8");
            out << "BEGIN;\n";
            QMap<QString, QVariant> values;
            for (const MFileTransferItem& item : qAsConst(rows)) {
                if (update)
                    manager.getItemUpdateValues(item, values);
                else
                    manager.getItemValues(item, values);
                out << literalStatement(format, values) << ";\n";
            }
            out << "COMMIT;\n";
            return file.fileName();
        };
        // The table name fills the %1 of the store's statement format.
        const QString insertScript = writeScript(QStringLiteral("insert.sql"),
                                                 BenchManager::DML_INSERT_ITEM_FORMAT.arg(manager.getTableName()), false);
        // Advancing between the two scripts gives the update script the finished state. Both
        // scripts are written before either run, so writing them is not timed.
        advance(rows);
        const QString updateScript = writeScript(QStringLiteral("update.sql"),
                                                 BenchManager::DML_UPDATE_ITEM_FORMAT.arg(manager.getTableName()), true);
        qint64 ns = 0;
        // The insert script runs first, and the update script then changes the rows it inserted in
        // the same database.
        if (runSqliteScript(sqlite, database, insertScript, ns))
            report("sqlite3 CLI: insert, one transaction", count, ns);
        else
            ok = false;
        if (runSqliteScript(sqlite, database, updateScript, ns))
            report("sqlite3 CLI: update, one transaction", count, ns);
        else
            ok = false;
    }

    // Every figure is printed first. Any failed write then makes the exit code 1.
    if (!ok) {
        std::fprintf(stderr, "some writes failed\n");
        return 1;
    }
    return 0;
}
