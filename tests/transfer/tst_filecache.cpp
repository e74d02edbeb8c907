// The cache index: which local copy of a remote file may be used, and which records are
// dropped as stale.

#include "BFileCacheManager.h"
#include "TestMain.h"

#include <CacheItemDBManager.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Brevik::Pav;
using TRVController::BFileCacheManager;
using TRVModel::MFile;
using TRVModel::MFileCacheItem;

// Each test shares one temporary folder: initTestCase points XDG_DATA_HOME at its share folder
// before any cache manager is made, and the cached copies live under its files folder.
class FileCacheTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void buildCacheItemFormatsFolder();
    void staleRecordsDeleted_data();
    void staleRecordsDeleted();
    void choiceByFolderAndName_data();
    void choiceByFolderAndName();
    void moveAndRemoveByFolder();

private:
    QString makeFile(const QString& relative, const QByteArray& bytes, qint64 ageSeconds);
    QSharedPointer<MFile> remote(const QString& id, const QString& digest) const;
    int recordCount(const QString& fileId) const;

    QTemporaryDir mDir;
};

void FileCacheTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
}

void FileCacheTest::init()
{
    // Only the copies are removed between test functions and rows; whatever the index keeps under
    // the data home stays, so each row gives its file a distinct id.
    QDir(mDir.path() + QStringLiteral("/files")).removeRecursively();
}

// Returns an empty path when the file cannot be opened, takes fewer bytes than given or fails to
// flush; ageSeconds backdates the modification time, so 300 means five minutes ago.
QString FileCacheTest::makeFile(const QString& relative, const QByteArray& bytes, qint64 ageSeconds)
{
    const QString path = mDir.path() + QStringLiteral("/files/") + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    // Distinct modification times make "newest first" well defined. The bytes go out first:
    // written at close, they would give the file the time of the close.
    if (!file.flush())
        return QString();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    file.close();
    return path;
}

// Carries only the id and digest, which are all a lookup is given of the remote file here.
QSharedPointer<MFile> FileCacheTest::remote(const QString& id, const QString& digest) const
{
    auto file = QSharedPointer<MFile>::create();
    file->setId(id);
    file->setDigest(digest);
    return file;
}

// Asks the table through its own database manager, so it counts stored records rather than what a
// manager loaded earlier.
int FileCacheTest::recordCount(const QString& fileId) const
{
    QList<MFileCacheItem> items;
    TRVCommon::CacheItemDBManager().getCacheItems(fileId, items);
    return items.size();
}

// The path is handed over with backslashes, and the item is expected to hold it with forward
// slashes: the folder without a trailing slash, the name apart, the file's modification time and a
// brace-form id.
void FileCacheTest::buildCacheItemFormatsFolder()
{
    const QString path = makeFile(QStringLiteral("sub/a.txt"), "a", 10);
    QString written = path;
    written.replace(QLatin1Char('/'), QLatin1Char('\\'));
    MFileCacheItem item;
    BFileCacheManager::buildCacheItem(QStringLiteral("f1"), QStringLiteral("d1"), written, item);
    QCOMPARE(item.getLocalDir(), mDir.path() + QStringLiteral("/files/sub"));
    QCOMPARE(item.getLocalName(), QStringLiteral("a.txt"));
    QCOMPARE(item.getCachedTime(), QFileInfo(path).lastModified());
    QVERIFY(item.getId().startsWith(QLatin1Char('{')));
}

void FileCacheTest::staleRecordsDeleted_data()
{
    QTest::addColumn<QString>("change");
    // Lookups answered by the table, or by the copy of all records a backup run reads first.
    QTest::addColumn<bool>("loadedIndex");
    // Each change runs twice, once answered by the table and once by an index loaded before the
    // change.
    for (const bool loaded : { false, true }) {
        const char* how = loaded ? ", loaded index" : "";
        QTest::addRow("edited locally%s", how) << QStringLiteral("touch") << loaded;
        QTest::addRow("deleted locally%s", how) << QStringLiteral("delete") << loaded;
        QTest::addRow("remote digest changed%s", how) << QStringLiteral("digest") << loaded;
    }
}

void FileCacheTest::staleRecordsDeleted()
{
    QFETCH(QString, change);
    QFETCH(bool, loadedIndex);
    // For example "stale-digest-loaded": one id per row, since records outlive the rows.
    const QString fileId = QStringLiteral("stale-") + change + (loadedIndex ? QStringLiteral("-loaded") : QString());
    const QString path = makeFile(fileId + QStringLiteral("/s.txt"), "content", 100);
    // The record is written by another manager, so the loaded index, when asked for, already holds
    // it.
    BFileCacheManager writer;
    writer.addCacheItem(fileId, QStringLiteral("d1"), path);
    QCOMPARE(recordCount(fileId), 1);
    BFileCacheManager cache;
    if (loadedIndex)
        QVERIFY(cache.loadAllRecords());

    QString digest = QStringLiteral("d1");
    // Opening for append and setting the time to now moves the modification time 100 seconds past
    // the recorded cached time.
    if (change == QLatin1String("touch")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else {
        digest = QStringLiteral("d2");
    }
    MFileCacheItem out;
    // A failed lookup has to leave the out item as it was.
    out.setId(QStringLiteral("untouched"));
    QVERIFY(!cache.getCacheItem(remote(fileId, digest), out));
    QCOMPARE(out.getId(), QStringLiteral("untouched"));
    // The stale record is deleted from the table, not merely passed over.
    QCOMPARE(recordCount(fileId), 0);

    // A fresh copy of the file recorded afterwards is found again.
    const QString fresh = makeFile(fileId + QStringLiteral("/fresh.txt"), "fresh", 10);
    // Added through the same manager, so with a loaded index the lookup must see the new record
    // too.
    cache.addCacheItem(fileId, digest, fresh);
    QVERIFY(cache.getCacheItem(remote(fileId, digest), out));
    QCOMPARE(out.getLocalName(), QStringLiteral("fresh.txt"));
}

void FileCacheTest::choiceByFolderAndName_data()
{
    QTest::addColumn<QString>("localDir");
    QTest::addColumn<QString>("localName");
    QTest::addColumn<QString>("expected"); // relative path of the chosen copy
    QTest::addColumn<bool>("loadedIndex");
    // Copies, newest first: one/new.txt, two/b.txt, one/old.txt
    for (const bool loaded : { false, true }) {
        const char* how = loaded ? ", loaded index" : "";
        // With no folder given, the newest usable copy wins.
        QTest::addRow("no folder: newest%s", how) << QString() << QString() << QStringLiteral("one/new.txt") << loaded;
        QTest::addRow("second folder%s", how)
            << QStringLiteral("two") << QString() << QStringLiteral("two/b.txt") << loaded;
        QTest::addRow("folder, no name: newest there%s", how)
            << QStringLiteral("one") << QString() << QStringLiteral("one/new.txt") << loaded;
        QTest::addRow("folder and older name%s", how)
            << QStringLiteral("one") << QStringLiteral("old.txt") << QStringLiteral("one/old.txt") << loaded;
        // A name not found in the folder gives that folder's last copy in newest-first order, here
        // the oldest, old.txt.
        QTest::addRow("folder, unknown name: last there%s", how)
            << QStringLiteral("one") << QStringLiteral("zzz.txt") << QStringLiteral("one/old.txt") << loaded;
        // A folder holding no copy falls back to the newest one anywhere.
        QTest::addRow("folder without copies: newest%s", how)
            << QStringLiteral("three") << QString() << QStringLiteral("one/new.txt") << loaded;
    }
}

void FileCacheTest::choiceByFolderAndName()
{
    QFETCH(QString, localDir);
    QFETCH(QString, localName);
    QFETCH(QString, expected);
    QFETCH(bool, loadedIndex);
    // The data tag gives each row its own id, for example "choice-second folder".
    const QString fileId = QStringLiteral("choice-") + QString::fromLatin1(QTest::currentDataTag());
    BFileCacheManager writer;
    // Ages 300, 200 and 100 seconds give the newest-first order new.txt, b.txt, old.txt.
    writer.addCacheItem(fileId, QStringLiteral("d"), makeFile(QStringLiteral("one/old.txt"), "o", 300));
    writer.addCacheItem(fileId, QStringLiteral("d"), makeFile(QStringLiteral("two/b.txt"), "b", 200));
    writer.addCacheItem(fileId, QStringLiteral("d"), makeFile(QStringLiteral("one/new.txt"), "n", 100));
    // A stale copy is dropped while the usable ones stay.
    writer.addCacheItem(fileId, QStringLiteral("old-digest"), makeFile(QStringLiteral("one/stale.txt"), "s", 50));
    BFileCacheManager cache;
    if (loadedIndex)
        QVERIFY(cache.loadAllRecords());

    // An empty localDir asks for no folder; otherwise the folder is absolute and has no trailing
    // slash.
    const QString dir = localDir.isEmpty() ? QString() : mDir.path() + QStringLiteral("/files/") + localDir;
    MFileCacheItem out;
    QVERIFY(cache.getCacheItem(remote(fileId, QStringLiteral("d")), out, dir, localName));
    QCOMPARE(out.getLocalDir() + QLatin1Char('/') + out.getLocalName(),
             mDir.path() + QStringLiteral("/files/") + expected);
    // Three usable records remain: the stale one, newest of all at 50 seconds, is gone.
    QCOMPARE(recordCount(fileId), 3);
}

// The stored folder is moved and removed by prefixes given with a trailing slash, while lookups
// return it without one.
void FileCacheTest::moveAndRemoveByFolder()
{
    const QString fileId = QStringLiteral("moved");
    const QString path = makeFile(QStringLiteral("from/m.txt"), "m", 10);
    BFileCacheManager cache;
    cache.addCacheItem(fileId, QStringLiteral("d"), path);
    const QString from = mDir.path() + QStringLiteral("/files/from/");
    const QString to = mDir.path() + QStringLiteral("/files/to");
    QVERIFY(cache.updateCacheItemLocalDir(from, to + QLatin1Char('/')));
    // The record is moved before the folder itself, and the lookup after both finds the copy at
    // its new place.
    QVERIFY(QDir().rename(mDir.path() + QStringLiteral("/files/from"), to));
    MFileCacheItem out;
    QVERIFY(cache.getCacheItem(remote(fileId, QStringLiteral("d")), out));
    QCOMPARE(out.getLocalDir(), to);
    QVERIFY(cache.removeCacheItemByLocalDir(to + QLatin1Char('/')));
    QCOMPARE(recordCount(fileId), 0);
}

TRV_TEST_MAIN(FileCacheTest)
#include "tst_filecache.moc"
