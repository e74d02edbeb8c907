// Request texts and the calls that end before any network traffic: refused plain
// downloads and refused arguments.

#include "RecordingHandler.h"
#include "RequestText.h"
#include "TRVAccount.h"
#include "TRVDocument.h"
#include "TRVVersion.h"
#include "TRVWorkspace.h"

#include "TestMain.h"

#include <QSignalSpy>
#include <functional>

using namespace Brevik::Pav;
using TRVCore::RequestText;

using Call = std::function<void(TRVInterface::INetworkReplyHandler*)>;
// Registers the maker type with Qt's meta-type system, which QTest::addColumn<Call> needs before
// the rows below can carry one maker each.
Q_DECLARE_METATYPE(Call)

class ServiceTextTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each _data function first to fill a table of rows, then runs the matching test
    // once per row, with QFETCH reading that row's columns.
    void percentEncoding_data();
    void percentEncoding();
    void jsonString_data();
    void jsonString();
    void rangeHeader_data();
    void rangeHeader();
    void plainDownloadRefusedUnlessHttps_data();
    void plainDownloadRefusedUnlessHttps();
    void refusedArgumentsLeaveHandlerAlone_data();
    void refusedArgumentsLeaveHandlerAlone();
};

// Two encoders are checked on the same input. Both escape every byte outside letters, digits and
// "-._~" as upper-case %XX, including a blank as %20 rather than '+', and '%' itself as %25, so
// "50% off" becomes "50%25%20off". Only the path form leaves '/' as it is.
void ServiceTextTest::percentEncoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("pathEncoded");

    QTest::newRow("unreserved kept") << "aZ09-._~" << "aZ09-._~" << "aZ09-._~";
    QTest::newRow("form delimiters") << "a+b&c=d" << "a%2Bb%26c%3Dd" << "a%2Bb%26c%3Dd";
    QTest::newRow("blank and percent") << "50% off" << "50%25%20off" << "50%25%20off";
    // The text is encoded as UTF-8 bytes before escaping: two characters of three bytes each give
    // six %XX triples.
    QTest::newRow("chinese as utf-8") << QString::fromUtf8("文件") << "%E6%96%87%E4%BB%B6" << "%E6%96%87%E4%BB%B6";
    // In "/a b/c?d#e" the path form keeps both slashes but still escapes '?' and '#' (%3F, %23),
    // so they cannot end the path early.
    QTest::newRow("slash only kept in paths") << "/a b/c?d#e" << "%2Fa%20b%2Fc%3Fd%23e" << "/a%20b/c%3Fd%23e";
    QTest::newRow("empty") << "" << "" << "";
}

void ServiceTextTest::percentEncoding()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QFETCH(QString, pathEncoded);
    QCOMPARE(RequestText::percentEncoded(value), encoded);
    QCOMPARE(RequestText::pathEncoded(value), pathEncoded);
}

// The rows expect a double-quoted text with '"' and '\' escaped by a backslash, newline and tab
// written as \n and \t, and non-ASCII characters left unescaped.
void ServiceTextTest::jsonString_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("json");

    QTest::newRow("plain") << "abc" << "\"abc\"";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
    QTest::newRow("control characters") << "a\nb\tc" << "\"a\\nb\\tc\"";
    QTest::newRow("non-ascii kept") << QString::fromUtf8("名") << QString::fromUtf8("\"名\"");
    QTest::newRow("empty") << "" << "\"\"";
}

void ServiceTextTest::jsonString()
{
    QFETCH(QString, value);
    QFETCH(QString, json);
    QCOMPARE(RequestText::jsonString(value), json);
    // Whatever the value, the text reads back as that value.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + RequestText::jsonString(value) + "]").toUtf8());
    QCOMPARE(doc.array().at(0).toString(), value);
}

// As the rows show, a negative start is raised to 0, and the end is only used when it is past the
// start. With no such end, a start of 0 gives no header at all, and a later start gives an open
// range. So (-5, 10) gives "bytes=0-10", while (100, 50) and (100, 100) both give "bytes=100-".
void ServiceTextTest::rangeHeader_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QByteArray>("range");

    QTest::newRow("whole file") << qint64(0) << qint64(0) << QByteArray();
    QTest::newRow("negative start, no end") << qint64(-5) << qint64(0) << QByteArray();
    QTest::newRow("resume") << qint64(100) << qint64(0) << QByteArray("bytes=100-");
    QTest::newRow("negative start, end") << qint64(-5) << qint64(10) << QByteArray("bytes=0-10");
    QTest::newRow("end before start") << qint64(100) << qint64(50) << QByteArray("bytes=100-");
    QTest::newRow("end equals start") << qint64(100) << qint64(100) << QByteArray("bytes=100-");
    QTest::newRow("first bytes") << qint64(0) << qint64(1) << QByteArray("bytes=0-1");
    // The end is past the 32-bit range, so it must stay 64-bit all the way into the text.
    QTest::newRow("window") << qint64(10) << qint64(4999999999) << QByteArray("bytes=10-4999999999");
}

void ServiceTextTest::rangeHeader()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QByteArray, range);
    QCOMPARE(RequestText::rangeHeader(start, end), range);
}

// Five addresses, none of them https (plain http, a local file, ftp, a relative path and an empty
// one), each crossed with four calls, give twenty rows. The empty address is tagged "empty" so its
// row names stay readable.
void ServiceTextTest::plainDownloadRefusedUnlessHttps_data()
{
    QTest::addColumn<Call>("call");

    const QStringList urls{QStringLiteral("http://127.0.0.1:1/avatar.png"), QStringLiteral("file:///etc/passwd"),
                           QStringLiteral("ftp://example.invalid/setup.exe"), QStringLiteral("/relative/path"),
                           QString()};
    for (const QString& url : urls) {
        const QByteArray tag = url.isEmpty() ? QByteArray("empty") : url.toUtf8();
        QTest::newRow(("avatar " + tag).constData())
            << Call([url](TRVInterface::INetworkReplyHandler* h) { TRVService::TRVAccount::GetUserAvatar("t", url, h); });
        QTest::newRow(("logo " + tag).constData()) << Call(
            [url](TRVInterface::INetworkReplyHandler* h) { TRVService::TRVWorkspace::GetWorkspaceLogo("t", "w", url, h); });
        QTest::newRow(("release " + tag).constData())
            << Call([url](TRVInterface::INetworkReplyHandler* h) { TRVService::TRVVersion::QueryLatestVersion(url, h); });
        QTest::newRow(("installer " + tag).constData())
            << Call([url](TRVInterface::INetworkReplyHandler* h) { TRVService::TRVVersion::DownloadFile(url, h); });
    }
}

// A refused download still looks like an ordinary reply to the caller: a reply object exists at
// once, but the handler hears nothing inside the call.
void ServiceTextTest::plainDownloadRefusedUnlessHttps()
{
    QFETCH(Call, call);
    RecordingHandler handler;
    call(&handler);
    // Reported later, as any reply, and exactly once.
    QCOMPARE(handler.finishedCount, 0);
    QVERIFY(handler.getNetworkReply());
    // Waits by spinning the event loop, since the refusal is reported through a queued event
    // rather than inside the call.
    QTRY_COMPARE_WITH_TIMEOUT(handler.finishedCount, 1, 60000);
    // The refusal carries ProtocolUnknownError, no HTTP status and no body, so a handler cannot
    // take it for a server answer.
    QCOMPARE(handler.errors, QList<QNetworkReply::NetworkError>{QNetworkReply::ProtocolUnknownError});
    QCOMPARE(handler.status, 0);
    QVERIFY(handler.body.isEmpty());
    // The pause gives any second queued report time to arrive, so the count check below shows the
    // refusal is reported only once.
    QTest::qWait(20);
    QCOMPARE(handler.finishedCount, 1);
}

// Each row leaves exactly one needed argument empty: a token, workspace, id, name, password, text,
// path, attribute map or file list. The other arguments are filled with short placeholders, so
// that one empty argument is the only reason for the refusal.
void ServiceTextTest::refusedArgumentsLeaveHandlerAlone_data()
{
    using namespace TRVService;
    QTest::addColumn<Call>("call");
    using H = TRVInterface::INetworkReplyHandler*;
    // A one-entry map, so that the "empty path" row is refused for its path alone and not for an
    // empty map.
    const QMap<QString, QString> attrs{{"k", "v"}};

    QTest::newRow("login, empty user") << Call([](H h) { TRVAccount::Login("", "p", h); });
    QTest::newRow("login, empty password") << Call([](H h) { TRVAccount::Login("u", "", h); });
    QTest::newRow("user info, empty token") << Call([](H h) { TRVAccount::GetUserInfo("", h); });
    QTest::newRow("login token, empty token") << Call([](H h) { TRVAccount::GetLoginToken("", h); });
    QTest::newRow("avatar, empty token") << Call([](H h) { TRVAccount::GetUserAvatar("", "https://x/a", h); });
    QTest::newRow("children, empty ws") << Call([](H h) { TRVDocument::GetChildFiles("t", "", "f", h, false); });
    QTest::newRow("meta by id, empty token") << Call([](H h) { TRVDocument::GetFileMetaById("", "w", "f", true, h); });
    QTest::newRow("meta by path, empty ws") << Call([](H h) { TRVDocument::GetFileMetaByPath("t", "", "/a", h); });
    QTest::newRow("path by id, empty token") << Call([](H h) { TRVDocument::GetFilePathById("", "f", h); });
    QTest::newRow("thumbnail, empty ws") << Call([](H h) { TRVDocument::GetFileThumbnailById("t", "", "f", h); });
    QTest::newRow("view code, empty id") << Call([](H h) { TRVDocument::GetViewCode("t", "w", "", h); });
    QTest::newRow("download, empty id") << Call([](H h) { TRVDocument::DownloadFile("t", "w", "", 0, 0, h); });
    QTest::newRow("upload, empty name")
        << Call([](H h) { TRVDocument::UploadFile("t", "w", "p", "", 1, 0, nullptr, h); });
    QTest::newRow("folder, empty token") << Call([](H h) { TRVDocument::CreateFolder("", "w", "p", "n", h); });
    QTest::newRow("rename, empty name") << Call([](H h) { TRVDocument::RenameFile("t", "w", "f", "", h); });
    QTest::newRow("copy, empty id") << Call([](H h) { TRVDocument::CopyFile("t", "w", "", "d", true, h); });
    QTest::newRow("delete, empty ws") << Call([](H h) { TRVDocument::DeleteFile("t", "", "f", h); });
    QTest::newRow("attributes, empty map") << Call([](H h) { TRVDocument::AddAttributes("t", "w", "f", {}, h); });
    QTest::newRow("attributes by path, empty path")
        << Call([attrs](H h) { TRVDocument::AddAttributesByPath("t", "w", "", attrs, h); });
    QTest::newRow("query attributes, empty id")
        << Call([](H h) { TRVDocument::QueryAttributes("t", "w", "", false, h, "k"); });
    QTest::newRow("remove attributes, empty token")
        << Call([](H h) { TRVDocument::RemoveAttributes("", "w", "f", h, "k"); });
    QTest::newRow("favourite, empty id") << Call([](H h) { TRVDocument::addFavoriteFile("t", "w", "", h); });
    QTest::newRow("unfavourite, empty ws") << Call([](H h) { TRVDocument::removeFavoriteFile("t", "", "f", h); });
    QTest::newRow("favourites, empty token") << Call([](H h) { TRVDocument::queryFavoriteFiles("", "w", h); });
    QTest::newRow("share links, empty ws") << Call([](H h) { TRVDocument::QueryShareLinks("t", "", h); });
    QTest::newRow("create share, no files")
        << Call([](H h) { TRVDocument::CreateShareLink("t", "w", {}, false, 0, true, true, h); });
    QTest::newRow("update share, empty link")
        << Call([](H h) { TRVDocument::UpdateShareLink("t", "w", "", 5, true, true, true, h); });
    QTest::newRow("remove share, empty id") << Call([](H h) { TRVDocument::RemoveShareLinks("t", "w", "", h); });
    QTest::newRow("workspaces, empty token") << Call([](H h) { TRVWorkspace::GetAllWorkspaces("", h); });
    QTest::newRow("quota, empty ws") << Call([](H h) { TRVWorkspace::GetWorkspaceQuota("t", "", h); });
    QTest::newRow("logo, empty ws") << Call([](H h) { TRVWorkspace::GetWorkspaceLogo("t", "", "https://x/l", h); });
    QTest::newRow("install report, empty text") << Call([](H h) { TRVWorkspace::PostInstallInfo("", h); });
}

// Unlike a refused download, a refused argument makes no reply at all and never calls the handler.
// The short wait lets any queued call reach the handler before it is checked.
void ServiceTextTest::refusedArgumentsLeaveHandlerAlone()
{
    QFETCH(Call, call);
    RecordingHandler handler;
    call(&handler);
    QTest::qWait(20);
    QVERIFY(!handler.touched());
    QVERIFY(!handler.getNetworkReply());
}

TRV_TEST_MAIN(ServiceTextTest)
#include "tst_servicetext.moc"
