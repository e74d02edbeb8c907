// Opening files of the service: drawings go to the viewer (a fake that records its
// arguments and environment), other files to their default program (a fake editor made
// the default through private XDG folders), and a changed file goes back into its folder.

#include "WaitUntil.h"
#include "BFileOpenManager.h"
#include "BFileOpenWorker.h"
#include "BFileTransferManager.h"
#include "IDesktopPlatform.h"
#include "LinuxDesktopPlatform.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <ApplicationSettings.h>
#include <MFile.h>
#include <MFileTransferItem.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVController::BFileOpenManager;
using TRVController::BFileOpenWorker;
using TRVController::BFileTransferManager;
using TRVModel::MFile;
using TRVModel::MFileTransferItem;
using Platform::IDesktopPlatform;
using Platform::LinuxDesktopPlatform;

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int kWaitMs = 60000; // a guard against a hung test, not a timing assertion

// Every poll in this file goes through this wrapper, so each one hands its predicate to
// TrvTest::waitUntil with the same long limit, and a test fails by timeout only when something
// hangs.
template <typename Predicate>
bool waitUntil(Predicate predicate)
{
    return TrvTest::waitUntil(predicate, kWaitMs);
}

// Creates any missing parent folders, truncates the file and fails if the open fails or fewer
// bytes are written than given. Permissions are set after closing and replace all bits, so the
// file ends up readable and writable by the owner only. The fake programs ask for the owner's
// execute bit, which lets the shell run them through their first line.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // The result of mkpath is not checked here; if the folder cannot be made, the open below fails
    // and the function returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    return file.setPermissions(permissions);
}

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Linux desktop, counting the openings it finished so that a test can wait for them.
class CountingPlatform : public LinuxDesktopPlatform {
public:
    // Passes the wait policy straight to the Linux platform; all opening logic stays in the base
    // class.
    explicit CountingPlatform(const WaitPolicy& policy) : LinuxDesktopPlatform(policy) {}
    // Counts each finished default-program opening on top of the base behaviour, so tests can wait
    // on a number rather than on the opened program.
    OpenOutcome openWithDefaultApplication(const QString& path) const override
    {
        const OpenOutcome outcome = LinuxDesktopPlatform::openWithDefaultApplication(path);
        // The refusal is counted before done is raised, so a test that sees done reach its target
        // also sees the matching refused count.
        refused += outcome.opened ? 0 : 1;
        ++done;
        return outcome;
    }
    // Atomic because openings finish on worker threads while the test thread reads the counts.
    // Mutable because the override is const. init resets both counters before each test.
    mutable std::atomic<int> done{0};
    mutable std::atomic<int> refused{0};
};

} // namespace

// Qt Test runs the slots in declaration order, with init and cleanup around each test and
// initTestCase and cleanupTestCase once around them all. One local service, one temporary folder
// and one platform are shared by every test.
class OpenManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void drawingDownloadedThenOpenedFromCache();
    void copyElsewhereCopiedIntoCache();
    void serviceNameNeverLeavesCache();
    void viewerArguments_data();
    void viewerArguments();
    void changedFileUploadedBackIntoItsFolder_data();
    void changedFileUploadedBackIntoItsFolder();
    void unchangedFileNotUploaded();
    void runnableDownloadRefused();
    void failedUploadReported();

    void transferEnds_data();
    void transferEnds();
    void progress_data();
    void progress();
    void pendingDownloadCancelled();
    void nothingForFoldersOrWithoutToken();
    void workerReportsThroughItsSignal();
    void clearingTheCacheKeepsCopiesInUse();

private:
    // root is a workspace node whose id is the workspace id. folder is the deepest folder built,
    // or root when no folder path is given. file is the node handed to openFile.
    struct Tree {
        QSharedPointer<MFile> root;
        QSharedPointer<MFile> folder;
        QSharedPointer<MFile> file;
    };
    // The file's node as the tree holds it: under its folder (named by a names path below
    // the root, "" for the root itself), or alone when detached is set.
    Tree nodeFor(const QString& folderPath, const QString& fileName, bool detached = false) const;
    // Uploads a new file into the root and returns its id. The queue records the uploaded
    // local file as a cached copy; unless keepSource is set that copy is deleted.
    QString putRemote(const QString& name, const QByteArray& bytes, bool keepSource = false);
    // A new manager for each test, so spies and cached state in the manager never carry over from
    // an earlier test.
    std::unique_ptr<BFileOpenManager> newManager() const;
    // The argument lists of the viewer runs so far, each followed by the token it saw.
    QList<QStringList> viewerRuns() const;
    // The paths the fake editor was started with, one per run, in the order of the runs.
    QStringList editorRuns() const;
    // Creates or removes the marker file whose presence makes the fake editor append a line to the
    // file it opens.
    void setEditorEdits(bool edits);
    // Counts the recorded POST requests that carry an upload query since the request log was last
    // cleared.
    int uploadRequests() const;
    // Waits until the platform has finished the given total number of default-program openings
    // since init.
    bool waitOpenings(int count) const;

    // Holds everything the tests create: the service data, the XDG folders, the fake programs and
    // their run records.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<CountingPlatform> mPlatform;
    QString mToken;
    QString mWorkspace;
    // Gives each putRemote call a folder of its own, so two uploads of the same name never share a
    // local path.
    int mCounter = 0;
};

void OpenManagerTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    // The XDG homes point into the temporary folder, so the desktop entry and mimeapps.list
    // written below are the ones the default-program lookup reads, and the user's own settings are
    // neither used nor changed.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");

    std::string error;
    // Starts the local service with its data under the temporary folder. On failure it returns
    // null and fills error, which QVERIFY2 prints.
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
    // Every test acts as this sample user in this one workspace. The token is also what the fake
    // viewer must see in its environment.
    mToken = qs(mService->tokenFor(ls::Sample::user1));
    mWorkspace = qs(mService->workspaceId("Alice Personal"));
    QVERIFY(!mToken.isEmpty() && !mWorkspace.isEmpty());

    // The fake viewer: each run leaves one record of its arguments and token.
    const QString runs = mDir.path() + QStringLiteral("/viewer-runs");
    QVERIFY(QDir().mkpath(runs));
    // The viewer lives in program/sketvon, the program folder that newManager gives each manager.
    // It writes its arguments one per line and then a token line into a .tmp file named after its
    // process id. It then renames that file, so viewerRuns never reads a half-written record.
    QVERIFY(writeFile(mDir.path() + QStringLiteral("/program/sketvon/sketvon"),
                      "#!/bin/sh\n"
                      "out=\"" + QFile::encodeName(runs) + "/run-$$\"\n"
                      "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
                      " printf 'token=%s\\n' \"$SKETVON_ACCESS_TOKEN\"; } > \"$out.tmp\"\n"
                      "mv \"$out.tmp\" \"$out\"\n",
                      true));

    // The fake editor, the default program of text files; it edits the file when asked to.
    const QString editor = mDir.path() + QStringLiteral("/bin/fake-editor");
    // The editor appends its first argument to editor-runs, edits the file when the editor-edits
    // marker exists, and keeps running while the editor-holds marker exists. Holding it open in
    // this way delays the end of the opening, and so delays the platform's done count.
    QVERIFY(writeFile(editor,
                      "#!/bin/sh\n"
                      "printf '%s\\n' \"$1\" >> \"" + QFile::encodeName(mDir.path()) + "/editor-runs\"\n"
                      "if [ -e \"" + QFile::encodeName(mDir.path()) + "/editor-edits\" ]; then"
                      " echo edited >> \"$1\"; fi\n"
                      // Keeps the file open while the test holds it.
                      "while [ -e \"" + QFile::encodeName(mDir.path()) + "/editor-holds\" ]; do sleep 0.05; done\n",
                      true));
    // The %f field code makes the desktop entry pass the single local file path as the editor's
    // first argument.
    QVERIFY(writeFile(mDir.path() + QStringLiteral("/share/applications/trvtest-editor.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + QFile::encodeName(editor) + " %f\n"));
    // Both text files and application/x-trash files, the shared-mime-info type of names ending in
    // .bak, open in the fake editor. The .bak case is the "not a drawing" row of viewerArguments.
    QVERIFY(writeFile(mDir.path() + QStringLiteral("/config/mimeapps.list"),
                      "[Default Applications]\ntext/plain=trvtest-editor.desktop\n"
                      "application/x-trash=trvtest-editor.desktop\n"));
    // Checks the lookup before any test relies on it: the first word of the resolved command must
    // be the fake editor. value(0) gives an empty string if nothing resolves, so the comparison
    // then fails instead of crashing.
    QCOMPARE(LinuxDesktopPlatform::defaultCommandFor(mDir.path() + QStringLiteral("/x.txt")).value(0), editor);

    LinuxDesktopPlatform::WaitPolicy policy;
    policy.quickExitMs = 0; // the editor's end is the end of its use of the file
    mPlatform = std::make_unique<CountingPlatform>(policy);
    // Installed as the desktop platform, so openings go through the counting override.
    Platform::setDesktopPlatform(mPlatform.get());
}

void OpenManagerTest::cleanupTestCase()
{
    // Cleared before the members are destroyed, so the platform pointer installed here never
    // outlives the object it points to.
    Platform::setDesktopPlatform(nullptr);
    if (mService)
        mService->stop();
}

// Each test starts with no faults, an empty request log, no edit marker, no run records and zeroed
// counters. This is why counts and waitOpenings targets inside a test begin at zero. The
// editor-holds marker is not touched here, so the test that creates it also removes it.
void OpenManagerTest::init()
{
    mService->clearFaults();
    mService->clearRequests();
    setEditorEdits(false);
    QFile::remove(mDir.path() + QStringLiteral("/editor-runs"));
    QDir runs(mDir.path() + QStringLiteral("/viewer-runs"));
    for (const QString& name : runs.entryList(QDir::Files))
        runs.remove(name);
    mPlatform->done = 0;
    mPlatform->refused = 0;
}

void OpenManagerTest::cleanup()
{
    // Workers delete themselves once their threads end.
    for (int i = 0; i < 5; ++i) {
        // Deferred deletes are sent explicitly, because processing events outside an event loop
        // does not run them. Repeating the pair lets deletions that post further deletions finish
        // as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Builds a fresh tree that mirrors the service's items: each id is looked up by its names path.
// For example, "Documents/Reports/2023" with "q1.txt" looks up /Documents, /Documents/Reports,
// /Documents/Reports/2023 and finally /Documents/Reports/2023/q1.txt. An empty folder path leaves
// folder as the root and looks the file up as /name.
OpenManagerTest::Tree OpenManagerTest::nodeFor(const QString& folderPath, const QString& fileName,
                                               bool detached) const
{
    Tree tree;
    tree.root = QSharedPointer<MFile>::create();
    tree.root->setId(mWorkspace);
    tree.root->setIsFolder(true);
    tree.root->setWorkspaceId(mWorkspace);
    tree.folder = tree.root;
    QString path;
    for (const QString& name : folderPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        auto folder = QSharedPointer<MFile>::create();
        folder->setId(qs(mService->idOfPath("Alice Personal", path.toStdString())));
        folder->setFileName(name);
        folder->setIsFolder(true);
        folder->setWorkspaceId(mWorkspace);
        // Child and parent links are both set, so the tree can be walked in either direction. A
        // detached file gets neither link, but it keeps its id and workspace.
        tree.folder->addChild(folder, tree.folder);
        folder->setParent(tree.folder);
        tree.folder = folder;
    }
    tree.file = QSharedPointer<MFile>::create();
    tree.file->setId(qs(mService->idOfPath("Alice Personal", (path + QLatin1Char('/') + fileName).toStdString())));
    tree.file->setFileName(fileName);
    tree.file->setWorkspaceId(mWorkspace);
    if (!detached) {
        tree.folder->addChild(tree.file, tree.folder);
        tree.file->setParent(tree.folder);
    }
    return tree;
}

QString OpenManagerTest::putRemote(const QString& name, const QByteArray& bytes, bool keepSource)
{
    // For example, the third call with name a.dwg writes <temp>/put3/a.dwg.
    const QString path = mDir.path() + QStringLiteral("/put%1/").arg(++mCounter) + name;
    if (!writeFile(path, bytes))
        return QString();
    // A transfer queue of its own, used only to place the file on the service. It uploads into the
    // workspace root because the two parent arguments are empty.
    BFileTransferManager queue(false);
    queue.setAccessToken(mToken);
    queue.upload(path, mWorkspace, QString(), QString());
    // Exactly one finished item is expected. On timeout the id comes back empty, which every
    // caller checks.
    if (!waitUntil([&] { return queue.getFinishedItems().size() == 1; }))
        return QString();
    // With the source gone, the cache record made by the upload points at nothing, so the next
    // opening has to download. copyElsewhereCopiedIntoCache and serviceNameNeverLeavesCache keep
    // the source to get the opposite case.
    if (!keepSource)
        QFile::remove(path);
    return queue.getFinishedItems().first()->getFileId();
}

std::unique_ptr<BFileOpenManager> OpenManagerTest::newManager() const
{
    auto manager = std::make_unique<BFileOpenManager>(nullptr);
    manager->setAccessToken(mToken);
    // The user id and display name given here come back as the fourth and fifth arguments of the
    // fake viewer.
    manager->setUserId(QStringLiteral("u-1"), mToken, QStringLiteral("Alice Example"));
    manager->setProgramFolder(mDir.path() + QStringLiteral("/program"));
    return manager;
}

QList<QStringList> OpenManagerTest::viewerRuns() const
{
    QList<QStringList> result;
    const QDir runs(mDir.path() + QStringLiteral("/viewer-runs"));
    // entryList sorts by name, which here means by process id rather than by run order. For this
    // reason tests either read the first record of a single run or check every record.
    for (const QString& name : runs.entryList({QStringLiteral("run-*")}, QDir::Files)) {
        if (name.endsWith(QLatin1String(".tmp")))
            continue;
        QString text = QString::fromUtf8(readAll(runs.filePath(name)));
        // Drops the final newline so that split gives no empty last entry. For example, a drawing
        // run gives nine entries: the local path, seven more arguments and the token line.
        text.chop(1);
        result.append(text.split(QLatin1Char('\n')));
    }
    return result;
}

QStringList OpenManagerTest::editorRuns() const
{
    QString text = QString::fromUtf8(readAll(mDir.path() + QStringLiteral("/editor-runs")));
    // An empty or missing file gives an empty list rather than a list holding one empty string.
    text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void OpenManagerTest::setEditorEdits(bool edits)
{
    const QString marker = mDir.path() + QStringLiteral("/editor-edits");
    if (edits)
        writeFile(marker, "1");
    else
        QFile::remove(marker);
}

int OpenManagerTest::uploadRequests() const
{
    int count = 0;
    for (const auto& request : mService->requests()) {
        if (request.method == "POST" && request.hasQuery("upload"))
            ++count;
    }
    return count;
}

bool OpenManagerTest::waitOpenings(int count) const
{
    // This counts finished openings by the default program, not viewer runs. Drawings never reach
    // this count.
    if (!waitUntil([&] { return mPlatform->done.load() >= count; }))
        return false;
    // Let the worker's queued report arrive.
    QTest::qWait(50);
    return true;
}

// ---------------------------------------------------------------------------------------------

void OpenManagerTest::drawingDownloadedThenOpenedFromCache()
{
    auto manager = newManager();
    const Tree tree = nodeFor(QStringLiteral("Drawings"), QStringLiteral("floor-plan.dwg"));
    // Both spies are made before openFile, because the download reports can arrive before openFile
    // returns to this test.
    QSignalSpy started(manager.get(), &BFileOpenManager::downloadFileStarted);
    QSignalSpy progress(manager.get(), &BFileOpenManager::downloadFileProgressUpdated);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return viewerRuns().size() == 1; }));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), tree.file->getId());
    // The last progress report carries the file id, a success flag and 100 percent.
    QCOMPARE(progress.last(), (QList<QVariant>{tree.file->getId(), true, 100}));

    const QStringList run = viewerRuns().first();
    // Nine entries: the local path, eight arguments and the token line that the viewer adds.
    QCOMPARE(run.size(), 9);
    const QString localPath = run.at(0);
    QCOMPARE(QFileInfo(localPath).fileName(), QStringLiteral("floor-plan.dwg"));
    QCOMPARE(readAll(localPath), QByteArray::fromStdString(mService->contentOf(tree.file->getId().toStdString())));
    // The token is never on the command line; it comes through the environment.
    QCOMPARE(run.mid(1), (QStringList{QString(), mWorkspace, tree.file->getId(), QStringLiteral("u-1"),
                                      QStringLiteral("Alice Example"), QStringLiteral("floor-plan"),
                                      QStringLiteral("1"), QStringLiteral("token=") + mToken}));

    // The unchanged copy is used again without a download.
    mService->clearRequests();
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return viewerRuns().size() == 2; }));
    QCOMPARE(started.count(), 1);
    // Both runs were given the same cached file.
    for (const QStringList& each : viewerRuns())
        QCOMPARE(each.first(), localPath);
    for (const auto& request : mService->requests())
        QVERIFY(!request.hasQuery("content"));

    // A copy that was changed locally is not trusted: the file is downloaded again.
    {
        // Appending makes the cached copy differ from the service's version.
        QFile copy(localPath);
        QVERIFY(copy.open(QIODevice::Append));
        copy.write("local change");
    }
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return viewerRuns().size() == 3; }));
    // The changed copy causes a second download.
    QCOMPARE(started.count(), 2);
    QSet<QString> paths;
    for (const QStringList& each : viewerRuns())
        paths.insert(each.first());
    // The new download went to a different path from the changed copy, so the two runs saw two
    // distinct files.
    QCOMPARE(paths.size(), 2);
}

void OpenManagerTest::copyElsewhereCopiedIntoCache()
{
    // The upload leaves a cache row for the uploaded local file, outside the cache folder.
    const QByteArray bytes("a drawing known locally\n");
    // The source is kept, so the upload's cache record points at an existing file outside the
    // cache folder.
    const QString id = putRemote(QStringLiteral("copied.dwg"), bytes, true);
    QVERIFY(!id.isEmpty());
    auto manager = newManager();
    const Tree tree = nodeFor(QString(), QStringLiteral("copied.dwg"));
    QSignalSpy started(manager.get(), &BFileOpenManager::downloadFileStarted);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return viewerRuns().size() == 1; }));
    // No download was started: the copy made from the local file is enough.
    QCOMPARE(started.count(), 0);
    const QString opened = viewerRuns().first().first();
    // The viewer was given a file directly in the cache folder, not the original local file.
    QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(TRVCommon::ApplicationSettings::fileCacheLocation()).absoluteFilePath());
    QCOMPARE(readAll(opened), bytes);

    // The copy has a cache row of its own: the next opening uses it as it is.
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return viewerRuns().size() == 2; }));
    // The second opening reuses the copy inside the cache rather than copying again.
    for (const QStringList& each : viewerRuns())
        QCOMPARE(each.first(), opened);
}

void OpenManagerTest::serviceNameNeverLeavesCache()
{
    // A cached copy outside the cache folder is copied in under the service's name for the
    // file; a name that is no plain file name must not place it anywhere else.
    const QByteArray bytes("a drawing with a hostile name\n");
    const QString id = putRemote(QStringLiteral("hostile.dwg"), bytes, true);
    QVERIFY(!id.isEmpty());
    auto manager = newManager();
    const Tree tree = nodeFor(QString(), QStringLiteral("hostile.dwg"));
    // The name is changed after the id lookup, so the node still points at the real item but
    // carries a path-like name.
    tree.file->setFileName(QStringLiteral("../escaped.dwg"));
    manager->openFile(tree.file.toWeakRef());
    // A fixed wait, because the opening may never reach the viewer and there is then nothing to
    // wait on.
    QTest::qWait(300);
    const QDir cache(TRVCommon::ApplicationSettings::fileCacheLocation());
    QVERIFY(!QFileInfo::exists(cache.absoluteFilePath(QStringLiteral("../escaped.dwg"))));
    // Runs may be absent. If any happened, each one was given a file directly in the cache folder.
    for (const QStringList& run : viewerRuns())
        QCOMPARE(QFileInfo(run.first()).absolutePath(), cache.absolutePath());
}

void OpenManagerTest::viewerArguments_data()
{
    // name is the file's name on the service. viewer tells whether the drawing viewer or the
    // default program should open it. nameArgument is the expected seventh viewer argument.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QString>("nameArgument");
    // An upper-case extension still counts as a drawing, and the name argument is the name cut at
    // its first dot.
    QTest::newRow("upper-case drawing") << "Plan.final.DWG" << true << "Plan";
    // A name that starts with a dot keeps its whole name as the argument.
    QTest::newRow("hidden drawing") << ".hidden.dwg" << true << ".hidden.dwg";
    // This file goes to the fake editor through the application/x-trash mapping set up in
    // initTestCase.
    QTest::newRow("not a drawing") << "model.dwg.bak" << false << "";
}

void OpenManagerTest::viewerArguments()
{
    QFETCH(QString, name);
    QFETCH(bool, viewer);
    QFETCH(QString, nameArgument);
    // A fresh upload under this name, with the source deleted, so the opening must download.
    QVERIFY(!putRemote(name, "drawing bytes\n").isEmpty());
    auto manager = newManager();
    const Tree tree = nodeFor(QString(), name);
    QVERIFY(!tree.file->getId().isEmpty());
    manager->openFile(tree.file.toWeakRef());
    if (viewer) {
        QVERIFY(waitUntil([&] { return viewerRuns().size() == 1; }));
        // Index 6 holds the base name: after the path come an empty argument, the workspace, the
        // file id, the user id and the display name.
        QCOMPARE(viewerRuns().first().at(6), nameArgument);
        QVERIFY(editorRuns().isEmpty());
    } else {
        // The editor's opening is awaited by the platform count, since no viewer record will
        // appear.
        QVERIFY(waitOpenings(1));
        QCOMPARE(editorRuns().size(), 1);
        QVERIFY(viewerRuns().isEmpty());
    }
}

void OpenManagerTest::changedFileUploadedBackIntoItsFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("detached");
    // The detached row has no parent link, yet its upload is still expected to go to the file's
    // folder Documents/Reports/2023.
    QTest::newRow("in a folder") << "Documents" << "readme.txt" << false;
    QTest::newRow("in the root") << "" << "notes.txt" << false;
    QTest::newRow("node without parent") << "Documents/Reports/2023" << "q1.txt" << true;
}

void OpenManagerTest::changedFileUploadedBackIntoItsFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, detached);
    auto manager = newManager();
    const Tree tree = nodeFor(folder, name, detached);
    const QString id = tree.file->getId();
    // The service path of the item. For example, "Documents" and "readme.txt" give
    // /Documents/readme.txt, and the root row gives /notes.txt.
    const std::string remotePath = (folder.isEmpty() ? QString() : QLatin1Char('/') + folder).toStdString() + "/"
                                   + name.toStdString();
    const QByteArray before = QByteArray::fromStdString(mService->contentOf(id.toStdString()));
    // The editor appends a line, so the file differs from the download when the opening ends.
    setEditorEdits(true);

    QSignalSpy uploadStarted(manager.get(), &BFileOpenManager::uploadModifiedFileStarted);
    QSignalSpy uploadFinished(manager.get(), &BFileOpenManager::uploadModifiedFileFinished);
    QSignalSpy metaAvailable(manager.get(), &BFileOpenManager::uploadModifiedFileMetaAvailable);
    QString metaId;
    // Records the id of the node the manager reports. The strong reference is checked because the
    // node may already be gone.
    connect(manager.get(), &BFileOpenManager::uploadModifiedFileMetaAvailable, this,
            [&metaId](const QString&, const QString&, TRVModel::MWeakFile file) {
                if (const auto strong = file.toStrongRef())
                    metaId = strong->getId();
            });
    manager->openFile(tree.file.toWeakRef());
    // The metadata report is awaited because it is the last of the upload reports.
    QVERIFY(waitUntil([&] { return metaAvailable.count() == 1; }));

    QCOMPARE(uploadStarted.count(), 1);
    QCOMPARE(uploadStarted.first().first().toString(), name);
    QCOMPARE(uploadFinished.count(), 1);
    const QString localPath = editorRuns().value(0);
    // The finished report carries success, the local path the editor was given, the workspace and
    // the folder path without a leading slash, or an empty string for the root.
    QCOMPARE(uploadFinished.first(), (QList<QVariant>{true, localPath, mWorkspace, folder}));
    QCOMPARE(metaAvailable.first().at(0).toString(), mWorkspace);
    QCOMPARE(metaAvailable.first().at(1).toString(), folder);
    // The new version replaced the file in its own folder.
    QCOMPARE(qs(mService->idOfPath("Alice Personal", remotePath)), id);
    QCOMPARE(metaId, id);
    QCOMPARE(QByteArray::fromStdString(mService->contentOf(id.toStdString())), before + "edited\n");

    // The uploaded version is the cached one now: opening again needs no download.
    setEditorEdits(false);
    QSignalSpy downloads(manager.get(), &BFileOpenManager::downloadFileStarted);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitOpenings(2));
    QCOMPARE(downloads.count(), 0);
    QCOMPARE(editorRuns().value(1), localPath);
    // The unchanged second opening started no further upload.
    QCOMPARE(uploadStarted.count(), 1);
}

void OpenManagerTest::unchangedFileNotUploaded()
{
    auto manager = newManager();
    const Tree tree = nodeFor(QStringLiteral("Documents"), QStringLiteral("readme.txt"));
    QSignalSpy uploadStarted(manager.get(), &BFileOpenManager::uploadModifiedFileStarted);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitOpenings(1));
    QCOMPARE(editorRuns().size(), 1);
    QCOMPARE(uploadStarted.count(), 0);
    // No upload was queued either, so neither signals nor requests could be missing because of
    // timing.
    QVERIFY(!manager->hasUnfinishedTransferItem(false));
    QCOMPARE(uploadRequests(), 0);
}

void OpenManagerTest::runnableDownloadRefused()
{
    // A file whose content is a shell script, placed on the service under a .txt name.
    const QString id = putRemote(QStringLiteral("setup.txt"), "#!/bin/sh\necho ran > \"$HOME/ran\"\n");
    QVERIFY(!id.isEmpty());
    auto manager = newManager();
    const Tree tree = nodeFor(QString(), QStringLiteral("setup.txt"));
    // Editing is on, so an upload would follow if the editor ever ran.
    setEditorEdits(true);
    QSignalSpy uploadStarted(manager.get(), &BFileOpenManager::uploadModifiedFileStarted);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitOpenings(1));
    // The platform reported the opening as refused, and the editor never started.
    QCOMPARE(mPlatform->refused.load(), 1);
    QVERIFY(editorRuns().isEmpty());
    QCOMPARE(uploadStarted.count(), 0);
}

void OpenManagerTest::failedUploadReported()
{
    auto manager = newManager();
    const Tree tree = nodeFor(QStringLiteral("Documents"), QStringLiteral("readme.txt"));
    ls::Fault refused;
    refused.status = 500;
    refused.body = "no";
    // Every upload POST is answered with status 500.
    mService->addFault("POST", "/document/api/id/file/", refused);
    setEditorEdits(true);
    QSignalSpy uploadFinished(manager.get(), &BFileOpenManager::uploadModifiedFileFinished);
    QSignalSpy progress(manager.get(), &BFileOpenManager::downloadFileProgressUpdated);
    QSignalSpy metaAvailable(manager.get(), &BFileOpenManager::uploadModifiedFileMetaAvailable);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return uploadFinished.count() == 1; }));
    QCOMPARE(uploadFinished.first().at(0).toBool(), false);
    // The failure still ends the download progress at 100 percent, with the flag set to false.
    QCOMPARE(progress.last().at(1).toBool(), false);
    QCOMPARE(progress.last().at(2).toInt(), 100);
    // The short wait gives a late metadata report the chance to arrive before its absence is
    // checked.
    QTest::qWait(50);
    QCOMPARE(metaAvailable.count(), 0);
}

// ---------------------------------------------------------------------------------------------

void OpenManagerTest::transferEnds_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("uploadFinished");
    QTest::addColumn<QVariantList>("lastProgress");
    // An empty expected progress list means that no progress report may be sent for that status.
    // The status values are passed to the slot exactly as given.
    QTest::newRow("download failed") << true << 3 << 0 << QVariantList{"f1", false, 100};
    QTest::newRow("download interrupted") << true << 4 << 0 << QVariantList{"f1", false, 100};
    QTest::newRow("upload failed") << false << 3 << 1 << QVariantList{"f1", false, 100};
    QTest::newRow("running: nothing") << false << 1 << 0 << QVariantList{};
    QTest::newRow("queued: nothing") << true << 0 << 0 << QVariantList{};
}

void OpenManagerTest::transferEnds()
{
    QFETCH(bool, download);
    QFETCH(int, status);
    QFETCH(int, uploadFinished);
    QFETCH(QVariantList, lastProgress);
    auto manager = newManager();
    // The item lives on the stack and the slot is called directly, so no transfer or service is
    // involved.
    MFileTransferItem item;
    item.setIsDownload(download);
    item.setFileId(QStringLiteral("f1"));
    item.setWorkspaceId(mWorkspace);
    item.setLocalPath(QStringLiteral("/cache/a.txt"));
    item.setRemoteParentPath(mWorkspace + QStringLiteral("/Documents"));
    item.setRemotePath(mWorkspace + QStringLiteral("/Documents/a.txt"));
    QSignalSpy finished(manager.get(), &BFileOpenManager::uploadModifiedFileFinished);
    QSignalSpy progress(manager.get(), &BFileOpenManager::downloadFileProgressUpdated);
    manager->slotTransferItemStatusUpdated(&item, 1, status);
    // A null item must be ignored: the counts below stay as the first call left them.
    manager->slotTransferItemStatusUpdated(nullptr, 1, 3);
    QCOMPARE(finished.count(), uploadFinished);
    if (uploadFinished)
        QCOMPARE(finished.first(), (QList<QVariant>{false, "/cache/a.txt", mWorkspace, "Documents"}));
    QCOMPARE(progress.isEmpty() ? QVariantList() : QVariantList(progress.last()), lastProgress);
}

void OpenManagerTest::progress_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("percent");
    // The expected percents equal done times 100 divided by size, rounded down, for example 1 of 3
    // gives 33. An empty transfer counts as complete.
    QTest::newRow("nothing of nothing") << true << qint64(0) << qint64(0) << 100;
    QTest::newRow("a quarter") << true << qint64(50) << qint64(200) << 25;
    QTest::newRow("all") << true << qint64(200) << qint64(200) << 100;
    // Both sizes exceed the 32-bit range, and 3 GiB of 6 GiB must still give 50.
    QTest::newRow("beyond 2 GiB") << true << qint64(3) * 1024 * 1024 * 1024 << qint64(6) * 1024 * 1024 * 1024 << 50;
    QTest::newRow("upload") << false << qint64(1) << qint64(3) << 33;
}

void OpenManagerTest::progress()
{
    QFETCH(bool, download);
    QFETCH(qint64, done);
    QFETCH(qint64, size);
    QFETCH(int, percent);
    auto manager = newManager();
    MFileTransferItem item;
    item.setIsDownload(download);
    item.setFileId(QStringLiteral("f1"));
    item.setRemotePath(QStringLiteral("ws/Documents/a.txt"));
    item.setSize(size);
    item.setBytesCompleted(done);
    QSignalSpy downloads(manager.get(), &BFileOpenManager::downloadFileProgressUpdated);
    QSignalSpy uploads(manager.get(), &BFileOpenManager::uploadFileProgressUpdated);
    // Downloads are reported by file id, uploads by the last part of the remote path, here a.txt.
    manager->slotTransferItemProgressUpdated(&item);
    if (download)
        QCOMPARE(downloads.value(0), (QList<QVariant>{"f1", true, percent}));
    else
        QCOMPARE(uploads.value(0), (QList<QVariant>{"a.txt", true, percent}));
}

void OpenManagerTest::pendingDownloadCancelled()
{
    // A file of its own, so that no cached copy spares the download.
    QVERIFY(!putRemote(QStringLiteral("pending.dwg"), QByteArray(100000, 'd')).isEmpty());
    auto manager = newManager();
    const Tree tree = nodeFor(QString(), QStringLiteral("pending.dwg"));
    // Cancelled right where the download is queued: its end cannot have been reported yet.
    bool downloading = false;
    // Starts as true, so the check that it is false proves the handler ran.
    bool uploading = true;
    // Connected before the spy, so the cancel happens inside the start signal, while the download
    // is still queued.
    connect(manager.get(), &BFileOpenManager::downloadFileStarted, this, [&](const QString& fileId) {
        downloading = manager->hasUnfinishedTransferItem(true);
        uploading = manager->hasUnfinishedTransferItem(false);
        manager->cancelOpenFile(fileId);
    });
    QSignalSpy started(manager.get(), &BFileOpenManager::downloadFileStarted);
    manager->openFile(tree.file.toWeakRef());
    QVERIFY(waitUntil([&] { return started.count() == 1; }));
    QVERIFY(downloading);
    QVERIFY(!uploading);
    // Cancelling removed the unfinished download item.
    QVERIFY(!manager->hasUnfinishedTransferItem(true));
    // The wait gives a download that was not cancelled time to reach the viewer.
    QTest::qWait(200);
    QVERIFY(viewerRuns().isEmpty());
}

void OpenManagerTest::nothingForFoldersOrWithoutToken()
{
    auto manager = newManager();
    const Tree tree = nodeFor(QStringLiteral("Documents"), QStringLiteral("readme.txt"));
    // A folder, a null node and then a file with no token: none of these three may reach the
    // service.
    manager->openFile(tree.folder.toWeakRef());
    manager->openFile(QWeakPointer<MFile>());
    manager->setAccessToken(QString());
    manager->openFile(tree.file.toWeakRef());
    // A fixed wait, since nothing is expected to happen that could be awaited.
    QTest::qWait(50);
    QVERIFY(mService->requests().empty());
}

void OpenManagerTest::workerReportsThroughItsSignal()
{
    const QString path = mDir.path() + QStringLiteral("/worker/edit me.txt");
    QVERIFY(writeFile(path, "text\n"));
    setEditorEdits(true);
    // The QPointer becomes null when deleteLater runs after the thread ends, which the test later
    // waits for.
    QPointer<BFileOpenWorker> worker = new BFileOpenWorker(QStringLiteral("id-1"), path);
    connect(worker.data(), &QThread::finished, worker.data(), &QObject::deleteLater);
    QSignalSpy spy(worker.data(), &BFileOpenWorker::openFinished);
    worker->start();
    QVERIFY(spy.wait(kWaitMs));
    // A successful opening of a file that the editor changed reports true, true and the worker's
    // id.
    QCOMPARE(spy.first(), (QList<QVariant>{true, true, QStringLiteral("id-1")}));
    QVERIFY(waitUntil([&] { return worker.isNull(); }));

    // A file that would run is refused before any program sees it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    worker = new BFileOpenWorker(QStringLiteral("id-2"), path);
    connect(worker.data(), &QThread::finished, worker.data(), &QObject::deleteLater);
    QSignalSpy refused(worker.data(), &BFileOpenWorker::openFinished);
    worker->start();
    QVERIFY(refused.wait(kWaitMs));
    // With the owner's execute bit set, the opening reports false, false and the id. The editor
    // run count stays at the one run from the first worker.
    QCOMPARE(refused.first(), (QList<QVariant>{false, false, QStringLiteral("id-2")}));
    QCOMPARE(editorRuns().size(), 1);
    QVERIFY(waitUntil([&] { return worker.isNull(); }));
}

// Clearing the cache deletes the copies nobody uses, and keeps, with their records, a copy
// open in its program and a download for opening under way.
void OpenManagerTest::clearingTheCacheKeepsCopiesInUse()
{
    // Large enough that its download is still under way while the service holds back its content.
    const QByteArray lateBytes(200000, 'l');
    const QString doneId = putRemote(QStringLiteral("clear-done.txt"), "done\n");
    const QString openId = putRemote(QStringLiteral("clear-open.txt"), "open\n");
    const QString lateId = putRemote(QStringLiteral("clear-late.txt"), lateBytes);
    QVERIFY(!doneId.isEmpty() && !openId.isEmpty() && !lateId.isEmpty());
    auto manager = newManager();
    QSignalSpy downloads(manager.get(), &BFileOpenManager::downloadFileStarted);

    const Tree done = nodeFor(QString(), QStringLiteral("clear-done.txt"));
    manager->openFile(done.file.toWeakRef());
    // This opening ends, so its copy is no longer in use when the caches are cleared.
    QVERIFY(waitOpenings(1));
    const QString doneCopy = editorRuns().value(0);

    const QString hold = mDir.path() + QStringLiteral("/editor-holds");
    // While this marker exists, the editor keeps the second file open.
    QVERIFY(writeFile(hold, "1"));
    const Tree open = nodeFor(QString(), QStringLiteral("clear-open.txt"));
    manager->openFile(open.file.toWeakRef());
    QVERIFY(waitUntil([&] { return editorRuns().size() == 2; }));
    const QString openCopy = editorRuns().value(1);

    // The late file's meta data answers at once, its content only once the caches were cleared.
    const std::string latePath = "/document/api/id/file/" + lateId.toStdString();
    ls::Fault slow;
    // The delay is longer than any wait in the test, so only endDelays can release the held
    // response.
    slow.delayMs = 2 * kWaitMs;
    mService->addFault("GET", latePath, slow);
    ls::Fault first;
    first.times = 1;
    mService->addFault("GET", latePath, first);
    const Tree late = nodeFor(QString(), QStringLiteral("clear-late.txt"));
    const int downloadsBefore = downloads.count();
    manager->openFile(late.file.toWeakRef());
    QVERIFY(waitUntil([&] { return downloads.count() == downloadsBefore + 1; }));
    // The third file's download is still unfinished when the caches are cleared.
    QVERIFY(manager->hasUnfinishedTransferItem(true));

    manager->clearAllCaches();
    // The unused copy is deleted, and the copy held open survives.
    QVERIFY(!QFileInfo::exists(doneCopy));
    QVERIFY(QFileInfo::exists(openCopy));
    mService->addFault("GET", latePath, ls::Fault());
    // Releases the held content, so the late download can finish after the clear.
    mService->endDelays();

    QFile::remove(hold);
    // The three openings are the finished copy, the released held copy and the late download.
    QVERIFY(waitOpenings(3));
    // The late download's content arrived intact despite the clear during its transfer.
    QCOMPARE(readAll(editorRuns().value(2)), lateBytes);
    // The copy in use kept its record: opening it again needs no download; the other
    // is fetched anew.
    const int downloadsAfter = downloads.count();
    manager->openFile(open.file.toWeakRef());
    QVERIFY(waitOpenings(4));
    QCOMPARE(downloads.count(), downloadsAfter);
    manager->openFile(done.file.toWeakRef());
    QVERIFY(waitOpenings(5));
    // The deleted copy lost its record, so it is downloaded once more.
    QCOMPARE(downloads.count(), downloadsAfter + 1);
}

TRV_TEST_MAIN(OpenManagerTest)
#include "tst_openmanager.moc"
