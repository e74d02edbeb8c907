// Every facade call against the local service: what reaches the wire, TLS checks,
// threads and cancelling.

#include "RecordingHandler.h"
#include "TRVAccount.h"
#include "TRVDocument.h"
#include "TRVServiceUtil.h"
#include "TRVVersion.h"
#include "TRVWorkspace.h"

#include "HttpsClient.h"
#include "TlsConnection.h"

#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <QBuffer>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVService;
namespace ls = corvela::localservice;

using H = TRVInterface::INetworkReplyHandler*;
using Call = std::function<void(H)>;
// Registers the std::function type so it can be a QTest data column in the data-driven tests
// below.
Q_DECLARE_METATYPE(Call)

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Keeps the query pairs in the order the service recorded them, so one comparison checks names,
// values and order; a pair with an empty value becomes "key=", e.g. {wsId,w},{meta,""} gives
// ["wsId=w","meta="].
QStringList queryOf(const ls::RecordedRequest& request)
{
    QStringList items;
    for (const auto& item : request.query)
        items.append(qs(item.first) + QLatin1Char('=') + qs(item.second));
    return items;
}

// certBase picks the certificate set the service presents: the tests expect "server" to pass the
// client's checks and "other-server" to fail the TLS handshake.
ls::Options serviceOptions(const QString& dataDir, const char* certBase)
{
    return TrvTest::localServiceOptions(dataDir, certBase);
}

// A file upload (of 300 KiB from content) or download at base, which go over the transfer
// connections of the calling thread.
void sendFileTransfer(const QString& base, const QString& token, bool upload, QBuffer* content,
                      RecordingHandler* handler)
{
    using Brevik::Pav::TRVCore::HttpsClient;
    // The same fixed file path serves both directions; the query "?upload" or "?content" added
    // below picks the operation.
    const QString url = base + QStringLiteral("/document/api/id/file/x");
    const HttpsClient::HeaderMap headers { { "Authorization", "Bearer " + token.toLatin1() } };
    // The buffer is filled and opened for downloads too, but only the upload call passes it on.
    content->setData(QByteArray(300 * 1024, 'x'));
    content->open(QIODevice::ReadOnly);
    if (upload)
        HttpsClient::post(url + QStringLiteral("?upload"), headers, { { "fileName", "a.bin" } }, content, handler);
    else
        HttpsClient::getFile(url + QStringLiteral("?content"), headers, handler);
}

// Runs functions on a thread of its own with an event loop.
class Worker
{
public:
    // The thread is started before the context object is moved to it, so every function queued on
    // mContext runs in that thread's event loop.
    Worker()
    {
        mThread.start();
        mContext.moveToThread(&mThread);
    }
    ~Worker()
    {
        // quit ends the event loop and wait blocks until the thread has stopped, so the QThread
        // member is never destroyed while still running.
        mThread.quit();
        mThread.wait();
    }
    void run(const std::function<void()>& f)
    {
        // BlockingQueuedConnection makes the caller wait until f has run on the worker thread, so
        // f may capture the caller's locals by reference; calling run from the worker thread
        // itself would deadlock.
        QMetaObject::invokeMethod(&mContext, f, Qt::BlockingQueuedConnection);
    }
    QThread* thread() { return &mThread; }

private:
    QThread mThread;
    QObject mContext;
};

} // namespace

// Shares one local service across all test functions. It is started in initTestCase, and init
// clears faults and recorded requests before every function and data row, so each test can count
// exactly the requests it caused.
class ServiceNetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void facadeCalls_data();
    void facadeCalls();
    void loginReachesServiceUnchanged();
    void failuresReachHandlerOnce_data();
    void failuresReachHandlerOnce();
    void refusedCallsSendNothing_data();
    void refusedCallsSendNothing();
    void callsWithoutHandlerStillSent_data();
    void callsWithoutHandlerStillSent();
    void multipartBoundaryAndParts();
    void uploadIntoNamedFolders();
    void certificateOfAnotherAuthorityRefused();
    void fileTransfersRefuseAnotherAuthority_data();
    void fileTransfersRefuseAnotherAuthority();
    void fileTransfersCheckTheHostName_data();
    void fileTransfersCheckTheHostName();
    void fileTransferTrustFollowsEachConfiguration();
    void replyReachesHandlerOnItsThread_data();
    void replyReachesHandlerOnItsThread();
    void cancelEndsDownloadsOnEveryThread();

private:
    // hostAndPort is a "host:port" string, so this gives the https address of the shared service.
    QString base() const { return QStringLiteral("https://") + qs(mService->hostAndPort()); }
    ls::RecordedRequest onlyRequest();
    void syncPoint();

    // Holds the shared service's data and is removed with the test object.
    QTemporaryDir mDataDir;
    std::unique_ptr<ls::LocalService> mService;
    QString mToken;
    // The Basic credentials that the login and install report rows expect in their Authorization
    // header.
    QByteArray mBasic;
};

void ServiceNetTest::initTestCase()
{
    QVERIFY(mDataDir.isValid());
    // The "server" certificate set is the one the client's checks are expected to accept.
    const ls::Options options = serviceOptions(mDataDir.path(), "server");
    mService = std::make_unique<ls::LocalService>(options);
    QVERIFY2(mService->start(), mService->error().c_str());

    // Runs once, before any test function, with the same options the service was started with.
    TrvTest::pointClientAt(*mService, options);
    const QByteArray key = QByteArray::fromStdString(options.clientKey);
    const QByteArray secret = QByteArray::fromStdString(options.clientSecret);
    // With, say, key "k" and secret "s", "k:s" encodes to "azpz", giving "Basic azpz".
    mBasic = "Basic " + (key + ':' + secret).toBase64();
    // Rows below distinguish a real token from an empty one, so an empty token here would make the
    // refusal rows meaningless.
    mToken = qs(mService->tokenFor(ls::Sample::user1));
    QVERIFY(!mToken.isEmpty());
}

void ServiceNetTest::cleanupTestCase()
{
    // mService stays null when the data directory check failed before it was created.
    if (mService)
        mService->stop();
}

void ServiceNetTest::init()
{
    // Faults scripted by one test would otherwise hit requests of the next.
    mService->clearFaults();
    mService->clearRequests();
}

ls::RecordedRequest ServiceNetTest::onlyRequest()
{
    const auto requests = mService->requests();
    // On a wrong count it returns an empty request, so the comparisons that follow fail with this
    // warning as the explanation instead of reading past an empty list.
    if (requests.size() != 1) {
        qWarning("expected one request, the service saw %d", int(requests.size()));
        return ls::RecordedRequest();
    }
    return requests.front();
}

// A request that surely reaches the service after everything sent before it.
void ServiceNetTest::syncPoint()
{
    RecordingHandler handler;
    // Its path "/v3/ws/" is the single request that refusedCallsSendNothing expects to find after
    // a refused call.
    TRVWorkspace::GetAllWorkspaces(mToken, &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
}

void ServiceNetTest::facadeCalls_data()
{
    // Each row holds a call that takes the handler, and what the service must record for it: the
    // method, the decoded path and query, required headers, forbidden header names, and optionally
    // the exact body.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("query");      // decoded, "key=value", in order
    QTest::addColumn<QStringList>("headers");    // "Name: value" that must be there
    QTest::addColumn<QStringList>("absent");     // header names that must not be there
    QTest::addColumn<bool>("checkBody");
    QTest::addColumn<QByteArray>("body");

    // Lambdas capture values rather than this, because the calls run later, in facadeCalls.
    const QString t = mToken;
    // The "ancestors without token" row expects only "Authorization: Bearer", the same header with
    // nothing after it.
    const QString bearer = QStringLiteral("Authorization: Bearer ") + t;
    const QString json = QStringLiteral("Content-Type: application/json");
    // Values that break an address unless they are encoded.
    const QString w = QStringLiteral("ws&1 +=");
    // "?" and "#" would start a query or a fragment if sent raw; the service records the decoded
    // path, so fPath holds f unchanged.
    const QString f = QStringLiteral("file/id?#1");
    // Rows that pass a full address (avatar, logo, release document, installer) prefix it with b;
    // the path comes back decoded, so "a%20b.png" is expected as "a b.png".
    const QString b = base();
    const QString fPath = QStringLiteral("/document/api/id/file/") + f;
    const QStringList none;
    // Requests to those full addresses must carry no Authorization header.
    const QStringList noAuth{QStringLiteral("Authorization")};
    // The create folder, rename, copy and favourite rows expect no Content-Type header.
    const QStringList noType{QStringLiteral("Content-Type")};

    // Returns a pointer so a row can be started and filled in one "*row(...) <<" chain. In the
    // login row the form body must percent-encode each reserved character and use %20 for a blank,
    // with "é" sent as its two UTF-8 bytes %C3%A9.
    auto row = [](const char* name) { return &QTest::newRow(name); };

    *row("login") << Call([](H h) { TRVAccount::Login("a+b&c=d", QString::fromUtf8("p w&=+é"), h); }) << "POST"
                  << "/oauth2/token" << QStringList{"grant_type=password"}
                  << QStringList{"Authorization: " + QString::fromLatin1(mBasic),
                                 "Content-Type: application/x-www-form-urlencoded"}
                  << none << true << QByteArray("username=a%2Bb%26c%3Dd&password=p%20w%26%3D%2B%C3%A9");
    *row("user info") << Call([t](H h) { TRVAccount::GetUserInfo(t, h); }) << "GET" << "/account/userinfo"
                      << QStringList() << QStringList{bearer} << none << true << QByteArray();
    *row("login token") << Call([t](H h) { TRVAccount::GetLoginToken(t, h); }) << "GET" << "/account/login_token"
                        << QStringList() << QStringList{bearer} << none << true << QByteArray();
    *row("avatar") << Call([t, b](H h) { TRVAccount::GetUserAvatar(t, b + "/avatars/a%20b.png?size=2", h); })
                   << "GET" << "/avatars/a b.png" << QStringList{"size=2"} << QStringList() << noAuth << true
                   << QByteArray();

    *row("children") << Call([t, w, f](H h) { TRVDocument::GetChildFiles(t, w, f, h, true); }) << "GET" << fPath
                     << QStringList{"wsId=" + w, "child=true"} << QStringList{bearer} << none << true << QByteArray();
    *row("children of root") << Call([t, w](H h) { TRVDocument::GetChildFiles(t, w, "/", h, false); }) << "GET"
                             << "/document/api/id/file/" + w << QStringList{"wsId=" + w, "child=true"}
                             << QStringList{bearer} << none << true << QByteArray();
    *row("meta by id with path") << Call([t, w, f](H h) { TRVDocument::GetFileMetaById(t, w, f, true, h); })
                                 << "GET" << fPath << QStringList{"wsId=" + w, "meta=", "path="}
                                 << QStringList{bearer} << none << true << QByteArray();
    *row("meta by empty id is root by path")
        << Call([t, w](H h) { TRVDocument::GetFileMetaById(t, w, "", false, h); }) << "GET"
        << "/document/api/file/info/ws/" + w + "/file/" + w << QStringList() << QStringList{bearer} << none << true
        << QByteArray();
    *row("meta by path") << Call([t, w](H h) { TRVDocument::GetFileMetaByPath(t, w, "/docs/a b&c.txt", h); })
                         << "GET" << "/document/api/file/info/ws/" + w + "/file//docs/a b&c.txt" << QStringList()
                         << QStringList{bearer} << none << true << QByteArray();
    *row("ancestors") << Call([t, w, f](H h) { TRVDocument::GetFilePath(t, w, f, h); }) << "GET" << fPath
                      << QStringList{"wsId=" + w, "meta/parentsInfo="} << QStringList{bearer} << none << true
                      << QByteArray();
    *row("ancestors without token") << Call([w, f](H h) { TRVDocument::GetFilePath("", w, f, h); }) << "GET"
                                    << fPath << QStringList{"wsId=" + w, "meta/parentsInfo="}
                                    << QStringList{"Authorization: Bearer"} << none << true << QByteArray();
    *row("path by id") << Call([t, f](H h) { TRVDocument::GetFilePathById(t, f, h); }) << "GET" << fPath
                       << QStringList{"path="} << QStringList{bearer} << none << true << QByteArray();
    *row("privilege of root") << Call([t, w](H h) { TRVDocument::GetFilePrivilege(t, w, "", h); }) << "GET"
                              << "/document/api/ws/" + w + "/privilege" << QStringList{"fileId=" + w}
                              << QStringList{bearer} << none << true << QByteArray();
    *row("thumbnail") << Call([t, w, f](H h) { TRVDocument::GetFileThumbnailById(t, w, f, h); }) << "GET" << fPath
                      << QStringList{"wsId=" + w, "thumbnail=", "size=96", "rev=-1"} << QStringList{bearer} << none
                      << true << QByteArray();
    *row("view code") << Call([t, w, f](H h) { TRVDocument::GetViewCode(t, w, f, h); }) << "GET"
                      << "/workspace/" + w + "/file/id/" + f << QStringList{"viewcode="} << QStringList{bearer}
                      << none << true << QByteArray();
    *row("download whole") << Call([t, w, f](H h) { TRVDocument::DownloadFile(t, w, f, 0, 0, h); }) << "GET" << fPath
                           << QStringList{"content="} << QStringList{bearer} << QStringList{"Range"} << true
                           << QByteArray();
    *row("download resumed") << Call([t, w, f](H h) { TRVDocument::DownloadFile(t, w, f, 100, 0, h); }) << "GET"
                             << fPath << QStringList{"content="} << QStringList{bearer, "Range: bytes=100-"} << none
                             << true << QByteArray();
    *row("download window") << Call([t, w, f](H h) { TRVDocument::DownloadFile(t, w, f, -5, 10, h); }) << "GET"
                            << fPath << QStringList{"content="} << QStringList{bearer, "Range: bytes=0-10"} << none
                            << true << QByteArray();
    *row("upload") << Call([t, w](H h) {
        // Parenting the buffer to the handler keeps it alive after the lambda returns and deletes
        // it with the handler.
        auto* content = new QBuffer(h);
        content->setData("content");
        content->open(QIODevice::ReadOnly);
        // This row leaves the body unchecked: the multipart layout and its boundary are checked in
        // multipartBoundaryAndParts.
        TRVDocument::UploadFile(t, w, "", "a/b.txt", 7, 3, content, h);
    }) << "POST" << "/document/api/id/file/" + w
                   << QStringList{"upload=", "returnFirst="} << QStringList{bearer} << none << false << QByteArray();
    *row("create folder") << Call([t, w](H h) { TRVDocument::CreateFolder(t, w, "", QString::fromUtf8("新 d&x"), h); })
                          << "POST" << "/document/api/id/file/" + w
                          << QStringList{"folder=", "returnFirst=", QString::fromUtf8("name=新 d&x")}
                          << QStringList{bearer} << noType << true << QByteArray();
    *row("rename") << Call([t, w, f](H h) { TRVDocument::RenameFile(t, w, f, QString::fromUtf8("文件 1+1.txt"), h); })
                   << "PUT" << fPath << QStringList{"rename=", QString::fromUtf8("name=文件 1+1.txt")}
                   << QStringList{bearer} << noType << true << QByteArray();
    *row("copy") << Call([t, w, f](H h) { TRVDocument::CopyFile(t, w, f, "dest&1", false, h); }) << "POST" << fPath
                 << QStringList{"wsId=" + w, "copy=", "targetParentId=dest&1"} << QStringList{bearer} << noType
                 << true << QByteArray();
    *row("move") << Call([t, w, f](H h) { TRVDocument::CopyFile(t, w, f, "dest", true, h); }) << "POST" << fPath
                 << QStringList{"wsId=" + w, "move=", "targetParentId=dest"} << QStringList{bearer} << none << true
                 << QByteArray();
    *row("delete") << Call([t, w, f](H h) { TRVDocument::DeleteFile(t, w, f, h); }) << "DELETE" << fPath
                   << QStringList() << QStringList{bearer} << none << true << QByteArray();

    *row("add attributes") << Call([t, w, f](H h) {
        // The keys are given as b then a, yet the expected JSON lists a first, with the double
        // quote and the backslash escaped.
        TRVDocument::AddAttributes(t, w, f, {{"b", "2\"q"}, {"a", QString::fromUtf8("x\\é")}}, h);
    }) << "POST" << fPath << QStringList{"wsId=" + w, "property="}
                           << QStringList{bearer, json} << none << true
                           << QByteArray(u8R"([{"key":"a","value":"x\\é"},{"key":"b","value":"2\"q"}])");
    *row("add attributes by path")
        << Call([t, w](H h) { TRVDocument::AddAttributesByPath(t, w, "/docs/a&b c.txt", {{"k", "v"}}, h); })
        << "POST" << "/v3/doc/" + w + "/file/property" << QStringList{"filePath=/docs/a&b c.txt"}
        << QStringList{bearer, json} << none << true << QByteArray(R"([{"key":"k","value":"v"}])");
    *row("query attribute by id") << Call([t, w, f](H h) { TRVDocument::QueryAttributes(t, w, f, false, h, "k&1"); })
                                  << "GET" << fPath << QStringList{"wsId=" + w, "property=", "key=k&1"}
                                  << QStringList{bearer} << none << true << QByteArray();
    *row("query attributes by path") << Call([t, w](H h) { TRVDocument::QueryAttributes(t, w, "/p/q r", true, h); })
                                     << "GET" << "/v3/doc/" + w + "/file/property" << QStringList{"filePath=/p/q r"}
                                     << QStringList{bearer} << none << true << QByteArray();
    *row("remove attributes") << Call([t, w, f](H h) { TRVDocument::RemoveAttributes(t, w, f, h); }) << "DELETE"
                              << fPath << QStringList{"wsId=" + w, "property="} << QStringList{bearer} << none
                              << true << QByteArray();
    *row("remove one attribute") << Call([t, w, f](H h) { TRVDocument::RemoveAttributes(t, w, f, h, "k"); })
                                 << "DELETE" << fPath << QStringList{"wsId=" + w, "property=", "key=k"}
                                 << QStringList{bearer} << none << true << QByteArray();

    *row("favourite") << Call([t, w, f](H h) { TRVDocument::addFavoriteFile(t, w, f, h); }) << "PUT" << fPath
                      << QStringList{"favorite="} << QStringList{bearer} << noType << true << QByteArray();
    *row("unfavourite") << Call([t, w, f](H h) { TRVDocument::removeFavoriteFile(t, w, f, h); }) << "DELETE" << fPath
                        << QStringList{"unfavorite="} << QStringList{bearer} << none << true << QByteArray();
    *row("favourites") << Call([t, w](H h) { TRVDocument::queryFavoriteFiles(t, w, h); }) << "GET"
                       << "/document/api/ws/" + w + "/favorites" << QStringList() << QStringList{bearer} << none
                       << true << QByteArray();
    *row("share links") << Call([t, w](H h) { TRVDocument::QueryShareLinks(t, w, h); }) << "GET"
                        << "/document/api/ws/" + w + "/public" << QStringList{"forceWeb=true"} << QStringList{bearer}
                        << none << true << QByteArray();
    *row("create share, download") << Call([t, w](H h) {
        // The expected body holds only privilegeList ["download"] and the file ids, the quote in
        // the second id escaped; no expiry or password key is expected.
        TRVDocument::CreateShareLink(t, w, {"f1", "f\"2"}, true, 123, true, false, h);
    }) << "POST" << "/document/api/v2017/ws/" + w + "/shares" << QStringList()
                                   << QStringList{bearer, json} << none << true
                                   << QByteArray(R"({"privilegeList":["download"],"fileIdList":["f1","f\"2"]})");
    *row("create share, no privilege") << Call([t, w](H h) {
        // With every flag false the expected body has no privilegeList at all, not an empty one.
        TRVDocument::CreateShareLink(t, w, {"f1"}, false, 0, false, false, h);
    }) << "POST" << "/document/api/v2017/ws/" + w + "/shares" << QStringList()
                                       << QStringList{bearer, json} << none << true
                                       << QByteArray(R"({"fileIdList":["f1"]})");
    *row("update share, no expiry") << Call([t, w](H h) {
        // An expiry of 0 leaves expireTime out of the expected body, and password is expected as
        // the string "true" rather than a JSON boolean.
        TRVDocument::UpdateShareLink(t, w, "tok", 0, true, true, true, h);
    }) << "PUT" << "/document/api/v2017/ws/" + w + "/shares" << QStringList()
                                    << QStringList{bearer, json} << none << true
                                    << QByteArray(R"({"token":"tok","privilegeList":["download","transfer"],"password":"true"})");
    *row("update share, expiry") << Call([t, w](H h) {
        // A non-zero expiry is expected as the string "1700000000000", the privilege list shrinks
        // to ["transfer"] and password becomes "false".
        TRVDocument::UpdateShareLink(t, w, "tok", 1700000000000, false, false, true, h);
    }) << "PUT" << "/document/api/v2017/ws/" + w + "/shares" << QStringList()
                                 << QStringList{bearer, json} << none << true
                                 << QByteArray(R"({"token":"tok","privilegeList":["transfer"],"expireTime":"1700000000000","password":"false"})");
    *row("remove share") << Call([t, w](H h) { TRVDocument::RemoveShareLinks(t, w, "L1", h); }) << "PUT"
                         << "/document/api/publicInfo/delete" << QStringList() << QStringList{bearer, json} << none
                         << true << QByteArray(R"({"id":"L1","workspaceId":"ws&1 +="})");

    *row("workspaces") << Call([t](H h) { TRVWorkspace::GetAllWorkspaces(t, h); }) << "GET" << "/v3/ws/"
                       << QStringList() << QStringList{bearer} << none << true << QByteArray();
    *row("quota") << Call([t, w](H h) { TRVWorkspace::GetWorkspaceQuota(t, w, h); }) << "GET"
                  << "/v3/ws/" + w + "/quota/ext" << QStringList() << QStringList{bearer} << none << true
                  << QByteArray();
    *row("logo") << Call([t, w, b](H h) { TRVWorkspace::GetWorkspaceLogo(t, w, b + "/logos/w.png", h); }) << "GET"
                 << "/logos/w.png" << QStringList() << QStringList() << noAuth << true << QByteArray();
    *row("install report") << Call([](H h) { TRVWorkspace::PostInstallInfo(R"({"channel":"c"})", h); }) << "POST"
                           << "/workspace/installation" << QStringList()
                           << QStringList{"Authorization: " + QString::fromLatin1(mBasic), json} << none << true
                           << QByteArray(R"({"channel":"c"})");
    *row("release document") << Call([b](H h) { TRVVersion::QueryLatestVersion(b + "/release/latest.xml", h); })
                             << "GET" << "/release/latest.xml" << QStringList() << QStringList() << noAuth << true
                             << QByteArray();
    *row("installer") << Call([b](H h) { TRVVersion::DownloadFile(b + "/release/TRVDesktopSetup-2.0.exe", h); })
                      << "GET" << "/release/TRVDesktopSetup-2.0.exe" << QStringList() << QStringList() << noAuth
                      << true << QByteArray();
}

void ServiceNetTest::facadeCalls()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QStringList, query);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, absent);
    QFETCH(bool, checkBody);
    QFETCH(QByteArray, body);

    RecordingHandler handler;
    // The handler lives on this thread, so QTRY's event processing below is what delivers the
    // reply to it.
    call(&handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    // Whatever the service answered, the exchange itself worked.
    QVERIFY2(handler.status != 0, qPrintable(QStringLiteral("errors: %1").arg(handler.errors.size())));
    QCOMPARE(handler.sslErrorCount, 0);

    const ls::RecordedRequest seen = onlyRequest();
    QCOMPARE(qs(seen.method), method);
    QCOMPARE(qs(seen.path), path);
    QCOMPARE(queryOf(seen), query);
    for (const QString& header : headers) {
        // Splits at the first colon only, so a value may contain colons; both sides are trimmed,
        // so the expected "Authorization: Bearer" matches a recorded "Bearer".
        const int colon = header.indexOf(QLatin1Char(':'));
        const std::string name = header.left(colon).toStdString();
        QCOMPARE(qs(seen.header(name)).trimmed(), header.mid(colon + 1).trimmed());
    }
    for (const QString& name : absent)
        QVERIFY2(seen.header(name.toStdString()).empty(), qPrintable(name));
    if (checkBody)
        QCOMPARE(QByteArray::fromStdString(seen.body), body);
}

void ServiceNetTest::loginReachesServiceUnchanged()
{
    // The sample user's password holds a blank, "&", "=" and "+".
    RecordingHandler handler;
    TRVAccount::Login(QString::fromLatin1(ls::Sample::user2), QString::fromLatin1(ls::Sample::user2Password), &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    // A 200 with an access token shows the form encoding decoded back to exactly the password the
    // service stores.
    QCOMPARE(handler.status, 200);
    QVERIFY(handler.body.contains("access_token"));
}

void ServiceNetTest::failuresReachHandlerOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("expectedStatus");
    QTest::newRow("service error") << 503 << false << 503;
    QTest::newRow("refused token") << 401 << false << 401;
    // A dropped connection yields no HTTP status, so the handler's status must stay 0.
    QTest::newRow("connection dropped") << 0 << true << 0;
}

void ServiceNetTest::failuresReachHandlerOnce()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(int, expectedStatus);
    ls::Fault fault;
    fault.status = status;
    fault.body = "{\"error\":\"scripted\"}";
    fault.dropConnection = drop;
    // The fault applies to this test only; init clears it before the next row.
    mService->addFault("GET", "/account/userinfo", fault);

    RecordingHandler handler;
    TRVAccount::GetUserInfo(mToken, &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    // The handler must hear of the failure exactly once, whether it was an HTTP status or a lost
    // connection.
    QCOMPARE(handler.errors.size(), 1);
    QVERIFY(handler.errors.front() != QNetworkReply::NoError);
    QCOMPARE(handler.status, expectedStatus);
    // Gives a late second finish signal time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(handler.finishedCount, 1);
}

void ServiceNetTest::refusedCallsSendNothing_data()
{
    QTest::addColumn<Call>("call");
    const QString t = mToken;
    const QString b = base();
    // Rows that must send nothing: a null handler, an empty token, an empty attribute map, an
    // empty file list or a plain http address. Lambdas that ignore H pass nullptr themselves.
    QTest::newRow("login without handler") << Call([](H) { TRVAccount::Login("u", "p", nullptr); });
    QTest::newRow("user info, empty token") << Call([](H h) { TRVAccount::GetUserInfo("", h); });
    QTest::newRow("avatar without handler") << Call([t, b](H) { TRVAccount::GetUserAvatar(t, b + "/a", nullptr); });
    QTest::newRow("children without handler")
        << Call([t](H) { TRVDocument::GetChildFiles(t, "w", "f", nullptr, false); });
    QTest::newRow("download, empty token") << Call([](H h) { TRVDocument::DownloadFile("", "w", "f", 0, 0, h); });
    QTest::newRow("attributes, empty map") << Call([t](H h) { TRVDocument::AddAttributes(t, "w", "f", {}, h); });
    QTest::newRow("share, no file") << Call([t](H h) { TRVDocument::CreateShareLink(t, "w", {}, 0, 0, 1, 1, h); });
    QTest::newRow("quota without handler") << Call([t](H) { TRVWorkspace::GetWorkspaceQuota(t, "w", nullptr); });
    QTest::newRow("logo, empty token") << Call([b](H h) { TRVWorkspace::GetWorkspaceLogo("", "w", b + "/l", h); });
    QTest::newRow("release without handler")
        << Call([b](H) { TRVVersion::QueryLatestVersion(b + "/r.xml", nullptr); });
    QTest::newRow("installer without handler") << Call([b](H) { TRVVersion::DownloadFile(b + "/s.exe", nullptr); });
    QTest::newRow("plain http download") << Call([](H h) {
        // Port 1 on loopback is not the service, so the request count cannot show this one; only
        // the handler's status staying 0 does.
        TRVVersion::DownloadFile(QStringLiteral("http://127.0.0.1:1/s.exe"), h);
    });
}

void ServiceNetTest::refusedCallsSendNothing()
{
    QFETCH(Call, call);
    RecordingHandler handler;
    call(&handler);
    // A refused call that was sent anyway would be recorded before the sync request, making the
    // count 2.
    syncPoint();
    const auto requests = mService->requests();
    QCOMPARE(int(requests.size()), 1);
    // Only the sync request may be recorded.
    QCOMPARE(qs(requests.front().path), QStringLiteral("/v3/ws/"));
    // The handler was either left alone or told of the failure; it never saw a reply.
    QCOMPARE(handler.status, 0);
}

void ServiceNetTest::callsWithoutHandlerStillSent_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    const QString t = mToken;
    // Calls that must still be sent when given a null handler.
    QTest::newRow("install report") << Call([](H) { TRVWorkspace::PostInstallInfo("{}", nullptr); })
                                    << "/workspace/installation";
    QTest::newRow("ancestors") << Call([t](H) { TRVDocument::GetFilePath(t, "w", "f", nullptr); })
                               << "/document/api/id/file/f";
    QTest::newRow("privilege") << Call([t](H) { TRVDocument::GetFilePrivilege(t, "w", "f", nullptr); })
                               << "/document/api/ws/w/privilege";
}

void ServiceNetTest::callsWithoutHandlerStillSent()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    call(nullptr);
    // With no handler to report completion, the test polls the service's record instead.
    QTRY_COMPARE_WITH_TIMEOUT(int(mService->requests().size()), 1, 60000);
    QCOMPARE(qs(mService->requests().front().path), path);
}

void ServiceNetTest::multipartBoundaryAndParts()
{
    const QString ws = qs(mService->workspaceId("Team Space"));
    QList<QByteArray> boundaries;
    // Two uploads, so the last check can show that each upload gets a boundary of its own.
    for (int i = 0; i < 2; ++i) {
        // onlyRequest needs exactly one recorded request per round.
        mService->clearRequests();
        RecordingHandler handler;
        QBuffer content;
        // CRLF followed by "--" inside the content checks that the file part is sent byte for byte
        // and that its end is found by the boundary alone.
        content.setData("the content\r\n--not a boundary");
        QVERIFY(content.open(QIODevice::ReadOnly));
        // The name has folders in front and non-ASCII characters; only "报告 1.txt", after the last
        // "/", is expected in the fileName part.
        TRVDocument::UploadFile(mToken, ws, "", QString::fromUtf8("x/y/报告 1.txt"), content.size(), 5, &content,
                                &handler);
        QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);

        const ls::RecordedRequest seen = onlyRequest();
        const QByteArray type = QByteArray::fromStdString(seen.header("Content-Type"));
        // The expected prefix has no blank after the semicolon.
        const QByteArray prefix = "multipart/form-data;boundary=";
        QVERIFY2(type.startsWith(prefix), type.constData());
        const QByteArray boundary = type.mid(prefix.size());
        // The boundary must be a braced lowercase UUID, such as eight hex digits, three groups of
        // four and one of twelve inside {}.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$"))
                     .match(QString::fromLatin1(boundary))
                     .hasMatch(),
                 boundary.constData());
        boundaries.append(boundary);

        // The parts in order: the file name after its last "/", the size, then the file.
        const QByteArray body = QByteArray::fromStdString(seen.body);
        const QList<QByteArray> parts = body.split('\n');
        Q_UNUSED(parts);
        // Finds each part's header; the order checked next is fileName, then size, then file, and
        // the file part's filename is "aaaa.doc" whatever fileName holds.
        const int nameAt = body.indexOf("Content-Disposition: form-data; name=\"fileName\"");
        const int sizeAt = body.indexOf("Content-Disposition: form-data; name=\"size\"");
        const int fileAt = body.indexOf("Content-Disposition: form-data; name=\"file\"; filename=\"aaaa.doc\"");
        QVERIFY(nameAt >= 0 && sizeAt > nameAt && fileAt > sizeAt);
        // Each value follows the blank line ending its part's headers and is followed by CRLF and
        // the next delimiter.
        QVERIFY(body.indexOf(QString::fromUtf8("\r\n\r\n报告 1.txt\r\n--").toUtf8(), nameAt) > nameAt);
        // The size part carries content.size(): "the content" (11) + CRLF (2) + "--not a boundary"
        // (16) gives 29.
        QVERIFY(body.indexOf("\r\n\r\n" + QByteArray::number(content.size()) + "\r\n--", sizeAt) > sizeAt);
        // The file part ends with the closing delimiter "--boundary--", so it must be the last
        // part.
        QVERIFY(body.indexOf("\r\n\r\nthe content\r\n--not a boundary\r\n--" + boundary + "--", fileAt) > fileAt);
        QVERIFY(!body.contains("name=\"start\""));
        // No preamble: the body begins with the first delimiter.
        QVERIFY(body.startsWith("--" + boundary + "\r\n"));
    }
    QVERIFY(boundaries.at(0) != boundaries.at(1));
}

void ServiceNetTest::uploadIntoNamedFolders()
{
    // A parent given as a folder id followed by names reaches the service with its "/"
    // intact and each name encoded; the service creates the missing folders.
    const QString ws = qs(mService->workspaceId("Team Space"));
    mService->clearRequests();
    RecordingHandler handler;
    QBuffer content;
    content.setData("nested");
    QVERIFY(content.open(QIODevice::ReadOnly));
    // The parent is the workspace id followed by two folder names that do not exist yet.
    const QString parent = ws + QString::fromUtf8("/New Folder/子 & more");
    TRVDocument::UploadFile(mToken, ws, parent, QStringLiteral("n.txt"), content.size(), 0, &content, &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    QCOMPARE(handler.status, 200);
    const ls::RecordedRequest seen = onlyRequest();
    // The recorded path is decoded, so equality shows the "/" separators arrived as separators and
    // the encoded names decoded back unchanged.
    QCOMPARE(qs(seen.path), QStringLiteral("/document/api/id/file/") + parent);
    // The service resolved the names and created both folders, so the file is found under the full
    // path.
    QVERIFY(!mService->idOfPath("Team Space", "/New Folder/子 & more/n.txt").empty());
}

void ServiceNetTest::certificateOfAnotherAuthorityRefused()
{
    QTemporaryDir otherData;
    QVERIFY(otherData.isValid());
    // A second service on its own data directory, presenting the "other-server" certificate set.
    ls::LocalService other(serviceOptions(otherData.path(), "other-server"));
    QVERIFY2(other.start(), other.error().c_str());

    RecordingHandler handler;
    TRVVersion::QueryLatestVersion(QStringLiteral("https://") + qs(other.hostAndPort()) + "/release/latest.xml",
                                   &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    // The handler must be told of the TLS errors and of a failed handshake.
    QVERIFY(handler.sslErrorCount > 0);
    QVERIFY(handler.errors.contains(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(handler.status, 0);
    QVERIFY(handler.body.isEmpty());
    // Nothing recorded means the connection ended before any HTTP request left the client.
    QVERIFY(other.requests().empty());
    other.stop();
}

void ServiceNetTest::fileTransfersRefuseAnotherAuthority_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("download") << false;
    QTest::newRow("upload") << true;
}

void ServiceNetTest::fileTransfersRefuseAnotherAuthority()
{
    // File transfers go over connections of their own thread: the peer is checked there too.
    QFETCH(bool, upload);
    QTemporaryDir otherData;
    QVERIFY(otherData.isValid());
    ls::LocalService other(serviceOptions(otherData.path(), "other-server"));
    QVERIFY2(other.start(), other.error().c_str());

    RecordingHandler handler;
    QBuffer content;
    // Points the file transfer at the other service, sending the token of the shared one.
    sendFileTransfer(QStringLiteral("https://") + qs(other.hostAndPort()), mToken, upload, &content, &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    QVERIFY(handler.sslErrorCount > 0);
    QVERIFY(handler.errors.contains(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(handler.status, 0);
    QVERIFY(handler.body.isEmpty());
    QVERIFY(other.requests().empty());
    other.stop();
}

void ServiceNetTest::fileTransferTrustFollowsEachConfiguration()
{
    // The connections of file transfers share one prepared TLS context per list of trusted
    // authorities; a connection that trusts another list gets the verdict of its own list,
    // also right after one with the other list and on another thread.
    const QString caDir = QStringLiteral(TRV_TEST_CA_DIR);
    // Alternates the trusted and the other authority; even steps run here and odd steps on a new
    // thread, so each change of list comes with a change of thread.
    const QStringList steps = { caDir + QStringLiteral("/ca.pem"), caDir + QStringLiteral("/other-ca.pem"),
                                caDir + QStringLiteral("/ca.pem"), caDir + QStringLiteral("/other-ca.pem") };
    const QString host = QStringLiteral("127.0.0.1");
    const quint16 port = static_cast<quint16>(qs(mService->hostAndPort()).section(QLatin1Char(':'), -1).toUInt());
    for (int i = 0; i < steps.size(); ++i) {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setPeerVerifyMode(QSslSocket::VerifyPeer);
        trust.setCaCertificates(QSslCertificate::fromPath(steps.at(i)));
        QVERIFY(!trust.caCertificates().isEmpty());
        // Atomic because odd steps write it from another thread while this one reads it
        // afterwards.
        std::atomic<int> verdict { 0 }; // 1 encrypted, -1 failed
        // The connection and its event loop are created inside attempt, so on odd steps both
        // belong to the new thread.
        const auto attempt = [&]() {
            TRVCore::TlsConnection connection(trust);
            QEventLoop loop;
            QObject::connect(&connection, &TRVCore::TlsConnection::encrypted, &loop, [&]() {
                verdict = 1;
                loop.quit();
            });
            QObject::connect(&connection, &TRVCore::TlsConnection::errorOccurred, &loop, [&]() {
                verdict = -1;
                loop.quit();
            });
            // If the guard fires, the verdict stays 0 and the comparison below fails.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a guard against a hung test
            connection.connectToHost(host, port);
            loop.exec();
        };
        if (i % 2 == 0) {
            attempt();
        } else {
            // QThread::create runs attempt as the thread's body; attempt's own event loop serves
            // that thread.
            std::unique_ptr<QThread> thread(QThread::create(attempt));
            thread->start();
            // Waits longer than attempt's 20 s guard, so a hung handshake ends as a failed
            // comparison rather than a hung test.
            QVERIFY(thread->wait(30000));
        }
        // Only the authority file ending "/ca.pem" must let the handshake finish; "other-ca.pem"
        // must make it fail.
        QCOMPARE(verdict.load(), steps.at(i).endsWith(QLatin1String("/ca.pem")) ? 1 : -1);
    }
}

void ServiceNetTest::fileTransfersCheckTheHostName_data()
{
    // The service's certificate names 127.0.0.1 and localhost, and nothing else.
    QTest::addColumn<QString>("bindAddress");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("download by name") << "127.0.0.1" << "localhost" << false << true;
    QTest::newRow("upload by name") << "127.0.0.1" << "localhost" << true << true;
    QTest::newRow("download from an address it does not name") << "127.0.0.2" << "127.0.0.2" << false << false;
    QTest::newRow("upload to an address it does not name") << "127.0.0.2" << "127.0.0.2" << true << false;
}

void ServiceNetTest::fileTransfersCheckTheHostName()
{
    QFETCH(QString, bindAddress);
    QFETCH(QString, host);
    QFETCH(bool, upload);
    QFETCH(bool, accepted);
    // isNull holds when host is a name rather than a literal address, as with "localhost".
    if (QHostAddress(host).isNull()) {
        // The name must lead to the service on loopback; a machine without a hosts entry
        // for it (a bare container) has nowhere to send the request.
        const QList<QHostAddress> addresses = QHostInfo::fromName(host).addresses();
        // Skips unless at least one resolved address is loopback.
        if (std::none_of(addresses.begin(), addresses.end(), [](const QHostAddress& a) { return a.isLoopback(); }))
            QSKIP(qPrintable(host + QStringLiteral(" does not resolve to a loopback address on this machine")));
    }
    QTemporaryDir otherData;
    QVERIFY(otherData.isValid());
    // Same "server" certificate set as the shared service, but a separate service bound to the
    // row's address.
    ls::Options options = serviceOptions(otherData.path(), "server");
    options.bindAddress = bindAddress.toStdString();
    ls::LocalService other(options);
    QVERIFY2(other.start(), other.error().c_str());
    // The token comes from this service, since the requests go to it.
    const QString token = qs(other.tokenFor(ls::Sample::user1));

    RecordingHandler handler;
    QBuffer content;
    // Builds the address from the row's host and this service's port.
    sendFileTransfer(QStringLiteral("https://%1:%2").arg(host).arg(other.port()), token, upload, &content, &handler);
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    if (accepted) {
        // The answer itself does not matter here (no such file): it came over a trusted connection.
        QCOMPARE(handler.sslErrorCount, 0);
        QVERIFY(handler.status > 0);
        // A recorded request shows the handshake completed and the HTTP request arrived.
        QVERIFY(!other.requests().empty());
    } else {
        QVERIFY(handler.sslErrorCount > 0);
        QVERIFY(handler.errors.contains(QNetworkReply::SslHandshakeFailedError));
        QCOMPARE(handler.status, 0);
        // Nothing recorded: the connection ended during the handshake.
        QVERIFY(other.requests().empty());
    }
    other.stop();
}

void ServiceNetTest::replyReachesHandlerOnItsThread_data()
{
    QTest::addColumn<bool>("handlerOnWorker");
    QTest::addColumn<bool>("sendFromWorker");
    // The handler's thread and the sending thread vary independently across the three rows.
    QTest::newRow("sent and handled on a worker") << true << true;
    QTest::newRow("sent from a worker, handled here") << false << true;
    QTest::newRow("sent from here, handled on a worker") << true << false;
}

void ServiceNetTest::replyReachesHandlerOnItsThread()
{
    QFETCH(bool, handlerOnWorker);
    QFETCH(bool, sendFromWorker);

    // Held in a unique_ptr so it can be destroyed explicitly at the end, after the handler.
    auto worker = std::make_unique<Worker>();
    RecordingHandler* handler = nullptr;
    // A QObject belongs to the thread that creates it, so creating the handler inside run gives it
    // the worker's thread.
    if (handlerOnWorker)
        worker->run([&handler] { handler = new RecordingHandler; });
    else
        handler = new RecordingHandler;

    QThread* handledOn = nullptr;
    int finishedSeen = 0;
    // The context object lives on this thread, so done emitted on the worker is queued here; the
    // lambda copies the handler's fields once it has finished.
    connect(handler, &RecordingHandler::done, this, [&] {
        handledOn = handler->finishedOn;
        finishedSeen = handler->finishedCount;
    });

    const QString token = mToken;
    // Captures the pointer and the token by value, so the lambda does not depend on this frame
    // when it runs on the worker.
    auto send = [handler, token] { TRVAccount::GetUserInfo(token, handler); };
    if (sendFromWorker)
        worker->run(send);
    else
        send();

    QTRY_VERIFY_WITH_TIMEOUT(handledOn != nullptr, 60000);
    // slotFinished must run on the handler's own thread, whichever thread sent the request.
    QCOMPARE(handledOn, handlerOnWorker ? worker->thread() : QThread::currentThread());
    QCOMPARE(finishedSeen, 1);
    QCOMPARE(handler->status, 200);

    if (handlerOnWorker)
        worker->run([handler] { delete handler; });
    else
        delete handler;
    // The worker's manager goes with its thread.
    worker.reset();
}

void ServiceNetTest::cancelEndsDownloadsOnEveryThread()
{
    // A file big enough to be still arriving when its first bytes are reported.
    const QString ws = qs(mService->workspaceId("Team Space"));
    QByteArray big;
    // Appends "0\n", "1\n", "2\n"… until the buffer reaches at least 3 MiB, so any byte range has
    // distinct, checkable content.
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i)
        big += QByteArray::number(i) + '\n';
    {
        RecordingHandler upload;
        // This QBuffer constructor reads big in place.
        QBuffer content(&big);
        QVERIFY(content.open(QIODevice::ReadOnly));
        TRVDocument::UploadFile(mToken, ws, "", "big.bin", big.size(), 0, &content, &upload);
        QTRY_COMPARE_WITH_TIMEOUT(upload.finishedCount, 1, 60000);
        QCOMPARE(upload.status, 200);
    }
    const std::string bigId = mService->idOfPath("Team Space", "/big.bin");
    QVERIFY(!bigId.empty());
    // The stored content must equal the upload exactly before the ranges are checked against big
    // below.
    QVERIFY(QByteArray::fromStdString(mService->contentOf(bigId)) == big);

    // The worker's download is held back by the service until long after the cancel.
    const std::string readmeId = mService->idOfPath("Team Space", "/Documents/readme.txt");
    QVERIFY(!readmeId.empty());
    ls::Fault slow;
    slow.delayMs = 60000; // ended by the test once the cancel is checked
    // Only the first matching request is held back; later ones are answered at once.
    slow.times = 1;
    mService->addFault("GET", "/document/api/id/file/" + readmeId, slow);

    // guard declared after the worker is destroyed first, so remote is deleted while the worker
    // thread still runs.
    Worker worker;
    RecordingHandler* remote = nullptr;
    // Created inside run, so remote belongs to the worker thread.
    worker.run([&remote] { remote = new RecordingHandler; });
    const auto deleteRemote = qScopeGuard([&] { worker.run([remote] { delete remote; }); });
    QThread* remoteFinishedOn = nullptr;
    QList<QNetworkReply::NetworkError> remoteErrors;
    // Queued to this thread when done is emitted on the worker; it copies the results for the
    // checks below.
    connect(remote, &RecordingHandler::done, this, [&] {
        remoteFinishedOn = remote->finishedOn;
        remoteErrors = remote->errors;
    });
    const QString token = mToken;
    const QString readme = qs(readmeId);
    // Both the sending thread and the handler are the worker's.
    worker.run([=] { TRVDocument::DownloadFile(token, ws, readme, 0, 0, remote); });

    // This thread's download is held back too, so it is surely still running at the cancel
    // (a download racing to its end would make the test depend on the machine's load).
    mService->addFault("GET", "/document/api/id/file/" + bigId, slow);
    RecordingHandler local;
    int finishedWhenCancelled = -1;
    // Sent from this thread with a handler that lives here.
    TRVDocument::DownloadFile(token, ws, qs(bigId), 0, 0, &local);
    // Both downloads are on their way and held back by the service for a while.
    QTest::qWait(500);
    // The held-back download must not have ended before the cancel.
    QCOMPARE(local.finishedCount, 0);
    TRVServiceUtil::CancelUnfinishedRequests();
    // This thread's reply ends within the call.
    finishedWhenCancelled = local.finishedCount;

    QTRY_VERIFY_WITH_TIMEOUT(finishedWhenCancelled >= 0, 60000);
    // Exactly one finish, and it came within the cancel call.
    QCOMPARE(finishedWhenCancelled, 1);
    // The cancel must be the only error the handler heard of.
    QCOMPARE(local.errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    // The download was held back, so the whole file cannot have arrived.
    QVERIFY(local.body.size() < big.size());
    // The worker's reply ends on the worker.
    QTRY_VERIFY_WITH_TIMEOUT(remoteFinishedOn != nullptr, 60000);
    // The worker's reply is cancelled too, but its finish is delivered on the worker.
    QCOMPARE(remoteFinishedOn, worker.thread());
    QCOMPARE(remoteErrors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    // Gives a second, late finish time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(local.finishedCount, 1);
    // Releases the responses still held back, so the service does not sit out the 60 s delay.
    mService->endDelays();

    // Later requests work as before, here and on the worker.
    RecordingHandler after;
    // 10 and 19 ask for bytes 10 to 19 inclusive, so the service answers 206 with the ten bytes
    // big.mid(10, 10).
    TRVDocument::DownloadFile(token, ws, qs(bigId), 10, 19, &after);
    QTRY_COMPARE_WITH_TIMEOUT(after.finishedCount, 1, 60000);
    QCOMPARE(after.status, 206);
    QCOMPARE(after.body, big.mid(10, 10));
    // Atomic because the worker writes it and this thread polls it.
    std::atomic<QThread*> againOn{nullptr};
    worker.run([&] {
        // Created inside run, so it belongs to the worker; the connection with again as context
        // makes the lambda run there too.
        auto* again = new RecordingHandler;
        QObject::connect(again, &RecordingHandler::done, again, [again, &againOn] {
            // Left null unless the request succeeded, so the wait below fails on any other status.
            againOn = again->status == 200 ? QThread::currentThread() : nullptr;
            again->deleteLater();
        });
        TRVAccount::GetUserInfo(token, again);
    });
    QTRY_VERIFY_WITH_TIMEOUT(againOn.load() == worker.thread(), 60000);
}

TRV_TEST_MAIN(ServiceNetTest)
#include "tst_servicenet.moc"
