// The file list model and its column list: order, cell texts and roles, edits turned into
// requests, editability, columns, and finding rows by file and by id.

#include "AFilePrivilegeHelper.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileModelColumnList.h"
#include "MFile.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QIcon>
#include <QSignalSpy>

#include <ctime>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVStudio::AFileItemModel;
using TRVStudio::AFileModelColumn;
using TRVStudio::AFileModelColumnList;
using TRVStudio::AFilePrivilegeHelper;
using MFileShared = QSharedPointer<MFile>;
using StringMap = QMap<QString, QString>;

// Registers Qt::SortOrder as a metatype so it can be a QTest data column and be read back with
// QFETCH in order().
Q_DECLARE_METATYPE(Qt::SortOrder)

namespace {

// The id is "id-" plus the name, so two files made with the same name share an id, which
// rowsAreFoundByTheFileObject relies on. The default privileges include "update", so a file's name
// cell counts as editable unless a test passes its own list.
MFileShared makeFile(const QString& name, qint64 size, bool folder = false,
                     const QStringList& privileges = {"view", "download", "update", "delete"})
{
    MFileShared file = MFileShared::create();
    file->setFileName(name);
    file->setId(QStringLiteral("id-") + name);
    file->setSize(size);
    file->setIsFolder(folder);
    file->setPrivileges(privileges);
    return file;
}

// Reads the display text of column 0 row by row, which gives the visible order after a sort or an
// update.
QStringList namesInOrder(const AFileItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

// Each key becomes an Attribute column after the four default columns. For example, two keys give
// columnCount 6, with the first key at column 4.
AFileModelColumnList withAttributes(const QStringList& keys)
{
    AFileModelColumnList columns;
    for (const QString& key : keys)
        columns.appendColumn(AFileModelColumn::Attribute, key);
    return columns;
}

} // namespace

class TestFileModel : public QObject
{
    Q_OBJECT
public:
    // Forcing TZ to UTC and calling tzset makes a time built in UTC show with the same clock text,
    // such as 03:04:05. The StringMap registration lets QSignalSpy record the map argument of
    // requestUpdateFileAttributes and read it back with value<StringMap>().
    TestFileModel()
    {
        // Dates are shown in local time.
        qputenv("TZ", "UTC");
        tzset();
        qRegisterMetaType<StringMap>();
    }

private:
    // Every model of a test is watched by Qt's own checker, reporting through QtTest.
    std::unique_ptr<AFileItemModel> newModel(AFilePrivilegeHelper* helper = nullptr)
    {
        // The tester is parented to the model, so it is destroyed with the model. Any
        // inconsistency it sees while rows are inserted, removed or sorted fails the running test.
        std::unique_ptr<AFileItemModel> model(new AFileItemModel(helper));
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model.get());
        return model;
    }

    QList<MFileShared> mixedFiles()
    {
        QList<MFileShared> files{makeFile("c.txt", 1536), makeFile("beta", 0, true), makeFile("a.dwg", 0),
                                 makeFile("b.png", 1048576), makeFile("alpha", 0, true), makeFile("d.txt", 1023)};
        // Update times that order the files differently from their names.
        const qint64 base = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
        // Minutes after the base time, in the same order as the files above: c.txt 5, beta 40,
        // a.dwg 30, b.png 10, alpha 20, d.txt 1.
        const int minutes[] = {5, 40, 30, 10, 20, 1};
        for (int i = 0; i < files.size(); ++i)
            files[i]->setUpdateTime(base + minutes[i] * 60000LL);
        return files;
    }

private slots:
    // Column 0 is the name, 2 the size and 3 the date. In every expected list the folders form one
    // block, first in ascending order and last in descending. In the date row, files go by update
    // time (d.txt at 08:01, c.txt at 08:05, b.png at 08:10, a.dwg at 08:30) after the two folders.
    void order_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name ascending") << 0 << Qt::AscendingOrder
                                        << QStringList{"alpha", "beta", "a.dwg", "b.png", "c.txt", "d.txt"};
        QTest::newRow("name descending") << 0 << Qt::DescendingOrder
                                         << QStringList{"d.txt", "c.txt", "b.png", "a.dwg", "beta", "alpha"};
        QTest::newRow("size ascending: folders by name, files by size")
            << 2 << Qt::AscendingOrder << QStringList{"alpha", "beta", "a.dwg", "d.txt", "c.txt", "b.png"};
        QTest::newRow("size descending: files by decreasing size, folders by reverse name")
            << 2 << Qt::DescendingOrder << QStringList{"b.png", "c.txt", "d.txt", "a.dwg", "beta", "alpha"};
        QTest::newRow("date ascending, by the text") << 3 << Qt::AscendingOrder
                                                     << QStringList{"alpha", "beta", "d.txt", "c.txt", "b.png", "a.dwg"};
    }

    // After sorting, the model must report the same column, and the same order as an int.
    void order()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, expected);
        auto model = newModel();
        const QList<MFileShared> files = mixedFiles();
        model->setFiles("ws", files);
        model->sort(column, order);
        QCOMPARE(namesInOrder(*model), expected);
        QCOMPARE(model->getSortColumn(), column);
        QCOMPARE(model->getSortOrder(), int(order));

        // A refill keeps the order the user chose.
        model->setFiles("ws", files);
        QCOMPARE(namesInOrder(*model), expected);
    }

    // The sort is set on column 4, which exists only while the "author" column is present.
    // Resetting to the default four columns makes that column vanish, so the sort column drops to
    // 0 and the descending order stays. The result is the reversed name order.
    void sortColumnBeyondColumnsFallsBackToName()
    {
        auto model = newModel();
        const QList<MFileShared> files = mixedFiles();
        model->setColumnsAndFiles("ws", withAttributes({"author"}), files);
        model->sort(4, Qt::DescendingOrder);
        model->setColumnsAndFiles("ws", AFileModelColumnList(), files);
        QCOMPARE(model->getSortColumn(), 0);
        QCOMPARE(namesInOrder(*model), (QStringList{"d.txt", "c.txt", "b.png", "a.dwg", "beta", "alpha"}));
    }

    // Zero bytes shows "-". Below 1024 bytes the count is shown with "B". From 1024 up, two
    // decimals with K, M or G are shown; for example, 1536 / 1024 = 1.5 gives "1.50K".
    void sizeCell_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "-";
        QTest::newRow("1023") << qint64(1023) << "1023B";
        QTest::newRow("1024") << qint64(1024) << "1.00K";
        QTest::newRow("1536") << qint64(1536) << "1.50K";
        QTest::newRow("1048576") << qint64(1048576) << "1.00M";
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5.00G";
    }

    // Only column 2 is looked at: its display text doubles as its tool tip, while UserRole + 1
    // carries the raw byte count.
    void sizeCell()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        auto model = newModel();
        const MFileShared file = makeFile("f.bin", bytes);
        model->setFiles("ws", {file});
        const QModelIndex size = model->index(0, 2);
        QCOMPARE(size.data().toString(), text);
        QCOMPARE(size.data(Qt::UserRole + 1).toLongLong(), bytes);
        QCOMPARE(size.data(Qt::ToolTipRole).toString(), text);
    }

    // With two attribute keys the row has six cells: name, creator account name, size, date, then
    // one per key. A key the file lacks, here "missing", shows as an empty string.
    void cellsOfARow()
    {
        TRVModel::MUserBrief creator;
        creator.setAccountName("alice");
        const MFileShared file = makeFile("plan.dwg", 2048);
        file->setCreator(creator);
        file->setUpdateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch());
        file->setAttributes({{"author", "bob"}, {"Stage", "draft"}});

        auto model = newModel();
        model->setColumnsAndFiles("ws-1", withAttributes({"author", "missing"}), {file});
        QCOMPARE(model->getWorkspaceId(), QString("ws-1"));
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("文件名"));
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QString("author"));

        QCOMPARE(model->index(0, 0).data().toString(), QString("plan.dwg"));
        // On the name column, UserRole + 1 holds a weak reference to the row's file and UserRole +
        // 2 an icon, alongside the decoration icon.
        QCOMPARE(model->index(0, 0).data(Qt::UserRole + 1).value<MWeakFile>().toStrongRef(), file);
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model->index(0, 0).data(Qt::UserRole + 2).value<QIcon>().isNull());
        QCOMPARE(model->index(0, 1).data().toString(), QString("alice"));
        QCOMPARE(model->index(0, 3).data().toString(), QString("2026-01-02 03:04:05"));
        QCOMPARE(model->index(0, 3).data(Qt::UserRole + 1).toDateTime(),
                 QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(model->index(0, 4).data().toString(), QString("bob"));
        QCOMPARE(model->index(0, 5).data().toString(), QString());
        // In this row the flags report no column past the name as editable, including the
        // attribute columns.
        for (int column = 1; column < 6; ++column)
            QVERIFY2(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable), qPrintable(QString::number(column)));

        // Every cell leads to the row's file, also those holding other data in its role.
        for (int column = 0; column < 6; ++column)
            QCOMPARE(model->getFile(model->index(0, column)).toStrongRef(), file);
        // An invalid index yields a null weak reference rather than some row's file.
        QVERIFY(model->getFile(QModelIndex()).isNull());
    }

    // requestRenameFile carries the index, the old name and the new name.
    // requestUpdateFileAttributes carries a map as its second argument.
    void committedEdits()
    {
        const MFileShared file = makeFile("plan.dwg", 10);
        file->setAttributes({{"author", "bob"}});
        auto model = newModel();
        model->setColumnsAndFiles("ws", withAttributes({"author"}), {file});
        QSignalSpy renames(model.get(), &AFileItemModel::requestRenameFile);
        QSignalSpy attributes(model.get(), &AFileItemModel::requestUpdateFileAttributes);

        // The unchanged name is still asked for.
        QVERIFY(model->setData(model->index(0, 0), "plan.dwg", Qt::EditRole));
        QCOMPARE(renames.count(), 1);
        QCOMPARE(renames.at(0).at(1).toString(), QString("plan.dwg"));
        QCOMPARE(renames.at(0).at(2).toString(), QString("plan.dwg"));
        QVERIFY(model->setData(model->index(0, 0), "site.dwg", Qt::EditRole));
        QCOMPARE(renames.count(), 2);
        QCOMPARE(renames.at(1).at(0).value<QModelIndex>(), model->index(0, 0));
        QCOMPARE(renames.at(1).at(1).toString(), QString("plan.dwg"));
        QCOMPARE(renames.at(1).at(2).toString(), QString("site.dwg"));
        // The model shows the new name right after asking for the rename, without waiting for an
        // answer.
        QCOMPARE(model->index(0, 0).data().toString(), QString("site.dwg"));

        // An unchanged attribute asks nothing, a changed one asks for that one key.
        QVERIFY(model->setData(model->index(0, 4), "bob", Qt::EditRole));
        QCOMPARE(attributes.count(), 0);
        QVERIFY(model->setData(model->index(0, 4), "carol", Qt::EditRole));
        QCOMPARE(attributes.count(), 1);
        // Only the changed key goes into the map, not every attribute of the file.
        QCOMPARE(attributes.at(0).at(1).value<StringMap>(), (StringMap{{"author", "carol"}}));
        QCOMPARE(model->index(0, 4).data().toString(), QString("carol"));

        // Other columns and roles only store.
        QVERIFY(model->setData(model->index(0, 1), "x", Qt::EditRole));
        QVERIFY(model->setData(model->index(0, 0), "y", Qt::ToolTipRole));
        QCOMPARE(renames.count(), 2);
        QCOMPARE(attributes.count(), 1);
    }

    // The rows labelled as a local folder have an empty privilege list and are editable. Once
    // privileges are set, "update" decides. A plain file is editable only with "update".
    void nameEditability_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("privileges");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("privilegesAfter");
        QTest::addColumn<bool>("editableAfter");
        QTest::newRow("local folder, then without update") << true << QStringList() << true
                                                           << QStringList{"view"} << false;
        QTest::newRow("local folder, then with update") << true << QStringList() << true
                                                        << QStringList{"update"} << true;
        QTest::newRow("file without privileges") << false << QStringList() << false << QStringList() << false;
        QTest::newRow("file with update") << false << QStringList{"update"} << true << QStringList{"view"} << false;
        QTest::newRow("folder without update") << true << QStringList{"view"} << false << QStringList() << false;
    }

    // The same file object is changed and passed to updateFile. Both the flags and the name text
    // must follow the new state.
    void nameEditability()
    {
        QFETCH(bool, folder);
        QFETCH(QStringList, privileges);
        QFETCH(bool, editable);
        QFETCH(QStringList, privilegesAfter);
        QFETCH(bool, editableAfter);
        const MFileShared file = makeFile("new", 0, folder, privileges);
        auto model = newModel();
        model->setFiles("ws", {file});
        QCOMPARE(bool(model->flags(model->index(0, 0)) & Qt::ItemIsEditable), editable);
        file->setPrivileges(privilegesAfter);
        file->setFileName("renamed");
        model->updateFile(file, false);
        QCOMPARE(bool(model->flags(model->index(0, 0)) & Qt::ItemIsEditable), editableAfter);
        QCOMPARE(model->index(0, 0).data().toString(), QString("renamed"));
    }

    // Sorted by size ascending, the rows are alpha, beta, a.dwg (0), d.txt, c.txt, b.png.
    void updateRefreshesCellsAndResorts()
    {
        auto model = newModel();
        const QList<MFileShared> files = mixedFiles();
        model->setFiles("ws", files);
        model->sort(2, Qt::AscendingOrder);
        const MFileShared small = files.at(2); // a.dwg, 0 bytes
        small->setSize(4 * 1048576);
        // With false the row stays at position 2 while its size text is refreshed to "4.00M".
        model->updateFile(small, false);
        QCOMPARE(namesInOrder(*model).at(2), QString("a.dwg"));
        QCOMPARE(model->indexOfFile(small).siblingAtColumn(2).data().toString(), QString("4.00M"));
        // With true the rows are sorted again: a.dwg at 4194304 bytes now exceeds b.png at
        // 1048576, so it moves to the end.
        model->updateFiles({small, files.at(0)}, true);
        QCOMPARE(namesInOrder(*model), (QStringList{"alpha", "beta", "d.txt", "c.txt", "b.png", "a.dwg"}));

        // A file without a row changes no row; a dead one nothing at all.
        const int rows = model->rowCount();
        model->updateFile(makeFile("elsewhere", 1), true);
        model->updateFile(MWeakFile(), true);
        QCOMPARE(model->rowCount(), rows);
    }

    // indexOfFile matches the file object itself. indexOfFileId returns the first row with that
    // id, so the twin is reachable only through its object.
    void rowsAreFoundByTheFileObject()
    {
        auto model = newModel();
        const MFileShared first = makeFile("same", 1);
        const MFileShared twin = makeFile("same", 2); // the same id, another object
        const MFileShared noId = makeFile("noid", 3);
        noId->setId(QString());
        model->setFiles("ws", {first, twin, noId});
        QCOMPARE(model->rowCount(), 3);

        QCOMPARE(model->getFile(model->indexOfFile(twin)).toStrongRef(), twin);
        // An empty id matches no row, even though the row for noId has an empty id.
        QVERIFY(!model->indexOfFileId(QString()).isValid());
        QCOMPARE(model->getFile(model->indexOfFileId("id-same")).toStrongRef(), first);
        QVERIFY(!model->indexOfFileId("id-none").isValid());

        // Only the twin's row goes; first, with the same id, keeps its row.
        model->removeFile(twin);
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(model->indexOfFile(first).isValid());
        QVERIFY(!model->indexOfFile(twin).isValid());

        // A file that is gone gets no row and matches none.
        MWeakFile gone;
        {
            const MFileShared temporary = makeFile("temp", 1);
            gone = temporary;
        }
        // The weak reference has expired by now, so neither appending nor inserting adds a row.
        model->appendFile(gone);
        model->insertFile(0, gone);
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(!model->indexOfFile(gone).isValid());

        // The inserted row lands at position 0.
        model->insertFile(0, twin);
        QCOMPARE(namesInOrder(*model).first(), QString("same"));
        QCOMPARE(model->getFile(model->index(0, 0)).toStrongRef(), twin);
        // getFiles skips the invalid index. With the twin and noId removed, only first is left.
        model->removeFiles({twin, noId});
        QCOMPARE(model->getFiles({model->index(0, 0), QModelIndex()}), QList<MWeakFile>{first});
    }

    // The helper gives answers for any column of a row, here the size cell. With only "view" and
    // "download", downloading, previewing and sharing are allowed and deleting is not.
    void privilegeQuestions()
    {
        AFilePrivilegeHelper helper;
        const MFileShared file = makeFile("f.txt", 1, false, {"view", "download"});
        auto with = newModel(&helper);
        with->setFiles("ws", {file});
        const QModelIndex cell = with->index(0, 2);
        QVERIFY(with->canDownload(cell));
        QVERIFY(with->canPreview(cell));
        QVERIFY(with->canShare(cell));
        QVERIFY(!with->canDelete(cell));
        QVERIFY(!with->canDownload(QModelIndex()));

        auto without = newModel();
        without->setFiles("ws", {file});
        // A model built without a helper answers false even for a file whose privileges would
        // allow the action.
        QVERIFY(!without->canDownload(without->index(0, 0)));
        QVERIFY(!without->canPreview(without->index(0, 0)));
    }

    // columnCountChanged fires only when the number of columns changes. Swapping two attribute
    // columns for two others keeps the count at 6, so no signal is sent, yet the header of column
    // 5 still changes. setColumnList alone also sends the signal when the count changes.
    void columnCountChangesAreAnnounced()
    {
        auto model = newModel();
        const QList<MFileShared> files = mixedFiles();
        QSignalSpy changes(model.get(), &AFileItemModel::columnCountChanged);
        model->setColumnsAndFiles("ws", withAttributes({"a", "b"}), files);
        QCOMPARE(changes.count(), 1);
        changes.clear();
        model->setColumnsAndFiles("ws", withAttributes({"c", "d"}), files);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("d"));
        model->setColumnsAndFiles("ws", AFileModelColumnList(), files);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model->columnCount(), 4);
        model->setColumnList(withAttributes({"e"}));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(model->getColumnList().getColumnName(4), QString("e"));
    }

    // After clear, a plain setFiles brings back the four default columns with their headers.
    void refillAfterACompleteClear()
    {
        auto model = newModel();
        model->setFiles("ws", mixedFiles());
        model->clear();
        model->setFiles("ws", {makeFile("x", 1)});
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("日期"));
    }

    // A default list holds the four built-in columns. The Empty tag builds a list with none.
    void columnList()
    {
        AFileModelColumnList columns;
        QCOMPARE(columns.getColumnNames(), (QStringList{"文件名", "操作人", "大小", "日期"}));
        QVERIFY(!columns.hasAttributeColumn());
        QCOMPARE(AFileModelColumnList(AFileModelColumnList::Empty()).count(), 0);

        // Both -1 and count() are out of range. They give type 5, an empty name, and no match for
        // any type check.
        for (int outside : {-1, columns.count()}) {
            QCOMPARE(columns.getColumnType(outside), 5);
            QCOMPARE(columns.getColumnName(outside), QString());
            QVERIFY(!columns.isColumnType(outside, AFileModelColumn::Name));
        }

        columns.appendColumn(AFileModelColumn::Attribute, "author");
        columns.appendColumn(AFileModelColumn::Attribute, QString());
        QVERIFY(columns.hasAttributeColumn());
        // Attribute keys match regardless of letter case: "AUTHOR" finds "author" at 4. An empty
        // key finds nothing, even though an attribute column with an empty key was appended at 5.
        QCOMPARE(columns.indexOfColumn(AFileModelColumn::Attribute, "AUTHOR"), 4);
        QCOMPARE(columns.indexOfColumn(AFileModelColumn::Name, "author"), -1);
        QCOMPARE(columns.indexOfColumn(AFileModelColumn::Attribute, QString()), -1);

        // A copy is its own list.
        AFileModelColumnList copy = columns;
        copy.insertColumn(AFileModelColumn::Attribute, "first", 0);
        // An insert position past the end puts the column last.
        copy.insertColumn(AFileModelColumn::Attribute, "last", 99);
        QCOMPARE(copy.getColumnName(0), QString("first"));
        QCOMPARE(copy.getColumnName(copy.count() - 1), QString("last"));
        // The original still has 4 default plus 2 attribute columns and its own first name: the
        // inserts on the copy left it alone.
        QCOMPARE(columns.count(), 6);
        QCOMPARE(columns.getColumnName(0), QString("文件名"));
    }
};

TRV_TEST_MAIN(TestFileModel)
#include "tst_filemodel.moc"
