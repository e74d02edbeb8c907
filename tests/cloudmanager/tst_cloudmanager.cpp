// The cloud manager against the local service: login, profile, workspaces, listings,
// nested waits and the manager's end during a wait.

#include "CloudFixture.h"

#include "BZCloudManager.h"

#include "MFile.h"
#include "MToken.h"
#include "MUser.h"
#include "MWorkspace.h"
#include "MWorkspaceQuota.h"

#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVController;
using Brevik::Pav::TRVModel::MFile;
using Brevik::Pav::TRVModel::MWeakFile;
using Brevik::Pav::TRVModel::MWorkspace;
using CloudTest::qs;
namespace ls = corvela::localservice;

namespace {

// Upper bound for every QTRY wait. It is also used as the delay of held-back faults, so those
// replies end only through endDelays() within a test's run.
const int kWait = 60000;

using Tree = QSharedPointer<MFile>;

// Connected to every signal by its signature string, as other libraries connect them.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // One string per signal, in arrival order. Tests compare this list exactly, so each slot's
    // format is part of what they check: "children:1:/" is status 1 for a listing of the folder
    // named "/", the root.
    QStringList events;

public slots:
    void onActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* w)
    {
        events << QStringLiteral("active:") + (w ? w->getName() : QStringLiteral("none"));
    }
    void onActiveFolderChanged(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile f)
    {
        // A null weak pointer records "folder:" with an empty name.
        events << QStringLiteral("folder:") + (f ? f.toStrongRef()->getFileName() : QString());
    }
    void onLoginFinished(int status) { events << QStringLiteral("login:%1").arg(status); }
    void onLogoutFinished() { events << QStringLiteral("logout"); }
    void onUserInfo(bool ok) { events << QStringLiteral("user:%1").arg(ok); }
    void onLoginToken(bool ok, const QString& token, const QString& link)
    {
        // Records the ok flag, whether a token came back (never the token itself) and the link.
        events << QStringLiteral("logintoken:%1:%2:%3").arg(ok).arg(!token.isEmpty()).arg(link);
    }
    void onAllWorkspaces(bool ok) { events << QStringLiteral("workspaces:%1").arg(ok); }
    void onQuota(bool ok, const QString&) { events << QStringLiteral("quota:%1").arg(ok); }
    void onLogo(bool ok, const QString&) { events << QStringLiteral("logo:%1").arg(ok); }
    void onChildren(int status, const QString&, Brevik::Pav::TRVModel::MWeakFile f)
    {
        events << QStringLiteral("children:%1:%2").arg(status).arg(f ? f.toStrongRef()->getFileName() : QString());
    }
    void onChildrenByInfo(int status, const QString&, Brevik::Pav::TRVModel::MWeakFile f)
    {
        events << QStringLiteral("byinfo:%1:%2").arg(status).arg(f ? f.toStrongRef()->getFileName() : QString());
    }
    void onMeta(bool ok, Brevik::Pav::TRVModel::MWeakFile) { events << QStringLiteral("meta:%1").arg(ok); }
    void onThumbnail(bool ok, Brevik::Pav::TRVModel::MWeakFile) { events << QStringLiteral("thumb:%1").arg(ok); }
    void onAttributes(Brevik::Pav::TRVModel::MWeakFile f)
    {
        events << QStringLiteral("attributes:") + (f ? f.toStrongRef()->getFileName() : QString());
    }

public:
    // String-based connections are resolved at run time, so a type spelled differently from the
    // manager's declaration would still compile. Every signal the tests read is wired here once
    // per test from init().
    void attach(BZCloudManager* m)
    {
        connect(m, SIGNAL(activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)), this,
                SLOT(onActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)));
        connect(m, SIGNAL(activeFolderChanged(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)),
                this, SLOT(onActiveFolderChanged(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m, SIGNAL(loginFinished(int)), this, SLOT(onLoginFinished(int)));
        connect(m, SIGNAL(logoutFinished()), this, SLOT(onLogoutFinished()));
        connect(m, SIGNAL(queryUserInfoFinished(bool)), this, SLOT(onUserInfo(bool)));
        connect(m, SIGNAL(queryTargetLoginTokenFinished(bool, const QString&, const QString&)), this,
                SLOT(onLoginToken(bool, const QString&, const QString&)));
        connect(m, SIGNAL(queryAllWorkspaceFinished(bool)), this, SLOT(onAllWorkspaces(bool)));
        // Qt normalizes a const QString& parameter and a QString parameter to the same signature,
        // so this spelling matches both the signal and onQuota.
        connect(m, SIGNAL(queryWorkspaceQuotaFinished(bool, QString)), this, SLOT(onQuota(bool, QString)));
        connect(m, SIGNAL(queryWorkspaceLogoFinished(bool, QString)), this, SLOT(onLogo(bool, QString)));
        connect(m, SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onChildren(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m, SIGNAL(queryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onChildrenByInfo(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m, SIGNAL(queryFileMetaFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onMeta(bool, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m, SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onThumbnail(bool, Brevik::Pav::TRVModel::MWeakFile)));
        connect(m, SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)), this,
                SLOT(onAttributes(Brevik::Pav::TRVModel::MWeakFile)));
    }
    bool has(const QString& event) const { return events.contains(event); }
    // Keeps arrival order, so a test can check one kind of signal while ignoring the others a call
    // also emits.
    QStringList only(const QString& prefix) const
    {
        QStringList picked;
        for (const QString& e : events) {
            if (e.startsWith(prefix))
                picked << e;
        }
        return picked;
    }
};

// Builds the body of a /v3/ws reply. Each pair's text is used as both id and name, and its flag as
// both permanent and defaultWorkspace; {"B", true} therefore makes B the default workspace.
QByteArray workspaceList(const QList<QPair<QString, bool>>& workspaces)
{
    QJsonArray data;
    for (const auto& w : workspaces)
        data.append(QJsonObject{{"id", w.first}, {"name", w.first}, {"permanent", w.second}, {"defaultWorkspace", w.second}});
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QStringList idsOf(const QList<MWorkspace*>& list)
{
    QStringList ids;
    for (const MWorkspace* w : list)
        ids << w->getId();
    return ids;
}

// Sorted, so the tests do not depend on the order in which the service lists children. The
// expected lists are written in the same case-sensitive order: "Documents", "Drawings",
// "notes.txt", then the CJK name.
QStringList namesOf(const Tree& folder)
{
    QStringList names;
    // std::as_const picks the const getChildren overload, which yields the list itself. The
    // non-const overload is used through -> elsewhere.
    for (const Tree& c : std::as_const(*folder).getChildren())
        names << c->getFileName();
    names.sort();
    return names;
}

// Runs f once, from the event loop, as soon as cond holds.
void whenever(QObject* context, const std::function<bool()>& cond, const std::function<void()>& f)
{
    // Parented to context, so a condition that never holds leaves no timer once the test object is
    // gone. It polls every 2 ms.
    auto* timer = new QTimer(context);
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, context, [timer, cond, f] {
        if (!cond())
            return;
        // Stopping and scheduling deletion before f runs keeps f to one call, even when f calls
        // into the manager and spins a nested event loop in which this timer could fire again.
        timer->stop();
        timer->deleteLater();
        f();
    });
    timer->start();
}

} // namespace

class CloudManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signalsCarryNamespacedTypes();
    void passwordLogin_data();
    void passwordLogin();
    void tokenReplyWithoutAccessTokenFails_data();
    void tokenReplyWithoutAccessTokenFails();
    void failedProfileEndsPasswordLogin();
    void profileAvatarAndWorkspaces();
    void setTokenKeepsHeldToken();
    void workspaceListMerge_data();
    void workspaceListMerge();
    void quotaAndLogo();
    void logoutClearsSession();
    void refusedTokenEndsTheSession_data();
    void refusedTokenEndsTheSession();
    void newestWorkspaceSwitchStands();
    void listingWithPrivilegesAndAttributes();
    void listingAnswersFromTreeUnlessForced();
    void subfolderOfARelistedFolderIsListedAgain_data();
    void subfolderOfARelistedFolderIsListedAgain();
    void childrenAttributes();
    void listingByIdOrPathMakesPlaceholders_data();
    void listingByIdOrPathMakesPlaceholders();
    void thumbnail();
    void requestFiredFromInsideWait();
    void newerListingOfAFolderStands();
    void managerDestroyedDuringWait();

private:
    // A manager signed in as alice by token, with its workspace list read.
    void signIn();
    MWorkspace* workspaceNamed(const QString& name);
    // Activates the workspace (its root's meta data is read) and lists its root.
    Tree listRoot(MWorkspace* workspace);

    // One service for the whole run. Folders added or removed by one test stay for the later ones;
    // only faults and recorded requests are cleared per test.
    CloudTest::ServiceFixture mFixture;
    // cleanup deletes mManager.data(), which is null once managerDestroyedDuringWait has already
    // deleted the manager, and deleting null does nothing.
    QPointer<BZCloudManager> mManager;
    Receiver* mReceiver = nullptr;
};

void CloudManagerTest::initTestCase()
{
    // A null service means the temporary folders could not be made, so no service error text
    // exists to show.
    QVERIFY2(mFixture.start(), mFixture.service ? mFixture.service->error().c_str() : "no data folder");
}

void CloudManagerTest::cleanupTestCase()
{
    if (mFixture.service)
        mFixture.service->stop();
}

void CloudManagerTest::init()
{
    // Clearing faults and recorded requests first means each test starts with the service's normal
    // answers and counts only its own requests.
    mFixture.service->clearFaults();
    mFixture.service->clearRequests();
    mManager = new BZCloudManager;
    mReceiver = new Receiver;
    mReceiver->attach(mManager);
}

void CloudManagerTest::cleanup()
{
    delete mManager.data();
    delete mReceiver;
    mReceiver = nullptr;
}

// The refresh token "r" is never used by these tests. The profile query leads on to the workspace
// list, and "workspaces:1" marks the end of both. The events are cleared so a test sees only the
// signals its own calls cause.
void CloudManagerTest::signIn()
{
    mManager->setToken(new TRVModel::MToken(TRVModel::MToken::fromJson(
        QJsonObject{{"access_token", mFixture.token()}, {"refresh_token", "r"}})));
    mManager->queryUserInfo();
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("workspaces:1"), kWait);
    mReceiver->events.clear();
}

MWorkspace* CloudManagerTest::workspaceNamed(const QString& name)
{
    for (MWorkspace* w : *mManager->getWorkspaces()) {
        if (w->getName() == name)
            return w;
    }
    return nullptr;
}

// Activating the workspace first matters: listings are compared against the active workspace and
// folder.
Tree CloudManagerTest::listRoot(MWorkspace* workspace)
{
    mManager->setActiveWorkspace(workspace);
    const Tree root = workspace->getRootFolder();
    mManager->queryChildren(workspace->getId(), root, false, false);
    // qWaitFor returns false on timeout. The failure only warns, so the calling test goes on and
    // fails on its own, more specific checks.
    if (!QTest::qWaitFor([&] { return mReceiver->has("children:1:/"); }, kWait))
        qWarning("the root of %s was not listed", qPrintable(workspace->getName()));
    return root;
}

void CloudManagerTest::signalsCarryNamespacedTypes()
{
    // The receiver connected every signal by its signature string in init(); a mismatch
    // warns, which fails this test program. Check the spelling the other libraries use too.
    const QMetaObject* mo = mManager->metaObject();
    // Signatures are written in Qt's normalized form, without spaces after commas, as
    // indexOfSignal requires.
    for (const char* signature :
         {"activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)",
          "activeFolderChanged(Brevik::Pav::TRVModel::MWorkspace*,Brevik::Pav::TRVModel::MWeakFile)",
          "queryChildrenFinished(int,QString,Brevik::Pav::TRVModel::MWeakFile)",
          "queryChildrenByInfoFinished(int,QString,Brevik::Pav::TRVModel::MWeakFile)",
          "queryFileMetaFinished(bool,Brevik::Pav::TRVModel::MWeakFile)",
          "queryFileThumbnailFinished(bool,Brevik::Pav::TRVModel::MWeakFile)",
          "childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)"})
        QVERIFY2(mo->indexOfSignal(signature) >= 0, signature);
}

void CloudManagerTest::passwordLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("alice") << "alice" << "alice-pass" << true;
    // The password comes from the service's sample data; per the row name, it holds reserved
    // characters that the login request must encode.
    QTest::newRow("bob, password with reserved characters") << "bob" << QString::fromLatin1(ls::Sample::user2Password)
                                                            << true;
    QTest::newRow("wrong password") << "alice" << "nope" << false;
}

void CloudManagerTest::passwordLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QSignalSpy spy(mManager, SIGNAL(loginFinished(int)));
    mManager->login(user, password);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWait);
    if (accepted) {
        // Status 0 is an accepted login. Any other value is a refusal, and then no token may be
        // held.
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QVERIFY(mManager->getToken());
        QVERIFY(!mManager->getToken()->getAccessToken().isEmpty());
        // The profile completes the login: the user and the workspace list follow.
        mManager->queryUserInfo();
        QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("workspaces:1"), kWait);
        QCOMPARE(mManager->getCurrentUser()->getUserName(), user);
        // A successful profile query leaves loginFinished at one emission.
        // failedProfileEndsPasswordLogin checks the opposite case, where a failed profile emits it
        // a second time.
        QCOMPARE(spy.count(), 1);
    } else {
        QVERIFY(spy.at(0).at(0).toInt() != 0);
        QVERIFY(!mManager->getToken());
    }
}

void CloudManagerTest::tokenReplyWithoutAccessTokenFails_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("empty access token") << QByteArray(R"({"access_token":"","refresh_token":"x"})");
    QTest::newRow("no JSON") << QByteArray("<html>gateway</html>");
    QTest::newRow("empty body") << QByteArray();
}

// A 200 reply to the token request that gives no usable access token must end the login with
// LoginStatusNoUsableAnswer and no token held. The rows cover an empty object, an empty token
// field, a non-JSON body and an empty body.
void CloudManagerTest::tokenReplyWithoutAccessTokenFails()
{
    QFETCH(QByteArray, body);
    ls::Fault fault;
    fault.status = 200;
    fault.body = body.toStdString();
    mFixture.service->addFault("POST", "/oauth2/token", fault);
    QSignalSpy spy(mManager, SIGNAL(loginFinished(int)));
    mManager->login(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWait);
    QCOMPARE(spy.at(0).at(0).toInt(), BZCloudManager::LoginStatusNoUsableAnswer);
    QVERIFY(!mManager->getToken());
}

// After an accepted token, the profile answer 500 must end the login: a second loginFinished with
// a status that is neither 0 nor AuthenticationRequiredError, a failed user-info signal, and no
// workspace list requested.
void CloudManagerTest::failedProfileEndsPasswordLogin()
{
    ls::Fault fault;
    fault.status = 500;
    fault.body = R"({"error":"down"})";
    mFixture.service->addFault("GET", "/account/userinfo", fault);
    QSignalSpy login(mManager, SIGNAL(loginFinished(int)));
    QSignalSpy user(mManager, SIGNAL(queryUserInfoFinished(bool)));
    mManager->login(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, kWait);
    QCOMPARE(login.at(0).at(0).toInt(), 0);
    mManager->queryUserInfo();
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 2, kWait);
    QCOMPARE(user.count(), 1);
    QCOMPARE(user.at(0).at(0).toBool(), false);
    const int status = login.at(1).at(0).toInt();
    QVERIFY(status != 0 && status != QNetworkReply::AuthenticationRequiredError);
    QCOMPARE(mFixture.count("GET", "/v3/ws"), 0);
}

void CloudManagerTest::profileAvatarAndWorkspaces()
{
    signIn();
    TRVModel::MUser* user = mManager->getCurrentUser();
    QVERIFY(user);
    QCOMPARE(user->getUserName(), QStringLiteral("alice"));
    // The avatar arrives after the workspace list has been reported, so it is waited for. Its
    // first four bytes are the PNG signature.
    QTRY_VERIFY_WITH_TIMEOUT(!mManager->getCurrentUser()->getAvatarData32().isEmpty(), kWait);
    QCOMPARE(mManager->getCurrentUser()->getAvatarData32().left(4), QByteArray("\x89PNG"));

    const QStringList names{QStringLiteral("Alice Personal"), QStringLiteral("Team Space"),
                            QStringLiteral("Project Space")};
    // The sample user has exactly these three workspaces, each with a root folder.
    QCOMPARE(mManager->getWorkspaces()->size(), names.size());
    for (const QString& name : names) {
        MWorkspace* w = workspaceNamed(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY(w->getRootFolder());
    }
    // The default workspace is active, with its root's meta data read before the switch.
    MWorkspace* active = mManager->getActiveWorkspace();
    QVERIFY(active);
    QVERIFY(active->isDefaultWorkspace());
    // A root folder's id is its workspace's id, the same naming the fixture's listings() relies
    // on.
    QCOMPARE(active->getRootFolder()->getId(), active->getId());
    QVERIFY(active->getRootFolder()->hasPrivilege(MFile::PrivilegeGrant));
}

void CloudManagerTest::setTokenKeepsHeldToken()
{
    // Setting the pointer already held must neither free it nor drop it: the test reads the same
    // object afterwards.
    auto* token = new TRVModel::MToken;
    token->setAccessToken(QStringLiteral("a"));
    mManager->setToken(token);
    mManager->setToken(token);
    QCOMPARE(mManager->getToken(), token);
    QCOMPARE(mManager->getToken()->getAccessToken(), QStringLiteral("a"));
}

void CloudManagerTest::workspaceListMerge_data()
{
    using List = QList<QPair<QString, bool>>;
    // first is loaded with a replace; second is then loaded with the row's merge flag. ids is the
    // expected order after the second load, active the expected active id, and events the signals
    // from the second load only.
    QTest::addColumn<List>("first");
    QTest::addColumn<List>("second");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("events");

    const List abc{{"A", false}, {"B", true}, {"C", false}};
    // The same default B stays active, but a replace still announces "active:B". A merge that
    // keeps the active workspace, in the next row, emits only the list signal and follows the
    // second list's order C, B, D.
    QTest::newRow("replace keeps default") << abc << List{{"A", false}, {"B", true}} << false
                                           << QStringList{"A", "B"} << "B"
                                           << QStringList{"active:B", "workspaces:1"};
    QTest::newRow("merge keeps active") << abc << List{{"C", false}, {"B", false}, {"D", false}} << true
                                        << QStringList{"C", "B", "D"} << "B" << QStringList{"workspaces:1"};
    // The active default A is missing from the second list, so B, the only one left, becomes
    // active even without the default flag.
    QTest::newRow("merge drops active") << List{{"A", true}, {"B", false}} << List{{"B", false}} << true
                                        << QStringList{"B"} << "B" << QStringList{"active:B", "workspaces:1"};
    QTest::newRow("merge to nothing") << List{{"A", true}} << List{} << true << QStringList{} << QString()
                                      << QStringList{"active:none", "workspaces:1"};
    QTest::newRow("replace to nothing") << List{{"A", true}} << List{} << false << QStringList{} << QString()
                                        << QStringList{"active:none", "workspaces:1"};
    // With no default in the list, the first listed workspace, A, becomes active.
    QTest::newRow("no default") << List{{"X", false}} << List{{"A", false}, {"B", false}} << false
                                << QStringList{"A", "B"} << "A" << QStringList{"active:A", "workspaces:1"};
}

void CloudManagerTest::workspaceListMerge()
{
    using List = QList<QPair<QString, bool>>;
    QFETCH(List, first);
    QFETCH(List, second);
    QFETCH(bool, merge);
    QFETCH(QStringList, ids);
    QFETCH(QString, active);
    QFETCH(QStringList, events);

    mManager->setToken(new TRVModel::MToken(
        TRVModel::MToken::fromJson(QJsonObject{{"access_token", mFixture.token()}})));
    ls::Fault fault;
    fault.status = 200;
    fault.body = workspaceList(first).toStdString();
    // The fault answers once. The second load adds it again with the second body, so each
    // queryAllWorkspace call sees exactly one prepared list.
    fault.times = 1;
    mFixture.service->addFault("GET", "/v3/ws", fault);
    mManager->queryAllWorkspace(false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("workspaces:1"), kWait);
    const QList<MWorkspace*> before = *mManager->getWorkspaces();
    // The root is kept to check, after a merge, that B's folder tree is the same object.
    const Tree rootB = mManager->getWorkspaceById("B") ? mManager->getWorkspaceById("B")->getRootFolder() : Tree();
    mReceiver->events.clear();

    fault.body = workspaceList(second).toStdString();
    mFixture.service->addFault("GET", "/v3/ws", fault);
    mManager->queryAllWorkspace(merge);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("workspaces:1"), kWait);

    QCOMPARE(idsOf(*mManager->getWorkspaces()), ids);
    QCOMPARE(mManager->getActiveWorkspace() ? mManager->getActiveWorkspace()->getId() : QString(), active);
    QCOMPARE(mReceiver->events, events);
    // Only merge rows where B is listed both times can check that the object was kept.
    if (merge && rootB && mManager->getWorkspaceById("B")) {
        // A merge keeps the objects (and their folder trees) of the workspaces still listed.
        QVERIFY(before.contains(mManager->getWorkspaceById("B")));
        QCOMPARE(mManager->getWorkspaceById("B")->getRootFolder(), rootB);
    }
}

void CloudManagerTest::quotaAndLogo()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    QVERIFY(team);
    mManager->queryWorkspaceQuota(team->getId());
    mManager->queryWorkspaceLogo(team->getId());
    mManager->queryWorkspaceQuota(QStringLiteral("no-such-workspace"));
    // Three answers are awaited, the unknown workspace's failure among them. has() leaves their
    // order unchecked.
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), 3, kWait);
    QVERIFY(mReceiver->has("quota:1"));
    QVERIFY(mReceiver->has("quota:0"));
    QVERIFY(mReceiver->has("logo:1"));
    QVERIFY(team->getQuota());
    QVERIFY(team->getQuota()->getStorageQuota() > 0);
    QCOMPARE(team->getLogoData().left(4), QByteArray("\x89PNG"));
}

void CloudManagerTest::logoutClearsSession()
{
    signIn();
    QVERIFY(mManager->getActiveWorkspace());
    mManager->logout();
    // No wait is needed: logout clears the active workspace and reports the logout before it
    // returns.
    QCOMPARE(mReceiver->events, (QStringList{"active:none", "logout"}));
    QVERIFY(!mManager->getToken());
    QVERIFY(!mManager->getCurrentUser());
    QVERIFY(!mManager->getActiveWorkspace());
    QVERIFY(mManager->getWorkspaces()->isEmpty());
    // Nothing is sent for the old session any more.
    mFixture.service->clearRequests();
    mManager->queryAllWorkspace(false);
    mManager->queryUserInfo();
    // A 50 ms pause gives any request a chance to reach the service before the count is checked.
    QTest::qWait(50);
    QCOMPARE(int(mFixture.service->requests().size()), 0);
}

void CloudManagerTest::refusedTokenEndsTheSession_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ends");
    // Only 401 ends the session. 403 and 500 fail the calls but keep the token.
    QTest::newRow("401") << 401 << true;
    QTest::newRow("403 is a refusal, not an end") << 403 << false;
    QTest::newRow("500") << 500 << false;
}

// The service forgot the session's token: the first 401 ends the session as a logout
// does, once, however many calls it refuses.
void CloudManagerTest::refusedTokenEndsTheSession()
{
    QFETCH(int, status);
    QFETCH(bool, ends);
    signIn();
    QSignalSpy expired(mManager, SIGNAL(sessionExpired()));
    ls::Fault refuse;
    refuse.status = status;
    refuse.body = R"({"code":1,"message":"no"})";
    // An empty method with the prefix "/" lets this fault answer every request, so both calls
    // below are refused.
    mFixture.service->addFault("", "/", refuse);
    mManager->queryAllWorkspace(false);
    mManager->queryUserInfo();
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("workspaces:0") && mReceiver->has("user:0"), kWait);
    // The refusals are handled once their replies are done with: queued.
    QCoreApplication::sendPostedEvents();
    // With two refused calls, a 401 still gives exactly one sessionExpired, one logout and no
    // token.
    QCOMPARE(expired.count(), ends ? 1 : 0);
    QCOMPARE(mManager->getToken() == nullptr, ends);
    QCOMPARE(mReceiver->has("logout"), ends);
}

void CloudManagerTest::newestWorkspaceSwitchStands()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    MWorkspace* project = workspaceNamed("Project Space");
    QVERIFY(team && project && mManager->getActiveWorkspace() != team);
    // The team root's meta data is slow: the project switch starts and ends meanwhile.
    ls::Fault slow;
    slow.delayMs = 400;
    // Both the root's meta data and its listing are delayed 400 ms, which keeps the switch to the
    // team workspace waiting long enough for the project switch to start.
    mFixture.service->addFault("GET", "/document/api/file/info/ws/" + team->getId().toStdString(), slow);
    mFixture.service->addFault("GET", "/document/api/id/file/" + team->getId().toStdString(), slow);
    bool fired = false;
    // The condition holds once the team switch has sent its first document request. At that point
    // setActiveWorkspace(team) has not returned, so the project switch runs inside its wait.
    whenever(this, [&] { return mFixture.count("GET", "/document/api/") > 0; },
             [&] {
                 fired = true;
                 mManager->setActiveWorkspace(project);
             });
    mFixture.service->clearRequests();
    mManager->setActiveWorkspace(team);
    // fired being true right after the call shows that setActiveWorkspace waits in a nested event
    // loop. The late end of the team switch must announce nothing.
    QVERIFY(fired);
    QCOMPARE(mManager->getActiveWorkspace(), project);
    QCOMPARE(mReceiver->only("active:"), QStringList{"active:Project Space"});
}

void CloudManagerTest::listingWithPrivilegesAndAttributes()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    mManager->setActiveWorkspace(team);
    // Requests are cleared so the privilege count below covers only this listing.
    mFixture.service->clearRequests();
    const Tree root = listRoot(team);
    QCOMPARE(namesOf(root), (QStringList{"Documents", "Drawings", "notes.txt", QString::fromUtf8("应用数据")}));
    QVERIFY(root->hasStatus(MFile::StatusChildrenLoaded));
    QCOMPARE(mManager->getWorkspaceId(), team->getId());
    // One privilege request per child, answered before the children are stored.
    QCOMPARE(mFixture.count("GET", "/document/api/ws/" + team->getId().toStdString() + "/privilege"), 4);
    for (const Tree& c : std::as_const(*root).getChildren()) {
        QVERIFY2(c->hasPrivilege(MFile::PrivilegeView), qPrintable(c->getFileName()));
        QCOMPARE(c->getWorkspaceId(), team->getId());
        if (c->getFileName() == QLatin1String("Documents"))
            QVERIFY(c->hasPrivilege(MFile::PrivilegeGrant));
    }

    // With attributes: the folder's own attributes are read first.
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    QVERIFY(drawings);
    // The third argument asks for attributes as well.
    mManager->queryChildren(team->getId(), drawings, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Drawings"), kWait);
    QVERIFY(drawings->hasStatus(MFile::StatusAttributesLoaded));
    QCOMPARE(namesOf(drawings), (QStringList{"floor-plan.dwg", "site.png"}));
}

void CloudManagerTest::listingAnswersFromTreeUnlessForced()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const Tree root = listRoot(team);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    const QString teamId = team->getId();

    // The user is in Documents when its parent is listed again (an upload into the root
    // ends, another client added a folder there).
    mManager->queryChildren(teamId, documents, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Documents"), kWait);
    mManager->setActiveFolder(documents);
    QVERIFY(!std::as_const(*documents).getChildren().isEmpty());
    const QList<Tree> documentsRows = std::as_const(*documents).getChildren();
    const Tree notes = root->getChild(QStringLiteral("notes.txt"));
    QVERIFY(!mFixture.service->addFolder("Team Space", "", "Added").empty());

    // Forced: listed again. Files are fresh copies; a subfolder keeps its node, with what
    // it holds, so the folder the user is in and its rows stay the folder's own.
    mManager->queryChildren(teamId, root, false, true);
    // The count is 2 because listRoot already recorded one root listing.
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.count("children:1:/"), 2, kWait);
    QVERIFY(root->getChild(QStringLiteral("Added")));
    QCOMPARE(root->getChild(QStringLiteral("Documents")), documents);
    QCOMPARE(documents->getParent(), root);
    QVERIFY(documents->hasStatus(MFile::StatusChildrenLoaded));
    QCOMPARE(std::as_const(*documents).getChildren(), documentsRows);
    QVERIFY(mManager->isActiveFolder(documents));
    // A file gets a new node on each forced listing, unlike the subfolder above.
    QVERIFY(root->getChild(QStringLiteral("notes.txt")) != notes);
    mFixture.service->clearRequests();

    // Loaded: answered at once, even without a token.
    mManager->logout();
    mManager->queryChildren(teamId, root, false, false);
    // Status 2 is the answer from the held tree. It comes synchronously, with no QTRY, and no
    // request is sent.
    QVERIFY(mReceiver->has("children:2:/"));
    QCOMPARE(int(mFixture.service->requests().size()), 0);
}

// A folder listed again keeps its subfolders' nodes, but what they hold was read before:
// another client changed a subfolder meanwhile. The next listing of the subfolder asks the
// service once, and from then on answers from what that listing stored.
void CloudManagerTest::subfolderOfARelistedFolderIsListedAgain_data()
{
    // Each row on a workspace of its own: the service's state lasts across the tests.
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<bool>("byId");   // the parent reached by its id, as a jump does
    QTest::newRow("parent listed again") << "Alice Personal" << false;
    QTest::newRow("parent reached by its id") << "Project Space" << true;
}

void CloudManagerTest::subfolderOfARelistedFolderIsListedAgain()
{
    QFETCH(QString, workspace);
    QFETCH(bool, byId);
    const std::string wsName = workspace.toStdString();
    signIn();
    MWorkspace* w = workspaceNamed(workspace);
    QVERIFY(w);
    const QString ws = w->getId();
    // Root, Documents and Reports are each listed once, so the manager holds Reports with two
    // children.
    const Tree root = listRoot(w);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    QVERIFY(documents);
    mManager->queryChildren(ws, documents, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Documents"), kWait);
    const Tree reports = documents->getChild(QStringLiteral("Reports"));
    QVERIFY(reports);
    mManager->queryChildren(ws, reports, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Reports"), kWait);
    QCOMPARE(namesOf(reports), (QStringList{"2023", "summary.pdf"}));

    // The service changes behind the manager: a folder is added to Reports and its file removed.
    QVERIFY(!mFixture.service->addFolder(wsName, "/Documents/Reports", "Added").empty());
    QVERIFY(mFixture.service->removeNode(wsName, "/Documents/Reports/summary.pdf"));
    mReceiver->events.clear();
    if (byId) {
        // queryChildrenByInfo reaches Documents by its id. The other row relists it through the
        // forced queryChildren.
        mManager->queryChildrenByInfo(ws, documents->getId(), false);
        QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("byinfo:1:Documents"), kWait);
    } else {
        mManager->queryChildren(ws, documents, false, true);
        QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Documents"), kWait);
    }
    // The subfolder's node stays, with what it held, until it is listed itself.
    QCOMPARE(documents->getChild(QStringLiteral("Reports")), reports);
    QCOMPARE(namesOf(reports), (QStringList{"2023", "summary.pdf"}));

    mReceiver->events.clear();
    mFixture.service->clearRequests();
    mManager->queryChildren(ws, reports, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->only("children:").isEmpty(), kWait);
    // Exactly one listing event with status 1, backed by one recorded GET with child=true for the
    // Reports id.
    QCOMPARE(mReceiver->only("children:"), QStringList{"children:1:Reports"});
    QCOMPARE(mFixture.listings(reports->getId()), 1);
    QCOMPARE(namesOf(reports), (QStringList{"2023", "Added"}));

    // Read now: answered from what is held, without a request.
    mManager->queryChildren(ws, reports, false, false);
    // The second call answers at once with status 2, and the listing count stays at 1.
    QCOMPARE(mReceiver->only("children:"), (QStringList{"children:1:Reports", "children:2:Reports"}));
    QCOMPARE(mFixture.listings(reports->getId()), 1);
}

void CloudManagerTest::childrenAttributes()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const Tree root = listRoot(team);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    mManager->queryChildren(team->getId(), documents, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Documents"), kWait);
    mFixture.service->clearRequests();

    // Documents holds Reports and readme.txt, and two reads under /document/api/id/file/ are
    // expected.
    mManager->queryChildrenAttributes(documents);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("attributes:Documents"), kWait);
    const Tree readme = documents->getChild(QStringLiteral("readme.txt"));
    QCOMPARE(readme->getAttributes().value("author"), QStringLiteral("Alice Example"));
    QCOMPARE(readme->getAttributes().value("status"), QStringLiteral("draft"));
    QVERIFY(documents->getChild(QStringLiteral("Reports"))->hasStatus(MFile::StatusAttributesLoaded));
    QCOMPARE(mFixture.count("GET", "/document/api/id/file/"), 2);

    // All loaded now: nothing is asked and nothing is reported.
    mReceiver->events.clear();
    mFixture.service->clearRequests();
    mManager->queryChildrenAttributes(documents);
    // A 50 ms pause is enough for a request or signal to show up if one were sent.
    QTest::qWait(50);
    QVERIFY(mReceiver->events.isEmpty());
    QCOMPARE(int(mFixture.service->requests().size()), 0);
}

void CloudManagerTest::listingByIdOrPathMakesPlaceholders_data()
{
    QTest::addColumn<bool>("byPath");
    // A by-id row resolves the folder's id through the service, from the full path under "/Team
    // Space". A by-path row passes the path relative to the workspace root.
    QTest::addColumn<QString>("target");     // a path below Team Space
    QTest::newRow("by id") << false << "Documents/Reports/2023";
    QTest::newRow("by path") << true << "Documents";
    QTest::newRow("by path, three levels") << true << "Documents/Reports/2023";
}

void CloudManagerTest::listingByIdOrPathMakesPlaceholders()
{
    QFETCH(bool, byPath);
    QFETCH(QString, target);
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const QStringList names = target.split('/');
    const QString leaf = names.last();
    const QString idOrPath =
        byPath ? target : mFixture.idOf("Team Space", ("/Team Space/" + target).toUtf8().constData());
    QVERIFY(!idOrPath.isEmpty());
    // No folder on the way to the target has been listed yet, so the manager must build the chain
    // down to it.
    mManager->queryChildrenByInfo(team->getId(), idOrPath, byPath);
    QTRY_VERIFY_WITH_TIMEOUT(!mReceiver->only("byinfo:").isEmpty(), kWait);
    QCOMPARE(mReceiver->only("byinfo:"), QStringList{"byinfo:1:" + leaf});

    // Every folder on the way is in the tree; those made on the way got their meta data.
    Tree node = team->getRootFolder();
    QString path = QStringLiteral("/Team Space");
    for (const QString& name : names) {
        node = node->getChild(name);
        QVERIFY2(node, qPrintable(name));
        path += '/' + name;
        QCOMPARE(node->getId(), mFixture.idOf("Team Space", path.toUtf8().constData()));
        QVERIFY(node->getIsFolder());
        QVERIFY2(!node->hasStatus(MFile::StatusPlaceholder), qPrintable(name));
        // Only the target's own children are loaded. The folders above it are in the tree without
        // their listings.
        QCOMPARE(node->hasStatus(MFile::StatusChildrenLoaded), name == leaf);
    }
    // The non-const getChildren returns a pointer, hence ->.
    QVERIFY(!node->getChildren()->isEmpty());
    for (const Tree& child : std::as_const(*node).getChildren())
        QVERIFY2(child->hasPrivilege(MFile::PrivilegeDownload), qPrintable(child->getFileName()));

    // The folder is the working folder now: the same listing is not sent again.
    mManager->setActiveWorkspace(team);
    mManager->setActiveFolder(node);
    mFixture.service->clearRequests();
    // The same id or path as before. Since the folder is active and loaded, nothing is sent; the
    // 30 ms pause gives a request time to appear.
    mManager->queryChildrenByInfo(team->getId(), byPath ? target : node->getId(), byPath);
    QTest::qWait(30);
    QCOMPARE(int(mFixture.service->requests().size()), 0);
}

void CloudManagerTest::thumbnail()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const Tree root = listRoot(team);
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    mManager->queryChildren(team->getId(), drawings, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(mReceiver->has("children:1:Drawings"), kWait);
    mReceiver->events.clear();

    const Tree png = drawings->getChild(QStringLiteral("site.png"));
    const Tree dwg = drawings->getChild(QStringLiteral("floor-plan.dwg"));
    mManager->queryFileThumbnail(team->getId(), png);
    // The PNG's thumbnail arrives and is stored.
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events, QStringList{"thumb:1"}, kWait);
    QVERIFY(png->hasThumbnailData());
    // Not found: marked as loaded (empty), so it is not asked again.
    mManager->queryFileThumbnail(team->getId(), dwg);
    // The second event is the drawing's thumbnail answer. Its outcome string is not checked; the
    // status flag is.
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), 2, kWait);
    QVERIFY(dwg->hasStatus(MFile::StatusThumbnailLoaded));
    mFixture.service->clearRequests();
    mManager->queryFileThumbnail(team->getId(), dwg);
    QTest::qWait(30);
    QCOMPARE(int(mFixture.service->requests().size()), 0);
}

void CloudManagerTest::requestFiredFromInsideWait()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const Tree root = listRoot(team);
    const Tree documents = root->getChild(QStringLiteral("Documents"));
    const Tree drawings = root->getChild(QStringLiteral("Drawings"));
    mReceiver->events.clear();

    // The privileges of the Documents listing are slow; the Drawings listing is fired from
    // inside that wait and runs to its end first. The manager names the listed workspace
    // right before it starts waiting for the privileges.
    // They are held until the Drawings listing was reported.
    ls::Fault slow;
    // Only the first two privilege requests are held, the ones for Documents' two children. The
    // Drawings listing's privilege requests, sent later, get normal answers.
    slow.delayMs = kWait;
    slow.times = 2;
    mFixture.service->addFault("GET", "/document/api/ws/" + team->getId().toStdString() + "/privilege", slow);
    // Ends held replies if the test stops early, so none stays held into the next test.
    const auto release = qScopeGuard([this] { mFixture.service->endDelays(); });
    // Clearing the workspace id makes the condition below hold only once this listing names the
    // team workspace.
    mManager->setWorkspaceId(QString());
    const QString teamId = team->getId();
    whenever(this, [&] { return mManager->getWorkspaceId() == teamId; },
             [&] { mManager->queryChildren(teamId, drawings, false, false); });
    whenever(this, [&] { return mReceiver->has("children:1:Drawings"); }, [&] { mFixture.service->endDelays(); });
    mManager->queryChildren(team->getId(), documents, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.size(), 2, kWait);
    // Drawings is reported first although it started second. Documents ends only after endDelays
    // releases its privileges.
    QCOMPARE(mReceiver->events, (QStringList{"children:1:Drawings", "children:1:Documents"}));
    QCOMPARE(namesOf(documents), (QStringList{"Reports", "readme.txt"}));
    QCOMPARE(namesOf(drawings), (QStringList{"floor-plan.dwg", "site.png"}));
}

void CloudManagerTest::newerListingOfAFolderStands()
{
    signIn();
    MWorkspace* project = workspaceNamed("Project Space");
    const Tree root = listRoot(project);
    // The project root starts with four children.
    QCOMPARE(namesOf(root).size(), 4);
    mReceiver->events.clear();

    // The privileges of a forced listing are held; meanwhile another client adds a folder
    // and a second listing, fired from inside that wait, stores the new children. The first
    // listing ends last, with what the folder held before.
    ls::Fault slow;
    slow.delayMs = kWait;
    // Four holds cover the four privilege requests of the first forced listing. The second
    // listing, with five children, has its requests answered normally.
    slow.times = 4;
    mFixture.service->addFault("GET", "/document/api/ws/" + project->getId().toStdString() + "/privilege", slow);
    const auto release = qScopeGuard([this] { mFixture.service->endDelays(); });
    const QString projectId = project->getId();
    // All four held means the first listing is waiting. Only then are the folder added and the
    // second forced listing fired, from inside that wait.
    whenever(this, [&] { return mFixture.service->heldRequests() == 4; },
             [&] {
                 QVERIFY(!mFixture.service->addFolder("Project Space", "", "Plans").empty());
                 mManager->queryChildren(projectId, root, false, true);
             });
    whenever(this, [&] { return mReceiver->has("children:1:/"); }, [&] { mFixture.service->endDelays(); });
    mManager->queryChildren(projectId, root, false, true);
    QTRY_COMPARE_WITH_TIMEOUT(mReceiver->events.count("children:1:/"), 2, kWait);
    // Plans is still present after the first listing ends last, so its older result did not
    // replace the newer children.
    QCOMPARE(namesOf(root), (QStringList{"Documents", "Drawings", "Plans", "notes.txt", QString::fromUtf8("应用数据")}));
    for (const Tree& c : std::as_const(*root).getChildren())
        QVERIFY2(c->hasPrivilege(MFile::PrivilegeView), qPrintable(c->getFileName()));
}

void CloudManagerTest::managerDestroyedDuringWait()
{
    signIn();
    MWorkspace* team = workspaceNamed("Team Space");
    const Tree root = team->getRootFolder();
    // The privileges never come in time: the manager is deleted while it waits for them.
    ls::Fault slow;
    slow.delayMs = kWait;
    mFixture.service->addFault("GET", "/document/api/ws/" + team->getId().toStdString() + "/privilege", slow);
    const auto release = qScopeGuard([this] { mFixture.service->endDelays(); });
    const QString teamId = team->getId();
    bool deleted = false;
    // The condition holds once the manager names the team workspace for this listing, which
    // happens right before it waits for the privileges.
    whenever(this, [&] { return mManager && mManager->getWorkspaceId() == teamId; },
             [&] {
                 deleted = true;
                 delete mManager.data();
             });
    mManager->queryChildren(team->getId(), root, false, false);
    // deleted turns true from inside the manager's own wait. The QPointer turning null shows the
    // object is gone.
    QTRY_VERIFY_WITH_TIMEOUT(deleted, kWait);
    QVERIFY(mManager.isNull());
    // The wait ended with the manager, long before the held-back answers were even sent.
    QCOMPARE(mFixture.count("GET", "/document/api/ws/" + teamId.toStdString() + "/privilege"), 0);
    // 20 ms lets any queued work from the ended wait run before the checks.
    QTest::qWait(20);
    // The listing was never reported, and the tree is untouched.
    QVERIFY(!mReceiver->has("children:1:/"));
    // Nothing was stored in the root, which is still held here through its shared pointer.
    QVERIFY(!root->hasStatus(MFile::StatusChildrenLoaded));
}

TRV_TEST_MAIN(CloudManagerTest)
#include "tst_cloudmanager.moc"
