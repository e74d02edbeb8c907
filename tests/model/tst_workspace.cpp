/*
 * Checks how the workspace model reads server replies and keeps its lists. Share links, view
 * codes, workspaces, workspace lists and quotas are each built from JSON through jsonObject or
 * jsonArray and compared field by field. Many slots preset a target object and then read into it,
 * so each expectation shows which fields a reply overwrites and which it leaves alone.
 * initTestCase puts the API and collaboration hosts in the environment first, since the expected
 * link and logo addresses contain them. The later slots cover copying a workspace, whether copies
 * hold their own quota, and adding and removing share links and favorites by object identity.
 */
#include "JsonText.h"
#include "MDocumentViewcode.h"
#include "MFileShareLink.h"
#include "MWorkspace.h"
#include "TestMain.h"

#include <QDateTime>

#include <memory>

using namespace Brevik::Pav::TRVModel;

// Share links are handled through QSharedPointer, and the weak link type is built from it in
// several slots.
typedef QSharedPointer<MFileShareLink> LinkPtr;

namespace {

// One hour in milliseconds. Expiry rows sit an hour on either side of the current time, so the
// time that passes between a data slot and its check cannot change the answer.
const qint64 hourMs = 3600 * 1000;

// Deletes every raw workspace pointer in its list when it leaves scope. This includes the ones the
// list reader appends, and it still runs when a failed check returns early.
struct OwnedWorkspaces {
    QList<MWorkspace*> list;
    ~OwnedWorkspaces() { qDeleteAll(list); }
};

// Returns a new shared link with only a token and title set, so every other field keeps its
// default.
LinkPtr makeLink(const QString& token, const QString& title)
{
    LinkPtr link(new MFileShareLink);
    link->setToken(token);
    link->setTitle(title);
    return link;
}

} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void creationReplyReader_data();
    void creationReplyReader();
    void shareListReader_data();
    void shareListReader();
    void shareListArrayAppendsObjectsOnly();
    void linkExpiry_data();
    void linkExpiry();
    void linkPrivilegesAndCopy();
    void weakLinkMetaType();
    void viewcodeReader();

    void workspaceReader();
    void workspaceReaderWrongTypes();
    void workspaceListReader_data();
    void workspaceListReader();
    void quotaReader_data();
    void quotaReader();
    void quotaExpiry_data();
    void quotaExpiry();
    void typeOfWorkspace_data();
    void typeOfWorkspace();
    void copyInformation();
    void copyOwnsItsQuota();
    void shareLinkUpkeep();
    void favoriteUpkeep();
};

// QtTest runs this once before every other slot, so the environment is in place before the first
// address is built.
void TestWorkspace::initTestCase()
{
    // Addresses are built from the configured hosts on first use.
    qputenv("TRV_API_HOST", "api.example.test:8443");
    // The collaboration host forms the share-link addresses below, while the API host with its
    // port forms the workspace logo addresses.
    qputenv("TRV_COLLABORATION_HOST", "collab.example.test");
}

void TestWorkspace::creationReplyReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("encrypt");
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<qint64>("viewTimes");

    // The link starts as token "old", url "old".
    QTest::newRow("no sharing leaves the link") << QByteArray(R"({"token":"t"})") << "old" << "old" << false << true
                                                << true << qint64(0);
    // A sharing value that is not an object is treated like a missing one, so the link keeps "old"
    // and both default privileges.
    QTest::newRow("sharing that is no object")
        << QByteArray(R"({"sharing":"t"})") << "old" << "old" << false << true << true << qint64(0);
    // The password makes the link encrypted, and the privilege list grants download only, clearing
    // transfer. viewCount 4.7 truncates to 4. The address is the collaboration host, then
    // "/document/token/", then the token.
    QTest::newRow("full link")
        << QByteArray(R"({"sharing":{"token":"abc","title":"T","password":"pw","privilege":["download"],
                         "viewCount":4.7,"downloadCount":2,"transferCount":1,"createTime":10,"expireTime":20,
                         "creatorId":"u","creatorName":"Ann"}})")
        << "abc" << "https://collab.example.test/document/token/abc" << true << true << false << qint64(4);
    // An empty array clears both privilege bits, unlike a missing or non-array privilege value.
    QTest::newRow("empty privilege array clears both bits")
        << QByteArray(R"({"sharing":{"token":"t","privilege":[]}})") << "t"
        << "https://collab.example.test/document/token/t" << false << false << false << qint64(0);
    QTest::newRow("privilege that is no array keeps both bits")
        << QByteArray(R"({"sharing":{"token":"t","privilege":"download"}})") << "t"
        << "https://collab.example.test/document/token/t" << false << true << true << qint64(0);
    // Only known words count: "transfer" sets its bit, while "view" and the number 1 are skipped.
    // Download is off because it is not listed.
    QTest::newRow("transfer only, unknown words ignored")
        << QByteArray(R"({"sharing":{"token":"t","privilege":["transfer","view",1]}})") << "t"
        << "https://collab.example.test/document/token/t" << false << false << true << qint64(0);
    // The token is encoded as a single path segment, so "/" becomes %2F, "?" becomes %3F and a
    // space becomes %20, while getToken returns it unencoded.
    QTest::newRow("token is percent-encoded in the address")
        << QByteArray(R"({"sharing":{"token":"a/b?c d"}})") << "a/b?c d"
        << "https://collab.example.test/document/token/a%2Fb%3Fc%20d" << false << true << true << qint64(0);
    // Mismatched types read as empty: the string "4" gives 0 views, and the numeric password
    // leaves the link unencrypted.
    QTest::newRow("numbers given as strings read 0")
        << QByteArray(R"({"sharing":{"token":"t","viewCount":"4","password":5}})") << "t"
        << "https://collab.example.test/document/token/t" << false << true << true << qint64(0);
}

void TestWorkspace::creationReplyReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, token);
    QFETCH(QString, url);
    QFETCH(bool, encrypt);
    QFETCH(bool, download);
    QFETCH(bool, transfer);
    QFETCH(qint64, viewTimes);

    // Presetting token and url is what lets the rows tell a reply that leaves the link untouched
    // from one that rewrites it.
    MFileShareLink link;
    link.setToken(QStringLiteral("old"));
    link.setUrl(QStringLiteral("old"));
    // This overload reads the creation reply into an existing link rather than returning a new
    // one.
    MFileShareLink::fromJson(jsonObject(json), link);
    QCOMPARE(link.getToken(), token);
    QCOMPARE(link.getUrl(), url);
    QCOMPARE(link.getEncrypt(), encrypt);
    QCOMPARE(link.hasPrivilege(MFileShareLink::PrivilegeDownload), download);
    QCOMPARE(link.hasPrivilege(MFileShareLink::PrivilegeTransfer), transfer);
    QCOMPARE(link.getViewTimes(), viewTimes);
}

void TestWorkspace::shareListReader_data()
{
    QTest::addColumn<QString>("privileges");
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("transfer");
    QTest::newRow("both, separated") << "download,transfer" << true << true;
    // Both words are found as substrings anywhere in the text, so run-together or padded words
    // still grant their privileges.
    QTest::newRow("both, run together") << "transferdownload" << true << true;
    QTest::newRow("download only") << "xdownloadx" << true << false;
    QTest::newRow("neither") << "view" << false << false;
    // Matching is case-sensitive, so capitalised words grant nothing.
    QTest::newRow("case matters") << "Download TRANSFER" << false << false;
}

void TestWorkspace::shareListReader()
{
    QFETCH(QString, privileges);
    QFETCH(bool, download);
    QFETCH(bool, transfer);

    // The share-list format uses other keys than the creation reply. publicToken, name, endDate
    // and accessToken feed token, title, expiry and password, and the "token" and "title" keys
    // here are ignored, as the expected "pt" and "Shared" show.
    QJsonObject object = jsonObject(R"({"publicToken":"pt","name":"Shared","endDate":99.5,"accessToken":"secret",
        "createTime":7,"viewCount":3,"downloadCount":2,"transferCount":1,
        "creator":{"id":"u1","accountName":"acc","memberRole":2},"token":"ignored","title":"ignored"})");
    // The privilege string is added per row on top of the fixed object.
    object.insert(QStringLiteral("accessPrivilegeStr"), privileges);
    MFileShareLink link;
    MFileShareLink::fromJsonForQueryShareList(object, link);
    QCOMPARE(link.hasPrivilege(MFileShareLink::PrivilegeDownload), download);
    QCOMPARE(link.hasPrivilege(MFileShareLink::PrivilegeTransfer), transfer);
    QCOMPARE(link.getToken(), QStringLiteral("pt"));
    QCOMPARE(link.getUrl(), QStringLiteral("https://collab.example.test/document/token/pt"));
    QCOMPARE(link.getTitle(), QStringLiteral("Shared"));
    // endDate 99.5 truncates to 99.
    QCOMPARE(link.getExpireTime(), qint64(99));
    QCOMPARE(link.getPassword(), QStringLiteral("secret"));
    // An accessToken in the reply marks the link as encrypted.
    QVERIFY(link.getEncrypt());
    QCOMPARE(link.getCreateTime(), qint64(7));
    QCOMPARE(link.getViewTimes(), qint64(3));
    QCOMPARE(link.getDownloadTimes(), qint64(2));
    QCOMPARE(link.getTransferTimes(), qint64(1));
    // Creator fields come from the nested creator object, memberRole included.
    QCOMPARE(link.getCreator().getId(), QStringLiteral("u1"));
    QCOMPARE(link.getCreator().getAccountName(), QStringLiteral("acc"));
    QCOMPARE(int(link.getCreator().getMemberRole()), 2);
}

void TestWorkspace::shareListArrayAppendsObjectsOnly()
{
    // The array reader appends to the list, so the preset "kept" link must stay first.
    QList<LinkPtr> links{makeLink(QStringLiteral("kept"), QString())};
    // The non-object entries 1 and null are skipped. An entry whose creator is not an object is
    // still read, which gives three links in all.
    MFileShareLink::fromJson(jsonArray(R"([{"publicToken":"a"}, 1, null, {"publicToken":"b","creator":3}])"), links);
    QCOMPARE(links.size(), 3);
    QCOMPARE(links.at(0)->getToken(), QStringLiteral("kept"));
    QCOMPARE(links.at(1)->getToken(), QStringLiteral("a"));
    QCOMPARE(links.at(2)->getToken(), QStringLiteral("b"));
    // Without accessToken or accessPrivilegeStr this entry is unencrypted and lacks download. A
    // default-built link, by contrast, has both privileges.
    QVERIFY(!links.at(1)->getEncrypt());
    QVERIFY(!links.at(1)->hasPrivilege(MFileShareLink::PrivilegeDownload));
}

void TestWorkspace::linkExpiry_data()
{
    QTest::addColumn<qint64>("expireTime");
    QTest::addColumn<bool>("expired");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An expiry of zero or below means the link never expires.
    QTest::newRow("zero never expires") << qint64(0) << false;
    QTest::newRow("negative never expires") << qint64(-5) << false;
    QTest::newRow("passed") << now - hourMs << true;
    QTest::newRow("ahead") << now + hourMs << false;
}

void TestWorkspace::linkExpiry()
{
    QFETCH(qint64, expireTime);
    QFETCH(bool, expired);
    MFileShareLink link;
    link.setTitle(QStringLiteral("Plans"));
    link.setExpireTime(expireTime);
    QCOMPARE(link.isExpired(), expired);
    // The suffix in the expected string is appended only when isExpired is true; otherwise the
    // title is returned exactly as set.
    QCOMPARE(link.getTitleWithExpireStatus(),
             expired ? QStringLiteral("Plans （已失效）") : QStringLiteral("Plans"));
}

void TestWorkspace::linkPrivilegesAndCopy()
{
    MFileShareLink link;
    // A default link grants both download and transfer.
    QVERIFY(link.hasPrivilege(MFileShareLink::PrivilegeDownload));
    QVERIFY(link.hasPrivilege(MFileShareLink::PrivilegeTransfer));
    // Privileges are independent bits, so removing download keeps transfer.
    link.removePrivilege(MFileShareLink::PrivilegeDownload);
    QVERIFY(!link.hasPrivilege(MFileShareLink::PrivilegeDownload));
    QVERIFY(link.hasPrivilege(MFileShareLink::PrivilegeTransfer));
    link.addPrivilege(MFileShareLink::PrivilegeDownload);
    link.removePrivilege(MFileShareLink::PrivilegeTransfer);
    link.setFileIds({QStringLiteral("f1"), QStringLiteral("f2")});
    link.setPassword(QStringLiteral("pw"));

    MFileShareLink copy;
    // Assignment carries the privilege bits and the file id list; the copy constructor below
    // carries the password.
    copy = link;
    QVERIFY(copy.hasPrivilege(MFileShareLink::PrivilegeDownload));
    QVERIFY(!copy.hasPrivilege(MFileShareLink::PrivilegeTransfer));
    QCOMPARE(copy.getFileIds(), (QStringList{"f1", "f2"}));
    QCOMPARE(MFileShareLink(link).getPassword(), QStringLiteral("pw"));
}

void TestWorkspace::weakLinkMetaType()
{
    // The weak link type is registered under its full namespaced name, and that id matches
    // qMetaTypeId, so a QVariant can carry it.
    const int id = QMetaType::type("Brevik::Pav::TRVModel::MWeakFileShareLink");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<MWeakFileShareLink>());
    const LinkPtr link = makeLink(QStringLiteral("t"), QString());
    const QVariant carried = QVariant::fromValue(MWeakFileShareLink(link));
    QCOMPARE(carried.userType(), id);
    // The weak reference taken out of the variant still resolves to the same link, because link
    // keeps the object alive.
    QCOMPARE(carried.value<MWeakFileShareLink>().toStrongRef(), link);
}

void TestWorkspace::viewcodeReader()
{
    const MDocumentViewcode code =
        MDocumentViewcode::fromJson(jsonObject(R"({"fileId":"f","viewcode":"123456","viewURL":"https://v/x"})"));
    QCOMPARE(code.getFileId(), QStringLiteral("f"));
    QCOMPARE(code.getViewcode(), QStringLiteral("123456"));
    QCOMPARE(code.getViewURL(), QStringLiteral("https://v/x"));
    MDocumentViewcode again = code;
    // Reading into an existing code resets fields the reply lacks or gives with the wrong type.
    // The numeric viewcode and the missing fileId and viewURL all end up empty instead of keeping
    // the copied values.
    MDocumentViewcode::fromJson(jsonObject(R"({"viewcode":123456})"), again);
    QVERIFY(again.getFileId().isEmpty());
    QVERIFY(again.getViewcode().isEmpty());
    QVERIFY(again.getViewURL().isEmpty());
}

void TestWorkspace::workspaceReader()
{
    // Pins the format string exactly, leading space included, with %1 where the workspace id goes.
    QCOMPARE(MWorkspace::URL_FORMAT_WORKSPACE_QUERY_BY_ID(),
             QStringLiteral(" https://api.example.test:8443/v3/ws/%1/logo"));
    // permanent true makes this the default workspace. status 2.9 and createTime 1234.5 truncate
    // to 2 and 1234. The creator fields and member values fill the creator.
    const MWorkspace workspace = MWorkspace::fromJson(jsonObject(
        R"({"id":"ws1","name":"Project","description":"D","permanent":true,"status":2.9,"createTime":1234.5,
            "creatorId":"u1","creatorName":"Ann","memberRole":1,"memberStatus":3})"));
    QCOMPARE(workspace.getId(), QStringLiteral("ws1"));
    QCOMPARE(workspace.getName(), QStringLiteral("Project"));
    QCOMPARE(workspace.getDescription(), QStringLiteral("D"));
    QVERIFY(workspace.isDefaultWorkspace());
    QCOMPARE(int(workspace.getStatus()), 2);
    QCOMPARE(workspace.getCreateTime(), qint64(1234));
    QCOMPARE(workspace.getCreator().getId(), QStringLiteral("u1"));
    QCOMPARE(workspace.getCreator().getAccountName(), QStringLiteral("Ann"));
    QCOMPARE(int(workspace.getCreator().getMemberRole()), 1);
    QCOMPARE(int(workspace.getCreator().getMemberStatus()), 3);
    // The logo address is built from the API host and the id, since the reply carries no logo
    // field.
    QCOMPARE(workspace.getLogoUrl(), QStringLiteral("https://api.example.test:8443/v3/ws/ws1/logo"));
    // The reader sets neither a quota nor a root folder, so both stay null.
    QVERIFY(!workspace.getQuota());
    QVERIFY(!workspace.getRootFolder());

    // An id is one path segment of the logo address.
    const MWorkspace odd = MWorkspace::fromJson(jsonObject(R"({"id":"a/../b c"})"));
    // "/" becomes %2F and the space becomes %20, so the whole id stays inside one segment.
    QCOMPARE(odd.getLogoUrl(), QStringLiteral("https://api.example.test:8443/v3/ws/a%2F..%2Fb%20c/logo"));
    // With no creatorId in the reply, the creator id reads back as the workspace id, unencoded.
    QCOMPARE(odd.getCreator().getId(), QStringLiteral("a/../b c"));

    MWorkspace trimmed;
    // setLogoUrl trims whitespace at both ends, the tab included.
    trimmed.setLogoUrl(QStringLiteral("  https://x/logo \t"));
    QCOMPARE(trimmed.getLogoUrl(), QStringLiteral("https://x/logo"));
}

void TestWorkspace::workspaceReaderWrongTypes()
{
    MWorkspace workspace;
    // Logo data is set first to show that the reader leaves it alone.
    workspace.setLogoData(QByteArray("png"));
    // Every value has the wrong JSON type, and strings such as "3" or "true" are not converted.
    // Each field therefore reads empty, false or 0.
    MWorkspace::fromJson(
        jsonObject(R"({"id":5,"name":[],"permanent":"true","status":"3","createTime":"99","description":{}})"),
        workspace);
    QVERIFY(workspace.getId().isEmpty());
    QVERIFY(workspace.getName().isEmpty());
    QVERIFY(workspace.getDescription().isEmpty());
    QVERIFY(!workspace.isDefaultWorkspace());
    QCOMPARE(int(workspace.getStatus()), 0);
    QCOMPARE(workspace.getCreateTime(), qint64(0));
    // An empty id gives an empty segment, hence the double slash.
    QCOMPARE(workspace.getLogoUrl(), QStringLiteral("https://api.example.test:8443/v3/ws//logo"));
    QCOMPARE(workspace.getLogoData(), QByteArray("png"));

    MWorkspace::fromJson(jsonObject(R"({"status":300})"), workspace);
    // 300 reads back as 44, which is 300 − 256, the low eight bits of 300.
    QCOMPARE(int(workspace.getStatus()), 44);
}

void TestWorkspace::workspaceListReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isArray");
    QTest::addColumn<QStringList>("ids");
    // The object form reads only a "data" array; an empty, non-array or missing one leaves the
    // list as it was.
    QTest::newRow("empty data") << QByteArray(R"({"data":[]})") << false << QStringList{"kept"};
    QTest::newRow("data is an object") << QByteArray(R"({"data":{"id":"x"}})") << false << QStringList{"kept"};
    QTest::newRow("no data") << QByteArray(R"({"items":[{"id":"x"}]})") << false << QStringList{"kept"};
    QTest::newRow("empty reply") << QByteArray(R"({})") << false << QStringList{"kept"};
    // Non-object entries are skipped, and the objects are appended in reply order after the preset
    // one.
    QTest::newRow("objects appended, others skipped")
        << QByteArray(R"({"data":[{"id":"a"}, 3, "b", null, {"id":"c"}]})") << false
        << QStringList{"kept", "a", "c"};
    // The bare-array form follows the same rule, so the nested empty array is skipped.
    QTest::newRow("array form") << QByteArray(R"([{"id":"a"}, [], {"id":"b"}])") << true
                                << QStringList{"kept", "a", "b"};
}

void TestWorkspace::workspaceListReader()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isArray);
    QFETCH(QStringList, ids);

    OwnedWorkspaces owned;
    // The preset workspace shows that reading appends instead of replacing.
    owned.list.append(new MWorkspace);
    owned.list.first()->setId(QStringLiteral("kept"));
    // Both overloads append new heap objects, which OwnedWorkspaces frees when the slot ends.
    if (isArray)
        MWorkspace::fromJson(jsonArray(json), owned.list);
    else
        MWorkspace::fromJson(jsonObject(json), owned.list);
    QStringList read;
    for (const MWorkspace* workspace : owned.list)
        read.append(workspace->getId());
    QCOMPARE(read, ids);
}

void TestWorkspace::quotaReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("storageQuota");
    QTest::addColumn<qint64>("storageUsed");
    QTest::addColumn<qint64>("memberQuota");
    QTest::addColumn<qint64>("memberCount");
    QTest::addColumn<qint64>("expiredTime");

    // The quota starts with 1, 2, 3, 4 and expiry 5.
    QTest::newRow("full reply")
        << QByteArray(R"({"code":0,"data":{"expiredTimeStr":"1700000000000","quota":[
                        {"key":"storage","quota":"10737418240","usage":"1024.9"},
                        {"key":"member","quota":"50","usage":"7"},{"key":"other","quota":"9","usage":"9"}]}})")
        << qint64(10737418240) << qint64(1024) << qint64(50) << qint64(7) << qint64(1700000000000);
    // A quota array with a single entry leaves all four counts at their preset values, though the
    // expiry is still read.
    QTest::newRow("one entry alone is ignored")
        << QByteArray(R"({"data":{"expiredTimeStr":"8","quota":[{"key":"storage","quota":"10","usage":"1"}]}})")
        << qint64(1) << qint64(2) << qint64(3) << qint64(4) << qint64(8);
    // The values must be strings: plain numbers read 0, the expiry included.
    QTest::newRow("numbers instead of strings read 0")
        << QByteArray(R"({"data":{"expiredTimeStr":9,"quota":[{"key":"storage","quota":10,"usage":1},
                        {"key":"member","quota":5,"usage":2}]}})")
        << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    // Text that is no number reads 0. The storage entry is still applied, while the non-object 7
    // leaves the member counts at their presets.
    QTest::newRow("text that is no number reads 0")
        << QByteArray(R"({"data":{"expiredTimeStr":"soon","quota":[{"key":"storage","quota":"lots","usage":"1"},
                        7]}})")
        << qint64(0) << qint64(1) << qint64(3) << qint64(4) << qint64(0);
    // Without a data object nothing changes, the expiry included.
    QTest::newRow("empty reply") << QByteArray(R"({})") << qint64(1) << qint64(2) << qint64(3) << qint64(4)
                                 << qint64(5);
    QTest::newRow("no data") << QByteArray(R"({"code":1,"message":"no"})") << qint64(1) << qint64(2) << qint64(3)
                             << qint64(4) << qint64(5);
    // The expiry is read even when quota is not an array, while the counts stay as they were.
    QTest::newRow("quota that is no array") << QByteArray(R"({"data":{"expiredTimeStr":"6","quota":{}}})")
                                            << qint64(1) << qint64(2) << qint64(3) << qint64(4) << qint64(6);
}

void TestWorkspace::quotaReader()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, storageQuota);
    QFETCH(qint64, storageUsed);
    QFETCH(qint64, memberQuota);
    QFETCH(qint64, memberCount);
    QFETCH(qint64, expiredTime);

    MWorkspaceQuota quota;
    quota.setStorageQuota(1);
    quota.setStorageUsed(2);
    quota.setMemberQuota(3);
    quota.setCurrentMemberCount(4);
    quota.setExpiredTime(5);
    // The overload reads into the existing quota, so any field the reply does not set keeps its
    // preset.
    MWorkspaceQuota::fromJson(jsonObject(json), quota);
    QCOMPARE(quota.getStorageQuota(), storageQuota);
    QCOMPARE(quota.getStorageUsed(), storageUsed);
    QCOMPARE(quota.getMemberQuota(), memberQuota);
    QCOMPARE(quota.getCurrentMemberCount(), memberCount);
    QCOMPARE(quota.getExpiredTime(), expiredTime);
}

void TestWorkspace::quotaExpiry_data()
{
    QTest::addColumn<qint64>("expiredTime");
    QTest::addColumn<bool>("expired");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The same rule as for links: an expiry of zero or below never expires.
    QTest::newRow("no end date") << qint64(0) << false;
    QTest::newRow("negative end date") << qint64(-1) << false;
    QTest::newRow("passed") << now - hourMs << true;
    QTest::newRow("ahead") << now + hourMs << false;
}

void TestWorkspace::quotaExpiry()
{
    QFETCH(qint64, expiredTime);
    QFETCH(bool, expired);
    MWorkspaceQuota quota;
    quota.setExpiredTime(expiredTime);
    QCOMPARE(quota.isExpiredTime(), expired);
    // A copy keeps the expiry and gives the same answer.
    QCOMPARE(MWorkspaceQuota(quota).isExpiredTime(), expired);
    // A reply without an expiry gives a quota that never expires.
    QVERIFY(!MWorkspaceQuota::fromJson(jsonObject(R"({"data":{"quota":[]}})")).isExpiredTime());
}

void TestWorkspace::typeOfWorkspace_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("personal");
    QTest::addColumn<bool>("enterprise");
    QTest::addColumn<bool>("project");
    // A missing type reads as personal.
    QTest::newRow("no type") << R"({"id":"w"})" << true << false << false;
    QTest::newRow("personal") << R"({"id":"w","type":0})" << true << false << false;
    QTest::newRow("enterprise") << R"({"id":"w","type":1})" << false << true << false;
    QTest::newRow("project") << R"({"id":"w","type":2})" << false << false << true;
    // 66 is 64 + 2; with the 64 bit set, the remaining 2 still reads as project.
    QTest::newRow("project with flag") << R"({"id":"w","type":66})" << false << false << true;
    // 3 matches none of the three kinds, so all three checks are false.
    QTest::newRow("unknown kind") << R"({"id":"w","type":3})" << false << false << false;
    // The string "2" is not a number and reads like a missing type, which means personal.
    QTest::newRow("text is no number") << R"({"id":"w","type":"2"})" << true << false << false;
}

void TestWorkspace::typeOfWorkspace()
{
    QFETCH(QString, json);
    const MWorkspace workspace = MWorkspace::fromJson(jsonObject(json.toUtf8().constData()));
    // QTEST compares the value with the column of that name in the current row.
    QTEST(workspace.isPersonal(), "personal");
    QTEST(workspace.isEnterprise(), "enterprise");
    QTEST(workspace.isProject(), "project");
    // A copy keeps the kind.
    QCOMPARE(MWorkspace(workspace).isProject(), workspace.isProject());
}

void TestWorkspace::copyInformation()
{
    // known carries a quota, root folder, favorite, share link and logo data that copying
    // information from fresh must not replace.
    MWorkspace known = MWorkspace::fromJson(jsonObject(R"({"id":"w","name":"Old"})"));
    auto* quota = new MWorkspaceQuota;
    known.setQuota(quota);
    const QSharedPointer<MFile> root(new MFile);
    known.setRootFolder(root);
    known.setFavoriteFiles({QSharedPointer<MFile>(new MFile)});
    known.addShareLink(makeLink(QStringLiteral("t"), QString()));
    known.setLogoData(QByteArray("logo"));

    MWorkspace fresh = MWorkspace::fromJson(jsonObject(R"({"id":"w","name":"New","permanent":true,"status":1,
                                                          "description":"D","creatorId":"u"})"));
    fresh.setQuota(new MWorkspaceQuota);
    fresh.setRootFolder(QSharedPointer<MFile>(new MFile));

    MWorkspace other = MWorkspace::fromJson(jsonObject(R"({"id":"x","name":"Other"})"));
    // Information from a workspace with a different id is ignored, so the name stays "Old".
    known.copyInformation(other);
    QCOMPARE(known.getName(), QStringLiteral("Old"));

    // With the same id, name, description, permanent flag, status and creator come over from
    // fresh. known keeps its own quota object, root folder, favorites, share links and logo data,
    // although fresh has its own quota and root.
    known.copyInformation(fresh);
    QCOMPARE(known.getName(), QStringLiteral("New"));
    QCOMPARE(known.getDescription(), QStringLiteral("D"));
    QVERIFY(known.isDefaultWorkspace());
    QCOMPARE(int(known.getStatus()), 1);
    QCOMPARE(known.getCreator().getId(), QStringLiteral("u"));
    QCOMPARE(known.getQuota(), quota);
    QCOMPARE(known.getRootFolder(), root);
    QCOMPARE(qAsConst(known).getFavoriteFiles().size(), 1);
    QCOMPARE(known.getShareLinks().size(), 1);
    QCOMPARE(known.getLogoData(), QByteArray("logo"));
}

void TestWorkspace::copyOwnsItsQuota()
{
    auto original = std::make_unique<MWorkspace>();
    original->setId(QStringLiteral("w"));
    auto* quota = new MWorkspaceQuota;
    quota->setStorageQuota(42);
    original->setQuota(quota);
    // Setting the same quota a second time leaves it readable, so a repeated set does not free the
    // object being kept.
    original->setQuota(quota);
    QCOMPARE(original->getQuota()->getStorageQuota(), qint64(42));

    const QSharedPointer<MFile> root(new MFile);
    original->setRootFolder(root);
    MWorkspace copy(*original);
    MWorkspace assigned;
    assigned.setQuota(new MWorkspaceQuota);
    // assigned held a quota of its own before this assignment, which replaces it with the
    // original's quota values.
    assigned = *original;
    // Destroying the original before the checks shows the copies do not depend on it.
    original.reset();

    for (const MWorkspace* workspace : {&copy, &assigned}) {
        QVERIFY(workspace->getQuota());
        QCOMPARE(workspace->getQuota()->getStorageQuota(), qint64(42));
        // The root folder is the same shared object in every copy, while the quota values are
        // repeated in separate objects.
        QCOMPARE(workspace->getRootFolder(), root);
        QCOMPARE(workspace->getId(), QStringLiteral("w"));
    }
    // Each copy holds its own quota object.
    QVERIFY(copy.getQuota() != assigned.getQuota());
    // Setting null clears the quota.
    assigned.setQuota(nullptr);
    QVERIFY(!assigned.getQuota());
}

void TestWorkspace::shareLinkUpkeep()
{
    MWorkspace workspace;
    const LinkPtr a = makeLink(QStringLiteral("a"), QStringLiteral("A"));
    const LinkPtr b = makeLink(QStringLiteral("b"), QStringLiteral("B"));
    workspace.addShareLink(a);
    workspace.addShareLink(b);
    // A null link is not added, so the count stays 2.
    workspace.addShareLink(LinkPtr());
    QCOMPARE(workspace.getShareLinks().size(), 2);

    const LinkPtr newA = makeLink(QStringLiteral("a"), QStringLiteral("A2"));
    // A link whose token matches an existing one replaces it in place, so it takes position 0 and
    // the count stays 2.
    workspace.addShareLink(newA);
    QCOMPARE(workspace.getShareLinks().size(), 2);
    QCOMPARE(workspace.getShareLinks().at(0), newA);

    // Only the very objects go; an expired reference and a look-alike change nothing.
    MWeakFileShareLink expired;
    {
        // The shared pointer is a temporary that is released at the end of this statement, so
        // expired no longer points to any object.
        expired = makeLink(QStringLiteral("b"), QString());
    }
    workspace.setShareLinks({newA, b, newA, makeLink(QStringLiteral("b"), QString())});
    // The list is newA, b, newA, then a second link with token "b". Both newA entries go, while a
    // (no longer listed) and the expired reference match nothing. That leaves b followed by its
    // look-alike.
    workspace.removeShareLinks({expired, a, newA});
    QCOMPARE(workspace.getShareLinks().size(), 2);
    QCOMPARE(workspace.getShareLinks().at(0), b);
}

void TestWorkspace::favoriteUpkeep()
{
    MWorkspace workspace;
    const QSharedPointer<MFile> f1(new MFile);
    const QSharedPointer<MFile> f2(new MFile);
    workspace.setFavoriteFiles({f1, f2, f1});
    // Every occurrence of f1 goes, including the duplicate, and the null weak file is ignored.
    workspace.removeFavoriteFiles({MWeakFile(f1), MWeakFile()});
    // qAsConst selects the const getter, which returns the list itself.
    QCOMPARE(qAsConst(workspace).getFavoriteFiles(), QList<QSharedPointer<MFile>>{f2});
    // The non-const getter returns a pointer to the stored list, so appending through it changes
    // the workspace.
    workspace.getFavoriteFiles()->append(f1);
    QCOMPARE(qAsConst(workspace).getFavoriteFiles().size(), 2);
}

TRV_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
