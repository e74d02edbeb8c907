// Backup runs against the local service: the mirrored tree, the second run that reuses
// local copies, hostile names in a listing, dropped connections, failing listings and
// profile queries, and a run stopped while a download is under way.

#include "WaitUntil.h"
#include "BFileBackupWorker.h"
#include "BFileTransferManager.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVController::BFileBackupWorker;
using TRVController::BFileTransferManager;

namespace {

// The service helpers return std::string; fromStdString reads it as UTF-8, which the Chinese
// folder name of the sample tree needs.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// An unreadable file yields the marker "<missing>" instead of empty bytes, so a comparison with
// empty or real content still fails visibly.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first; returns true only when the file opened and every byte was
// written, replacing any earlier content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every entry below folder, as paths relative to it, folders marked with a trailing "/".
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    // Hidden and system entries are included so no stray file, such as a leftover partial
    // download, escapes a tree comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(folder).relativeFilePath(it.filePath());
        entries << (it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative);
    }
    // Sorted by code unit, the order kSampleTree is written in: "Documents/Reports/" comes before
    // "Documents/readme.txt" because 'R' sorts before 'r', and the Chinese folder comes last.
    entries.sort();
    return entries;
}

constexpr int kGuardMs = 60000; // a guard against a hung test, not a timing assertion

// Every wait in this file gives up after kGuardMs and reports false instead of hanging.
template <typename Predicate>
bool waitUntil(Predicate predicate)
{
    return TrvTest::waitUntil(predicate, kGuardMs);
}

// The sample tree of every workspace, as the backup must lay it out.
const QStringList kSampleTree = {
    QStringLiteral("Documents/"),
    QStringLiteral("Documents/Reports/"),
    QStringLiteral("Documents/Reports/2023/"),
    QStringLiteral("Documents/Reports/2023/q1.txt"),
    QStringLiteral("Documents/Reports/summary.pdf"),
    QStringLiteral("Documents/readme.txt"),
    QStringLiteral("Drawings/"),
    QStringLiteral("Drawings/floor-plan.dwg"),
    QStringLiteral("Drawings/site.png"),
    QStringLiteral("notes.txt"),
    QString::fromUtf8("应用数据/"),
    QString::fromUtf8("应用数据/settings.txt"),
};

// What one run reported.
struct RunResult {
    // False when the worker had not ended within the guard time; every other field then keeps its
    // default.
    bool ended = false;
    // The first argument of the last backupFinished signal; stays false when none came.
    bool success = false;
    int finishedCount = 0;
    int stoppedCount = 0;
    // The text of each backupProblem signal's first argument, in the order they came.
    QStringList problems;
};

} // namespace

// Each test runs a backup worker against one local service started for the whole case; init and
// cleanup reset its faults and request log, so the request counts of one test never include
// another test's requests.
class BackupRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void missingInputs_data();
    void missingInputs();
    void mirrorsWorkspaceTrees();
    void secondRunCopiesUnchangedAndDownloadsChanged();
    void hostileNamesRefused_data();
    void hostileNamesRefused();
    void droppedConnection_data();
    void droppedConnection();
    void leftoverPartialFileDownloadedAfresh();
    void localEntryInTheWay_data();
    void localEntryInTheWay();
    void failingListingDropsFolder();
    void profileQueryGivesUp();
    void stopDuringDownload();

private:
    QString workspace(const char* name) const { return qs(mService->workspaceId(name)); }
    // The id the service gives to a path inside a named workspace; the path is written from the
    // workspace root with a leading slash.
    QString idOf(const char* workspaceName, const char* path) const
    {
        return qs(mService->idOfPath(workspaceName, path));
    }
    // Returns a folder path not used before, such as run3/backup under the test folder; it is not
    // created here, so missingInputs can check that a run made none.
    QString freshFolder();
    // Puts a file into a workspace's root through a transfer queue and returns its id.
    QString putRemote(const QString& workspaceId, const QString& name, const QByteArray& bytes);
    std::unique_ptr<BFileBackupWorker> makeWorker(const QMap<QString, QString>& folders) const;
    // whileRunning is called on the test's thread after start, while the worker runs.
    static RunResult runToEnd(BFileBackupWorker& worker, const std::function<void()>& whileRunning = {});
    int requestsFor(const QString& method, const QString& path) const;
    int contentRequests() const;
    static QString listingRoute(const QString& folderId)
    {
        return QStringLiteral("/document/api/id/file/") + folderId;
    }

    // Holds the service's files, the per-run folders and the XDG folders set in initTestCase.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    QString mToken;
    // Shared by freshFolder, putRemote and the file names and outside folders the tests derive
    // from it, so each call gives distinct paths.
    int mCounter = 0;
};

void BackupRunTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    // The cache index and the resume records go to this test's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));

    std::string error;
    // The service runs from its own folder under the test directory; on failure, error says why
    // and the case stops.
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
    // user1's token is what every worker and transfer queue in these tests signs in with.
    mToken = qs(mService->tokenFor(ls::Sample::user1));
    QVERIFY(!mToken.isEmpty());
}

void BackupRunTest::cleanupTestCase()
{
    // mService is null when initTestCase failed to start it.
    if (mService)
        mService->stop();
}

void BackupRunTest::init()
{
    // Every test starts with no injected faults and an empty request log, so counts such as
    // contentRequests see only its own requests.
    mService->clearFaults();
    mService->clearRequests();
}

void BackupRunTest::cleanup()
{
    // profileQueryGivesUp lowers the retry delay to 1 ms; the delay goes back to 30 s here even
    // when that test fails early.
    BFileBackupWorker::setRetryDelayMs(30000);
    mService->clearFaults();
    for (int i = 0; i < 3; ++i) {
        // Objects released with deleteLater during the test are deleted, and their events handled,
        // before the next test; the loop repeats in case a deletion posts more.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString BackupRunTest::freshFolder()
{
    return mDir.path() + QStringLiteral("/run%1/backup").arg(++mCounter);
}

QString BackupRunTest::putRemote(const QString& workspaceId, const QString& name, const QByteArray& bytes)
{
    // Each upload gets its own numbered put folder, so the same file name can be uploaded again.
    const QString path = mDir.path() + QStringLiteral("/put%1/").arg(++mCounter) + name;
    // An empty id means the upload could not be staged or did not finish; callers check for it.
    if (!writeFile(path, bytes))
        return QString();
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.upload(path, workspaceId, workspaceId, QString());
    // Waits until the queue has nothing left, then requires at least one finished item; the first
    // one carries the new file's id.
    if (!waitUntil([&queue]() { return queue.getUnfinishedItems().isEmpty(); }) || queue.getFinishedItems().isEmpty())
        return QString();
    const QString id = queue.getFinishedItems().first()->getFileId();
    // The queue recorded the uploaded file as a local copy; without it a backup must
    // download the file.
    QFile::remove(path);
    // Clears the log so the upload's own requests are not counted as the backup's.
    mService->clearRequests();
    return id;
}

std::unique_ptr<BFileBackupWorker> BackupRunTest::makeWorker(const QMap<QString, QString>& folders) const
{
    // The map's keys are both the set of chosen workspaces and, one by one, the workspaces given a
    // target folder.
    const QList<QString> ids = folders.keys();
    auto worker = std::make_unique<BFileBackupWorker>(QStringLiteral("alice-id"), mToken, mDir.path(),
                                                      QSet<QString>(ids.begin(), ids.end()));
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        worker->addWorkspaceSyncPath(it.key(), it.value());
    return worker;
}

RunResult BackupRunTest::runToEnd(BFileBackupWorker& worker, const std::function<void()>& whileRunning)
{
    // The spies are attached before start so no signal of the run is missed.
    QSignalSpy finished(&worker, &BFileBackupWorker::backupFinished);
    QSignalSpy stopped(&worker, &BFileBackupWorker::backupStopped);
    QSignalSpy problems(&worker, &BFileBackupWorker::backupProblem);
    worker.start();
    if (whileRunning)
        whileRunning();
    RunResult result;
    // The scheduler's thread keeps its event loop running during a run.
    result.ended = waitUntil([&worker]() { return worker.isFinished(); }) && worker.wait(kGuardMs);
    // On timeout the counts stay at zero; callers check ended first.
    if (!result.ended)
        return result;
    result.finishedCount = finished.count();
    result.stoppedCount = stopped.count();
    if (!finished.isEmpty())
        result.success = finished.last().at(0).toBool();
    for (const QList<QVariant>& args : qAsConst(problems))
        result.problems << args.at(0).toString();
    return result;
}

// Counts logged requests whose method and path both match exactly.
int BackupRunTest::requestsFor(const QString& method, const QString& path) const
{
    int count = 0;
    for (const ls::RecordedRequest& request : mService->requests()) {
        if (qs(request.method) == method && qs(request.path) == path)
            ++count;
    }
    return count;
}

// Counts logged requests carrying a content query item, whatever their path; in these tests those
// are the downloads of file content.
int BackupRunTest::contentRequests() const
{
    int count = 0;
    for (const ls::RecordedRequest& request : mService->requests()) {
        if (request.hasQuery("content"))
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------

void BackupRunTest::missingInputs_data()
{
    // Each row gives the user id, whether a token is passed, whether the workspace is chosen, and
    // the success the run must report.
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("withWorkspaces");
    QTest::addColumn<bool>("expected");

    // Choosing no workspace is not a failure: the run ends successfully having done nothing.
    QTest::newRow("nothing chosen") << QStringLiteral("u") << true << false << true;
    // A missing token or user fails the run before any request.
    QTest::newRow("no token") << QStringLiteral("u") << false << true << false;
    QTest::newRow("no user") << QString() << true << true << false;
}

void BackupRunTest::missingInputs()
{
    QFETCH(QString, userId);
    QFETCH(bool, withToken);
    QFETCH(bool, withWorkspaces);
    QFETCH(bool, expected);

    const QString folder = freshFolder();
    QSet<QString> ids;
    if (withWorkspaces)
        ids << workspace("Alice Personal");
    // The target folder is registered in every row, even when the workspace is not in the chosen
    // set.
    BFileBackupWorker worker(userId, withToken ? mToken : QString(), folder, ids);
    worker.addWorkspaceSyncPath(workspace("Alice Personal"), folder);
    const RunResult result = runToEnd(worker);
    QVERIFY(result.ended);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.success, expected);
    // In every row the run sends no request and creates no target folder.
    QVERIFY(mService->requests().empty());
    QVERIFY(!QFileInfo::exists(folder));
}

void BackupRunTest::mirrorsWorkspaceTrees()
{
    // Two freshFolder calls give two distinct run folders, each with a subfolder for one
    // workspace.
    const QString personal = freshFolder() + QStringLiteral("/personal");
    const QString team = freshFolder() + QStringLiteral("/team");
    auto worker = makeWorker({ { workspace("Alice Personal"), personal },
                               { workspace("Team Space"), team },
                               // A workspace the user does not see leaves the run quietly.
                               { QStringLiteral("no-such-workspace"), freshFolder() } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.stoppedCount, 0);
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
    QCOMPARE(result.success, true);

    // Each workspace's folder must hold exactly the sample tree, and each file must hold the bytes
    // the service keeps for the id of the same path.
    const QList<QPair<const char*, QString>> roots = { { "Alice Personal", personal }, { "Team Space", team } };
    for (const auto& root : roots) {
        QCOMPARE(treeOf(root.second), kSampleTree);
        for (const QString& entry : kSampleTree) {
            if (entry.endsWith(QLatin1Char('/')))
                continue;
            // kSampleTree entries are relative; the leading slash makes them the paths idOf
            // expects, encoded as UTF-8 for the Chinese folder.
            const QString id = idOf(root.first, ("/" + entry).toUtf8().constData());
            QVERIFY2(!id.isEmpty(), qPrintable(entry));
            QCOMPARE(readAll(root.second + QLatin1Char('/') + entry), QByteArray::fromStdString(mService->contentOf(id.toStdString())));
        }
    }
}

void BackupRunTest::secondRunCopiesUnchangedAndDownloadsChanged()
{
    const QString wsId = workspace("Project Space");
    const QString first = freshFolder();
    {
        // The first worker lives only in this block, so it is destroyed before the second run
        // starts.
        auto worker = makeWorker({ { wsId, first } });
        const RunResult result = runToEnd(*worker);
        QVERIFY(result.ended);
        QCOMPARE(result.success, true);
    }
    // The first run must leave a full copy that the second run can draw on.
    QCOMPARE(treeOf(first), kSampleTree);
    const QByteArray oldNotes = readAll(first + QStringLiteral("/notes.txt"));

    // The remote notes change; everything else stays as the first run stored it.
    const QByteArray newNotes("The notes were rewritten after the first backup.\n");
    const QString notesId = idOf("Project Space", "/notes.txt");
    // Uploading notes.txt again into the workspace root must replace the content under the same
    // id, not create a new file.
    QCOMPARE(putRemote(wsId, QStringLiteral("notes.txt"), newNotes), notesId);

    // The second run goes to a new folder, so each unchanged file must come from the first run's
    // copies rather than the network.
    const QString second = freshFolder();
    auto worker = makeWorker({ { wsId, second } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
    QCOMPARE(result.success, true);

    QCOMPARE(treeOf(second), kSampleTree);
    QCOMPARE(readAll(second + QStringLiteral("/notes.txt")), newNotes);
    QCOMPARE(readAll(second + QStringLiteral("/Documents/Reports/2023/q1.txt")),
             readAll(first + QStringLiteral("/Documents/Reports/2023/q1.txt")));
    // Only the changed file came over the network; the first copy was left alone.
    QCOMPARE(contentRequests(), 1);
    // Listings and downloads share the file route; this one GET on the notes id is its download,
    // as the content count above shows.
    QCOMPARE(requestsFor(QStringLiteral("GET"), QStringLiteral("/document/api/id/file/") + notesId), 1);
    // The newer notes went only to the second folder; the first folder keeps the old bytes.
    QCOMPARE(readAll(first + QStringLiteral("/notes.txt")), oldNotes);

    // A third run into the same folder finds every file in place and fetches nothing.
    mService->clearRequests();
    // A rewritten file would get a new modification time, so the time is compared after the third
    // run.
    const QDateTime notesTime = QFileInfo(second + QStringLiteral("/notes.txt")).lastModified();
    auto again = makeWorker({ { wsId, second } });
    const RunResult third = runToEnd(*again);
    QCOMPARE(third.success, true);
    QCOMPARE(contentRequests(), 0);
    QCOMPARE(QFileInfo(second + QStringLiteral("/notes.txt")).lastModified(), notesTime);
}

// name is given to a real remote item in a forged listing; folder tells whether that item is the
// Documents folder or the notes file.
void BackupRunTest::hostileNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");

    QTest::newRow("file ..") << QStringLiteral("..") << false;
    QTest::newRow("file empty") << QString() << false;
    QTest::newRow("file climbing") << QStringLiteral("../escaped.txt") << false;
    QTest::newRow("file a/b") << QStringLiteral("a/b") << false;
    QTest::newRow("file backslash") << QStringLiteral("..\\escaped.txt") << false;
    // @ABS@ is replaced in the test by an absolute path outside the sandbox.
    QTest::newRow("file absolute") << QStringLiteral("@ABS@/escaped.txt") << false;
    QTest::newRow("folder ..") << QStringLiteral("..") << true;
    QTest::newRow("folder .") << QStringLiteral(".") << true;
    QTest::newRow("folder empty") << QString() << true;
    QTest::newRow("folder absolute") << QStringLiteral("@ABS@") << true;
}

void BackupRunTest::hostileNamesRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);

    const QString wsId = workspace("Alice Personal");
    const QString sandbox = freshFolder();
    // The workspace root sits two levels inside the sandbox, so a name climbing one level out,
    // such as ../escaped.txt, would land at inner/escaped.txt, where treeOf(sandbox) sees it.
    const QString root = sandbox + QStringLiteral("/inner/ws");
    // mCounter was just raised by freshFolder, so each row gets its own outside path.
    const QString outside = mDir.path() + QStringLiteral("/outside%1").arg(mCounter);
    name.replace(QStringLiteral("@ABS@"), outside);

    // The root listing is replaced by one that names real remote items under hostile
    // names, next to one well-behaved file.
    const QString notesId = idOf("Alice Personal", "/notes.txt");
    const QByteArray notes = QByteArray::fromStdString(mService->contentOf(notesId.toStdString()));
    // The forged entries carry the real size and MD5 digest of the notes, so they describe the
    // real content and only the names are forged.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(notes, QCryptographicHash::Md5).toHex());
    const QString hostileId = folder ? idOf("Alice Personal", "/Documents") : notesId;
    // Builds one listing item in the fields of the service's listing; folders get size 0 and an
    // empty digest.
    auto entry = [&](const QString& id, const QString& entryName, bool isFolder) {
        return QJsonObject { { "id", id },
                             { "name", entryName },
                             { "fullName", entryName },
                             { "folder", isFolder },
                             { "size", isFolder ? 0 : notes.size() },
                             { "digest", isFolder ? QString() : digest },
                             { "wsId", wsId } };
    };
    const QJsonArray items { entry(hostileId, name, folder), entry(notesId, QStringLiteral("ok.txt"), false) };
    ls::Fault listing;
    listing.status = 200;
    listing.body = QJsonDocument(QJsonObject { { "code", 0 }, { "message", "success" }, { "items", items } })
                       .toJson(QJsonDocument::Compact)
                       .toStdString();
    // A 200 fault with this body replaces the response of the workspace's root listing, whose
    // route takes the workspace id.
    mService->addFault("GET", listingRoute(wsId).toStdString(), listing);

    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    QCOMPARE(result.success, false);
    // The one hostile entry gives exactly one problem and a failed run, though ok.txt still
    // arrives.
    QCOMPARE(result.problems.size(), 1);
    QVERIFY2(result.problems.first().contains(QStringLiteral("cannot be used")), qPrintable(result.problems.first()));

    // The good file arrived; nothing was written anywhere else.
    QCOMPARE(readAll(root + QStringLiteral("/ok.txt")), notes);
    QCOMPARE(treeOf(sandbox), QStringList({ QStringLiteral("inner/"), QStringLiteral("inner/ws/"),
                                            QStringLiteral("inner/ws/ok.txt") }));
    // Neither the outside folder nor a file in it may exist, which matters for the absolute-path
    // rows.
    QVERIFY(!QFileInfo::exists(outside));
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/escaped.txt")));
    // A hostile folder is never listed.
    QCOMPARE(requestsFor(QStringLiteral("GET"), listingRoute(idOf("Alice Personal", "/Documents"))), 0);
}

void BackupRunTest::droppedConnection_data()
{
    // onDownload picks where the connection drops: on the new file's download, or on the listing
    // of Documents/Reports.
    QTest::addColumn<bool>("onDownload");
    QTest::addColumn<bool>("expected");

    // A listing is asked again at once; a download is not retried within the run.
    QTest::newRow("listing dropped once") << false << true;
    QTest::newRow("download dropped") << true << false;
}

void BackupRunTest::droppedConnection()
{
    QFETCH(bool, onDownload);
    QFETCH(bool, expected);

    const QString wsId = workspace("Team Space");
    // The content differs in size from row to row, since mCounter grows before each upload.
    const QByteArray content = QByteArray("fresh content of a dropped-connection test\n").repeated(200 + mCounter);
    const QString name = QStringLiteral("dropped%1.bin").arg(mCounter);
    const QString fileId = putRemote(wsId, name, content);
    QVERIFY(!fileId.isEmpty());

    const QString root = freshFolder();
    const QByteArray oldCopy("the copy of an earlier backup\n");
    // An earlier copy is written under the same name first; a failed download must leave it as it
    // is.
    QVERIFY(writeFile(root + QLatin1Char('/') + name, oldCopy));

    ls::Fault drop;
    drop.dropConnection = true;
    if (onDownload) {
        // No count is set here, while the listing row sets times to 1, so there only the first
        // listing request is dropped.
        mService->addFault("GET", listingRoute(fileId).toStdString(), drop);
    } else {
        drop.times = 1;
        mService->addFault("GET", listingRoute(idOf("Team Space", "/Documents/Reports")).toStdString(), drop);
    }

    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    // In the listing row the repeated listing succeeds and the run ends without problems; in the
    // download row there is one problem and a failed run.
    QCOMPARE(result.success, expected);
    QCOMPARE(result.problems.size(), expected ? 0 : 1);
    // In both rows the Reports subtree arrives, so the dropped listing in the listing row cost
    // nothing.
    QCOMPARE(readAll(root + QStringLiteral("/Documents/Reports/2023/q1.txt")),
             QByteArray::fromStdString(mService->contentOf(idOf("Team Space", "/Documents/Reports/2023/q1.txt").toStdString())));
    // The earlier copy is replaced only by a complete download.
    QCOMPARE(readAll(root + QLatin1Char('/') + name), onDownload ? oldCopy : content);
}

void BackupRunTest::leftoverPartialFileDownloadedAfresh()
{
    // An earlier run stopped mid-download left a partial file; this run still brings the
    // file over, and never takes the leftover bytes for content.
    const QString wsId = workspace("Team Space");
    // 300 repeated lines, far longer than the 500-byte leftover.
    const QByteArray content = QByteArray("content behind a leftover partial file\n").repeated(300);
    const QString name = QStringLiteral("leftover%1.bin").arg(mCounter);
    const QString fileId = putRemote(wsId, name, content);
    QVERIFY(!fileId.isEmpty());

    const QString root = freshFolder();
    // A partial file sits beside the target name with the .trv suffix, filled with 500 bytes that
    // are not the content.
    QVERIFY(writeFile(root + QLatin1Char('/') + name + QStringLiteral(".trv"), QByteArray(500, 'x')));

    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
    QCOMPARE(result.success, true);
    QCOMPARE(readAll(root + QLatin1Char('/') + name), content);
    // After the run only the finished file remains; the leftover partial file is gone.
    QVERIFY(!QFileInfo::exists(root + QLatin1Char('/') + name + QStringLiteral(".trv")));
}

void BackupRunTest::localEntryInTheWay_data()
{
    // Each row puts a different local entry where the backup wants to write.
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder where a file goes") << QStringLiteral("folder");
    QTest::newRow("link where a file goes") << QStringLiteral("fileLink");
    QTest::newRow("link where a folder goes") << QStringLiteral("folderLink");
}

void BackupRunTest::localEntryInTheWay()
{
    QFETCH(QString, kind);

    const QString wsId = workspace("Alice Personal");
    const QString root = freshFolder();
    // A folder outside the backup root, which the links point into.
    const QString outside = mDir.path() + QStringLiteral("/elsewhere%1").arg(mCounter);
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(root));
    if (kind == QLatin1String("folder")) {
        // A folder of earlier files named like a remote file is kept whole.
        QVERIFY(writeFile(root + QStringLiteral("/notes.txt/kept.txt"), "kept"));
    } else if (kind == QLatin1String("fileLink")) {
        QVERIFY(writeFile(outside + QStringLiteral("/target.txt"), "outside"));
        // notes.txt in the root is a symbolic link to a file outside it; the backup must not write
        // through it.
        QVERIFY(QFile::link(outside + QStringLiteral("/target.txt"), root + QStringLiteral("/notes.txt")));
    } else {
        // The root's Drawings folder is a link to the outside folder; nothing may be written into
        // it.
        QVERIFY(QFile::link(outside, root + QStringLiteral("/Drawings")));
    }

    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    // Each kind of obstacle gives one problem and a failed run.
    QCOMPARE(result.success, false);
    QCOMPARE(result.problems.size(), 1);

    // Whatever stood in the way is left as it was: the folder's file, the link's target, or the
    // empty linked folder.
    if (kind == QLatin1String("folder"))
        QCOMPARE(readAll(root + QStringLiteral("/notes.txt/kept.txt")), QByteArray("kept"));
    else if (kind == QLatin1String("fileLink"))
        QCOMPARE(readAll(outside + QStringLiteral("/target.txt")), QByteArray("outside"));
    else
        QCOMPARE(treeOf(outside), QStringList());
    // The rest of the workspace was still backed up.
    QVERIFY(QFileInfo(root + QStringLiteral("/Documents/Reports/2023/q1.txt")).isFile());
}

void BackupRunTest::failingListingDropsFolder()
{
    const QString wsId = workspace("Alice Personal");
    const QString reportsId = idOf("Alice Personal", "/Documents/Reports");
    // The Reports listing answers with a server error.
    ls::Fault failing;
    failing.status = 500;
    failing.body = "{\"code\":500}";
    mService->addFault("GET", listingRoute(reportsId).toStdString(), failing);

    const QString root = freshFolder();
    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    // Six tries in all, then the folder and everything below it are left out: a failure.
    QCOMPARE(requestsFor(QStringLiteral("GET"), listingRoute(reportsId)), 1 + BFileBackupWorker::MAX_LISTING_FAILURES);
    QCOMPARE(result.success, false);
    QCOMPARE(result.problems.size(), 1);
    // The failed folder is not created at all, while its sibling files and folders are.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Documents/Reports")));
    QVERIFY(QFileInfo(root + QStringLiteral("/Documents/readme.txt")).isFile());
    QVERIFY(QFileInfo(root + QStringLiteral("/Drawings/site.png")).isFile());
}

void BackupRunTest::profileQueryGivesUp()
{
    // Retries wait 1 ms, so the run gives up quickly; cleanup restores the delay.
    BFileBackupWorker::setRetryDelayMs(1);
    ls::Fault failing;
    failing.status = 503;
    failing.body = "{}";
    mService->addFault("GET", "/account/userinfo", failing);

    const QString root = freshFolder();
    auto worker = makeWorker({ { workspace("Alice Personal"), root } });
    const RunResult result = runToEnd(*worker);
    QVERIFY(result.ended);
    QCOMPARE(result.success, false);
    // The first query and every retry go out, then the run gives up.
    QCOMPARE(requestsFor(QStringLiteral("GET"), QStringLiteral("/account/userinfo")),
             1 + BFileBackupWorker::MAX_QUERY_RETRIES);
    // No workspace listing is requested once the profile query has failed.
    QCOMPARE(requestsFor(QStringLiteral("GET"), QStringLiteral("/v3/ws/")), 0);
}

void BackupRunTest::stopDuringDownload()
{
    const QString wsId = workspace("Team Space");
    const QByteArray content = QByteArray("content of a download that is stopped\n").repeated(500);
    const QString name = QStringLiteral("stopped%1.bin").arg(mCounter);
    const QString fileId = putRemote(wsId, name, content);
    QVERIFY(!fileId.isEmpty());

    const QString root = freshFolder();
    const QByteArray oldCopy("the copy of an earlier backup\n");
    QVERIFY(writeFile(root + QLatin1Char('/') + name, oldCopy));

    // The download hangs until the test is done, so the stop arrives while it is under way.
    ls::Fault slow;
    // The service holds this file's download for the guard time, long past the stop.
    slow.delayMs = kGuardMs;
    mService->addFault("GET", listingRoute(fileId).toStdString(), slow);
    // endDelays releases the held response when the test returns, even after a failed check, so
    // the service is not left waiting.
    const auto release = qScopeGuard([this]() { mService->endDelays(); });

    auto worker = makeWorker({ { wsId, root } });
    const RunResult result = runToEnd(*worker, [&]() {
        // The partial file is opened right before the request goes out.
        QVERIFY(waitUntil([&]() { return QFileInfo::exists(root + QLatin1Char('/') + name + QStringLiteral(".trv")); }));
        // What the scheduler does to stop a run.
        worker->setBackupSuccess(true);
        // Success is set true and the thread is told to exit, as the scheduler does; the run must
        // still report failure.
        worker->exit(0);
    });
    QVERIFY(result.ended);
    // A stopped run gives one backupStopped and still one backupFinished, which carries false.
    QCOMPARE(result.stoppedCount, 1);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.success, false);
    // The earlier copy is untouched because the stopped download never completed.
    QCOMPARE(readAll(root + QLatin1Char('/') + name), oldCopy);
}

TRV_TEST_MAIN(BackupRunTest)
#include "tst_backuprun.moc"
