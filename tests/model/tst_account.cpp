/*
 * Qt Test cases for the account readers MUserBrief, MUser and MToken. Each _data slot lists JSON
 * text with the fields it should yield. The matching test slot seeds a model object with
 * non-default values, runs the in-place fromJson reader and compares the result, so a field the
 * reader leaves alone shows up as the seeded value. JSON text goes through jsonObject, which stops
 * the run on malformed text instead of yielding an empty object.
 */
#include "JsonText.h"
#include "MToken.h"
#include "MUser.h"
#include "MUserBrief.h"
#include "TestMain.h"

using namespace Brevik::Pav::TRVModel;

// Each private slot runs as one test; a slot named X_data feeds rows to slot X, which reads them
// with QFETCH by column name.
class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    void userBriefReader_data();
    void userBriefReader();
    void userReader_data();
    void userReader();
    void userReaderOverwritesAllButAvatar();
    void tokenReader_data();
    void tokenReader();
    void tokenConstruction();
};

// The column names and types must match the QFETCH calls in userBriefReader. In every row, id and
// accountName are cleared when no key supplies them, while role and status keep the seeded 9
// unless their key is present.
void TestAccount::userBriefReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("status");

    // The user starts as id "old", name "old", role 9, status 9.
    QTest::newRow("creatorId wins over id") << QByteArray(R"({"creatorId":"c","id":"i"})") << "c" << "" << 9 << 9;
    // With no creatorId, the reader falls back to id.
    QTest::newRow("id when no creatorId") << QByteArray(R"({"id":"i"})") << "i" << "" << 9 << 9;
    QTest::newRow("no key clears id") << QByteArray(R"({})") << "" << "" << 9 << 9;
    QTest::newRow("displayName first")
        << QByteArray(R"({"displayName":"d","creatorName":"c","accountName":"a"})") << "" << "d" << 9 << 9;
    QTest::newRow("creatorName before accountName")
        << QByteArray(R"({"creatorName":"c","accountName":"a"})") << "" << "c" << 9 << 9;
    QTest::newRow("accountName last") << QByteArray(R"({"accountName":"a"})") << "" << "a" << 9 << 9;
    // creatorId 5 is present but not a string, so id reads empty even though "id" holds "i".
    // Likewise, displayName null blocks the fallback to accountName "a".
    QTest::newRow("present key of wrong type does not fall back")
        << QByteArray(R"({"creatorId":5,"id":"i","displayName":null,"accountName":"a"})") << "" << "" << 9 << 9;
    // The fraction is dropped toward zero: 3.9 becomes 3 and -1.5 becomes -1.
    QTest::newRow("role and status truncated")
        << QByteArray(R"({"memberRole":3.9,"memberStatus":-1.5})") << "" << "" << 3 << -1;
    // 300 is 256 + 44, so only the low 8 bits survive as 44. 255 read as a signed 8-bit value is
    // -1.
    QTest::newRow("role kept in 8 bits") << QByteArray(R"({"memberRole":300,"memberStatus":255})") << "" << "" << 44
                                         << -1;
    // A numeric string is not parsed; a present key of the wrong type reads 0 instead of keeping
    // the seeded 9.
    QTest::newRow("numbers given as strings read 0")
        << QByteArray(R"({"memberRole":"3","memberStatus":"2"})") << "" << "" << 0 << 0;
    // The expected -1 and 0 equal the low byte of the largest and the smallest qint64 read as
    // signed 8 bits.
    QTest::newRow("huge number does not overflow")
        << QByteArray(R"({"memberRole":1e300,"memberStatus":-1e300})") << "" << "" << -1 << 0;
}

// Checks one row against both the in-place reader and the value-returning reader.
void TestAccount::userBriefReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, accountName);
    QFETCH(int, role);
    QFETCH(int, status);

    // The "old" and 9 seeds make any field the reader leaves unchanged visible in the comparisons
    // below.
    MUserBrief user;
    user.setId(QStringLiteral("old"));
    user.setAccountName(QStringLiteral("old"));
    user.setMemberRole(9);
    user.setMemberStatus(9);
    MUserBrief::fromJson(jsonObject(json), user);
    QCOMPARE(user.getId(), id);
    QCOMPARE(user.getAccountName(), accountName);
    QCOMPARE(int(user.getMemberRole()), role);
    QCOMPARE(int(user.getMemberStatus()), status);

    // The value-returning reader starts from a default user.
    const MUserBrief fresh = MUserBrief::fromJson(jsonObject(json));
    QCOMPARE(fresh.getId(), id);
    QCOMPARE(fresh.getAccountName(), accountName);
    // A row expecting 9 means the reader left the role alone, so a default-constructed user shows
    // its own role, 0, instead.
    QCOMPARE(int(fresh.getMemberRole()), role == 9 ? 0 : role);
}

// avatarPath may be one string or an array; only string entries of an array are kept. Any other
// type, or a missing key, gives an empty list.
void TestAccount::userReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("avatarPaths");
    QTest::newRow("single string") << QByteArray(R"({"avatarPath":"a.png"})") << QStringList{"a.png"};
    QTest::newRow("array of a string and a number")
        << QByteArray(R"({"avatarPath":["a.png",3]})") << QStringList{"a.png"};
    QTest::newRow("array of strings") << QByteArray(R"({"avatarPath":["a","b"]})") << QStringList{"a", "b"};
    QTest::newRow("number") << QByteArray(R"({"avatarPath":3})") << QStringList{};
    QTest::newRow("missing") << QByteArray(R"({})") << QStringList{};
}

void TestAccount::userReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, avatarPaths);
    MUser user;
    // The stale entry proves the reader replaces the list even when the reply has no avatarPath.
    user.setAvatarPaths({QStringLiteral("stale")});
    MUser::fromJson(jsonObject(json), user);
    QCOMPARE(user.getAvatarPaths(), avatarPaths);
}

void TestAccount::userReaderOverwritesAllButAvatar()
{
    // MUser takes its id from strId; the "id" key is present only to show that it is not read.
    const MUser full = MUser::fromJson(jsonObject(
        R"({"strId":"u1","fullname":"Full","username":"user","displayName":"Disp","email":"e@x","mobile":"1",
            "gender":"f","birthday":"2000","verified":true,"globalId":"g","enterpriseUser":true,"id":"ignored"})"));
    QCOMPARE(full.getId(), QStringLiteral("u1"));
    QCOMPARE(full.getFullName(), QStringLiteral("Full"));
    QCOMPARE(full.getUserName(), QStringLiteral("user"));
    QCOMPARE(full.getDisplayName(), QStringLiteral("Disp"));
    QCOMPARE(full.getEmail(), QStringLiteral("e@x"));
    QCOMPARE(full.getMobile(), QStringLiteral("1"));
    QCOMPARE(full.getGender(), QStringLiteral("f"));
    QCOMPARE(full.getBirthday(), QStringLiteral("2000"));
    QVERIFY(full.getIsVerified());
    QCOMPARE(full.getGlobalId(), QStringLiteral("g"));
    QVERIFY(full.getIsEnterpriseUser());

    // The copy keeps every field read above, so the second reply below must clear them.
    MUser user = full;
    user.setAvatarData32(QByteArray("png"));
    QVERIFY(user.hasAvatarData32());
    // Wrong types read as empty values; the avatar bytes are not the reply's business.
    MUser::fromJson(jsonObject(R"({"strId":7,"verified":"true","enterpriseUser":1})"), user);
    // fullname and email are absent from the second reply, yet they are cleared rather than kept.
    QVERIFY(user.getId().isEmpty());
    QVERIFY(user.getFullName().isEmpty());
    QVERIFY(user.getEmail().isEmpty());
    // The string "true" and the number 1 both read false: only a JSON boolean sets these flags.
    QVERIFY(!user.getIsVerified());
    QVERIFY(!user.getIsEnterpriseUser());
    QCOMPARE(user.getAvatarData32(), QByteArray("png"));
    // A default user has no avatar bytes, so hasAvatarData32 depends on the data that was set.
    QVERIFY(!MUser().hasAvatarData32());
}

// A missing or wrongly typed key clears the matching token rather than keeping the old one.
void TestAccount::tokenReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::newRow("both") << QByteArray(R"({"access_token":"a","refresh_token":"r"})") << "a" << "r";
    QTest::newRow("no refresh token clears it") << QByteArray(R"({"access_token":"a"})") << "a" << "";
    QTest::newRow("wrong types") << QByteArray(R"({"access_token":1,"refresh_token":[]})") << "" << "";
}

void TestAccount::tokenReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    // Seeded tokens show that the in-place reader overwrites both fields in every row.
    MToken token(QStringLiteral("oldA"), QStringLiteral("oldR"));
    MToken::fromJson(jsonObject(json), token);
    QCOMPARE(token.getAccessToken(), access);
    QCOMPARE(token.getRefreshToken(), refresh);
    // The value-returning reader must agree with the in-place one on the refresh token.
    QCOMPARE(MToken::fromJson(jsonObject(json)).getRefreshToken(), refresh);
}

// The copy must carry both tokens, and a default token starts with an empty access token.
void TestAccount::tokenConstruction()
{
    const MToken token(QStringLiteral("access"), QStringLiteral("refresh"));
    const MToken copy(token);
    QCOMPARE(copy.getAccessToken(), QStringLiteral("access"));
    QCOMPARE(copy.getRefreshToken(), QStringLiteral("refresh"));
    QVERIFY(MToken().getAccessToken().isEmpty());
}

TRV_TEST_MAIN(TestAccount)
#include "tst_account.moc"
