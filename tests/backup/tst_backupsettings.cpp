// The backup settings value and the rule that turns service names into local paths.

#include "BBackupLocalPath.h"
#include "BFileBackupManager.h"
#include "TestMain.h"

using Brevik::Pav::TRVController::BBackupLocalPath;
using Brevik::Pav::TRVController::BFileBackupManager;

class BackupSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void settingsValue();
    void childPath_data();
    void childPath();
};

// The first four checks pin the defaults of a fresh manager: auto backup off, time 23:00, no
// workspace ids and no backup running. The setters follow, each checked through its getter.
void BackupSettingsTest::settingsValue()
{
    BFileBackupManager settings;
    QCOMPARE(settings.isAutoBackup(), false);
    QCOMPARE(settings.getAutoBackupTime(), QTime(23, 0));
    QVERIFY(settings.getWorkspaceIdsToBackup().isEmpty());
    QCOMPARE(settings.isBackuping(), false);

    settings.setBackupDir(QStringLiteral("C:\\Backups\\mine\\"));
    // The folder is read back with forward slashes and without its trailing separator:
    // "C:\\Backups\\mine\\" becomes "C:/Backups/mine".
    QCOMPARE(settings.getBackupDir(), QStringLiteral("C:/Backups/mine"));

    settings.setAutoBackupTime(QTime(7, 30));
    // A QTime of 25:00 is invalid, so the 07:30 set just before must still be held.
    settings.setAutoBackupTime(QTime(25, 0)); // invalid: ignored
    QCOMPARE(settings.getAutoBackupTime(), QTime(7, 30));

    // The empty id is dropped, and "w1" added a second time collapses into one entry, so the set
    // ends with exactly w1 and w2.
    settings.addWorkspaceIdToBackup(QString());
    settings.addWorkspaceIdToBackup(QStringLiteral("w1"));
    settings.addWorkspaceIdsToBackup({ QStringLiteral("w2"), QStringLiteral("w1") });
    QCOMPARE(settings.getWorkspaceIdsToBackup(), QSet<QString>({ QStringLiteral("w1"), QStringLiteral("w2") }));
    settings.removeWorkspaceIdToBackup(QStringLiteral("w1"));
    QCOMPARE(settings.getWorkspaceIdsToBackup(), QSet<QString>({ QStringLiteral("w2") }));

    // A copy is independent; init() resets only the schedule.
    settings.setAutoBackup(true);
    // The copy is taken before init(), so it keeps auto backup on and 07:30. init() resets both on
    // the original but leaves its one remaining workspace id.
    BFileBackupManager copy = settings;
    settings.init();
    QCOMPARE(settings.isAutoBackup(), false);
    QCOMPARE(settings.getAutoBackupTime(), QTime(23, 0));
    QCOMPARE(settings.getWorkspaceIdsToBackup().size(), 1);
    QCOMPARE(copy.isAutoBackup(), true);
    QCOMPARE(copy.getAutoBackupTime(), QTime(7, 30));
}

void BackupSettingsTest::childPath_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    // Each row checks childPath for one parent and name against the fixed root "/backup/ws".
    QTest::addColumn<QString>("expected"); // empty: refused

    const QString root = QStringLiteral("/backup/ws");
    QTest::newRow("plain") << root << QStringLiteral("a.txt") << QStringLiteral("/backup/ws/a.txt");
    QTest::newRow("nested") << root + QStringLiteral("/Docs") << QStringLiteral("b") << QStringLiteral("/backup/ws/Docs/b");
    QTest::newRow("unicode") << root << QString::fromUtf8("应用数据") << root + QString::fromUtf8("/应用数据");
    // Only the leading dots of a longer name are accepted; the rows refuse a name that is exactly
    // "." or "..", holds a separator of either kind or a NUL, is absolute or is empty.
    QTest::newRow("dots inside") << root << QStringLiteral("..hidden") << QStringLiteral("/backup/ws/..hidden");
    QTest::newRow("empty") << root << QString() << QString();
    QTest::newRow("dot") << root << QStringLiteral(".") << QString();
    QTest::newRow("dotdot") << root << QStringLiteral("..") << QString();
    QTest::newRow("slash") << root << QStringLiteral("a/b") << QString();
    QTest::newRow("climb") << root << QStringLiteral("../x") << QString();
    QTest::newRow("backslash") << root << QStringLiteral("..\\x") << QString();
    QTest::newRow("absolute") << root << QStringLiteral("/etc/passwd") << QString();
    QTest::newRow("nul") << root << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QString();
    // A parent that already left the folder gives nothing inside it.
    QTest::newRow("parent outside") << QStringLiteral("/backup/other") << QStringLiteral("a") << QString();
    // "/backup/ws2" begins with the text "/backup/ws" but is not inside it, so the containment
    // check has to compare whole path components and not a string prefix.
    QTest::newRow("parent is sibling prefix") << QStringLiteral("/backup/ws2") << QStringLiteral("a") << QString();
}

void BackupSettingsTest::childPath()
{
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QString reason;
    const QString path = BBackupLocalPath::childPath(QStringLiteral("/backup/ws"), parent, name, &reason);
    QCOMPARE(path, expected);
    // A reason is required exactly when the path is refused: an empty expected value needs a
    // non-empty reason, and a returned path needs the reason left empty.
    QCOMPARE(reason.isEmpty(), !expected.isEmpty());
}

TRV_TEST_MAIN(BackupSettingsTest)
#include "tst_backupsettings.moc"
