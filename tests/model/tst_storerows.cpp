/*
 * Checks the plain row types for stored transfers, cached files and opened files, and the install
 * report. Each row type is filled through its setters and read back through a copy-constructed or
 * assigned copy. Transfer rows are also checked for their defaults and for how they take a file
 * name from a path. The install report is checked against its exact empty output. It is then
 * parsed back with QJsonDocument to compare each member, the member count and the member order.
 * Each slot builds its own objects, so no state passes between them.
 */
#include "MFileCacheItem.h"
#include "MFileTransferItem.h"
#include "MInstallInfo.h"
#include "MOpenedFileItem.h"
#include "TRVModel.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Brevik::Pav::TRVModel;

// QtTest runs the private slots in declaration order, and each _data slot feeds its rows to the
// slot of the same name without the suffix.
class TestStoreRows : public QObject
{
    Q_OBJECT

private slots:
    void newTransferItemIsQueuedAndEmpty();
    void transferItemCopiesEveryField();
    void transferItemFileNames_data();
    void transferItemFileNames();
    void cacheAndOpenedItemsCopy();
    void emptyInstallReport();
    void installReportEscapesValues_data();
    void installReportEscapesValues();
};

void TestStoreRows::newTransferItemIsQueuedAndEmpty()
{
    // A default-built row must read as queued, with zero counts, no direction, null times and
    // empty text.
    const MFileTransferItem item;
    QCOMPARE(item.getStatus(), MFileTransferItem::StatusQueued);
    // Pins StatusQueued to the integer 0 as well as by name, so reordering the status enumerators
    // fails here.
    QCOMPARE(int(item.getStatus()), 0);
    QCOMPARE(item.getSize(), qint64(0));
    QCOMPARE(item.getBytesCompleted(), qint64(0));
    QVERIFY(!item.getIsDownload());
    QVERIFY(item.getCreateTime().isNull());
    QVERIFY(item.getUpdateTime().isNull());
    QVERIFY(item.getId().isEmpty());
    QVERIFY(item.getErrorMessage().isEmpty());
}

void TestStoreRows::transferItemCopiesEveryField()
{
    MFileTransferItem item;
    item.setId(QStringLiteral("row"));
    item.setUserId(QStringLiteral("user"));
    item.setWorkspaceId(QStringLiteral("ws"));
    item.setFileId(QStringLiteral("file"));
    item.setRemotePath(QStringLiteral("a/b.txt"));
    item.setRemoteParentPath(QStringLiteral("a"));
    item.setLocalPath(QStringLiteral("/tmp/x/b.txt"));
    // 1234567890123 is far above the 32-bit range of about 2.1e9, so reading it back intact shows
    // size survives both copies as a full 64-bit value.
    item.setSize(1234567890123);
    item.setBytesCompleted(77);
    item.setIsDownload(true);
    // Distinct creation and update instants catch a copy that swaps the two times.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1000);
    const QDateTime updated = QDateTime::fromMSecsSinceEpoch(2000);
    item.setCreateTime(created);
    item.setUpdateTime(updated);
    // A non-default status is needed, since StatusQueued would pass even if status were not
    // copied.
    item.setStatus(MFileTransferItem::StatusInterrupted);
    item.setErrorCode(QStringLiteral("E1"));
    item.setErrorMessage(QStringLiteral("broken"));

    MFileTransferItem assigned;
    assigned = item;
    // Runs the same checks on a copy-constructed row and on an assigned one, so both copy paths
    // are covered by one list of comparisons.
    for (const MFileTransferItem& copy : {MFileTransferItem(item), assigned}) {
        QCOMPARE(copy.getId(), QStringLiteral("row"));
        QCOMPARE(copy.getUserId(), QStringLiteral("user"));
        QCOMPARE(copy.getWorkspaceId(), QStringLiteral("ws"));
        QCOMPARE(copy.getFileId(), QStringLiteral("file"));
        QCOMPARE(copy.getRemotePath(), QStringLiteral("a/b.txt"));
        QCOMPARE(copy.getRemoteParentPath(), QStringLiteral("a"));
        QCOMPARE(copy.getLocalPath(), QStringLiteral("/tmp/x/b.txt"));
        QCOMPARE(copy.getSize(), qint64(1234567890123));
        QCOMPARE(copy.getBytesCompleted(), qint64(77));
        QVERIFY(copy.getIsDownload());
        QCOMPARE(copy.getCreateTime(), created);
        QCOMPARE(copy.getUpdateTime(), updated);
        QCOMPARE(copy.getStatus(), MFileTransferItem::StatusInterrupted);
        QCOMPARE(copy.getErrorCode(), QStringLiteral("E1"));
        QCOMPARE(copy.getErrorMessage(), QStringLiteral("broken"));
    }
}

void TestStoreRows::transferItemFileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The name is the text after the last slash: "folder/sub/plan.dwg" gives "plan.dwg", a path
    // with no slash is its own name, and a trailing slash or an empty path gives an empty name.
    QTest::newRow("nested") << "folder/sub/plan.dwg" << "plan.dwg";
    QTest::newRow("bare name") << "plan.dwg" << "plan.dwg";
    QTest::newRow("trailing slash") << "folder/" << "";
    QTest::newRow("empty") << "" << "";
}

void TestStoreRows::transferItemFileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    MFileTransferItem item;
    // Both paths get the same text, so one row checks that local and remote names follow the same
    // rule.
    item.setLocalPath(path);
    item.setRemotePath(path);
    QCOMPARE(item.getLocalFileName(), name);
    QCOMPARE(item.getRemoteFileName(), name);
}

void TestStoreRows::cacheAndOpenedItemsCopy()
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(5000);
    MFileCacheItem cache;
    // A new cache row has a null cached time until one is set.
    QVERIFY(cache.getCachedTime().isNull());
    cache.setId(QStringLiteral("c"));
    cache.setFileId(QStringLiteral("f"));
    cache.setLocalDir(QStringLiteral("/cache/f"));
    cache.setLocalName(QStringLiteral("a.txt"));
    cache.setDigest(QStringLiteral("d"));
    cache.setCachedTime(when);
    // The cache row is checked through the copy constructor and the opened row below through
    // assignment.
    const MFileCacheItem cacheCopy(cache);
    QCOMPARE(cacheCopy.getId(), QStringLiteral("c"));
    QCOMPARE(cacheCopy.getFileId(), QStringLiteral("f"));
    QCOMPARE(cacheCopy.getLocalDir(), QStringLiteral("/cache/f"));
    QCOMPARE(cacheCopy.getLocalName(), QStringLiteral("a.txt"));
    QCOMPARE(cacheCopy.getDigest(), QStringLiteral("d"));
    QCOMPARE(cacheCopy.getCachedTime(), when);

    MOpenedFileItem opened;
    QVERIFY(opened.getLastModifiedTime().isNull());
    opened.setId(QStringLiteral("o"));
    opened.setUserId(QStringLiteral("u"));
    opened.setFileId(QStringLiteral("f"));
    opened.setWorkspaceId(QStringLiteral("w"));
    opened.setRemotePath(QStringLiteral("r/a.txt"));
    opened.setLocalPath(QStringLiteral("/l/a.txt"));
    opened.setDigest(QStringLiteral("d"));
    opened.setLastModifiedTime(when);
    MOpenedFileItem openedCopy;
    openedCopy = opened;
    QCOMPARE(openedCopy.getId(), QStringLiteral("o"));
    QCOMPARE(openedCopy.getUserId(), QStringLiteral("u"));
    QCOMPARE(openedCopy.getFileId(), QStringLiteral("f"));
    QCOMPARE(openedCopy.getWorkspaceId(), QStringLiteral("w"));
    QCOMPARE(openedCopy.getRemotePath(), QStringLiteral("r/a.txt"));
    QCOMPARE(openedCopy.getLocalPath(), QStringLiteral("/l/a.txt"));
    QCOMPARE(openedCopy.getDigest(), QStringLiteral("d"));
    QCOMPARE(openedCopy.getLastModifiedTime(), when);

    // Only checks that the model can be default-built, built const and assigned; there is no state
    // here to compare afterwards.
    TRVModel first;
    const TRVModel second;
    first = second;
}

void TestStoreRows::emptyInstallReport()
{
    const MInstallInfo info;
    // The client name is static, so it is the same for every report whether or not fields are set.
    QCOMPARE(MInstallInfo::getClientName(), QStringLiteral("TRVDesktop"));
    // With nothing set, each member is an empty string, and the output is compact, with no spaces,
    // in a fixed member order.
    QCOMPARE(info.toJsonString(),
             QStringLiteral("{\"hardware\":\"\",\"ip\":\"\",\"os\":\"\",\"channel\":\"\","
                            "\"clientName\":\"TRVDesktop\",\"clientVersion\":\"\"}"));
}

void TestStoreRows::installReportEscapesValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Intel i7";
    QTest::newRow("double quote") << "say \"hi\"";
    QTest::newRow("backslash") << "C:\\Windows";
    // Newline, tab and code point 1 must come out as JSON escapes, or the parse below fails.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01");
    QTest::newRow("non-ASCII") << QStringLiteral("统信 UOS");
    // This value tries to end the hardware string and add a second clientName member; escaping
    // must keep it inside the hardware value.
    QTest::newRow("injected member") << "x\",\"clientName\":\"evil";
}

void TestStoreRows::installReportEscapesValues()
{
    QFETCH(QString, value);
    MInstallInfo info;
    info.setHardware(value);
    // Each member gets its own suffix, so a report that writes one field into another member's
    // place fails the comparisons.
    info.setIp(value + QStringLiteral("-ip"));
    info.setOS(value + QStringLiteral("-os"));
    info.setChannel(value + QStringLiteral("-channel"));
    info.setClientVersion(value + QStringLiteral("-version"));

    const QString text = info.toJsonString();
    // The report adds no spaces of its own; a space may appear only when the value itself has one,
    // as in the "plain" and "non-ASCII" rows.
    QVERIFY(!text.contains(QLatin1Char(' ')) || value.contains(QLatin1Char(' ')));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject object = document.object();
    // Exactly six members: an injected member would either add a key or change clientName, and the
    // checks below catch the second case.
    QCOMPARE(object.size(), 6);
    QCOMPARE(object.value(QStringLiteral("hardware")).toString(), value);
    QCOMPARE(object.value(QStringLiteral("ip")).toString(), value + QStringLiteral("-ip"));
    QCOMPARE(object.value(QStringLiteral("os")).toString(), value + QStringLiteral("-os"));
    QCOMPARE(object.value(QStringLiteral("channel")).toString(), value + QStringLiteral("-channel"));
    QCOMPARE(object.value(QStringLiteral("clientName")).toString(), QStringLiteral("TRVDesktop"));
    QCOMPARE(object.value(QStringLiteral("clientVersion")).toString(), value + QStringLiteral("-version"));

    // Members keep their fixed order.
    const QStringList order{"\"hardware\":", "\"ip\":", "\"os\":", "\"channel\":", "\"clientName\":",
                            "\"clientVersion\":"};
    // Each key must be found after the previous one, because the search starts at last + 1.
    // Escaped quotes inside values cannot match these quoted key patterns.
    int last = -1;
    for (const QString& key : order) {
        const int at = text.indexOf(key, last + 1);
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
}

TRV_TEST_MAIN(TestStoreRows)
#include "tst_storerows.moc"
