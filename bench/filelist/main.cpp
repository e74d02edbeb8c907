// Shows a folder of 2,000 files in the file list against the local service and prints, per
// round, the wall time of the cloud manager's listing alone, of entering the folder until
// both views have painted the rows (forced: from the service; cached: from the loaded
// children), and the requests each sent.
//
//   bench_filelist [files] [rounds]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "ACloudWorld.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "MFile.h"
#include "MWorkspace.h"
#include "ServiceState.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AFileManager;
using TRVStudio::ZFileDetailView;
using TRVStudio::ZFileListView;
using MFileShared = QSharedPointer<MFile>;
namespace ls = corvela::localservice;

namespace {

// Seeds the sample data, then adds a folder "Bench" with the given number of empty files to
// the team workspace.
bool prepare(const QString& dataDir, int files)
{
    {
        // Starting the service once seeds the sample data. The scope stops it before ServiceState
        // reads and edits the same directory.
        ls::LocalService seeding(TrvTest::localServiceOptions(dataDir));
        if (!seeding.start())
            return false;
        seeding.stop();
    }
    ls::ServiceState state(dataDir);
    QString error;
    if (!state.load(&error))
        return false;
    ls::WorkspaceRecord* team = state.workspaceByName(QStringLiteral("Team Space"));
    ls::UserRecord* alice = state.userByName(QString::fromLatin1(ls::Sample::user1));
    // Fails if the seeded sample does not have the workspace or user the benchmark relies on.
    if (!team || !alice)
        return false;
    const QString folderId = state.addFolder(team->id, QStringLiteral("Bench"), alice->id).id;
    // Names are zero-padded to five digits, so file 42 is file-00042.txt and the names sort in
    // creation order.
    for (int i = 0; i < files; ++i)
        state.addFile(folderId, QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0')), alice->id, QString(),
                      i, ls::md5Hex(QByteArray()));
    // The saved state is what the LocalService started in main serves.
    return state.save(&error);
}

// Runs the event loop until done returns true, and returns false after 600000 ms so a stalled step
// ends the run.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 600000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A linear scan, by exact name, of the children already loaded into folder. Returns a null pointer
// when no child matches.
MFileShared childNamed(const MFileShared& folder, const QString& name)
{
    for (const MFileShared& child : qAsConst(*folder->getChildren())) {
        if (child->getFileName() == name)
            return child;
    }
    return {};
}

// Lets the views lay the rows out (the icon view does so from a timer), then paints both.
void showBoth(ZFileListView* listView, ZFileDetailView* detailView)
{
    // One pass of pending events lets queued layout work run. repaint then paints synchronously,
    // so the caller's timer includes the painting.
    QCoreApplication::processEvents();
    listView->viewport()->repaint();
    detailView->viewport()->repaint();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;
    QTextStream out(stdout);

    QTemporaryDir dir;
    // The data is prepared before the service that serves it is started.
    if (!dir.isValid() || !prepare(dir.filePath("service"), files)) {
        std::fprintf(stderr, "cannot prepare the service's data\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    const ls::Options options = TrvTest::localServiceOptions(dir.filePath("service"));
    ls::LocalService service(options);
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the local service: %s\n", service.error().c_str());
        return 1;
    }
    TrvTest::pointClientAt(service, options);
    ACloudWorld::setDataLocation(dir.filePath("store"));
    TRVController::BSyncWorkerManger::setDefaultTimeLimit(600000);

    auto world = std::make_unique<ACloudWorld>();
    int login = -1;
    QObject::connect(world.get(), &ACloudWorld::loginDone, [&](int status) { login = status; });
    world->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
    // loginDone's status 0 is taken as success. -1 means it has not fired within the timeout.
    if (!waitFor([&] { return login >= 0; }) || login != 0) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    TRVController::BZCloudManager* cloud = world->getZCloudManager();
    MWorkspace* team = cloud->getWorkspaceById(QString::fromStdString(service.workspaceId("Team Space")));
    if (!team)
        return 1;
    cloud->setActiveWorkspace(team);
    // The root folder of the newly active workspace appears asynchronously, so it is waited for
    // before any listing.
    if (!waitFor([&] { return bool(team->getRootFolder()); }))
        return 1;

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* listView = new ZFileListView(&window);
    auto* detailView = new ZFileDetailView(&window);
    layout->addWidget(listView);
    layout->addWidget(detailView);
    window.resize(1280, 800);
    AFileManager fileManager(world.get(), &window, listView, detailView);
    window.show();

    // Counts every finished children query of any folder. Each step compares against a value taken
    // before it starts.
    int listings = 0;
    QObject::connect(cloud, &TRVController::BZCloudManager::queryChildrenFinished,
                     [&](int, const QString&, const TRVModel::MWeakFile&) { ++listings; });
    // -1 marks that no file count has been reported yet for the entry being timed.
    int shownRows = -1;
    QObject::connect(&fileManager, &AFileManager::fileNumberChanged, [&](int count) { shownRows = count; });

    const MFileShared root = team->getRootFolder();
    int before = listings;
    // A first listing of the root, from the service, so that Bench is among its loaded children.
    fileManager.enterFolder(team, root, true);
    if (!waitFor([&] { return listings > before; }))
        return 1;
    const MFileShared bench = childNamed(root, "Bench");
    if (!bench) {
        std::fprintf(stderr, "no folder Bench in the listing\n");
        return 1;
    }
    // The controller alone lists its own copy of the folder, which the manager ignores.
    const MFileShared benchCopy = MFileShared::create();
    // The copy has the same id, name, folder flag and workspace, so the query lists the same
    // folder on the service without touching the manager's object.
    benchCopy->setId(bench->getId());
    benchCopy->setFileName(bench->getFileName());
    benchCopy->setIsFolder(true);
    benchCopy->setWorkspaceId(team->getId());

    // Only counts the requests made since the last clearRequests call.
    auto requestsSince = [&service] { return service.requests().size(); };
    out << "showing a folder of " << files << " files in the file list, " << rounds << " rounds\n";
    for (int round = 1; round <= rounds; ++round) {
        // 1. The cloud manager's listing alone.
        service.clearRequests();
        before = listings;
        QElapsedTimer timer;
        timer.start();
        cloud->queryChildren(team->getId(), benchCopy, false, true);
        if (!waitFor([&] { return listings > before; }))
            return 1;
        // Measured from the call until a queryChildrenFinished signal raises the count.
        const qint64 controllerMs = timer.elapsed();
        const size_t controllerRequests = requestsSince();

        // 2. Entering the folder, listed from the service, until both views painted it.
        fileManager.enterFolder(team, root, false);
        // Goes back to the root and paints it, so that leaving Bench and painting the root are not
        // counted in the timed entry.
        showBoth(listView, detailView);
        service.clearRequests();
        shownRows = -1;
        timer.restart();
        // true makes the entry list Bench from the service; the later entry with false reuses the
        // children that this one loaded.
        fileManager.enterFolder(team, bench, true);
        if (!waitFor([&] { return shownRows >= 0; }))
            return 1;
        // The time until fileNumberChanged reports the rows. forcedMs adds the painting of both
        // views.
        const qint64 modelMs = timer.elapsed();
        showBoth(listView, detailView);
        const qint64 forcedMs = timer.elapsed();
        const size_t forcedRequests = requestsSince();

        // 3. Entering it again from the loaded children: the list's own share.
        fileManager.enterFolder(team, root, false);
        showBoth(listView, detailView);
        service.clearRequests();
        shownRows = -1;
        timer.restart();
        fileManager.enterFolder(team, bench, false);
        if (!waitFor([&] { return shownRows >= 0; }))
            return 1;
        // The same split for the entry from loaded children: the time until the rows are reported,
        // then cachedMs after both views have painted.
        const qint64 cachedModelMs = timer.elapsed();
        showBoth(listView, detailView);
        const qint64 cachedMs = timer.elapsed();

        // The row count comes from the item model after the cached entry, so it shows how many
        // rows the views were given.
        out << "round " << round << ": controller queryChildren " << controllerMs << " ms (" << controllerRequests
            << " requests); enterFolder from the service: rows in the model " << modelMs << " ms, both views painted "
            << forcedMs << " ms (" << forcedRequests << " requests); enterFolder from loaded children: model "
            << cachedModelMs << " ms, painted " << cachedMs << " ms; rows " << fileManager.getFileItemModel()->rowCount()
            << "\n";
        out.flush();
    }
    // Locals are destroyed in reverse order, so the file manager, window and world go before the
    // service they talk to.
    return 0;
}
