// Drops a local tree of small files on the all-files page, signed in against the local
// service, and prints how long the drop kept the GUI thread busy (reading the URLs, walking
// the tree, queueing and storing every item), with and without the transfer bar listening,
// and the longest stall of the event loop in the seconds after, while the uploads run.
//
//   bench_explorer_drop [files] [folders]
//
// The files are spread over the given number of sub-folders of one dropped folder.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "ACloudWorld.h"
#include "BFileTransferManager.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "Explorer/AFileExplorer.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "MFile.h"
#include "MFileTransferItem.h"
#include "MWorkspace.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Widgets/ZFileDropWidget.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AFileExplorer;
namespace ls = corvela::localservice;

namespace {

// Runs the event loop until done returns true, and returns false once 600000 ms have passed
// without that, so a hung sign-in or listing ends the run instead of blocking it forever.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 600000)
            return false;
        // Waiting for more events keeps the loop from spinning when idle; the 50 ms bound makes
        // the loop come back to recheck done and the timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Writes files small text files spread round-robin over the sub-folders and returns false at the
// first folder or file it cannot create.
bool makeTree(const QString& root, int files, int folders)
{
    for (int i = 0; i < files; ++i) {
        // File i goes to sub-folder i % folders, padded to three digits; with 10 folders, file 13
        // lands in part-003 as file-00013.txt.
        const QString folder = root + QStringLiteral("/part-%1").arg(i % folders, 3, 10, QLatin1Char('0'));
        // The first `folders` files are the first to reach each sub-folder, so creating it only
        // then covers every folder that is used. When files < folders, the folders that are never
        // reached are also never created.
        if (i < folders && !QDir().mkpath(folder))
            return false;
        QFile file(folder + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        // The content is the decimal index, which is never empty, so a write of zero or fewer
        // bytes is treated as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(i)) <= 0)
            return false;
    }
    return true;
}

// The longest gap between ticks of a 10 ms timer over the given time.
qint64 longestStall(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Starting from 0 makes the first gap run from when the clock started.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // Each gap includes the 10 ms interval itself, so an idle loop reports about 10 ms.
        // Anything longer is time spent in other work on the GUI thread.
        longest = qMax(longest, now - last);
        last = now;
    });
    tick.start();
    // Ticks are only delivered while waitFor runs the event loop, so upload work that holds the
    // thread shows up as a long gap. The timer is destroyed on return, before the lambda's
    // captured locals are.
    waitFor([&] { return clock.elapsed() >= ms; });
    return longest;
}

} // namespace

int main(int argc, char* argv[])
{
    // An explicit QT_QPA_PLATFORM, such as xcb, is kept so the run can be watched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // toInt gives 0 for an argument that is not a number, which leaves the trees empty.
    const int files = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    // At least one folder, so the i % folders in makeTree never divides by zero.
    const int folders = qMax(1, argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 10);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Points the app's data and cache at the temporary directory so the run starts with no stored
    // state and leaves none behind.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    std::string error;
    auto service = TrvTest::startLocalServiceForClient(dir.filePath("service"), &error);
    if (!service) {
        std::fprintf(stderr, "cannot start the local service: %s\n", error.c_str());
        return 1;
    }
    ACloudWorld::setDataLocation(dir.filePath("store"));
    ACloudWorld::setDefaultStyleEnabled(false);
    TRVController::BSyncWorkerManger::setDefaultTimeLimit(600000);

    // Two trees, one per drop: without and with the transfer bar.
    const QStringList trees{dir.filePath("drop-a"), dir.filePath("drop-b")};
    for (const QString& tree : trees) {
        if (!makeTree(tree, files, folders)) {
            std::fprintf(stderr, "cannot write the local tree\n");
            return 1;
        }
    }

    auto world = std::make_unique<ACloudWorld>();
    QWidget window;
    window.resize(1000, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* explorer = new AFileExplorer(world.get(), &window, &window);
    layout->addWidget(explorer);
    explorer->setContentViewMode(false);
    window.show();

    // -1 marks that loginDone has not fired yet. Status 0 is taken as success.
    int login = -1;
    QObject::connect(world.get(), &ACloudWorld::loginDone, [&](int status) { login = status; });
    const QString workspaceId = QString::fromStdString(service->workspaceId("Alice Personal"));
    world->initLoginInfo(QString::fromStdString(service->tokenFor(ls::Sample::user1)), workspaceId);
    TRVController::BZCloudManager* cloud = world->getZCloudManager();
    // Signs in first, then waits until the active folder is a root (no parent) that allows
    // creation, which is the all-files page a drop can upload into.
    if (!waitFor([&] { return login >= 0; }) || login != 0
        || !waitFor([&] {
               const QSharedPointer<MFile> active = cloud->getActiveFolder().toStrongRef();
               return active && !active->getParent() && active->hasPrivilege(MFile::PrivilegeCreate);
           })) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    TRVController::BFileTransferManager* queue = cloud->getFileTransferManager();
    auto* pane = explorer->findChild<TRVStudio::ZFileDropWidget*>();

    std::printf("dropping a folder of %d files in %d sub-folders on the all-files page\n", files, folders);
    std::unique_ptr<TRVStudio::AFileTransferStatusBar> bar;
    for (int round = 0; round < trees.size(); ++round) {
        // The bar is added only before the second drop, so the first round measures the explorer
        // alone against the same kind of tree.
        if (round == 1) {
            bar = std::make_unique<TRVStudio::AFileTransferStatusBar>(&window, queue, nullptr);
            layout->addWidget(bar.get());
            bar->show();
        }
        // Counts finished and unfinished items together so that items finishing during the drop
        // still count as queued by it.
        const int before = queue->getUnfinishedItems().size() + queue->getFinishedItems().size();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(trees.at(round))});
        const QPoint centre = pane->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer blocked;
        blocked.start();
        // sendEvent delivers synchronously, so the elapsed time covers everything the drop handler
        // does before returning to the event loop.
        QApplication::sendEvent(pane, &enter);
        QApplication::sendEvent(pane, &drop);
        const qint64 ms = blocked.elapsed();
        const int queued = queue->getUnfinishedItems().size() + queue->getFinishedItems().size() - before;
        // The time per item is in microseconds; for example, 500 ms for 10000 items prints 50.0
        // us. A drop that queues nothing prints 0.
        std::printf("  %-26s GUI thread blocked %6lld ms for %d items (%.1f us per item)\n",
                    round == 0 ? "explorer alone:" : "with the transfer bar:", static_cast<long long>(ms), queued,
                    queued ? ms * 1000.0 / queued : 0.0);
        const qint64 stall = longestStall(3000);
        std::printf("  %-26s longest event-loop stall in the next 3 s, uploads running: %lld ms\n", "",
                    static_cast<long long>(stall));
    }
    // Flushes the results before teardown, which may take a while.
    std::fflush(stdout);
    // Stop the queue before the service goes away.
    bar.reset();
    // The explorer holds the world's pointer, so it goes first. The world is then reset explicitly
    // so it is gone before the service, which is declared earlier and destroyed later.
    delete explorer;
    world.reset();
    return 0;
}
