// The transfer queue and its workers against the local service: round trips, resumed
// downloads and the faults that must never end as a wrong file reported as good.

#include "WaitUntil.h"
#include "BFileCacheManager.h"
#include "BFileTransferManager.h"
#include "BFileTransferWorker.h"
#include "BLocalFileClaim.h"
#include "BTransferLanes.h"
#include "BTransferResumeRecord.h"
#include "KeptConnections.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <TransferItemDBManager.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include <sys/stat.h>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVController::BFileCacheManager;
using TRVController::BFileTransferManager;
using TRVController::BFileTransferWorker;
using TRVController::BLocalFileClaim;
using TRVController::BTransferResumeRecord;
using TRVModel::MFile;
using TRVModel::MFileTransferItem;

namespace {

// Exercises BFileTransferManager and its workers against a local service started once for the
// whole case: uploads, downloads, folders, resumed downloads, and the scripted service behaviours
// (delays, cut bodies, dropped connections, error statuses) that must end as a named failure and
// never as a wrong file marked finished. initTestCase points the XDG data and cache folders into a
// temporary directory and starts the service. init then clears scripted faults, the request log
// and the downloads folder before each test. Each test builds its own queue, uploads or downloads
// through it, and checks the local files, the requests the service logged, item statuses, signals
// and stored rows. cleanup restores the worker idle timeout and runs the deferred deletes the
// workers posted.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QByteArray patternBytes(int size, quint32 seed)
{
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed always yields the same bytes, so a test can recreate its expected contents;
    // different seeds give different files of the same size, e.g. seeds 14 and 99 at 64 KiB in
    // remoteChangedBetweenAttempts.
    QRandomGenerator generator(seed);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.generate() & 0xff);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as the marker text instead of as empty bytes, so it
    // cannot match an expected empty file such as the 0-byte row of roundTrip.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first so nested paths like "/sub 子/inner.txt" can be written; the
    // mkpath result is not checked, and a failure shows up when open fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when the file opened and every byte was written; a short write gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

constexpr int kWaitMs = 60000; // a guard against a hung test, not a timing assertion

template <typename Predicate>
bool waitUntil(Predicate predicate)
{
    // Returns whether the predicate held within kWaitMs, so callers wrap it in QVERIFY and a stuck
    // transfer fails the test instead of hanging it.
    return TrvTest::waitUntil(predicate, kWaitMs);
}

} // namespace

// QtTest runs the private slots in declaration order, calling init and cleanup around each one,
// and runs each test once per row of its matching _data slot; the fields hold state shared by
// every test.
class TransferQueueTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void downloadFolderAndTargetPaths();
    void uploadFolderBuildsRemoteTree();
    void uploadFolderSkipsLinksAndSpecialFiles();
    void unusableLocalNameRefused_data();
    void unusableLocalNameRefused();

    void resumeAfterDroppedConnection();
    void rangeAnsweredWithWholeFile();
    void errorStatusBodyNeverWritten();
    void remoteChangedBetweenAttempts_data();
    void remoteChangedBetweenAttempts();
    void failedRenameIsFailure();
    void silentTransferTimesOutAsFailure();
    void partialLongerThanFileNotResumed_data();
    void partialLongerThanFileNotResumed();
    void partialGrownByAnotherWriterDiscarded();

    void oneWriterPerLocalFile_data();
    void oneWriterPerLocalFile();
    void claimsCoverEverySpellingOfAFile_data();
    void claimsCoverEverySpellingOfAFile();

    void keptConnectionClosedBetweenItems_data();
    void keptConnectionClosedBetweenItems();
    void uploadOnDroppedConnectionFails();

    void failureNamesItsCause_data();
    void failureNamesItsCause();

    void uploadWithoutFileIdFails();
    void fiveWorkersSixthWaits();
    void statusSignalsFollowTheirDelayOnce();
    void laneOfEndingItemTakesNext_data();
    void laneOfEndingItemTakesNext();
    void retryRunningItemDoesNothing();
    void removeStopsWorkerAndDeletesPartial();
    void downloadAgainRightAfterRemove();
    void ownerChangeKeepsPartialAndInterruptsRow();
    void removedItemsLeaveThePendingWrites();
    void finishedRowsWrittenAsTheyEnded();
    void restartResumesInterruptedItems();

private:
    // Local source files for uploads live here, away from the download folder that init empties.
    QString localRoot() const { return mDir.path() + QStringLiteral("/local"); }
    QString downloadPath() const { return mDir.path() + QStringLiteral("/downloads"); }
    // Same path as downloadPath(); init deletes and recreates this folder before every test.
    QString download() const { return downloadPath(); }
    // Route prefix that faults are keyed on; adding a file id aims a fault at that file's content,
    // and the bare prefix is used for upload POSTs.
    QString contentPath() const { return QStringLiteral("/document/api/id/file/"); }
    // The service holds the file's download until the guard ends (or its delays are ended);
    // times: how many of its requests are held (-1: all).
    auto holdDownload(const QString& id, int times = -1)
    {
        // The delay equals the longest wait, so a held request is only let go by endDelays, not by
        // time running out in the middle of a test.
        ls::Fault hold;
        hold.delayMs = kWaitMs;
        hold.times = times;
        mService->addFault("GET", contentPath().toStdString() + id.toStdString(), hold);
        // The guard calls endDelays with no argument, which ends every held request on the
        // service, not only this hold's.
        return qScopeGuard([this] { mService->endDelays(); });
    }

    // Puts a file on the service through the queue itself and returns its remote id.
    QString putRemote(const QString& name, const QByteArray& bytes, const QString& parentId = QString());
    QSharedPointer<MFile> remoteFile(const QString& id, const QString& name, qint64 size) const;
    // Returns nullptr unless exactly one item is unfinished, so callers that expect a single item
    // fail or keep waiting when a second one appears.
    MFileTransferItem* onlyUnfinished(BFileTransferManager& queue);
    // Downloads a remote file whose first answer the service cuts after cutAfter bytes; true
    // once the item failed, leaving a partial file.
    bool firstDownloadCut(BFileTransferManager& queue, const QString& id, const QString& name, qint64 size,
                          long long cutAfter);
    // Waits for count finished items, stopping early once any unfinished item has status 3.
    bool waitFinished(BFileTransferManager& queue, int count);
    bool waitStatus(BFileTransferManager& queue, MFileTransferItem::TransferStatus status);
    // Counts content GETs in the service's log since it was last cleared.
    int contentRequests() const;
    QString lastRangeHeader() const;
    // Static because it uses only QCoreApplication.
    static void drainDeletes();

    // Holds the service folder, local files, downloads and the XDG data and cache folders; all of
    // it is removed when the fixture is destroyed.
    QTemporaryDir mDir;
    // Started once in initTestCase and stopped in cleanupTestCase; tests change its scripted
    // faults and requests but never replace it.
    std::unique_ptr<ls::LocalService> mService;
    // Access token of the service's sample user, set on every queue before it transfers anything.
    QString mToken;
    // Id of the "Alice Personal" workspace that all uploads go to and that remoteFile stamps on
    // every MFile.
    QString mWorkspace;
    // Only ever incremented, giving each putRemote call its own folder and each
    // failureNamesItsCause row its own name and seed.
    int mCounter = 0;
};

void TransferQueueTest::initTestCase()
{
    // Every path below depends on the temporary directory, so nothing can run without it.
    QVERIFY(mDir.isValid());
    // The transfer table, the cache index and the resume records go to this test's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    // Set before any queue or cache manager is made, so none of them touches the user's real
    // folders.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));

    std::string error;
    // The service keeps its data under the temporary folder; on failure error holds the reason,
    // which QVERIFY2 prints.
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
    // Every test needs this token and workspace id; an empty value means the sample data did not
    // load, so the whole case stops here.
    mToken = qs(mService->tokenFor(ls::Sample::user1));
    mWorkspace = qs(mService->workspaceId("Alice Personal"));
    QVERIFY(!mToken.isEmpty());
    QVERIFY(!mWorkspace.isEmpty());
}

void TransferQueueTest::cleanupTestCase()
{
    // Deferred deletes still queued are processed before the service stops.
    drainDeletes();
    if (mService)
        mService->stop();
}

void TransferQueueTest::init()
{
    // Faults and the request log carry over between tests unless cleared; contentRequests and
    // lastRangeHeader read the whole log, so a leftover entry would skew their counts.
    mService->clearFaults();
    mService->clearRequests();
    // Removed and recreated so every test starts from an empty download folder, which the
    // entry-list checks depend on.
    QDir(download()).removeRecursively();
    QDir().mkpath(download());
}

void TransferQueueTest::cleanup()
{
    // setIdleTimeoutMs is static, so the 300 ms that silentTransferTimesOutAsFailure sets would
    // stay in force for later tests without this reset to 300000 ms.
    BFileTransferWorker::setIdleTimeoutMs(300000);
    drainDeletes();
}

void TransferQueueTest::drainDeletes()
{
    // Workers delete themselves once their threads end.
    for (int i = 0; i < 5; ++i) {
        // Each pass delivers the queued DeferredDelete events, then other events that may post
        // more deletes; five passes is a fixed bound, not a count of workers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString TransferQueueTest::putRemote(const QString& name, const QByteArray& bytes, const QString& parentId)
{
    // A new folder per call, so uploading the same name twice (as remoteChangedBetweenAttempts
    // does) never reuses a local file.
    const QString folder = mDir.path() + QStringLiteral("/put%1").arg(++mCounter);
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeFile(path, bytes))
        return QString();
    // A short-lived queue built with false, as in most tests here; only the tests that read stored
    // rows build theirs with true and call setUserId.
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // An empty parentId unless the caller gave one, and an empty fourth argument as in the other
    // upload calls.
    queue.upload(path, mWorkspace, parentId, QString());
    // An empty string means the write failed or the upload did not finish in time; callers check
    // for it with isEmpty.
    if (!waitFinished(queue, 1))
        return QString();
    // This queue only ever held the one upload, so the first finished item is it.
    return queue.getFinishedItems().first()->getFileId();
}

QSharedPointer<MFile> TransferQueueTest::remoteFile(const QString& id, const QString& name, qint64 size) const
{
    // Only id, name, size and workspace are set; tests pass sizes that differ from the real
    // content (0, or a larger size from an older version) to check that the queue does not trust
    // them.
    auto file = QSharedPointer<MFile>::create();
    file->setId(id);
    file->setFileName(name);
    file->setSize(size);
    file->setWorkspaceId(mWorkspace);
    return file;
}

MFileTransferItem* TransferQueueTest::onlyUnfinished(BFileTransferManager& queue)
{
    // getUnfinishedItems is called twice, once for the count and once for the item.
    return queue.getUnfinishedItems().size() == 1 ? queue.getUnfinishedItems().first() : nullptr;
}

bool TransferQueueTest::firstDownloadCut(BFileTransferManager& queue, const QString& id, const QString& name,
                                         qint64 size, long long cutAfter)
{
    ls::Fault cut;
    // Only the first content answer for this file is cut, after cutAfter bytes; times = 1 means a
    // retry receives the full answer.
    cut.cutAfterBytes = cutAfter;
    cut.times = 1;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), cut);
    queue.setAccessToken(mToken);
    queue.download(remoteFile(id, name, size).toWeakRef(), download(), QString());
    // The failed item is the queue's only unfinished item, and its partial file is kept for the
    // test to examine.
    return waitStatus(queue, MFileTransferItem::StatusFailed);
}

bool TransferQueueTest::waitFinished(BFileTransferManager& queue, int count)
{
    // A failed item also stops the wait, so a download that failed does not cost the full 60 s
    // timeout.
    waitUntil([&]() {
        return queue.getFinishedItems().size() >= count
            || std::any_of(queue.getUnfinishedItems().begin(), queue.getUnfinishedItems().end(),
                           [](MFileTransferItem* i) { return i->getStatus() == 3; });
    });
    // Checked again after the wait, so stopping early on a failure returns false.
    return queue.getFinishedItems().size() >= count;
}

bool TransferQueueTest::waitStatus(BFileTransferManager& queue, MFileTransferItem::TransferStatus status)
{
    // True only once there is exactly one unfinished item and it has the given status.
    return waitUntil([&]() { return onlyUnfinished(queue) && onlyUnfinished(queue)->getStatus() == status; });
}

int TransferQueueTest::contentRequests() const
{
    int count = 0;
    for (const ls::RecordedRequest& request : mService->requests()) {
        // A GET whose raw target contains "?content" is a file-content request; other GETs, and
        // all POSTs, are not counted.
        if (request.method == "GET" && request.rawTarget.find("?content") != std::string::npos)
            ++count;
    }
    return count;
}

QString TransferQueueTest::lastRangeHeader() const
{
    // The marker stays only when no content GET was logged; otherwise the last one's value wins,
    // so comparing with QString() requires that a request was made and that its Range value was
    // empty.
    QString range = QStringLiteral("<none>");
    for (const ls::RecordedRequest& request : mService->requests()) {
        if (request.method == "GET" && request.rawTarget.find("?content") != std::string::npos)
            range = qs(request.header("Range"));
    }
    return range;
}

// ---------------------------------------------------------------------------------------------

void TransferQueueTest::roundTrip_data()
{
    // Rows cover an ordinary size, the empty file and a name with non-ASCII letters and spaces.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("tens of KiB") << QStringLiteral("plain.bin") << 40 * 1024;
    QTest::newRow("empty file") << QStringLiteral("empty.txt") << 0;
    QTest::newRow("non-ASCII name") << QString::fromUtf8("Grüße 日本 ñ.txt") << 3000;
}

void TransferQueueTest::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // The same seed for every row; only the size and name change.
    const QByteArray bytes = patternBytes(size, 7);
    const QString local = localRoot() + QStringLiteral("/rt/") + name;
    QVERIFY(writeFile(local, bytes));

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    QSignalSpy uploaded(&queue, &BFileTransferManager::fileUploaded);
    QSignalSpy statuses(&queue, &BFileTransferManager::transferItemStatusUpdated);
    // No parent id, and an empty fourth argument.
    queue.upload(local, mWorkspace, QString(), QString());
    QVERIFY(waitFinished(queue, 1));
    MFileTransferItem* up = queue.getFinishedItems().first();
    QVERIFY(!up->getFileId().isEmpty());
    QCOMPARE(up->getRemoteFileName(), name);
    // The service stores exactly the uploaded bytes under the new id.
    QCOMPARE(QByteArray::fromStdString(mService->contentOf(up->getFileId().toStdString())), bytes);
    QTRY_COMPARE_WITH_TIMEOUT(uploaded.size(), 1, kWaitMs);
    // Polled, since the signals may arrive after the item is already listed as finished.
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, kWaitMs);
    // Argument 2 is the new status, by the order that statusSignalsFollowTheirDelayOnce's slot
    // receives it; the single signal must carry the value 2.
    QCOMPARE(statuses.first().at(2).toInt(), 2);

    // The uploaded local file is recorded in the cache with the digest the service gave.
    auto file = remoteFile(up->getFileId(), name, size);
    // MD5 of the bytes as lowercase hex, set on the MFile used to look up the cache entry.
    file->setDigest(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    TRVModel::MFileCacheItem cached;
    // Polled because the cache entry may be written after the item finished.
    QTRY_VERIFY_WITH_TIMEOUT(BFileCacheManager().getCacheItem(file, cached), kWaitMs);
    QCOMPARE(cached.getLocalName(), name);

    // An empty local name, so the file lands under its remote name.
    queue.download(file.toWeakRef(), download(), QString());
    QVERIFY(waitFinished(queue, 2));
    const QString target = download() + QLatin1Char('/') + name;
    // The download is the second finished item, and its local path is the plain target in the
    // download folder.
    QCOMPARE(queue.getFinishedItems().last()->getLocalPath(), target);
    QCOMPARE(readAll(target), bytes);
    // Once the download has finished, its partial file must be gone.
    QVERIFY(!QFileInfo::exists(target + BFileTransferWorker::PARTIAL_SUFFIX));
}

void TransferQueueTest::downloadFolderAndTargetPaths()
{
    // The sample "/Documents" folder is used so the test needs no upload of its own.
    const QString folderId = qs(mService->idOfPath("Alice Personal", "/Documents"));
    QVERIFY(!folderId.isEmpty());
    auto folder = remoteFile(folderId, QStringLiteral("Documents"), 0);
    folder->setIsFolder(true);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // The folder path ends in a backslash and "Docs" is given as the local name; the readme check
    // below shows that the files still land in download()/Docs.
    queue.download(folder.toWeakRef(), download() + QStringLiteral("\\"), QStringLiteral("Docs"));
    // Waits until something finished and nothing is unfinished, so every item the folder produced
    // has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!queue.getFinishedItems().isEmpty() && queue.getUnfinishedItems().isEmpty(), kWaitMs);
    // A folder name given by the caller replaces the remote one; children keep theirs.
    QCOMPARE(readAll(download() + QStringLiteral("/Docs/readme.txt")),
             QByteArray("Sample documents of the local service.\n"));
}

void TransferQueueTest::uploadFolderBuildsRemoteTree()
{
    // The entries of a local folder go to "<parent id>/<folder>/<sub folder>", which the
    // service resolves, creating the folders it lacks.
    const QString folder = localRoot() + QStringLiteral("/tree up");
    // Two files, one directly in the folder and one a level down.
    QVERIFY(writeFile(folder + QStringLiteral("/top.txt"), QByteArray("top")));
    QVERIFY(writeFile(folder + QString::fromUtf8("/sub 子/inner.txt"), QByteArray("inner")));

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // The cloud manager names the workspace root by the workspace id.
    queue.upload(folder, mWorkspace, mWorkspace, QString());
    // One finished item per file; the folders themselves add no finished items here.
    QVERIFY(waitFinished(queue, 2));
    const std::string top = mService->idOfPath("Alice Personal", "/tree up/top.txt");
    const std::string inner = mService->idOfPath("Alice Personal", "/tree up/sub 子/inner.txt");
    QVERIFY(!top.empty());
    QVERIFY(!inner.empty());
    // The nested file reached the service under the nested path with its own bytes.
    QCOMPARE(QByteArray::fromStdString(mService->contentOf(inner)), QByteArray("inner"));
}

void TransferQueueTest::uploadFolderSkipsLinksAndSpecialFiles()
{
    // A link back to an ancestor would repeat the tree until the kernel gives up; links to
    // files and FIFOs (whose read blocks) are not what was dropped either. Only the real
    // files go, each once.
    const QString folder = localRoot() + QStringLiteral("/linked");
    // Two real files, then a link to an ancestor (a loop), a link to a subfolder, a link to a
    // file, a dangling link and a FIFO.
    QVERIFY(writeFile(folder + QStringLiteral("/top.txt"), QByteArray("top")));
    QVERIFY(writeFile(folder + QStringLiteral("/sub/inner.txt"), QByteArray("inner")));
    QVERIFY(QFile::link(folder, folder + QStringLiteral("/sub/up")));
    QVERIFY(QFile::link(folder + QStringLiteral("/sub"), folder + QStringLiteral("/again")));
    QVERIFY(QFile::link(folder + QStringLiteral("/top.txt"), folder + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(folder + QStringLiteral("/missing"), folder + QStringLiteral("/dangling")));
    // mode 0600; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.upload(folder, mWorkspace, mWorkspace, QString());
    // Only the two real files are expected to finish; none of the other entries may stay behind as
    // unfinished items.
    QVERIFY(waitFinished(queue, 2));
    QVERIFY(queue.getUnfinishedItems().isEmpty());
    QStringList uploaded;
    for (const MFileTransferItem* item : queue.getFinishedItems())
        uploaded << item->getLocalPath();
    // Sorted because the items may finish in any order.
    uploaded.sort();
    QCOMPARE(uploaded, (QStringList{folder + QStringLiteral("/sub/inner.txt"), folder + QStringLiteral("/top.txt")}));
    QVERIFY(!mService->idOfPath("Alice Personal", "/linked/sub/inner.txt").empty());
    // The link to top.txt was not uploaded as its own file, nor was the linked subfolder uploaded
    // a second time as "again".
    QVERIFY(mService->idOfPath("Alice Personal", "/linked/link.txt").empty());
    QVERIFY(mService->idOfPath("Alice Personal", "/linked/again").empty());
}

void TransferQueueTest::unusableLocalNameRefused_data()
{
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<QString>("localName");
    // Remote names holding a parent step, a bare "..", a slash, or backslashes; the last row has a
    // harmless remote name and instead puts the parent step in the caller's local name.
    QTest::newRow("parent step") << QStringLiteral("../x") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("sub folder") << QStringLiteral("a/b") << QString();
    QTest::newRow("backslash") << QStringLiteral("a\\..\\..\\b") << QString();
    QTest::newRow("local name with parent step") << QStringLiteral("fine.txt") << QStringLiteral("../escape.txt");
}

void TransferQueueTest::unusableLocalNameRefused()
{
    QFETCH(QString, remoteName);
    QFETCH(QString, localName);
    // A real remote file, so any request that did go out would get the content; the remote name
    // used below differs from it.
    const QString id = putRemote(QStringLiteral("victim.txt"), "payload");
    QVERIFY(!id.isEmpty());
    // Cleared so that contentRequests counts only what this download does.
    mService->clearRequests();

    const QString inner = download() + QStringLiteral("/inner");
    QDir().mkpath(inner);
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // Size 7 is the length of "payload"; the target is a subfolder, so a name that climbed one
    // step would still land inside download().
    queue.download(remoteFile(id, remoteName, 7).toWeakRef(), inner, localName);
    MFileTransferItem* item = onlyUnfinished(queue);
    QVERIFY(item);
    // Checked right after the call, with no waiting: the item is refused at once with status 3 and
    // a message.
    QCOMPARE(int(item->getStatus()), 3);
    QVERIFY(!item->getErrorMessage().isEmpty());

    // Retrying does not make it go anywhere either.
    queue.retryItem(item);
    // After the retry the item must end with status 3 again.
    QTRY_COMPARE_WITH_TIMEOUT(int(item->getStatus()), 3, kWaitMs);
    // No content request was made, nothing was written to the download root, and the inner folder
    // stays empty.
    QCOMPARE(contentRequests(), 0);
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    QCOMPARE(QDir(inner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

// ---------------------------------------------------------------------------------------------
// Resume and its faults

void TransferQueueTest::resumeAfterDroppedConnection()
{
    // 96 KiB, so a cut at 30000 bytes leaves most of the file for the resumed request.
    const QByteArray bytes = patternBytes(96 * 1024, 11);
    const QString id = putRemote(QStringLiteral("resume.bin"), bytes);
    QVERIFY(!id.isEmpty());

    BFileTransferManager queue(false);
    QVERIFY(firstDownloadCut(queue, id, QStringLiteral("resume.bin"), bytes.size(), 30000));
    const QString target = download() + QStringLiteral("/resume.bin");
    const QString partial = target + BFileTransferWorker::PARTIAL_SUFFIX;
    QVERIFY(!QFileInfo::exists(target));
    const QByteArray kept = readAll(partial);
    // The partial is non-empty and holds at most the 30000 bytes the service sent before the cut.
    QVERIFY(kept.size() > 0 && kept.size() <= 30000);
    // What was kept is an exact prefix of the file.
    QCOMPARE(kept, bytes.left(kept.size()));

    // The cut fault applied only once, so the retry receives a normal answer.
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    // The retry asked only for the rest, e.g. a 30000-byte partial gives "bytes=30000-".
    QCOMPARE(lastRangeHeader(), QStringLiteral("bytes=%1-").arg(kept.size()));
    QCOMPARE(readAll(target), bytes);
    // The partial file is renamed or removed once the download is complete.
    QVERIFY(!QFileInfo::exists(partial));
}

void TransferQueueTest::rangeAnsweredWithWholeFile()
{
    const QByteArray bytes = patternBytes(64 * 1024, 12);
    const QString id = putRemote(QStringLiteral("whole.bin"), bytes);
    const std::string route = contentPath().toStdString() + id.toStdString();

    BFileTransferManager queue(false);
    // The first answer stops after 20000 of the 65536 bytes.
    QVERIFY(firstDownloadCut(queue, id, QStringLiteral("whole.bin"), bytes.size(), 20000));

    ls::Fault whole;
    // The next answer ignores the range and sends the whole body, so the queue must not append it
    // to the partial file.
    whole.ignoreRange = true;
    whole.times = 1;
    mService->addFault("GET", route, whole);
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    // The retry did ask for a range; the service just did not honour it.
    QVERIFY(lastRangeHeader().startsWith(QStringLiteral("bytes=")));
    // The whole body replaced the partial file instead of being appended to it.
    QCOMPARE(readAll(download() + QStringLiteral("/whole.bin")), bytes);
}

void TransferQueueTest::errorStatusBodyNeverWritten()
{
    const QByteArray bytes = patternBytes(64 * 1024, 13);
    const QString id = putRemote(QStringLiteral("error.bin"), bytes);
    const std::string route = contentPath().toStdString() + id.toStdString();

    BFileTransferManager queue(false);
    QVERIFY(firstDownloadCut(queue, id, QStringLiteral("error.bin"), bytes.size(), 25000));
    const QString partial = download() + QStringLiteral("/error.bin") + BFileTransferWorker::PARTIAL_SUFFIX;
    // The partial left by the cut, kept to compare after the failed retry.
    const QByteArray kept = readAll(partial);

    ls::Fault error;
    error.status = 500;
    // A 500 status with a JSON body; that body must not be written into the file.
    error.body = "{\"code\":500,\"message\":\"something broke on the service side\"}";
    error.times = 1;
    mService->addFault("GET", route, error);
    queue.retryFailedItems();
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    // The list shows why.
    QCOMPARE(queue.getUnfinishedItems().first()->getErrorMessage(), QStringLiteral("服务器拒绝了请求（500）"));
    // The partial is unchanged, so no part of the error body was appended to it.
    QCOMPARE(readAll(partial), kept);
    // No final file appears after a failed attempt.
    QVERIFY(!QFileInfo::exists(download() + QStringLiteral("/error.bin")));

    // The 500 fault was used up, so this second retry resumes from the kept partial and completes.
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    QCOMPARE(readAll(download() + QStringLiteral("/error.bin")), bytes);
}

void TransferQueueTest::remoteChangedBetweenAttempts_data()
{
    // One row keeps the size and changes the content; the other grows the file from 64 KiB to 80
    // KiB.
    QTest::addColumn<int>("newSize");
    QTest::newRow("same size, new content") << 64 * 1024;
    QTest::newRow("larger") << 80 * 1024;
}

void TransferQueueTest::remoteChangedBetweenAttempts()
{
    QFETCH(int, newSize);
    const QString name = QStringLiteral("changing%1.bin").arg(newSize);
    const QByteArray before = patternBytes(64 * 1024, 14);
    const QString id = putRemote(name, before);

    BFileTransferManager queue(false);
    // Cut after 20000 bytes of the old version, leaving a partial made from the old content.
    QVERIFY(firstDownloadCut(queue, id, name, before.size(), 20000));

    // A new version replaces the remote file under the same id.
    const QByteArray after = patternBytes(newSize, 99);
    // The upload of the same name must return the id already in use.
    QCOMPARE(putRemote(name, after), id);
    // Only leftovers are cleared here; the single cut was already used.
    mService->clearFaults();
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    // The result is the new version whole; no bytes from the old partial survive.
    QCOMPARE(readAll(download() + QLatin1Char('/') + name), after);
    // The item's size follows the new file (e.g. 81920) rather than the 65536 it was queued with.
    QCOMPARE(queue.getFinishedItems().first()->getSize(), qint64(newSize));
}

void TransferQueueTest::failedRenameIsFailure()
{
    const QByteArray bytes = patternBytes(10 * 1024, 15);
    const QString id = putRemote(QStringLiteral("blocked.bin"), bytes);
    // A non-empty folder sits where the file must go: the rename cannot succeed.
    const QString target = download() + QStringLiteral("/blocked.bin");
    // writeFile makes the target path a folder holding occupant.txt.
    QVERIFY(writeFile(target + QStringLiteral("/occupant.txt"), "x"));

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.download(remoteFile(id, QStringLiteral("blocked.bin"), bytes.size()).toWeakRef(), download(), QString());
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    QVERIFY(queue.getFinishedItems().isEmpty());
    // Reported as a local write failure with this exact text, not as finished.
    QCOMPARE(queue.getUnfinishedItems().first()->getErrorMessage(), QStringLiteral("无法写入本地文件"));
    // The folder in the way is left as it was.
    QVERIFY(QFileInfo(target).isDir());
}

void TransferQueueTest::silentTransferTimesOutAsFailure()
{
    const QByteArray bytes = patternBytes(8 * 1024, 16);
    // 8 KiB file whose download will stay silent.
    const QString id = putRemote(QStringLiteral("silent.bin"), bytes);
    // Held far beyond the idle limit; let go once the transfer has given up.
    ls::Fault slow;
    slow.delayMs = kWaitMs;
    slow.times = 1;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), slow);
    // Lowered to 300 ms for this test only; cleanup restores it.
    BFileTransferWorker::setIdleTimeoutMs(300);
    // Releases the held request at the end, after the item has given up.
    const auto release = qScopeGuard([this] { mService->endDelays(); });

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // Size 0 as known beforehand: byte counts alone would make it look complete.
    queue.download(remoteFile(id, QStringLiteral("silent.bin"), 0).toWeakRef(), download(), QString());
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    QVERIFY(queue.getFinishedItems().isEmpty());
    // The message names the idle timeout.
    QCOMPARE(queue.getUnfinishedItems().first()->getErrorMessage(), QStringLiteral("长时间没有响应"));
    // No final file appears for a transfer that timed out.
    QVERIFY(!QFileInfo::exists(download() + QStringLiteral("/silent.bin")));
}

void TransferQueueTest::partialLongerThanFileNotResumed_data()
{
    // Whether the size the item is queued with matches the real file or is larger than every byte
    // left behind.
    QTest::addColumn<bool>("listedSizeStale");
    QTest::newRow("listed size right") << false;
    QTest::newRow("listed size of an older, larger version") << true;
}

void TransferQueueTest::partialLongerThanFileNotResumed()
{
    QFETCH(bool, listedSizeStale);
    const QByteArray bytes = patternBytes(48 * 1024, 33);
    const QString name = listedSizeStale ? QStringLiteral("longer-stale.bin") : QStringLiteral("longer.bin");
    // Each row uses its own name and file, so the rows do not share a partial.
    const QString id = putRemote(name, bytes);
    QVERIFY(!id.isEmpty());
    const QString target = download() + QLatin1Char('/') + name;
    const QString partial = target + BFileTransferWorker::PARTIAL_SUFFIX;
    // As two writers on one partial file left it: the file's bytes and more behind them,
    // with a record that takes it for the prefix of a file of the listed size.
    const QByteArray left = bytes + patternBytes(16 * 1024, 34);
    QVERIFY(writeFile(partial, left));
    // e.g. stale: 65536 + 4096 = 69632 listed; right: 49152, the real size, though the partial
    // already holds 65536.
    const qint64 listed = listedSizeStale ? left.size() + 4096 : bytes.size();
    BTransferResumeRecord record;
    record.size = listed;
    // The record claims the partial is the prefix of a file of the listed size.
    QVERIFY(BTransferResumeRecord::write(partial, record));
    // Cleared so that lastRangeHeader sees only this download's requests.
    mService->clearRequests();

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // Queued with the listed size, which is wrong in the stale row.
    queue.download(remoteFile(id, name, listed).toWeakRef(), download(), QString());
    QVERIFY(waitFinished(queue, 1));
    QCOMPARE(readAll(target), bytes);
    // The finished size is the real 49152 bytes, not the listed one.
    QCOMPARE(queue.getFinishedItems().first()->getSize(), qint64(bytes.size()));
    QVERIFY(!QFileInfo::exists(partial));
    // Whatever was asked first, the file came whole.
    QCOMPARE(lastRangeHeader(), QString());
}

void TransferQueueTest::partialGrownByAnotherWriterDiscarded()
{
    const QByteArray bytes = patternBytes(32 * 1024, 35);
    const QString id = putRemote(QStringLiteral("grown.bin"), bytes);
    QVERIFY(!id.isEmpty());
    // Only the first request for this file is held, so a retry goes straight through.
    const auto release = holdDownload(id, 1);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.download(remoteFile(id, QStringLiteral("grown.bin"), bytes.size()).toWeakRef(), download(), QString());
    const QString target = download() + QStringLiteral("/grown.bin");
    const QString partial = target + BFileTransferWorker::PARTIAL_SUFFIX;
    // Waits both for the held request and for the partial file, which the outside write below
    // needs to exist.
    QVERIFY(waitUntil([&]() { return mService->heldRequests() == 1 && QFileInfo::exists(partial); }));
    {
        // Something outside the queue writes past the end the file will have.
        QFile other(partial);
        QVERIFY(other.open(QIODevice::ReadWrite));
        // Offset 32768 + 100 = 32868 lies past the file's end, so the partial now holds more bytes
        // than the file has.
        QVERIFY(other.seek(bytes.size() + 100));
        QCOMPARE(other.write("x", 1), qint64(1));
    }
    // Lets the held answer through; its bytes do not add up to the changed partial.
    mService->endDelays();
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    // Fails with this exact text rather than finishing.
    QCOMPARE(queue.getUnfinishedItems().first()->getErrorMessage(), QStringLiteral("下载的文件不完整"));
    // No prefix of the file: gone, so that nothing continues it or takes it for one.
    QVERIFY(!QFileInfo::exists(partial));
    // No final file was made from the damaged partial.
    QVERIFY(!QFileInfo::exists(target));

    // The retry starts from nothing and gets the whole file.
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    QCOMPARE(readAll(target), bytes);
    // The last content request carried no range, since there was no partial to continue.
    QCOMPARE(lastRangeHeader(), QString());
}

// ---------------------------------------------------------------------------------------------
// One writer per local file

namespace {
// The four ways a second download meets a local file that a first download is still writing.
enum SecondDownload { SameFileAgain, OtherFileSamePath, SecondQueue, RetryOfFailedOne };
}

void TransferQueueTest::oneWriterPerLocalFile_data()
{
    QTest::addColumn<int>("second");
    // One row per way; the row value is the enum as an int.
    QTest::newRow("the same file again") << int(SameFileAgain);
    QTest::newRow("another file to the same path") << int(OtherFileSamePath);
    QTest::newRow("the same file from a second queue") << int(SecondQueue);
    QTest::newRow("retry of a failed one") << int(RetryOfFailedOne);
}

void TransferQueueTest::oneWriterPerLocalFile()
{
    QFETCH(int, second);
    // The name and seeds include the row, so rows never share a file or a target.
    const QString name = QStringLiteral("one-writer-%1.bin").arg(second);
    const QByteArray bytes = patternBytes(200 * 1024, 40 + second);
    const QString id = putRemote(name, bytes);
    QVERIFY(!id.isEmpty());
    const QByteArray otherBytes = patternBytes(50 * 1024, 50 + second);
    QString otherId;
    if (second == OtherFileSamePath) {
        // A second remote file, downloaded below under the first file's local name.
        otherId = putRemote(QStringLiteral("other-%1.bin").arg(second), otherBytes);
        QVERIFY(!otherId.isEmpty());
    }
    const QString target = download() + QLatin1Char('/') + name;

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    BFileTransferManager otherQueue(false);
    otherQueue.setAccessToken(mToken);
    MFileTransferItem* failedBefore = nullptr;
    if (second == RetryOfFailedOne) {
        // An earlier attempt failed and left its partial file.
        QVERIFY(firstDownloadCut(queue, id, name, bytes.size(), 60000));
        failedBefore = onlyUnfinished(queue);
    }
    // Cleared so that the single content request counted below is the writer's.
    mService->clearRequests();

    // The download that writes the file is held until the second one was dealt with.
    const auto release = holdDownload(id);
    queue.download(remoteFile(id, name, bytes.size()).toWeakRef(), download(), QString());
    // The download just queued is the last unfinished item.
    MFileTransferItem* writer = queue.getUnfinishedItems().last();
    QVERIFY(waitUntil([&]() { return mService->heldRequests() == 1; }));
    // The writer stays at status 1 while its request is held.
    QCOMPARE(int(writer->getStatus()), 1);

    // The second item is in otherQueue only in the SecondQueue row.
    BFileTransferManager& secondQueue = second == SecondQueue ? otherQueue : queue;
    switch (second) {
    case SameFileAgain:
        queue.download(remoteFile(id, name, bytes.size()).toWeakRef(), download(), QString());
        break;
    case OtherFileSamePath:
        // Another file, saved under the first file's name, so it has the same target path.
        queue.download(remoteFile(otherId, QStringLiteral("other.bin"), otherBytes.size()).toWeakRef(), download(),
                       name);
        break;
    case SecondQueue:
        otherQueue.download(remoteFile(id, name, bytes.size()).toWeakRef(), download(), QString());
        break;
    case RetryOfFailedOne:
        // The retry call itself returns true; the item is refused right away.
        QVERIFY(queue.retryItem(failedBefore));
        break;
    }
    // In the retry row the refused item is the old failed one; in the others it is the item just
    // added.
    MFileTransferItem* refused = second == RetryOfFailedOne ? failedBefore : secondQueue.getUnfinishedItems().last();
    QVERIFY(refused && refused != writer);
    // Refused at once, saying why; the writer goes on alone.
    QCOMPARE(int(refused->getStatus()), 3);
    QCOMPARE(refused->getErrorMessage(), QStringLiteral("另一个下载正在写入同一个本地文件"));
    // The writer's status and its one held request are unchanged by the refusal.
    QCOMPARE(int(writer->getStatus()), 1);
    // The refused item sent no request of its own.
    QCOMPARE(mService->heldRequests(), 1);

    // Faults are cleared before the delays end, so later requests are not held again.
    mService->clearFaults();
    mService->endDelays();
    // Waits for this specific writer item, not just for any finished count.
    QVERIFY(waitUntil([&]() { return queue.getFinishedItems().contains(writer); }));
    QCOMPARE(readAll(target), bytes);
    // No partial file is left, the writer's or a second one.
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { name });
    // Only the writer asked the service for content.
    QCOMPARE(contentRequests(), 1);
    QCOMPARE(int(refused->getStatus()), 3);

    // Once the file is free the refused download may run: it replaces the file whole.
    QVERIFY(secondQueue.retryItem(refused));
    QVERIFY(waitUntil([&]() { return secondQueue.getFinishedItems().contains(refused); }));
    // The replacement holds the second item's bytes: the other file's in that row, the same file's
    // otherwise.
    QCOMPARE(readAll(target), second == OtherFileSamePath ? otherBytes : bytes);
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { name });
}

void TransferQueueTest::claimsCoverEverySpellingOfAFile_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("clash");
    // Rows spell the same file several ways (a link to its folder, a "..", a not-yet-made folder
    // reached through the link) and expect a clash; a different name in the same folder does not
    // clash.
    QTest::newRow("same path") << "real/a.bin" << "real/a.bin" << true;
    QTest::newRow("through a link to the folder") << "real/a.bin" << "link/a.bin" << true;
    QTest::newRow("with a step back") << "real/a.bin" << "real/sub/../a.bin" << true;
    QTest::newRow("folder not made yet") << "real/new/a.bin" << "link/new/a.bin" << true;
    // A file named as another download's partial clashes with that download.
    QTest::newRow("a file named as another's partial file") << "real/a.bin" << "real/a.bin.trv" << true;
    QTest::newRow("another file") << "real/a.bin" << "real/b.bin" << false;
}

void TransferQueueTest::claimsCoverEverySpellingOfAFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, clash);
    const QString root = mDir.path() + QStringLiteral("/claims");
    // real/sub exists for the ".." row; link points at real.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/real/sub")));
    QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link"));
    // The link call's return is not checked, but this line checks that the link exists.
    QVERIFY(QFileInfo(root + QStringLiteral("/link")).isSymLink());
    const QString suffix = BFileTransferWorker::PARTIAL_SUFFIX;

    // The first claim must be held before the second spelling is tried.
    BLocalFileClaim held = BLocalFileClaim::forDownload(root + QLatin1Char('/') + first, suffix);
    QVERIFY(held.isHeld());
    // isClaimed reports the clash without taking a claim.
    QCOMPARE(BLocalFileClaim::isClaimed(root + QLatin1Char('/') + second, suffix), clash);
    BLocalFileClaim other = BLocalFileClaim::forDownload(root + QLatin1Char('/') + second, suffix);
    // The second claim is held exactly when the paths do not clash, and it is released either way.
    QCOMPARE(other.isHeld(), !clash);
    other.release();
    // Given back, the file can be claimed again.
    held.release();
    // Once held is released, the second spelling is free and can be claimed.
    QVERIFY(!BLocalFileClaim::isClaimed(root + QLatin1Char('/') + second, suffix));
    QVERIFY(BLocalFileClaim::forDownload(root + QLatin1Char('/') + second, suffix).isHeld());
}

// ---------------------------------------------------------------------------------------------
// Connections kept between items

void TransferQueueTest::keptConnectionClosedBetweenItems_data()
{
    QTest::addColumn<bool>("isDownload");
    QTest::addColumn<int>("size");
    // A 64 KiB download, and a 3 MiB + 17-byte upload.
    QTest::newRow("download") << true << 64 * 1024;
    // Larger than what an upload holds in flight at once: written over many rounds.
    QTest::newRow("upload") << false << 3 * 1024 * 1024 + 17;
}

void TransferQueueTest::keptConnectionClosedBetweenItems()
{
    QFETCH(bool, isDownload);
    QFETCH(int, size);
    // The next item may start later than any keep-alive time a server has.
    const KeptConnections kept(*mService, 3600);
    // If the connection setup did not start, the service's error text is shown.
    QVERIFY2(kept.started(), mService->error().c_str());
    // Releases any request still held if the test ends early.
    const auto release = qScopeGuard([this] { mService->endDelays(); });

    // One item per lane first, each held until all have their lanes: every lane then keeps
    // a connection, and the next item finds one whichever lane it gets. The service drops
    // that item's request on its kept connection without an answer (as a server does that
    // closed it while idle), then closes every connection before the last item.
    const int first = BFileTransferManager::MAX_THREAD_COUNT;
    // Two items after the lane-filling batch: one meets the dropped request, one meets closed
    // connections.
    const int count = first + 2;
    // Faults match downloads by GET and uploads by POST.
    const std::string method = isDownload ? "GET" : "POST";
    QList<QByteArray> contents;
    QStringList names;
    QStringList ids;
    QStringList localPaths;
    for (int i = 0; i < count; ++i) {
        // Seeds 40 + i make every item's content different.
        contents << patternBytes(size, 40 + i);
        // A 'd' or 'u' in the name keeps download and upload rows apart.
        names << QStringLiteral("kept%1-%2.bin").arg(isDownload ? 'd' : 'u').arg(i);
        if (isDownload) {
            ids << putRemote(names.last(), contents.last());
            QVERIFY(!ids.last().isEmpty());
        } else {
            localPaths << localRoot() + QStringLiteral("/kept/") + names.last();
            QVERIFY(writeFile(localPaths.last(), contents.last()));
        }
    }
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // Adds item i as a download of its remote file or an upload of its local file.
    const auto add = [&](int i) {
        if (isDownload)
            queue.download(remoteFile(ids.at(i), names.at(i), size).toWeakRef(), download(), QString());
        else
            queue.upload(localPaths.at(i), mWorkspace, QString(), QString());
    };

    ls::Fault held;
    // Twice the wait limit, so only endDelays lets these requests go.
    held.delayMs = 2 * kWaitMs;
    // Keyed on the bare route prefix, and expected to hold one request from each of the first
    // items.
    held.times = first;
    mService->addFault(method, contentPath().toStdString(), held);
    for (int i = 0; i < first; ++i)
        add(i);
    // All lanes are busy at the same moment before any answer is let go.
    QVERIFY(waitUntil([&] { return mService->heldRequests() == first; }));
    mService->endDelays();
    QVERIFY(waitFinished(queue, first));

    // The next request is dropped once without an answer.
    ls::Fault drop;
    drop.dropConnection = true;
    drop.times = 1;
    mService->addFault(method, contentPath().toStdString(), drop);
    // Cleared so that the count below covers only the next item.
    mService->clearRequests();
    add(first);
    QVERIFY(waitFinished(queue, first + 1));
    // The dropped request was sent again, once.
    int sent = 0;
    for (const ls::RecordedRequest& request : mService->requests())
        sent += request.method == method && request.hasQuery(isDownload ? "content" : "upload");
    // Two requests: the dropped one and its single resend.
    QCOMPARE(sent, 2);

    // Closes every open connection, so the last item has to open a new one.
    mService->dropConnections();
    add(first + 1);
    QVERIFY(waitFinished(queue, count));

    QCOMPARE(queue.getFinishedItems().size(), count);
    for (MFileTransferItem* item : queue.getFinishedItems()) {
        // Downloads are matched by local file name, uploads by remote name.
        const int i = names.indexOf(isDownload ? QFileInfo(item->getLocalPath()).fileName() : item->getRemoteFileName());
        QVERIFY2(i >= 0, qPrintable(item->getLocalPath()));
        const QByteArray arrived = isDownload
            ? readAll(item->getLocalPath())
            : QByteArray::fromStdString(mService->contentOf(item->getFileId().toStdString()));
        // The sizes are compared first for a clearer failure, then the bytes.
        QCOMPARE(arrived.size(), contents.at(i).size());
        QVERIFY(arrived == contents.at(i));
    }
}

void TransferQueueTest::uploadOnDroppedConnectionFails()
{
    const QString local = localRoot() + QStringLiteral("/dropped/up.bin");
    const QByteArray bytes = patternBytes(200 * 1024, 45);
    QVERIFY(writeFile(local, bytes));
    ls::Fault drop;
    drop.dropConnection = true;
    drop.times = 1;
    // Drops the upload's POST once, with no answer.
    mService->addFault("POST", contentPath().toStdString(), drop);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.upload(local, mWorkspace, QString(), QString());
    // A new connection that dies without an answer is a failure, never a success.
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    // The dropped upload must not be reported as finished.
    QVERIFY(queue.getFinishedItems().isEmpty());

    // The drop was used up, so the retry uploads normally.
    queue.retryFailedItems();
    QVERIFY(waitFinished(queue, 1));
    const QString id = queue.getFinishedItems().first()->getFileId();
    // The service holds exactly the local bytes under the new id.
    QVERIFY(QByteArray::fromStdString(mService->contentOf(id.toStdString())) == bytes);
}

// ---------------------------------------------------------------------------------------------
// Why a transfer failed

namespace {
// The ways a transfer can fail in failureNamesItsCause, each of which must produce its own
// message.
enum TransferFault { BodyCut, ResumedBodyCut, NobodyListening, ResetBeforeStatus, RefusedWithStatus };
}

void TransferQueueTest::failureNamesItsCause_data()
{
    QTest::addColumn<bool>("isDownload");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The single message expected for every broken connection, whatever stage it broke at.
    const QString broke = QStringLiteral("与服务器的连接中断");
    // What the list shows for a refusal the service sent, by its status.
    const QList<QPair<int, QString>> refusals {
        { 401, QStringLiteral("登录已失效") },
        { 403, QStringLiteral("没有权限") },
        { 404, QStringLiteral("文件或目录不存在") },
        { 413, QStringLiteral("文件太大") },
        { 500, QStringLiteral("服务器拒绝了请求（500）") },
    };
    // Every row exists for both directions, except the resumed-cut row, which is download only.
    for (const bool isDownload : { true, false }) {
        const char* way = isDownload ? "download" : "upload";
        // A connection that broke is never said to be a refusal, however its answer began.
        QTest::addRow("%s: body cut after 200", way) << isDownload << int(BodyCut) << 0 << broke;
        if (isDownload)
            QTest::addRow("%s: body cut after 206", way) << isDownload << int(ResumedBodyCut) << 0 << broke;
        QTest::addRow("%s: nobody listening", way) << isDownload << int(NobodyListening) << 0 << broke;
        QTest::addRow("%s: reset before any status", way) << isDownload << int(ResetBeforeStatus) << 0 << broke;
        for (const auto& refusal : refusals)
            QTest::addRow("%s: %d", way, refusal.first)
                << isDownload << int(RefusedWithStatus) << refusal.first << refusal.second;
    }
}

void TransferQueueTest::failureNamesItsCause()
{
    QFETCH(bool, isDownload);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QString, message);
    // mCounter gives each row its own name and seed, so rows never reuse a remote file.
    const QString name = QStringLiteral("cause%1.bin").arg(++mCounter);
    const QByteArray bytes = patternBytes(64 * 1024, 60 + mCounter);
    QString id;
    QString local;
    if (isDownload) {
        id = putRemote(name, bytes);
        QVERIFY(!id.isEmpty());
    } else {
        local = localRoot() + QStringLiteral("/cause/") + name;
        QVERIFY(writeFile(local, bytes));
    }
    const std::string method = isDownload ? "GET" : "POST";
    // For uploads the id is empty, so the route is the prefix the upload POST uses.
    const std::string route = contentPath().toStdString() + id.toStdString();

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    if (fault == ResumedBodyCut) {
        // A first attempt leaves a partial file, so that the next one asks for the rest.
        QVERIFY(firstDownloadCut(queue, id, name, bytes.size(), 20000));
        mService->clearRequests();
    }

    ls::Fault scripted;
    // Every attempt meets the fault: the network layer may send a request again by itself.
    scripted.times = -1;
    switch (fault) {
    case BodyCut:
    case ResumedBodyCut:
        // An upload's answer is short: cut inside it.
        scripted.cutAfterBytes = isDownload ? 10000 : 5;
        break;
    case ResetBeforeStatus:
        // The connection is reset before any status line is sent.
        scripted.resetConnection = true;
        break;
    case RefusedWithStatus:
        scripted.status = status;
        // A JSON body with the same code, e.g. {"code":404,...} for the 404 row.
        scripted.body = "{\"code\":" + std::to_string(status) + ",\"message\":\"refused\"}";
        break;
    }
    // The NobodyListening row adds no fault; the service is stopped instead.
    if (fault != NobodyListening)
        mService->addFault(method, route, scripted);
    // The guard runs even when a check returns early, so later rows find no faults and a running
    // service.
    const auto restore = qScopeGuard([this] {
        mService->clearFaults();
        if (!mService->isRunning())
            QVERIFY2(mService->start(), mService->error().c_str());
    });
    if (fault == NobodyListening)
        mService->stop();

    // The resumed row retries the failed item; the others add a new download or upload.
    if (fault == ResumedBodyCut)
        queue.retryFailedItems();
    else if (isDownload)
        queue.download(remoteFile(id, name, bytes.size()).toWeakRef(), download(), QString());
    else
        queue.upload(local, mWorkspace, QString(), QString());
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    if (fault == ResumedBodyCut)
        QVERIFY(lastRangeHeader().startsWith(QStringLiteral("bytes=")));
    // The message must be exactly the one in the row's expectations.
    QCOMPARE(onlyUnfinished(queue)->getErrorMessage(), message);
    QVERIFY(queue.getFinishedItems().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Scheduling

void TransferQueueTest::uploadWithoutFileIdFails()
{
    const QString first = localRoot() + QStringLiteral("/noid/a.txt");
    const QString second = localRoot() + QStringLiteral("/noid/b.txt");
    QVERIFY(writeFile(first, "first"));
    QVERIFY(writeFile(second, "second"));
    // Every upload POST gets 200 with "{}", an answer without a file id; no times is set, so the
    // fault is removed by clearFaults below.
    ls::Fault empty;
    empty.status = 200;
    empty.body = "{}";
    mService->addFault("POST", contentPath().toStdString(), empty);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    QSignalSpy uploaded(&queue, &BFileTransferManager::fileUploaded);
    // Both files are added in a single upload call.
    queue.upload(QStringList { first, second }, mWorkspace, QString());
    // Both items end with status 3, even though the service answered 200.
    QTRY_VERIFY_WITH_TIMEOUT(queue.getUnfinishedItems().size() == 2
                                 && queue.getUnfinishedItems().at(0)->getStatus() == 3
                                 && queue.getUnfinishedItems().at(1)->getStatus() == 3,
                             kWaitMs);
    QVERIFY(queue.getFinishedItems().isEmpty());
    // No fileUploaded signal for either item.
    QCOMPARE(uploaded.size(), 0);

    // The slots were released: a new item still gets a worker.
    mService->clearFaults();
    queue.retryFailedItems();
    // Both retried uploads finish, so the failed items freed their workers.
    QVERIFY(waitFinished(queue, 2));
}

void TransferQueueTest::fiveWorkersSixthWaits()
{
    const QString id = putRemote(QStringLiteral("many.bin"), patternBytes(4096, 17));
    ls::Fault slow;
    // Each content answer waits 1.5 s, so the items are still running when counted.
    slow.delayMs = 1500;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), slow);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    // Six downloads of one file into six folders, so they do not clash on a target path.
    for (int i = 0; i < 6; ++i)
        queue.download(remoteFile(id, QStringLiteral("many.bin"), 4096).toWeakRef(),
                       download() + QStringLiteral("/%1").arg(i), QString());
    QCOMPARE(queue.getUnfinishedItems().size(), 6);
    int running = 0;
    for (MFileTransferItem* item : queue.getUnfinishedItems())
        running += item->getStatus() == MFileTransferItem::StatusRunning ? 1 : 0;
    // Five run at once and the sixth waits with status 0.
    QCOMPARE(running, 5);
    QCOMPARE(int(queue.getUnfinishedItems().last()->getStatus()), 0);
    QVERIFY(waitFinished(queue, 6));
}

void TransferQueueTest::statusSignalsFollowTheirDelayOnce()
{
    // Many items ending close together: each change is signalled once, in the order the
    // changes happened, never before its delay, and not at all for an item removed meanwhile.
    const int count = 12;
    const QString id = putRemote(QStringLiteral("burst.bin"), patternBytes(2048, 23));
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);

    QElapsedTimer clock;
    clock.start();
    MFileTransferItem* removed = nullptr;
    QList<MFileTransferItem*> changed;
    QSet<MFileTransferItem*> seen;
    // Connected after the queue's own slot, so it sees each result once the queue took it.
    connect(&queue, &BFileTransferManager::fillRemoteInfoFinished, this,
            [&](BFileTransferWorker*, MFileTransferItem* item, int status, QString) {
                // Only the first finished result for each item counts.
                if (!item || status != MFileTransferItem::StatusFinished || seen.contains(item))
                    return;
                seen.insert(item);
                if (!removed) {
                    // The first finished item is removed inside the slot, so its change must never
                    // be signalled.
                    removed = item;
                    QVERIFY(queue.removeItem(item));
                    return;
                }
                // Later items are recorded in the order their results reached the queue.
                changed.append(item);
            });
    // One status signal, with the time it arrived on the test clock.
    struct Signalled {
        MFileTransferItem* item;
        int oldStatus;
        int newStatus;
        qint64 at;
    };
    QList<Signalled> signalled;
    connect(&queue, &BFileTransferManager::transferItemStatusUpdated, this,
            [&](MFileTransferItem* item, int oldStatus, int newStatus) {
                signalled.append(Signalled { item, oldStatus, newStatus, clock.elapsed() });
            });

    // The first answers are held and let go together, so that those items end close
    // together. No change comes before that moment: the delay is measured from it (the
    // queue's own moment of a change lies later, by however long a busy machine takes).
    const int first = BFileTransferManager::MAX_THREAD_COUNT;
    ls::Fault held;
    held.delayMs = 2 * kWaitMs;
    held.times = first;
    // Held with the same pattern as keptConnectionClosedBetweenItems, this time on the file's own
    // route.
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), held);
    const auto release = qScopeGuard([this] { mService->endDelays(); });
    for (int i = 0; i < count; ++i)
        queue.download(remoteFile(id, QStringLiteral("burst.bin"), 2048).toWeakRef(),
                       download() + QStringLiteral("/%1").arg(i), QString());
    // The released time is taken before endDelays, so it is no later than the real release.
    QVERIFY(waitUntil([&] { return mService->heldRequests() == first; }));
    const qint64 released = clock.elapsed();
    mService->endDelays();
    // count - 1, because the removed item never finishes.
    QVERIFY(waitFinished(queue, count - 1));
    QVERIFY(removed);
    QTRY_COMPARE_WITH_TIMEOUT(signalled.size(), count - 1, kWaitMs);
    // The extra 300 ms catches any late or repeated signal.
    QTest::qWait(300);
    QCOMPARE(signalled.size(), count - 1);
    for (int i = 0; i < signalled.size(); ++i) {
        const Signalled& s = signalled.at(i);
        QVERIFY(s.item != removed);
        // Signals arrive in the same order the queue took the results.
        QCOMPARE(s.item, changed.at(i));
        // Each signalled item is still among the finished items, and its change was from running
        // to finished.
        QVERIFY(queue.getFinishedItems().contains(s.item));
        QCOMPARE(s.oldStatus, int(MFileTransferItem::StatusRunning));
        QCOMPARE(s.newStatus, int(MFileTransferItem::StatusFinished));
        // The delay is 100 ms; a millisecond or two goes to the clocks' rounding.
        QVERIFY2(s.at - released >= 98, qPrintable(QString::number(s.at - released)));
    }
}

void TransferQueueTest::laneOfEndingItemTakesNext_data()
{
    // Items on each of five lanes, the lane of the item that is ending (-1: none), the lane
    // the next item must go to.
    QTest::addColumn<QList<int>>("busy");
    // Index of the lane whose item is ending, or -1.
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("expected");
    // e.g. the row with busy {1,1,0,2,1} and ending lane 3: lane 3 would still carry one item
    // after the ending one, while lane 2 carries none, so lane 2 is expected.
    QTest::newRow("no ending item: the least busy") << QList<int> { 1, 1, 0, 1, 1 } << -1 << 2;
    QTest::newRow("every lane busy: the ending one") << QList<int> { 1, 1, 1, 1, 1 } << 4 << 4;
    QTest::newRow("ending lane wins a tie with a free lane") << QList<int> { 1, 1, 0, 1, 1 } << 3 << 3;
    QTest::newRow("ending lane still carries another item") << QList<int> { 1, 1, 0, 2, 1 } << 3 << 2;
    // Lane 1 already dropped to 0, so it is both free and the ending lane, and it is picked.
    QTest::newRow("ending lane already given back") << QList<int> { 1, 0, 1, 1, 1 } << 1 << 1;
}

void TransferQueueTest::laneOfEndingItemTakesNext()
{
    QFETCH(QList<int>, busy);
    QFETCH(int, ending);
    QFETCH(int, expected);
    // Five lanes, to match the five counts in each row.
    TRVController::BTransferLanes lanes(5);
    // One item on each lane, taken in order, then the counts of the row.
    QList<QObject*> lane;
    for (int i = 0; i < 5; ++i)
        lane.append(lanes.take());
    QCOMPARE(QSet<QObject*>(lane.begin(), lane.end()).size(), 5);
    QList<int> held { 1, 1, 1, 1, 1 };
    for (int i = 0; i < 5; ++i) {
        // take with a lane given returns that lane, raising its count until it reaches the row's
        // count.
        for (; held[i] < busy.at(i); ++held[i])
            QCOMPARE(lanes.take(lane.at(i)), lane.at(i));
    }
    for (int i = 0; i < 5; ++i) {
        // giveBack lowers a lane's count to the row's value, down to 0 for a free lane.
        for (; held[i] > busy.at(i); --held[i])
            lanes.giveBack(lane.at(i));
    }
    // The ending item's lane, or nullptr when there is none.
    QObject* next = lanes.take(ending >= 0 ? lane.at(ending) : nullptr);
    QCOMPARE(lane.indexOf(next), expected);
    // Everything is given back, so the lanes become idle within the wait.
    lanes.giveBack(next);
    for (int i = 0; i < 5; ++i) {
        for (; held[i] > 0; --held[i])
            lanes.giveBack(lane.at(i));
    }
    QVERIFY(lanes.waitUntilIdle(kWaitMs));
}

void TransferQueueTest::retryRunningItemDoesNothing()
{
    const QString id = putRemote(QStringLiteral("busy.bin"), patternBytes(4096, 18));
    ls::Fault slow;
    // An 800 ms delay keeps the item running while it is retried.
    slow.delayMs = 800;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), slow);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    QSignalSpy statuses(&queue, &BFileTransferManager::transferItemStatusUpdated);
    queue.download(remoteFile(id, QStringLiteral("busy.bin"), 4096).toWeakRef(), download(), QString());
    MFileTransferItem* item = onlyUnfinished(queue);
    QVERIFY(item);
    QCOMPARE(int(item->getStatus()), 1);
    // Retrying a running item returns true but starts nothing new.
    QVERIFY(queue.retryItem(item));
    queue.retryFailedItems();
    // Still status 1 after both retry calls.
    QCOMPARE(int(item->getStatus()), 1);
    QVERIFY(waitFinished(queue, 1));
    // A single content request, so no second run was started.
    QCOMPARE(contentRequests(), 1);
    // Finished once, signalled once.
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 1, kWaitMs);
    // The 200 ms wait catches any second signal that arrives late.
    QTest::qWait(200);
    QCOMPARE(statuses.size(), 1);
}

void TransferQueueTest::removeStopsWorkerAndDeletesPartial()
{
    const QByteArray bytes = patternBytes(64 * 1024, 19);
    const QString id = putRemote(QStringLiteral("removed.bin"), bytes);
    // Held until the item was removed: a download that ended first would leave nothing to stop.
    const auto release = holdDownload(id);

    // Held in a unique_ptr so the queue can be destroyed mid-test with reset().
    auto queue = std::make_unique<BFileTransferManager>(false);
    queue->setAccessToken(mToken);
    queue->download(remoteFile(id, QStringLiteral("removed.bin"), bytes.size()).toWeakRef(), download(), QString());
    const QString partial = download() + QStringLiteral("/removed.bin") + BFileTransferWorker::PARTIAL_SUFFIX;
    // The partial appears while the request is still held.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(partial), kWaitMs);
    // Removal takes the item out of the list at once.
    QVERIFY(queue->removeItem(queue->getUnfinishedItems().first()));
    QVERIFY(queue->getUnfinishedItems().isEmpty());
    // The worker deletes the partial on its own, after the removal returned.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(partial), kWaitMs);
    // No speed is reported once nothing is running.
    QCOMPARE(queue->getTransferByteSpeed(), 0);
    queue.reset();
    // Destroying the queue did not produce a final file.
    QVERIFY(!QFileInfo::exists(download() + QStringLiteral("/removed.bin")));
}

void TransferQueueTest::downloadAgainRightAfterRemove()
{
    // The removed download lets go of its files on its own thread; the same download asked
    // for again meanwhile waits for that instead of being refused or running beside it.
    const QByteArray bytes = patternBytes(64 * 1024, 36);
    const QString id = putRemote(QStringLiteral("again.bin"), bytes);
    const auto release = holdDownload(id);

    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    const auto file = remoteFile(id, QStringLiteral("again.bin"), bytes.size());
    queue.download(file.toWeakRef(), download(), QString());
    // Removed only once its request is held, so the worker is still busy when removed.
    QVERIFY(waitUntil([&]() { return mService->heldRequests() == 1; }));
    QVERIFY(queue.removeItem(queue.getUnfinishedItems().first()));
    // Cleared so that the new download's request is not held.
    mService->clearFaults();
    // The same download is asked for right away, while the removed one may still be letting go of
    // its files.
    queue.download(file.toWeakRef(), download(), QString());
    MFileTransferItem* item = onlyUnfinished(queue);
    QVERIFY(item);
    // Not refused as a clash with the removed item.
    QVERIFY(item->getStatus() != MFileTransferItem::StatusFailed);
    QVERIFY(waitFinished(queue, 1));
    QCOMPARE(readAll(download() + QStringLiteral("/again.bin")), bytes);
    // Only the final file is left, with no partial from either run.
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("again.bin") });
}

void TransferQueueTest::ownerChangeKeepsPartialAndInterruptsRow()
{
    const QByteArray bytes = patternBytes(64 * 1024, 20);
    const QString id = putRemote(QStringLiteral("owner.bin"), bytes);
    ls::Fault cutSlow;
    // A cut at 20000 bytes with no delay; no times is set, and the fault is cleared before the
    // retry.
    cutSlow.cutAfterBytes = 20000;
    cutSlow.delayMs = 0;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), cutSlow);

    // A fresh user id per run, so the table holds only this test's rows for it.
    const QString user = QUuid::createUuid().toString();
    // Built with true and given a user id, so its rows are stored in the transfer table.
    BFileTransferManager queue(true);
    queue.setUserId(user, mToken);
    queue.setAccessToken(mToken);
    queue.download(remoteFile(id, QStringLiteral("owner.bin"), bytes.size()).toWeakRef(), download(), QString());
    QVERIFY(waitStatus(queue, MFileTransferItem::StatusFailed));
    const QString partial = download() + QStringLiteral("/owner.bin") + BFileTransferWorker::PARTIAL_SUFFIX;
    const QByteArray kept = readAll(partial);
    // The cut left a non-empty partial to compare later.
    QVERIFY(kept.size() > 0);

    // Running again, slowly, when the owner changes.
    ls::Fault slow;
    slow.delayMs = 1500;
    mService->clearFaults();
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), slow);
    // The retry runs slowly under the 1.5 s delay.
    queue.retryFailedItems();
    // The item is running (status 1) at the moment the owner changes.
    QCOMPARE(int(queue.getUnfinishedItems().first()->getStatus()), 1);
    // A new owner removes the old owner's items from the queue.
    queue.setUserId(QUuid::createUuid().toString(), mToken);
    QVERIFY(queue.getUnfinishedItems().isEmpty());
    // The partial keeps exactly the bytes it had before.
    QCOMPARE(readAll(partial), kept);

    QList<MFileTransferItem> rows;
    // The old user still has one unfinished row in the table, stored with status 4.
    QVERIFY(TRVCommon::TransferItemDBManager().getUnfinishedItems(user, rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(int(rows.first().getStatus()), 4);
}

void TransferQueueTest::removedItemsLeaveThePendingWrites()
{
    // Rows wait to be written in batches; items removed one by one and all together must
    // leave those batches, or the next write reads deleted items and stores removed rows.
    const QString id = putRemote(QStringLiteral("pending.bin"), patternBytes(4096, 24));
    ls::Fault slow;
    slow.delayMs = 1500;
    mService->addFault("GET", contentPath().toStdString() + id.toStdString(), slow);
    // A fresh user, so the row checks below see only this test's rows.
    const QString user = QUuid::createUuid().toString();
    {
        BFileTransferManager queue(true);
        queue.setUserId(user, mToken);
        queue.setAccessToken(mToken);
        // Eight downloads into separate folders, while the 1.5 s delay keeps them from ending.
        for (int i = 0; i < 8; ++i)
            queue.download(remoteFile(id, QStringLiteral("pending.bin"), 4096).toWeakRef(),
                           download() + QStringLiteral("/%1").arg(i), QString());
        QCOMPARE(queue.getUnfinishedItems().size(), 8);
        // One running, one waiting, then the rest at once.
        QVERIFY(queue.removeItem(queue.getUnfinishedItems().at(2)));
        QVERIFY(queue.removeItem(queue.getUnfinishedItems().last()));
        QCOMPARE(queue.getUnfinishedItems().size(), 6);
        // The six left are removed in one call.
        queue.removeUnfinishedItems();
        QVERIFY(queue.getUnfinishedItems().isEmpty());
        // The queue writes what is pending as it goes.
    }
    QList<MFileTransferItem> rows;
    TRVCommon::TransferItemDBManager().getUnfinishedItems(user, rows);
    // No row remains for the removed items, neither unfinished nor finished (limit 200).
    QVERIFY(rows.isEmpty());
    QList<MFileTransferItem> finished;
    TRVCommon::TransferItemDBManager().getFinishedItems(user, finished, 200);
    QVERIFY(finished.isEmpty());
}

void TransferQueueTest::finishedRowsWrittenAsTheyEnded()
{
    // The first row is written at once, the others wait for the next batch; every row ends
    // up as its item ended, whether its insert was written before the end or after it.
    const QByteArray bytes = patternBytes(3000, 25);
    // A small file, so all four items end quickly.
    const QString id = putRemote(QStringLiteral("rows.bin"), bytes);
    const QString user = QUuid::createUuid().toString();
    {
        BFileTransferManager queue(true);
        queue.setUserId(user, mToken);
        queue.setAccessToken(mToken);
        QSignalSpy statuses(&queue, &BFileTransferManager::transferItemStatusUpdated);
        // Four downloads of one file into four folders.
        for (int i = 0; i < 4; ++i)
            queue.download(remoteFile(id, QStringLiteral("rows.bin"), bytes.size()).toWeakRef(),
                           download() + QStringLiteral("/%1").arg(i), QString());
        QVERIFY(waitFinished(queue, 4));
        // Waits for all four status signals, which may come after the items finish.
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 4, kWaitMs);
    }
    QList<MFileTransferItem> unfinished;
    TRVCommon::TransferItemDBManager().getUnfinishedItems(user, unfinished);
    // After the queue is gone no unfinished row remains.
    QVERIFY(unfinished.isEmpty());
    QList<MFileTransferItem> rows;
    QVERIFY(TRVCommon::TransferItemDBManager().getFinishedItems(user, rows, 200));
    QCOMPARE(rows.size(), 4);
    for (const MFileTransferItem& row : qAsConst(rows)) {
        QCOMPARE(int(row.getStatus()), int(MFileTransferItem::StatusFinished));
        // Each row is finished with all 3000 bytes done and the full size.
        QCOMPARE(row.getBytesCompleted(), qint64(bytes.size()));
        QCOMPARE(row.getSize(), qint64(bytes.size()));
    }
}

void TransferQueueTest::restartResumesInterruptedItems()
{
    const QByteArray bytes = patternBytes(48 * 1024, 21);
    const QString id = putRemote(QStringLiteral("restart.bin"), bytes);
    const QString user = QUuid::createUuid().toString();
    const QDateTime now = QDateTime::currentDateTime();
    // Builds a download row for this user and file with the given status and name.
    auto row = [&](int status, const QString& name) {
        MFileTransferItem item;
        item.setId(QUuid::createUuid().toString());
        item.setUserId(user);
        item.setIsDownload(true);
        item.setFileId(id);
        item.setWorkspaceId(mWorkspace);
        item.setRemotePath(name);
        item.setLocalPath(download() + QLatin1Char('/') + name);
        item.setSize(bytes.size());
        item.setCreateTime(now);
        item.setUpdateTime(now);
        item.setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        return item;
    };
    TRVCommon::TransferItemDBManager table;
    // Status 1 and status 3 rows are written before any queue exists.
    QVERIFY(table.insertItem(row(1, QStringLiteral("was-running.bin"))));
    QVERIFY(table.insertItem(row(3, QStringLiteral("had-failed.bin"))));

    BFileTransferManager queue(true);
    QSignalSpy loaded(&queue, &BFileTransferManager::loadTransferItemsFromDBFinished);
    queue.setAccessToken(mToken);
    queue.setUserId(user, mToken);
    // Checked right after setUserId, so the load signal was emitted within that call, exactly
    // once.
    QCOMPARE(loaded.size(), 1);
    // Both stored rows are loaded as unfinished items.
    QCOMPARE(queue.getUnfinishedItems().size(), 2);
    QVERIFY(waitUntil([&]() { return queue.getFinishedItems().size() == 1; }));
    // The status 1 row restarts and downloads its file.
    QCOMPARE(readAll(download() + QStringLiteral("/was-running.bin")), bytes);
    QCOMPARE(queue.getUnfinishedItems().size(), 1);
    // The status 3 row stays at 3 and is not run.
    QCOMPARE(int(queue.getUnfinishedItems().first()->getStatus()), 3);
    // No file was made for the row that had failed.
    QVERIFY(!QFileInfo::exists(download() + QStringLiteral("/had-failed.bin")));
}

// The test main for this class; the .moc include supplies Q_OBJECT's code for a class defined in a
// .cpp file.
TRV_TEST_MAIN(TransferQueueTest)
#include "tst_transferqueue.moc"
