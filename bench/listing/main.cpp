// Lists a folder of 2,000 files through the cloud manager against the local service (one
// privilege request per child) and prints the wall time and the number of requests.
//
//   bench_listing [files] [rounds]

#include "ApplicationSettings.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "ServiceState.h"

#include "MFile.h"
#include "MToken.h"
#include "MWorkspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVController;
namespace ls = corvela::localservice;

namespace {

// The seeding pass and the timed run both take their options from here, so both use the same data
// folder and configuration.
ls::Options optionsFor(const QString& dataDir)
{
    return TrvTest::localServiceOptions(dataDir);
}

// Seeds the sample data, then adds a folder "Bench" with the given number of empty files to
// the team workspace. Returns the folder's id.
QString prepare(const QString& dataDir, int files)
{
    {
        // Starting and stopping a service on the folder leaves its sample data on disk. The inner
        // scope destroys the service before ServiceState loads the same folder.
        ls::LocalService seeding(optionsFor(dataDir));
        if (!seeding.start())
            return QString();
        seeding.stop();
    }
    ls::ServiceState state(dataDir);
    QString error;
    if (!state.load(&error))
        return QString();
    // Without the team workspace or the first sample user there is nothing to attach the folder
    // to, and the empty id returned tells main to give up.
    ls::WorkspaceRecord* team = state.workspaceByName(QStringLiteral("Team Space"));
    ls::UserRecord* alice = state.userByName(QString::fromLatin1(ls::Sample::user1));
    if (!team || !alice)
        return QString();
    const QString folderId = state.addFolder(team->id, QStringLiteral("Bench"), alice->id).id;
    // Names are zero-padded to five digits (i = 7 gives file-00007.txt). Each file is empty, and
    // its checksum is the MD5 of an empty byte array.
    for (int i = 0; i < files; ++i)
        state.addFile(folderId, QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0')), alice->id, QString(),
                      0, ls::md5Hex(QByteArray()));
    // An empty string means the folder was not saved. main checks for this before it starts the
    // service.
    return state.save(&error) ? folderId : QString();
}

// Checks the predicate between rounds of event processing that wait at most 50 ms each. It returns
// false once 600000 ms (ten minutes) have passed without the predicate holding.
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Arguments that are not numbers become 0.
    const int files = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;
    QTextStream out(stdout);

    // Both temporary folders are removed when main returns: the service's data in one, the
    // client's own data in the other.
    QTemporaryDir dataDir;
    QTemporaryDir storeDir;
    if (!dataDir.isValid() || !storeDir.isValid())
        return 1;
    const QString folderId = prepare(dataDir.path(), files);
    if (folderId.isEmpty()) {
        std::fprintf(stderr, "cannot prepare the service's data\n");
        return 1;
    }
    const ls::Options options = optionsFor(dataDir.path());
    ls::LocalService service(options);
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the local service: %s\n", service.error().c_str());
        return 1;
    }
    // The client is pointed at the running service, and its custom data location is set to the
    // second temporary folder, before the manager is created.
    TrvTest::pointClientAt(service, options);
    TRVCommon::ApplicationSettings::setAppCustomDataLocation(storeDir.path());

    auto manager = std::make_unique<BZCloudManager>();
    bool workspaces = false;
    // The flag is set only by a successful queryAllWorkspaceFinished. A failed query leaves it
    // false, and the wait then runs to its limit.
    QObject::connect(manager.get(), &BZCloudManager::queryAllWorkspaceFinished, [&](bool ok) { workspaces = ok; });
    manager->setToken(new TRVModel::MToken(TRVModel::MToken::fromJson(
        QJsonObject{{"access_token", QString::fromStdString(service.tokenFor(ls::Sample::user1))}}))); 
    manager->queryUserInfo();
    if (!waitFor([&] { return workspaces; }))
        return 1;
    TRVModel::MWorkspace* team = nullptr;
    // Searches the manager's workspaces for the team space by name; if several share that name,
    // the last one wins.
    for (TRVModel::MWorkspace* w : *manager->getWorkspaces()) {
        if (w->getName() == QLatin1String("Team Space"))
            team = w;
    }
    if (!team)
        return 1;

    // A local folder object holding only the id, the folder flag and the workspace id stands for
    // the prepared folder. queryChildren fills its children list.
    auto folder = QSharedPointer<TRVModel::MFile>::create();
    folder->setId(folderId);
    folder->setIsFolder(true);
    folder->setWorkspaceId(team->getId());
    int finished = 0;
    int lastStatus = -1;
    // Each finished query bumps the counter and keeps its status for the round's report.
    QObject::connect(manager.get(), &BZCloudManager::queryChildrenFinished,
                     [&](int status, const QString&, const TRVModel::MWeakFile&) {
                         lastStatus = status;
                         ++finished;
                     });

    out << "listing a folder of " << files << " files, " << rounds << " rounds\n";
    for (int round = 1; round <= rounds; ++round) {
        // Clearing the service's request log makes each round's count cover only that round's
        // listing.
        service.clearRequests();
        const int before = finished;
        QElapsedTimer timer;
        timer.start();
        manager->queryChildren(team->getId(), folder, false, true);
        // The round ends when the counter moves past its value at the start of the round.
        if (!waitFor([&] { return finished > before; }))
            return 1;
        const qint64 ms = timer.elapsed();
        int privilege = 0;
        const auto requests = service.requests();
        // Privilege requests are recognised by the substring in the request path.
        for (const ls::RecordedRequest& r : requests) {
            if (r.path.find("/privilege") != std::string::npos)
                ++privilege;
        }
        out << "round " << round << ": status " << lastStatus << ", " << folder->getChildren()->size()
            << " children, " << ms << " ms, " << requests.size() << " requests (" << privilege
            << " privilege), " << (ms * 1000.0 / qMax(1, files)) << " us per child\n";
        out.flush();
    }
    // The manager is destroyed while the service is still running, and only then is the service
    // stopped.
    manager.reset();
    service.stop();
    return 0;
}
