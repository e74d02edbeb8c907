// The cloud manager's file operations, favourites, share links, uploads with attributes and
// the attribute update helper, against the local service. Every test gets a freshly seeded
// service: the operations change its state.

#include "CloudFixture.h"

#include "BFileAttributeUpdateHelper.h"
#include "BFileTransferManager.h"
#include "BZCloudManager.h"

#include "MFile.h"
#include "MFileShareLink.h"
#include "MFileTransferItem.h"
#include "MToken.h"
#include "MWorkspace.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVController;
using Brevik::Pav::TRVModel::MFile;
using Brevik::Pav::TRVModel::MFileShareLink;
using Brevik::Pav::TRVModel::MWeakFile;
using Brevik::Pav::TRVModel::MWeakFileShareLink;
using Brevik::Pav::TRVModel::MWorkspace;
using CloudTest::qs;
namespace ls = corvela::localservice;

using Tree = QSharedPointer<MFile>;
using Link = QSharedPointer<MFileShareLink>;
using Attributes = QMap<QString, QString>;

namespace {

// Timeout in milliseconds (one minute) for every wait on the service in this file. Delay faults
// also use it as their hold time, so a held request stays held for the rest of a test unless
// endDelays releases it first.
const int kWait = 60000;

// Takes a strong reference first, so the file cannot be freed while its name is read. A reference
// whose file is already gone yields "-" instead of a name.
QString nameOf(const MWeakFile& f)
{
    const Tree strong = f.toStrongRef();
    return strong ? strong->getFileName() : QStringLiteral("-");
}

// Joins the names in list order with commas: two live files named a and b give "a,b", and a freed
// file shows as "-". This lets one event string record every file a signal named.
QString namesOf(const QList<MWeakFile>& files)
{
    QStringList names;
    for (const MWeakFile& f : files)
        names << nameOf(f);
    return names.join(QLatin1Char(','));
}

// Connected to the signals by the signature strings the user interface uses.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Each received signal is recorded as one colon-separated string, in arrival order, for
    // example "delete:1:notes.txt". Booleans print as 1 or 0 through arg(). Tests compare this
    // list exactly, so the format each slot writes is part of every test's expectation.
    QStringList events;

    // Uses the string-based SIGNAL/SLOT form with fully qualified parameter types. A signature
    // that does not match the declared one makes connect fail only at run time, with a warning,
    // and that signal's events then never appear in the list.
    void attach(BZCloudManager* m)
    {
        connect(m, SIGNAL(queryChildrenFinished(int, const QString&, Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onChildren(int, const QString&, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m,
                SIGNAL(queryViewcodeFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile, const QString&,
                                             const QString&)),
                this,
                SLOT(onViewcode(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile, const QString&,
                                const QString&)));
        connect(m,
                SIGNAL(createFolderFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                                            Brevik::Pav::TRVModel::MWeakFile, const QString&)),
                this,
                SLOT(onCreate(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile, Brevik::Pav::TRVModel::MWeakFile,
                              const QString&)));
        connect(m,
                SIGNAL(deleteFilesFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                                           const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
                this,
                SLOT(onDelete(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                              const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
        connect(m,
                SIGNAL(addFilesFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                                        const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
                this,
                SLOT(onAdd(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                           const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
        connect(m,
                SIGNAL(updateFilesFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                                           const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
                this,
                SLOT(onUpdate(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                              const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
        connect(m,
                SIGNAL(renameFileFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile, const QString&,
                                          const QString&)),
                this,
                SLOT(onRename(bool, const QString&, Brevik::Pav::TRVModel::MWeakFile, const QString&, const QString&)));
        connect(m,
                SIGNAL(addFavoriteFilesFinished(bool, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
                this, SLOT(onFavoriteAdd(bool, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
        connect(m,
                SIGNAL(removeFavoriteFilesFinished(bool, const QString&,
                                                   const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
                this, SLOT(onFavoriteRemove(bool, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
        connect(m, SIGNAL(queryFavoriteFilesFinished(bool, const QString&)), this,
                SLOT(onFavoriteQuery(bool, const QString&)));
        connect(m, SIGNAL(queryShareLinksFinished(bool, const QString&)), this, SLOT(onLinks(bool, const QString&)));
        connect(m, SIGNAL(createShareLinkFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)),
                this, SLOT(onLinkCreate(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)));
        connect(m, SIGNAL(updateShareLinkFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)),
                this, SLOT(onLinkUpdate(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)));
        connect(m,
                SIGNAL(removeShareLinksFinished(bool, const QString&,
                                                const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>&)),
                this,
                SLOT(onLinkRemove(bool, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>&)));
        connect(m,
                SIGNAL(addAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile, const QMap<QString, QString>&)),
                this, SLOT(onAttributes(bool, Brevik::Pav::TRVModel::MWeakFile, const QMap<QString, QString>&)));
        // The attribute-by-path report is emitted by the helper that getFileAttributeUpdateHelper
        // returns, not by the manager, so that object is the sender here.
        connect(m->getFileAttributeUpdateHelper(),
                SIGNAL(addAttributesByPathFinished(const QString&, const QString&, const QMap<QString, QString>&)),
                this, SLOT(onAttributesByPath(const QString&, const QString&, const QMap<QString, QString>&)));
    }

    // Exact match on a whole event string, so "links:1" does not match "links:0".
    bool has(const QString& e) const { return events.contains(e); }
    // Keeps only the events that begin with the prefix, in arrival order. For example,
    // only("rename:") ignores listings that arrived between two rename reports.
    QStringList only(const QString& prefix) const
    {
        QStringList picked;
        for (const QString& e : events) {
            if (e.startsWith(prefix))
                picked << e;
        }
        return picked;
    }

    // Weak reference to the link from the latest creation report. A test compares it with the
    // workspace's list after the link has been created.
    MWeakFileShareLink lastLink;

public slots:
    void onChildren(int status, const QString&, Brevik::Pav::TRVModel::MWeakFile f)
    {
        // The status is an int and prints as a number. The tests expect 1 for a listing that
        // succeeded and 0 for one that failed, as in "children:0:Drawings".
        events << QStringLiteral("children:%1:%2").arg(status).arg(nameOf(f));
    }
    void onViewcode(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile f, const QString& code,
                    const QString& url)
    {
        // The code and the URL are reduced to whether they are non-empty. So
        // "viewcode:1:notes.txt:1:1" means success with both present, and the test does not depend
        // on their values.
        events << QStringLiteral("viewcode:%1:%2:%3:%4").arg(ok).arg(nameOf(f)).arg(!code.isEmpty()).arg(!url.isEmpty());
    }
    void onCreate(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile, Brevik::Pav::TRVModel::MWeakFile,
                  const QString& name)
    {
        // Only the name passed to createFolder is recorded; the parent and node arguments are not
        // used.
        events << QStringLiteral("create:%1:%2").arg(ok).arg(name);
    }
    void onDelete(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                  const QList<Brevik::Pav::TRVModel::MWeakFile>& files)
    {
        // One event per signal. When the manager emits one signal per file, the list gets one
        // entry per file, each naming a single file.
        events << QStringLiteral("delete:%1:%2").arg(ok).arg(namesOf(files));
    }
    void onAdd(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile,
               const QList<Brevik::Pav::TRVModel::MWeakFile>& files)
    {
        events << QStringLiteral("add:%1:%2").arg(ok).arg(namesOf(files));
    }
    void onUpdate(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile,
                  const QList<Brevik::Pav::TRVModel::MWeakFile>& files)
    {
        events << QStringLiteral("update:%1:%2").arg(ok).arg(namesOf(files));
    }
    void onRename(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFile, const QString& oldName,
                  const QString& newName)
    {
        // The two-argument arg() fills %2 and %3 in one pass, giving
        // "rename:1:notes.txt:renamed.txt".
        events << QStringLiteral("rename:%1:%2:%3").arg(ok).arg(oldName, newName);
    }
    void onFavoriteAdd(bool ok, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFile>& files)
    {
        events << QStringLiteral("favadd:%1:%2").arg(ok).arg(namesOf(files));
    }
    void onFavoriteRemove(bool ok, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFile>& files)
    {
        events << QStringLiteral("favremove:%1:%2").arg(ok).arg(namesOf(files));
    }
    void onFavoriteQuery(bool ok, const QString&) { events << QStringLiteral("favquery:%1").arg(ok); }
    void onLinks(bool ok, const QString&) { events << QStringLiteral("links:%1").arg(ok); }
    void onLinkCreate(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink link)
    {
        lastLink = link;
        // The second field is whether the reported link still exists when the slot runs. The link
        // is also kept in lastLink for a later comparison.
        events << QStringLiteral("linkcreate:%1:%2").arg(ok).arg(!link.toStrongRef().isNull());
    }
    void onLinkUpdate(bool ok, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink link)
    {
        events << QStringLiteral("linkupdate:%1:%2").arg(ok).arg(!link.toStrongRef().isNull());
    }
    void onLinkRemove(bool ok, const QString&, const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>& links)
    {
        // Records how many links the report names, not their tokens. A refused removal of two
        // links reads "linkremove:0:2".
        events << QStringLiteral("linkremove:%1:%2").arg(ok).arg(links.size());
    }
    void onAttributes(bool ok, Brevik::Pav::TRVModel::MWeakFile f, const QMap<QString, QString>& attributes)
    {
        // QMap keys come out sorted, so the keys print alphabetically whatever order they were
        // inserted in. For example, status and reviewer print as "reviewer,status".
        events << QStringLiteral("attr:%1:%2:%3").arg(ok).arg(nameOf(f)).arg(QStringList(attributes.keys()).join(','));
    }
    void onAttributesByPath(const QString&, const QString& path, const QMap<QString, QString>& attributes)
    {
        // The path is printed as the helper reports it, relative to the workspace, for example
        // "attrpath:Documents/upload-me.txt:phase,project".
        events << QStringLiteral("attrpath:%1:%2").arg(path, QStringList(attributes.keys()).join(','));
    }
};

// A freshly seeded service for every test, always on the port the first one took: the
// client reads the service's address once per process.
class FreshService
{
public:
    // Returns false if either temporary folder could not be made or the service did not start. On
    // the first start only, it reads back the port, points the client at the service and sets the
    // sync time limit. Later starts reuse sPort, so the address the client already read stays
    // valid.
    bool start()
    {
        if (!mDataDir.isValid() || !mStoreDir.isValid())
            return false;
        ls::Options options = TrvTest::localServiceOptions(mDataDir.path());
        // On the first start sPort is still 0. The port the service actually took is read back
        // below and kept for every later service.
        options.port = sPort;
        service = std::make_unique<ls::LocalService>(options);
        if (!service->start())
            return false;
        if (sPort == 0) {
            sPort = service->port();
            TrvTest::pointClientAt(*service, options);
            // Called only once, together with pointing the client at the service, because the
            // client reads this setup once per process.
            BSyncWorkerManger::setDefaultTimeLimit(120000);
        }
        // Runs on every start, so each fresh service comes with its own empty store folder. Data
        // the client stored during one test therefore cannot reach the next test.
        Brevik::Pav::TRVCommon::ApplicationSettings::setAppCustomDataLocation(mStoreDir.path());
        return true;
    }

    // Converts the service's id for a path in a workspace with qs. Tests treat an empty result as
    // meaning the service has no node at that path.
    QString idOf(const char* workspace, const char* path) const { return qs(service->idOfPath(workspace, path)); }
    QString token(const char* user) { return qs(service->tokenFor(user)); }
    // compare(0, prefix.size(), prefix) == 0 is a prefix test. For example, the prefix
    // "/document/api/id/file/" matches "/document/api/id/file/abc" but not "/document/api/ws/abc".
    int count(const std::string& method, const std::string& prefix) const
    {
        int n = 0;
        for (const ls::RecordedRequest& r : service->requests()) {
            if (r.method == method && r.path.compare(0, prefix.size(), prefix) == 0)
                ++n;
        }
        return n;
    }

    // Public, so tests can add faults, hold and release requests, read recorded requests and
    // change nodes directly.
    std::unique_ptr<ls::LocalService> service;

private:
    // Shared by every FreshService in the process. It is 0 until the first service starts and
    // holds that service's port from then on.
    static int sPort;
    QTemporaryDir mDataDir;
    QTemporaryDir mStoreDir;
};

int FreshService::sPort = 0;

} // namespace

// Each test gets a new manager and receiver. The local service carries over from the previous test
// unless that test marked it changed or failed.
class CloudManager2Test : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void createFolder_data();
    void createFolder();
    void deleteFiles_data();
    void deleteFiles();
    void moveIsDeleteThenAdd();
    void copyKeepsSource();
    void refusedCopyOrMoveIsReported_data();
    void refusedCopyOrMoveIsReported();
    void copyIntoSameFolderSendsNothing();
    void rename_data();
    void rename();
    void renamesWaitForTheOneUnderWay();
    void listingOfAMissingFolderTakesItOut_data();
    void listingOfAMissingFolderTakesItOut();
    void notFoundStandsOnlyAsTheNewestAnswer_data();
    void notFoundStandsOnlyAsTheNewestAnswer();
    void requestsThatCannotBeSentAreReported();
    void viewCode();
    void updateFileAttributes_data();
    void updateFileAttributes();
    void favourites();
    void refusedFavouriteRemovalIsReported();
    void shareLinks();
    void shareLinkUpdateWithoutLinkObject();
    void failedAnswersAreReported_data();
    void failedAnswersAreReported();
    void uploadSetsAttributesByPath_data();
    void uploadSetsAttributesByPath();
    void uploadIntoUnreadRootUsesWorkspaceId();
    void fileUploadedListsDeepestLoadedFolder_data();
    void fileUploadedListsDeepestLoadedFolder();
    void modifiedFileMetaUpdatesOrAdds();
    void attributesByPathReachTree();
    void helperRegistersRemotePaths_data();
    void helperRegistersRemotePaths();
    void helperMergesAndForgets();

private:
    // Marks the test as one that changes the service's state: the next test gets a fresh one.
    void changesService() { mChangesService = true; }
    void stopService();
    void signIn(const char* user = ls::Sample::user1);
    MWorkspace* team();
    // Lists a folder of the tree and waits for the answer.
    void list(const Tree& folder);
    Tree listedTeamRoot();
    // Signs the user in and lists the root of "Team Space"; null when either failed.
    Tree signedInTeamRoot(const char* user = ls::Sample::user1);
    // Counts the recorded requests whose method matches exactly and whose path begins with the
    // prefix, by delegating to the fixture's count.
    int requestCount(const std::string& method, const std::string& prefix) const
    {
        return mFixture->count(method, prefix);
    }
    std::vector<ls::RecordedRequest> requestsTo(const std::string& method, const std::string& prefix) const;

    // Null after stopService. The next init then starts a freshly seeded service.
    std::unique_ptr<FreshService> mFixture;
    // A QPointer becomes null if the manager is destroyed elsewhere, and deleting its null data()
    // in cleanup does nothing.
    QPointer<BZCloudManager> mManager;
    // Owned by the test. It is created in init and deleted in cleanup after the manager.
    Receiver* mReceiver = nullptr;
    // Reset to false by init and set through changesService. cleanup reads it to decide whether to
    // stop the service.
    bool mChangesService = false;
};

// A service is started only when none is running. Faults and recorded requests from the previous
// test are cleared every time, so a leftover fault cannot answer this test's requests.
void CloudManager2Test::init()
{
    if (!mFixture) {
        mFixture = std::make_unique<FreshService>();
        // The failure message is the service's own error text, or "no data folder" when a
        // temporary folder failed before any service was created.
        QVERIFY2(mFixture->start(), mFixture->service ? mFixture->service->error().c_str() : "no data folder");
    }
    mFixture->service->clearFaults();
    mFixture->service->clearRequests();
    mChangesService = false;
    mManager = new BZCloudManager;
    mReceiver = new Receiver;
    mReceiver->attach(mManager);
}

void CloudManager2Test::cleanup()
{
    delete mManager.data();
    delete mReceiver;
    mReceiver = nullptr;
    // Stopping takes a moment: only a service whose state a test changed is replaced.
    if (mChangesService || QTest::currentTestFailed())
        stopService();
}

void CloudManager2Test::cleanupTestCase()
{
    // Stops whatever service is still running after the last test.
    stopService();
}

void CloudManager2Test::stopService()
{
    if (mFixture && mFixture->service)
        mFixture->service->stop();
    // Destroying the fixture also removes its temporary data and store folders.
    mFixture.reset();
}

// Sets a token holding the access token the service issued for the user, asks for the user info,
// and waits until the workspace listing is reported. The test fails if "Team Space" is not among
// the workspaces.
void CloudManager2Test::signIn(const char* user)
{
    mManager->setToken(new TRVModel::MToken(TRVModel::MToken::fromJson(
        QJsonObject{{"access_token", mFixture->token(user)}, {"refresh_token", "r"}})));
    bool listed = false;
    auto c = connect(mManager, &BZCloudManager::queryAllWorkspaceFinished, this, [&listed](bool) { listed = true; });
    mManager->queryUserInfo();
    QVERIFY(QTest::qWaitFor([&] { return listed; }, kWait));
    // The lambda holds a reference to the local listed, so the connection must end before this
    // function returns. A later workspace report would otherwise write to a variable that no
    // longer exists.
    disconnect(c);
    QVERIFY(team());
    // Cleared so that no report caused by signing in counts toward a test's expected events.
    mReceiver->events.clear();
}

// Returns the first workspace named "Team Space", or null when there is none.
MWorkspace* CloudManager2Test::team()
{
    for (MWorkspace* w : *mManager->getWorkspaces()) {
        if (w->getName() == QLatin1String("Team Space"))
            return w;
    }
    return nullptr;
}

// Counts matching events before the request and waits for one more. This way a folder that was
// already listed can be listed again. The root's name makes its event read "children:1:/".
void CloudManager2Test::list(const Tree& folder)
{
    const QString expected = QStringLiteral("children:1:") + folder->getFileName();
    const int before = mReceiver->events.count(expected);
    mManager->queryChildren(team()->getId(), folder, false, true);
    QVERIFY2(QTest::qWaitFor([&] { return mReceiver->events.count(expected) > before; }, kWait),
             qPrintable(folder->getFileName()));
}

Tree CloudManager2Test::signedInTeamRoot(const char* user)
{
    signIn(user);
    // A failed QVERIFY inside signIn returns only from signIn, so the failure is checked again
    // here.
    if (QTest::currentTestFailed())
        return Tree();
    return listedTeamRoot();
}

// Sets the workspace active, lists its root, then clears events and recorded requests. Tests start
// from a loaded root with nothing recorded yet. Returns null if the workspace is missing or the
// listing failed.
Tree CloudManager2Test::listedTeamRoot()
{
    MWorkspace* w = team();
    if (!w)
        return Tree();
    mManager->setActiveWorkspace(w);
    const Tree root = w->getRootFolder();
    list(root);
    if (QTest::currentTestFailed())
        return Tree();
    mReceiver->events.clear();
    mFixture->service->clearRequests();
    return root;
}

// Same filter as FreshService::count, but returns copies of the matching requests in the order
// they were recorded, so their query values and bodies can be inspected.
std::vector<ls::RecordedRequest> CloudManager2Test::requestsTo(const std::string& method,
                                                               const std::string& prefix) const
{
    std::vector<ls::RecordedRequest> picked;
    for (const ls::RecordedRequest& r : mFixture->service->requests()) {
        if (r.method == method && r.path.compare(0, prefix.size(), prefix) == 0)
            picked.push_back(r);
    }
    return picked;
}

// ---------------------------------------------------------------------------------------

void CloudManager2Test::createFolder_data()
{
    // Per the row names, alice may create in the team space and bob is a member without that
    // right.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("created");
    QTest::newRow("accepted") << "alice" << true;
    QTest::newRow("refused (a member without create)") << "bob" << false;
}

// The node is added to the tree first, then the service is asked to create the folder. Exactly one
// create report is expected. On success the node gets the service's id and loses the placeholder
// status; on refusal the root no longer holds that node.
void CloudManager2Test::createFolder()
{
    changesService();
    QFETCH(QString, user);
    QFETCH(bool, created);
    const Tree root = signedInTeamRoot(user.toLatin1().constData());
    QVERIFY(root);
    const Tree node = root->createFolderChild(QStringLiteral("Plans"));
    node->setParent(root);
    mManager->createFolder(team()->getId(), root, node, QStringLiteral("Plans"));
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->only("create:").isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{QStringLiteral("create:%1:Plans").arg(created)});
    // One comparison covers both rows: the child equals the node exactly when the folder was
    // created.
    QCOMPARE(root->getChild(QStringLiteral("Plans")) == node, created);
    if (created) {
        QVERIFY(!node->getId().isEmpty());
        QVERIFY(!node->hasStatus(MFile::StatusPlaceholder));
        QVERIFY(node->hasStatus(MFile::StatusNewFolder));
        // Ties the node to the folder the service actually made at that path.
        QCOMPARE(node->getId(), mFixture->idOf("Team Space", "/Team Space/Plans"));
    }
}

void CloudManager2Test::deleteFiles_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("accepted") << "alice" << true;
    QTest::newRow("refused (a member without delete)") << "bob" << false;
}

// Three files in one call: the test expects three DELETE requests and three reports, and each node
// is gone from the root exactly when the row expects deletion.
void CloudManager2Test::deleteFiles()
{
    changesService();
    QFETCH(QString, user);
    QFETCH(bool, deleted);
    const Tree root = signedInTeamRoot(user.toLatin1().constData());
    QVERIFY(root);
    const QStringList names{"notes.txt", "Drawings", "Documents"};
    QList<MWeakFile> files;
    // The weak list alone would not keep the nodes alive if the tree dropped them. These strong
    // references keep them alive so their names can still be read in the reports.
    QList<Tree> held;
    for (const QString& n : names) {
        held << root->getChild(n);
        files << held.last();
    }
    mManager->deleteFiles(team()->getId(), root, files);
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->only("delete:").size(), 3, kWait);
    QCOMPARE(requestCount("DELETE", "/document/api/id/file/"), 3);
    // One signal per file, each naming that file alone.
    QStringList expected;
    for (const QString& n : names)
        expected << QStringLiteral("delete:%1:%2").arg(deleted).arg(n);
    // Both lists are sorted before comparing, because the three answers may arrive in any order.
    QStringList got = mReceiver->events;
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    for (const QString& n : names)
        QCOMPARE(root->getChild(n).isNull(), deleted);
}

// Passing true to copyFiles moves the files. Both folders are listed first so the files and the
// target folder are loaded. Each moved file must be reported as deleted before it is reported as
// added, and must end up only in the target folder.
void CloudManager2Test::moveIsDeleteThenAdd()
{
    changesService();
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    list(drawings);
    if (QTest::currentTestFailed())
        return;
    list(documents);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    // Weak references built from the listed folder's children. The drawings folder keeps them
    // alive until the move takes them out.
    const QList<MWeakFile> files{drawings->getChild("floor-plan.dwg"), drawings->getChild("site.png")};
    mManager->copyFiles(team()->getId(), drawings, documents, files, true);
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), 4, kWait);
    for (const QString& n : {QStringLiteral("floor-plan.dwg"), QStringLiteral("site.png")}) {
        const int removedAt = mReceiver->events.indexOf("delete:1:" + n);
        const int addedAt = mReceiver->events.indexOf("add:1:" + n);
        QVERIFY2(removedAt >= 0 && addedAt > removedAt, qPrintable(mReceiver->events.join(' ')));
        QVERIFY(!drawings->getChild(n));
        const Tree moved = documents->getChild(n);
        QVERIFY(moved);
        // The copy's meta data and privileges were read before it was reported.
        QVERIFY(moved->hasPrivilege(MFile::PrivilegeDelete));
        QCOMPARE(moved->getParent(), documents);
    }
    // One POST per moved file, two in all.
    QCOMPARE(requestCount("POST", "/document/api/id/file/"), 2);
}

// Passing false copies. One add report is expected; the source node stays in place. The copy gets
// an id of its own, namely the service's id at the destination path.
void CloudManager2Test::copyKeepsSource()
{
    changesService();
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    list(documents);
    if (QTest::currentTestFailed())
        return;
    list(drawings);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    const Tree readme = documents->getChild(QStringLiteral("readme.txt"));
    mManager->copyFiles(team()->getId(), documents, drawings, {readme}, false);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"add:1:readme.txt"});
    QCOMPARE(documents->getChild("readme.txt"), readme);
    const Tree copy = drawings->getChild(QStringLiteral("readme.txt"));
    QVERIFY(copy);
    QVERIFY(copy->getId() != readme->getId());
    QCOMPARE(copy->getId(), mFixture->idOf("Team Space", "/Team Space/Drawings/readme.txt"));
}

// bob's copy and move are refused by the service. In the last row alice's move is answered with
// success but no copy, and the manager still has to report both halves as failed.
void CloudManager2Test::refusedCopyOrMoveIsReported_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("nothingCopied");   // accepted, but the answer names no copy
    QTest::addColumn<bool>("isMove");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("copy refused") << "bob" << false << false << QStringList{"add:0:readme.txt"};
    QTest::newRow("move refused") << "bob" << false << true
                                  << QStringList{"delete:0:readme.txt", "add:0:readme.txt"};
    QTest::newRow("move accepted, nothing moved")
        << "alice" << true << true << QStringList{"delete:0:readme.txt", "add:0:readme.txt"};
}

// The service is not marked as changed: in every row the copy or move does not take place, and
// readme.txt stays in its folder.
void CloudManager2Test::refusedCopyOrMoveIsReported()
{
    QFETCH(QString, user);
    QFETCH(bool, nothingCopied);
    QFETCH(bool, isMove);
    QFETCH(QStringList, expected);
    const Tree root = signedInTeamRoot(user.toLatin1().constData());
    QVERIFY(root);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    list(documents);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    if (nothingCopied) {
        ls::Fault empty;
        empty.status = 200;
        // The fault answers the POST with status 200 and an empty success list, so the request is
        // accepted yet no copy is named.
        empty.body = R"({"code":0,"message":"success","data":{"success":[],"failed":[{"id":"x"}]}})";
        mFixture->service->addFault("POST", "/document/api/id/file/", empty);
    }
    const Tree readme = documents->getChild(QStringLiteral("readme.txt"));
    mManager->copyFiles(team()->getId(), documents, drawings, {readme}, isMove);
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), expected.size(), kWait);
    QCOMPARE(mReceiver->events, expected);
    QCOMPARE(documents->getChild("readme.txt"), readme);
}

// Source and target are the same folder. No report and no request are expected. The short wait
// lets any queued signal arrive before the test checks that none came.
void CloudManager2Test::copyIntoSameFolderSendsNothing()
{
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    mManager->copyFiles(team()->getId(), root, root, {root->getChild("notes.txt")}, false);
    QTest::qWait(50);
    QVERIFY(mReceiver->events.isEmpty());
    QCOMPARE(int(mFixture->service->requests().size()), 0);
}

// The third row answers the PUT with status 200 and a body of "{}". The report then says failure,
// but the node keeps the new name instead of being rolled back.
void CloudManager2Test::rename_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("unreadableAnswer");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("finalName");
    QTest::newRow("accepted") << "alice" << false << true << "renamed.txt";
    QTest::newRow("refused: rolled back") << "bob" << false << false << "notes.txt";
    QTest::newRow("accepted without a readable answer") << "alice" << true << false << "renamed.txt";
}

// renameName changes the node's name before any answer arrives. The report then decides whether
// the name stays or goes back. After an accepted rename, the update time is not earlier than
// before.
void CloudManager2Test::rename()
{
    changesService();
    QFETCH(QString, user);
    QFETCH(bool, unreadableAnswer);
    QFETCH(bool, reported);
    QFETCH(QString, finalName);
    const Tree root = signedInTeamRoot(user.toLatin1().constData());
    QVERIFY(root);
    const Tree notes = root->getChild(QStringLiteral("notes.txt"));
    if (unreadableAnswer) {
        ls::Fault answer;
        answer.status = 200;
        answer.body = "{}";
        mFixture->service->addFault("PUT", "/document/api/id/file/", answer);
    }
    const qint64 updatedBefore = notes->getUpdateTime();
    mManager->renameName(team()->getId(), notes, QStringLiteral("notes.txt"), QStringLiteral("renamed.txt"));
    // The new name shows at once.
    QCOMPARE(notes->getFileName(), QStringLiteral("renamed.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{QStringLiteral("rename:%1:notes.txt:renamed.txt").arg(reported)});
    QCOMPARE(notes->getFileName(), finalName);
    if (reported)
        QVERIFY(notes->getUpdateTime() >= updatedBefore);
}

// The first PUT is held by a delay fault while a second rename of the same file is issued. The
// second must wait and be sent only after the first has been answered. Meanwhile, a new listing
// resets the node's name to what the service holds.
void CloudManager2Test::renamesWaitForTheOneUnderWay()
{
    changesService();
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const QString ws = team()->getId();
    const QString id = root->getChild(QStringLiteral("notes.txt"))->getId();
    // times = 1 applies the hold to the first PUT for this file's id only, so the second rename is
    // answered normally once it is sent.
    ls::Fault hold;
    hold.delayMs = kWait;
    hold.times = 1;
    mFixture->service->addFault("PUT", "/document/api/id/file/" + id.toStdString(), hold);
    // Releases the held request when the function returns, including an early return after a
    // failed check, so no request stays held after the test.
    const auto release = qScopeGuard([this] { mFixture->service->endDelays(); });

    mManager->renameName(ws, root->getChild(QStringLiteral("notes.txt")), "notes.txt", "r1.txt");
    // Waiting until the service holds the first request makes it certain that the second rename is
    // issued while the first is still under way.
    QTRY_COMPARE_WITH_TIMEOUT(mFixture->service->heldRequests(), 1, kWait);
    // Looked up by the new name, because the first rename already renamed the node in the tree.
    mManager->renameName(ws, root->getChild(QStringLiteral("r1.txt")), "r1.txt", "r2.txt");
    QCOMPARE(root->getChildById(id)->getFileName(), QStringLiteral("r2.txt"));
    // Meanwhile the folder is listed again: its nodes are replaced by what the service
    // holds, the name before the first rename.
    mManager->queryChildren(ws, root, false, true);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:/"), kWait);
    QCOMPARE(root->getChildById(id)->getFileName(), QStringLiteral("notes.txt"));
    // The service has recorded no PUT yet: the first is still held, and the second was not sent
    // while the first was outstanding.
    QCOMPARE(requestCount("PUT", "/document/api/id/file/"), 0);

    mFixture->service->endDelays();
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->only("rename:").size(), 2, kWait);
    // One after the other, the second from the name the first left on the service; both
    // reach the node that stands for the file now.
    QCOMPARE(mReceiver->only("rename:"), (QStringList{"rename:1:notes.txt:r1.txt", "rename:1:r1.txt:r2.txt"}));
    QStringList sent;
    for (const ls::RecordedRequest& r : requestsTo("PUT", "/document/api/id/file/"))
        sent << qs(r.queryValue("name"));
    // The query values prove the order: r1.txt was sent first, then r2.txt.
    QCOMPARE(sent, (QStringList{"r1.txt", "r2.txt"}));
    QCOMPARE(root->getChildById(id)->getFileName(), QStringLiteral("r2.txt"));
    QCOMPARE(mFixture->idOf("Team Space", "/r2.txt"), id);

    // Once the file is free, a rename goes at once again.
    mManager->renameName(ws, root->getChildById(id), "r2.txt", "r3.txt");
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->only("rename:").size(), 3, kWait);
    QCOMPARE(mReceiver->only("rename:").last(), QStringLiteral("rename:1:r2.txt:r3.txt"));
}

// A listing the service answers "not found" takes the folder out of its parent, reported
// as a deletion before the failed listing; any other failure leaves it where it is.
void CloudManager2Test::listingOfAMissingFolderTakesItOut_data()
{
    QTest::addColumn<bool>("gone");
    QTest::newRow("deleted on the service") << true;
    QTest::newRow("the service fails") << false;
}

void CloudManager2Test::listingOfAMissingFolderTakesItOut()
{
    changesService();
    QFETCH(bool, gone);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const QString ws = team()->getId();
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    QVERIFY(drawings);
    // removeNode returns false if the service has no node at that path, which fails the test here.
    if (gone) {
        QVERIFY(mFixture->service->removeNode("Team Space", "/Drawings"));
    } else {
        ls::Fault failing;
        failing.status = 500;
        failing.body = "{}";
        // Only this folder's id is faulted, so other listings are not affected by the 500 answer.
        mFixture->service->addFault("GET", "/document/api/id/file/" + drawings->getId().toStdString(), failing);
    }
    mReceiver->events.clear();
    mManager->queryChildren(ws, drawings, false, true);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:0:Drawings"), kWait);
    if (gone) {
        // The deletion is reported before the failed listing, as the comment above the data
        // function states.
        QCOMPARE(mReceiver->events, (QStringList{"delete:1:Drawings", "children:0:Drawings"}));
        QVERIFY(!root->getChild(QStringLiteral("Drawings")));
    } else {
        QCOMPARE(mReceiver->events, QStringList{"children:0:Drawings"});
        QCOMPARE(root->getChild(QStringLiteral("Drawings")), drawings);
    }
}

// Two listings of one folder, one answered "not found" (the folder deleted and restored
// on the service) and one answered with its children. The "not found" takes the folder out
// only when it is the newer listing; sent first and answered last, it is overtaken, as an
// older success is, and the folder stays with what the newer listing stored.
void CloudManager2Test::notFoundStandsOnlyAsTheNewestAnswer_data()
{
    QTest::addColumn<bool>("notFoundFirst");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("sent first, answered last") << true
                                               << QStringList{"children:1:Drawings", "children:1:Drawings"};
    QTest::newRow("sent last") << false
                               << QStringList{"children:1:Drawings", "delete:1:Drawings", "children:0:Drawings"};
}

// The service is not marked as changed: the 404 comes from a fault, and the folder stays on the
// service. With notFoundFirst the 404 is delayed, so it is sent first and answered after the
// second listing. Otherwise it answers the later request.
void CloudManager2Test::notFoundStandsOnlyAsTheNewestAnswer()
{
    QFETCH(bool, notFoundFirst);
    QFETCH(QStringList, events);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const QString ws = team()->getId();
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    QVERIFY(drawings);
    ls::Fault notFound;
    notFound.status = 404;
    notFound.body = R"({"code":404,"message":"no such file"})";
    // times = 1 gives the 404 to a single GET, so the other listing reaches the real folder.
    notFound.times = 1;
    if (notFoundFirst)
        notFound.delayMs = kWait;
    const auto release = qScopeGuard([this] { mFixture->service->endDelays(); });
    if (notFoundFirst) {
        mFixture->service->addFault("GET", "/document/api/id/file/" + drawings->getId().toStdString(), notFound);
        mManager->queryChildren(ws, drawings, false, true);
        // Waits until the first GET is held, so the second listing is certainly sent after it.
        QTRY_COMPARE_WITH_TIMEOUT(mFixture->service->heldRequests(), 1, kWait);
        list(drawings);
        mFixture->service->endDelays();
    } else {
        list(drawings);
        // Added only after the real listing has finished, so the newer request is the one answered
        // with 404.
        mFixture->service->addFault("GET", "/document/api/id/file/" + drawings->getId().toStdString(), notFound);
        mManager->queryChildren(ws, drawings, false, true);
    }
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->only("children:").size(), 2, kWait);
    QCOMPARE(mReceiver->events, events);
    if (notFoundFirst) {
        QCOMPARE(root->getChild(QStringLiteral("Drawings")), drawings);
        // The two seeded drawings, floor-plan.dwg and site.png, as stored by the listing that
        // succeeded.
        QCOMPARE(drawings->getChildren()->size(), 2);
    } else {
        QVERIFY(!root->getChild(QStringLiteral("Drawings")));
    }
}

// Every call names a folder with no id, or no link at all. Each is answered synchronously, which
// is why the events are compared without waiting. The move reports a failed delete and a failed
// add, and the rename is rolled back before its report.
void CloudManager2Test::requestsThatCannotBeSentAreReported()
{
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const QString ws = team()->getId();
    // A folder made on this side has no id yet: no request can name it.
    const Tree fresh = root->createFolderChild(QStringLiteral("Fresh"));
    fresh->setParent(root);

    mManager->deleteFiles(ws, root, {fresh});
    mManager->copyFiles(ws, root, root->getChild("Documents"), {fresh}, true);
    mManager->renameName(ws, fresh, QStringLiteral("Fresh"), QStringLiteral("Other"));
    // An empty list of links leaves nothing to name, reported as "linkremove:0:0".
    mManager->removeShareLinks(ws, {});
    // Each is answered at once, without a request.
    QCOMPARE(mReceiver->events, (QStringList{"delete:0:Fresh", "delete:0:Fresh", "add:0:Fresh", "rename:0:Fresh:Other",
                                             "linkremove:0:0"}));
    QCOMPARE(fresh->getFileName(), QStringLiteral("Fresh"));
    QVERIFY(root->getChild("Fresh"));
    QCOMPARE(int(mFixture->service->requests().size()), 0);

    // Without a session nothing is sent and nothing is reported.
    mReceiver->events.clear();
    // After logout a delete of a file that does have an id sends nothing and reports nothing,
    // unlike the failures above.
    mManager->logout();
    mManager->deleteFiles(ws, root, {root->getChild("notes.txt")});
    QVERIFY(mReceiver->events.isEmpty());
}

void CloudManager2Test::viewCode()
{
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    // A successful answer carries both a code and a URL, shown as the two trailing 1s in the
    // expected event.
    mManager->queryViewCode(team()->getId(), root->getChild("notes.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"viewcode:1:notes.txt:1:1"});
}

void CloudManager2Test::updateFileAttributes_data()
{
    QTest::addColumn<bool>("messageSaysFailed");
    QTest::newRow("accepted") << false;
    QTest::newRow("status 200, message not success") << true;
}

// The node holds status and owner. The update asks for status=final and reviewer=bob. On success
// the maps merge: status is replaced, reviewer is added, owner is kept. When the message says
// failed despite status 200, the local attributes stay as they were. Either way the report names
// the requested keys.
void CloudManager2Test::updateFileAttributes()
{
    changesService();
    QFETCH(bool, messageSaysFailed);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree notes = root->getChild(QStringLiteral("notes.txt"));
    notes->setAttributes(Attributes{{"status", "draft"}, {"owner", "alice"}});
    if (messageSaysFailed) {
        ls::Fault refused;
        refused.status = 200;
        refused.body = R"({"code":1,"message":"failed"})";
        mFixture->service->addFault("POST", "/document/api/id/file/", refused);
    }
    mManager->updateFileAttributes(notes, Attributes{{"status", "final"}, {"reviewer", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{QStringLiteral("attr:%1:notes.txt:reviewer,status").arg(!messageSaysFailed)});
    const Attributes expected = messageSaysFailed ? Attributes{{"status", "draft"}, {"owner", "alice"}}
                                                  : Attributes{{"status", "final"}, {"owner", "alice"}, {"reviewer", "bob"}};
    QCOMPARE(notes->getAttributes(), expected);
}

// Favourites are listed, added, listed again and removed. Additions report per file without
// changing the stored list; only the next listing shows them.
void CloudManager2Test::favourites()
{
    changesService();
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    MWorkspace* ws = team();
    const QString wsId = ws->getId();

    // The listing reads every favourite's privileges before it stores the list.
    mManager->queryFavoriteFiles(wsId);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("favquery:1"), kWait);
    QCOMPARE(std::as_const(*ws).getFavoriteFiles().size(), 1);
    const Tree plan = std::as_const(*ws).getFavoriteFiles().first();
    QCOMPARE(plan->getFileName(), QStringLiteral("floor-plan.dwg"));
    QVERIFY(plan->hasPrivilege(MFile::PrivilegeGrant));
    // Listing the one seeded favourite makes one request to the workspace privilege route.
    QCOMPARE(requestCount("GET", "/document/api/ws/" + wsId.toStdString() + "/privilege"), 1);

    // Two additions: two requests, two reports, the list as it was.
    mReceiver->events.clear();
    mManager->addFavoriteFiles(wsId, {root->getChild("notes.txt"), root->getChild("Documents")});
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), 2, kWait);
    QStringList got = mReceiver->events;
    got.sort();
    QCOMPARE(got, (QStringList{"favadd:1:Documents", "favadd:1:notes.txt"}));
    QCOMPARE(std::as_const(*ws).getFavoriteFiles().size(), 1);

    mManager->queryFavoriteFiles(wsId);
    // Three after listing again: the seeded favourite plus the two added.
    QTRY_COMPARE_WITH_TIMEOUT(std::as_const(*ws).getFavoriteFiles().size(), 3, kWait);

    // A removal reports and takes the file out of the list.
    mReceiver->events.clear();
    const Tree first = std::as_const(*ws).getFavoriteFiles().first();
    mManager->removeFavoriteFiles(wsId, {first});
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"favremove:1:" + first->getFileName()});
    QCOMPARE(std::as_const(*ws).getFavoriteFiles().size(), 2);
    QVERIFY(!std::as_const(*ws).getFavoriteFiles().contains(first));
}

// The service is not marked as changed: the DELETE is answered 500 by a fault. The removal is
// reported as failed, and the favourite stays in the list.
void CloudManager2Test::refusedFavouriteRemovalIsReported()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    MWorkspace* ws = team();
    mManager->queryFavoriteFiles(ws->getId());
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("favquery:1"), kWait);
    mReceiver->events.clear();
    ls::Fault broken;
    broken.status = 500;
    mFixture->service->addFault("DELETE", "/document/api/id/file/", broken);
    mManager->removeFavoriteFiles(ws->getId(), {std::as_const(*ws).getFavoriteFiles().first()});
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"favremove:0:floor-plan.dwg"});
    QCOMPARE(std::as_const(*ws).getFavoriteFiles().size(), 1);
}

// The seeded link has no transfer privilege. An update is applied to the object the caller holds,
// which stays the same object as in the workspace's list. A creation appends the new link. Removal
// is checked both for two links at once and for one.
void CloudManager2Test::shareLinks()
{
    changesService();
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    MWorkspace* ws = team();
    const QString wsId = ws->getId();
    mManager->queryShareLinks(wsId);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("links:1"), kWait);
    QCOMPARE(ws->getShareLinks().size(), 1);
    const MWeakFileShareLink held = ws->getShareLinks().first();
    const Link original = held.toStrongRef();
    QVERIFY(!original->hasPrivilege(MFileShareLink::PrivilegeTransfer));

    // An update: the link the panels hold takes the new data in place.
    MFileShareLink settings;
    settings.setToken(original->getToken());
    settings.addPrivilege(MFileShareLink::PrivilegeDownload);
    settings.addPrivilege(MFileShareLink::PrivilegeTransfer);
    mReceiver->events.clear();
    mManager->updateShareLink(wsId, settings, held);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"linkupdate:1:1"});
    QCOMPARE(held.toStrongRef(), original);
    QCOMPARE(ws->getShareLinks().first(), original);
    QVERIFY(original->hasPrivilege(MFileShareLink::PrivilegeTransfer));

    // A creation; a link naming no file sends nothing.
    mReceiver->events.clear();
    mFixture->service->clearRequests();
    // No request is sent, and no report either: the later comparison finds only the creation of
    // the second link among the events.
    mManager->createShareLink(wsId, MFileShareLink());
    QCOMPARE(int(mFixture->service->requests().size()), 0);
    MFileShareLink fresh;
    fresh.setFileIds({root->getChild("notes.txt")->getId()});
    fresh.addPrivilege(MFileShareLink::PrivilegeDownload);
    mManager->createShareLink(wsId, fresh);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"linkcreate:1:1"});
    QCOMPARE(ws->getShareLinks().size(), 2);
    QCOMPARE(ws->getShareLinks().last(), mReceiver->lastLink.toStrongRef());

    // Removing two links is one request naming both tokens; this service knows no such
    // joined name and refuses it, which is reported and leaves the list.
    mReceiver->events.clear();
    mFixture->service->clearRequests();
    const QList<MWeakFileShareLink> both{ws->getShareLinks().at(0), ws->getShareLinks().at(1)};
    mManager->removeShareLinks(wsId, both);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"linkremove:0:2"});
    const auto removals = requestsTo("PUT", "/document/api/publicInfo/delete");
    QCOMPARE(int(removals.size()), 1);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(removals.front().body)).object();
    // The id field joins the two tokens with a comma in list order, for example "t0,t1".
    QCOMPARE(body.value("id").toString(), ws->getShareLinks().at(0)->getToken() + ',' + ws->getShareLinks().at(1)->getToken());
    QCOMPARE(ws->getShareLinks().size(), 2);

    // One link: removed on the service and from the list.
    mReceiver->events.clear();
    mManager->removeShareLinks(wsId, {original});
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"linkremove:1:1"});
    QCOMPARE(ws->getShareLinks().size(), 1);
    QVERIFY(!ws->getShareLinks().contains(original));
}

// The update is answered with success but an empty data object. It is reported as success with the
// link still present, yet the held link keeps its token and privileges: download stays and
// transfer is not added. The fault replaces the answer, so the service is not marked as changed.
void CloudManager2Test::shareLinkUpdateWithoutLinkObject()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    MWorkspace* ws = team();
    mManager->queryShareLinks(ws->getId());
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("links:1"), kWait);
    const Link link = ws->getShareLinks().first();
    const QString token = link->getToken();
    ls::Fault bare;
    bare.status = 200;
    bare.body = R"({"code":0,"message":"success","data":{}})";
    mFixture->service->addFault("PUT", "/document/api/v2017/ws/", bare);
    MFileShareLink settings;
    settings.setToken(token);
    settings.addPrivilege(MFileShareLink::PrivilegeTransfer);
    mReceiver->events.clear();
    mManager->updateShareLink(ws->getId(), settings, link);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{"linkupdate:1:1"});
    QCOMPARE(link->getToken(), token);
    QVERIFY(link->hasPrivilege(MFileShareLink::PrivilegeDownload));
    QVERIFY(!link->hasPrivilege(MFileShareLink::PrivilegeTransfer));
}

// Every row answers one operation with status 500. The expected string gives the failure report;
// for a view code, both code and URL are empty.
void CloudManager2Test::failedAnswersAreReported_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");      // {ws} stands for the workspace id
    QTest::addColumn<QString>("expected");
    QTest::newRow("view code") << "viewcode" << "GET" << "/workspace/" << "viewcode:0:notes.txt:0:0";
    QTest::newRow("favourite addition") << "favadd" << "PUT" << "/document/api/id/file/" << "favadd:0:notes.txt";
    QTest::newRow("favourites listing") << "favquery" << "GET" << "/document/api/ws/{ws}/favorites" << "favquery:0";
    QTest::newRow("share-link listing") << "links" << "GET" << "/document/api/ws/{ws}/public" << "links:0";
    QTest::newRow("share-link creation") << "linkcreate" << "POST" << "/document/api/v2017/ws/" << "linkcreate:0:0";
    QTest::newRow("share-link update") << "linkupdate" << "PUT" << "/document/api/v2017/ws/" << "linkupdate:0:1";
}

void CloudManager2Test::failedAnswersAreReported()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(QString, expected);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    MWorkspace* ws = team();
    const QString wsId = ws->getId();
    const Tree notes = root->getChild("notes.txt");
    // A link made locally, not read from the service. It is held strongly here, so the update
    // report's weak reference is still alive (the trailing 1 in "linkupdate:0:1"). The last check
    // shows that a failed update leaves its privileges untouched.
    const Link held = Link::create();
    held->setToken(QStringLiteral("some-token"));
    held->addPrivilege(MFileShareLink::PrivilegeDownload);
    ls::Fault broken;
    broken.status = 500;
    // replace changes route in place, so "/document/api/ws/{ws}/favorites" becomes the route with
    // the workspace id in place of {ws}.
    mFixture->service->addFault(method.toStdString(), route.replace("{ws}", wsId).toStdString(), broken);

    if (operation == "viewcode")
        mManager->queryViewCode(wsId, notes);
    else if (operation == "favadd")
        mManager->addFavoriteFiles(wsId, {notes});
    else if (operation == "favquery")
        mManager->queryFavoriteFiles(wsId);
    else if (operation == "links")
        mManager->queryShareLinks(wsId);
    else if (operation == "linkcreate") {
        MFileShareLink link;
        link.setFileIds({notes->getId()});
        mManager->createShareLink(wsId, link);
    } else if (operation == "linkupdate")
        mManager->updateShareLink(wsId, *held, held);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
    QCOMPARE(mReceiver->events, QStringList{expected});
    QVERIFY(held->hasPrivilege(MFileShareLink::PrivilegeDownload));
}

void CloudManager2Test::uploadSetsAttributesByPath_data()
{
    QTest::addColumn<QString>("target");     // "" for the workspace root
    QTest::newRow("into a folder") << "Documents";
    QTest::newRow("into the workspace root") << "";
}

// Attributes are registered for the local file under the target folder's path, and then the file
// is uploaded. One property POST must name the file's remote path. The helper reports that path
// and its keys, and the folder is listed again and shows the file.
void CloudManager2Test::uploadSetsAttributesByPath()
{
    changesService();
    QFETCH(QString, target);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    Tree folder = root;
    if (!target.isEmpty()) {
        folder = root->getChild(target);
        list(folder);
        if (QTest::currentTestFailed())
            return;
    }
    // The root's path is "" and the Documents folder's path is "Documents", so the folder path
    // equals target. The remote paths below are built from it.
    QCOMPARE(folder->getPath(), target);

    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString file = local.filePath("upload-me.txt");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("uploaded with attributes\n");
    }
    const QString wsId = team()->getId();
    mManager->getFileAttributeUpdateHelper()->addUploadedFileAttributes(
        wsId, folder->getPath(), {file}, {{file, Attributes{{"project", "P-7"}, {"phase", "2"}}}});
    mReceiver->events.clear();
    mFixture->service->clearRequests();
    mManager->uploadFiles(wsId, {file}, folder);

    // Relative to the workspace: "Documents/upload-me.txt", or "upload-me.txt" for the root.
    const QString remote = target.isEmpty() ? QStringLiteral("upload-me.txt") : target + "/upload-me.txt";
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("attrpath:" + remote + ":phase,project"), kWait);
    const auto sets = requestsTo("POST", "/v3/doc/" + wsId.toStdString() + "/file/property");
    QCOMPARE(int(sets.size()), 1);
    QCOMPARE(qs(sets.front().queryValue("filePath")), remote);
    QVERIFY(sets.front().body.find("\"P-7\"") != std::string::npos);
    // The folder that received the file is listed again.
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:" + folder->getFileName()), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(folder->getChild("upload-me.txt"), kWait);
    QVERIFY(!mFixture->idOf("Team Space", ("/Team Space/" + remote).toUtf8().constData()).isEmpty());
}

// The target is a bare node that carries only the workspace id and was never listed. The queued
// item's remote parent path must then be the workspace id, and the file must reach the root of the
// team space on the service.
void CloudManager2Test::uploadIntoUnreadRootUsesWorkspaceId()
{
    changesService();
    signIn();
    if (QTest::currentTestFailed())
        return;
    const QString wsId = team()->getId();
    const Tree unread = Tree::create();
    unread->setWorkspaceId(wsId);
    QTemporaryDir local;
    const QString file = local.filePath("root.txt");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    mManager->uploadFiles(wsId, {file}, unread);
    const BFileTransferManager* queue = mManager->getFileTransferManager();
    // Finished and unfinished items are both counted, so the check holds whether or not the upload
    // has already completed.
    QList<TRVModel::MFileTransferItem*> items = queue->getUnfinishedItems();
    items += queue->getFinishedItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->getRemoteParentPath(), wsId);
    QTRY_COMPARE_WITH_TIMEOUT(queue->getFinishedItems().size(), 1, kWait);
    QVERIFY(!mFixture->idOf("Team Space", "/Team Space/root.txt").isEmpty());
}

// Upload reports in several path forms. The deepest folder of the path that is loaded in the tree
// is listed again; when the path's folders are not loaded, nothing is listed.
void CloudManager2Test::fileUploadedListsDeepestLoadedFolder_data()
{
    QTest::addColumn<QString>("path");        // {docs}, {readme} stand for the ids
    QTest::addColumn<QString>("listed");      // the folder listed again; empty: none
    QTest::newRow("by names") << "Documents/readme.txt" << "Documents";
    QTest::newRow("by ids") << "id:{docs}/id:{readme}" << "Documents";
    QTest::newRow("new folder below a loaded one") << "Documents/New/x.txt" << "Documents";
    QTest::newRow("in a folder not loaded") << "Drawings/site.png" << "";
    QTest::newRow("directly below the root") << "notes.txt" << "/";
}

// Only the root and Documents are listed here. Drawings is in the tree, but its children are not
// loaded, which the "not loaded" row relies on.
void CloudManager2Test::fileUploadedListsDeepestLoadedFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, listed);
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree documents = root->getChild("Documents");
    list(documents);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    mFixture->service->clearRequests();
    // For example, "id:{docs}/id:{readme}" becomes "id:" plus the Documents id, a slash, then
    // "id:" plus the readme id.
    path.replace("{docs}", documents->getId()).replace("{readme}", documents->getChild("readme.txt")->getId());
    mManager->slotFileUploaded(team()->getId(), path);
    if (listed.isEmpty()) {
        // The short wait lets a wrongly sent listing show up before the test checks that none
        // came.
        QTest::qWait(50);
        QVERIFY(mReceiver->events.isEmpty());
        QCOMPARE(int(mFixture->service->requests().size()), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->events.isEmpty(), kWait);
        QCOMPARE(mReceiver->events, QStringList{"children:1:" + listed});
    }
}

// The slot works synchronously, so results are compared without waiting. A node whose id is
// already in the folder is updated in place and reported as an update. An unknown id inserts the
// given node itself and reports an add. A folder path that is not in the tree changes nothing.
void CloudManager2Test::modifiedFileMetaUpdatesOrAdds()
{
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree documents = root->getChild("Documents");
    list(documents);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    const Tree readme = documents->getChild("readme.txt");
    const QString wsId = team()->getId();

    const Tree newVersion = Tree::create();
    newVersion->setFileName("readme.txt");
    newVersion->setId(readme->getId());
    newVersion->setSize(4242);
    mManager->slotUploadModifiedFileMetaAvailable(wsId, "Documents", newVersion);
    QCOMPARE(mReceiver->events, QStringList{"update:1:readme.txt"});
    QCOMPARE(documents->getChild("readme.txt"), readme);
    QCOMPARE(readme->getSize(), qint64(4242));

    const Tree other = Tree::create();
    other->setFileName("other.txt");
    other->setId("other-id");
    // The folder path with a leading and a trailing slash still finds Documents.
    mManager->slotUploadModifiedFileMetaAvailable(wsId, "/Documents/", other);
    QCOMPARE(mReceiver->events, (QStringList{"update:1:readme.txt", "add:1:other.txt"}));
    QCOMPARE(documents->getChild("other.txt"), other);

    // A folder that is not in the tree: nothing.
    mManager->slotUploadModifiedFileMetaAvailable(wsId, "Documents/Missing", Tree::create());
    QCOMPARE(mReceiver->events.size(), 2);
}

// Attributes reported by path are merged into the node: status is replaced, author is kept. The
// report names only the keys that were given. A path with no node in the tree reports nothing.
void CloudManager2Test::attributesByPathReachTree()
{
    const Tree root = signedInTeamRoot();
    QVERIFY(root);
    const Tree documents = root->getChild("Documents");
    list(documents);
    if (QTest::currentTestFailed())
        return;
    mReceiver->events.clear();
    const Tree readme = documents->getChild("readme.txt");
    readme->setAttributes(Attributes{{"author", "Alice"}, {"status", "draft"}});
    const QString wsId = team()->getId();
    mManager->slotAddAttributesByPathFinished(wsId, "Documents/readme.txt", Attributes{{"status", "final"}});
    QCOMPARE(mReceiver->events, QStringList{"attr:1:readme.txt:status"});
    QCOMPARE(readme->getAttributes(), (Attributes{{"author", "Alice"}, {"status", "final"}}));
    mManager->slotAddAttributesByPathFinished(wsId, "Documents/absent.txt", Attributes{{"status", "final"}});
    QCOMPARE(mReceiver->events.size(), 1);
}

// A remote folder written with or without a leading slash gives the same "A/..." remote path. An
// empty folder means the workspace root. "Plans.txt" beside a folder named "Plan" must not be
// taken as inside it.
void CloudManager2Test::helperRegistersRemotePaths_data()
{
    // Local items below a temporary folder T: names ending in "/" are folders.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("uploaded");     // what is handed to the upload
    QTest::addColumn<QString>("remoteFolder");
    QTest::addColumn<QString>("attributed");       // the local item that has attributes
    QTest::addColumn<QString>("remote");           // where the upload report names it
    QTest::newRow("inside an uploaded folder")
        << QStringList{"Plans/", "Plans/x.dwg"} << QStringList{"Plans"} << "/A" << "Plans/x.dwg" << "A/Plans/x.dwg";
    QTest::newRow("deeper inside an uploaded folder")
        << QStringList{"Plans/", "Plans/sub/", "Plans/sub/y.dwg"} << QStringList{"Plans"} << "A" << "Plans/sub/y.dwg"
        << "A/Plans/sub/y.dwg";
    QTest::newRow("a file beside the folder") << QStringList{"Plans/", "y.txt"} << QStringList{"Plans", "y.txt"} << "/A"
                                              << "y.txt" << "A/y.txt";
    QTest::newRow("a name that only starts like the folder")
        << QStringList{"Plan/", "Plans.txt"} << QStringList{"Plan", "Plans.txt"} << "A" << "Plans.txt" << "A/Plans.txt";
    QTest::newRow("the workspace root as target") << QStringList{"z.txt"} << QStringList{"z.txt"} << ""
                                                  << "z.txt" << "z.txt";
    QTest::newRow("a folder into the root") << QStringList{"Plans/", "Plans/x.dwg"} << QStringList{"Plans"} << ""
                                            << "Plans/x.dwg" << "Plans/x.dwg";
}

// Creates the local items, registers attributes for one of them together with the uploaded list,
// then tells the helper that the remote path was uploaded. A single property POST naming that path
// shows that the helper mapped the local item to it.
void CloudManager2Test::helperRegistersRemotePaths()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, uploaded);
    QFETCH(QString, remoteFolder);
    QFETCH(QString, attributed);
    QFETCH(QString, remote);
    signIn();
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir local;
    QVERIFY(local.isValid());
    for (const QString& item : items) {
        if (item.endsWith('/')) {
            // mkpath also creates intermediate folders, so "Plans/sub/" works in one call.
            QVERIFY(QDir(local.path()).mkpath(item));
        } else {
            // Opening for writing creates an empty file. It is closed when f goes out of scope at
            // the end of this branch.
            QFile f(local.filePath(item));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    QStringList paths;
    for (const QString& u : uploaded)
        paths << local.filePath(u);
    const QString wsId = team()->getId();
    BFileAttributeUpdateHelper* helper = mManager->getFileAttributeUpdateHelper();
    helper->addUploadedFileAttributes(wsId, remoteFolder, paths,
                                      {{local.filePath(attributed), Attributes{{"k", "v"}}}});
    mFixture->service->clearRequests();
    helper->slotFileUploaded(wsId, remote);
    QTRY_COMPARE_WITH_TIMEOUT(int(requestsTo("POST", "/v3/doc/").size()), 1, kWait);
    QCOMPARE(qs(requestsTo("POST", "/v3/doc/").front().queryValue("filePath")), remote);
}

// The local paths are never created; the helper only keys its entries by them. The two
// registrations of a are merged. An entry is forgotten once the service has answered, whether the
// attributes were refused in the message or the request failed; after that, another upload report
// of the same path sends nothing.
void CloudManager2Test::helperMergesAndForgets()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    const QString wsId = team()->getId();
    BFileAttributeUpdateHelper* helper = mManager->getFileAttributeUpdateHelper();
    const QString a = QStringLiteral("/w/a.txt");
    const QString b = QStringLiteral("/w/b.txt");
    helper->addUploadedFileAttributes(wsId, "Documents", {a, b},
                                      {{a, Attributes{{"status", "draft"}, {"owner", "alice"}}}, {b, Attributes{}}});
    helper->addUploadedFileAttributes(wsId, "Documents", {a}, {{a, Attributes{{"status", "final"}}}});
    mReceiver->events.clear();
    mFixture->service->clearRequests();

    // Nothing registered for b (its map was empty), nor for a file never named.
    helper->slotFileUploaded(wsId, "Documents/b.txt");
    helper->slotFileUploaded(wsId, "Documents/c.txt");
    QCOMPARE(int(mFixture->service->requests().size()), 0);

    // The two registrations of a were merged; the later value won. The service refuses
    // the attributes in its message: no report, and the entry is gone.
    ls::Fault refused;
    refused.status = 200;
    refused.body = R"({"code":1,"message":"failed"})";
    // Only this one POST is refused; the later fault below answers the next one.
    refused.times = 1;
    mFixture->service->addFault("POST", "/v3/doc/", refused);
    helper->slotFileUploaded(wsId, "Documents/a.txt");
    QTRY_COMPARE_WITH_TIMEOUT(int(mFixture->service->requests().size()), 1, kWait);
    const QJsonArray sent = QJsonDocument::fromJson(QByteArray::fromStdString(mFixture->service->requests().front().body)).array();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).toObject().value("key").toString(), QStringLiteral("owner"));
    // The entries come in key order, owner before status, and status carries the later value,
    // final.
    QCOMPARE(sent.at(1).toObject().value("value").toString(), QStringLiteral("final"));
    // Waited for, because the entry is dropped only when the answer arrives.
    QTRY_VERIFY_WITH_TIMEOUT(!helper->hasPendingAttributes(wsId, "Documents/a.txt"), kWait);
    QVERIFY(mReceiver->only("attrpath:").isEmpty());
    mFixture->service->clearRequests();
    helper->slotFileUploaded(wsId, "Documents/a.txt");
    QTest::qWait(50);
    QCOMPARE(int(mFixture->service->requests().size()), 0);

    // After a failed answer the entry is gone as well.
    helper->addUploadedFileAttributes(wsId, "Documents", {a}, {{a, Attributes{{"x", "1"}}}});
    ls::Fault broken;
    broken.status = 500;
    mFixture->service->addFault("POST", "/v3/doc/", broken);
    helper->slotFileUploaded(wsId, "Documents/a.txt");
    // Still pending right after the upload report: the entry is dropped only after the failed
    // answer.
    QVERIFY(helper->hasPendingAttributes(wsId, "Documents/a.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!helper->hasPendingAttributes(wsId, "Documents/a.txt"), kWait);
    helper->slotFileUploaded(wsId, "Documents/a.txt");
    QTest::qWait(50);
    // Only the failed POST is recorded. The repeated upload report found no entry and sent
    // nothing.
    QCOMPARE(int(mFixture->service->requests().size()), 1);
    QVERIFY(mReceiver->only("attrpath:").isEmpty());
}

TRV_TEST_MAIN(CloudManager2Test)

#include "tst_cloudmanager2.moc"
