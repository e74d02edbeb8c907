/*
 * Drives reply handlers end to end with FakeReply. Each test builds a handler around a Requester's
 * callback and plays a scripted answer into it with playInto. settle then waits until the callback
 * has run and deferred deletions have been processed. The test checks what Requester or its
 * inspect hook copied out, reading the handler only inside the callback, since tests such as
 * outcome expect it to be deleted afterwards. ReaderProbe and StreamingProbe subclass the handler
 * base to reach its shared body readers and a streaming path; the other tests use real handlers
 * for privileges, document queries, paths and downloads.
 */
#include "HandlerHarness.h"
#include "TestMain.h"

#include "BDownloadFileHandler.h"
#include "BFavoriteShareHandlers.h"
#include "BFileOperationHandlers.h"
#include "BGetFilePrivilegeHandler.h"
#include "BQueryHandlers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace Brevik::Pav::TRVController;

namespace {

// Receives the one callback of a request and copies what the test wants out of the handler,
// which is gone right after the callback.
class Requester : public QObject {
    Q_OBJECT
public:
    // Optional hook run inside the callback, so a test can copy handler-specific results while the
    // handler still exists.
    std::function<void(BReplyHandlerBase*)> inspect;
    // settle waits for this count to reach the expected number, and the cancel test requires it to
    // stay at 0.
    int calls = 0;
    bool succeeded = false;
    int status = -1;

    void onFinished(BReplyHandlerBase* handler)
    {
        ++calls;
        // Read here because the handler is not kept after the callback returns.
        succeeded = handler->isSucceeded();
        status = handler->getStatusCode();
        if (inspect)
            inspect(handler);
    }

    BActionFinishedCaller<Requester>* caller()
    {
        // Each handler gets its own caller, bound to this requester's onFinished.
        return new BActionFinishedCaller<Requester>(this, &Requester::onFinished);
    }
};

// Exposes the shared body readers.
class ReaderProbe : public BReplyHandlerBase {
    Q_OBJECT
public:
    // Each value selects one base reader in parseReply's switch, and readers_data has rows for
    // each.
    enum Reader { B, D, A, C, V };
    ReaderProbe(BActionFinishedCallerBase* caller, Reader reader)
        : BReplyHandlerBase(caller)
        , mReader(reader)
    {
    }
    bool readOk = false;
    QJsonValue output;
    bool parsed = false;

protected:
    // The outcome rows expect this not to run for a 500, a 206, a body cut short or a scripted
    // error; it only sets parsed when reached.
    void parseReply() override
    {
        parsed = true;
        // Fresh locals on each call, so on failure output is whatever the reader left in them; the
        // failing rows expect {} or [].
        QJsonObject object;
        QJsonArray array;
        QJsonValue value;
        switch (mReader) {
        case B:
            readOk = parseJsonObject(object);
            output = object;
            break;
        case D:
            readOk = getDataObject(object);
            output = object;
            break;
        case A:
            readOk = getDataArray(array);
            output = array;
            break;
        case C:
            readOk = parseCodeData(object);
            output = object;
            break;
        case V:
            readOk = getDataValue(value);
            output = value;
            break;
        }
    }

private:
    Reader mReader;
};

// Reads the body as it arrives and keeps the progress to itself, as streaming handlers do.
class StreamingProbe : public BReplyHandlerBase {
    Q_OBJECT
public:
    using BReplyHandlerBase::BReplyHandlerBase;
    QByteArray body;

public slots:
    // Takes the bytes off the reply at each readyRead, so the base never reads this body itself.
    void slotReadyRead() override
    {
        if (QNetworkReply* reply = getNetworkReply())
            body += reply->readAll();
    }
    // Empty override: the base's progress handling never runs, which is the situation
    // completenessWithoutBaseProgress checks.
    void slotDownloadProgress(qint64, qint64) override {}
};

QJsonValue json(const char* text)
{
    if (!*text)
        return QJsonValue();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // Array texts stay arrays so the [1,2] and [] rows compare against a QJsonArray output; any
    // other text is taken as an object.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Runs the event loop until the requester was called (or deleted handlers settled).
void settle(Requester& requester, int expectedCalls = 1)
{
    // Waits up to 60 s for the callback count to reach the expected value, and fails the test if
    // it does not.
    QTRY_COMPARE_WITH_TIMEOUT(requester.calls, expectedCalls, 60000);
    // Runs pending deleteLater calls, so handlers and replies freed after the callback are gone
    // before a test inspects its QPointers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every node is marked as a folder, even names like a.txt, and gets the id name plus "-id". It is
// linked under parent when one is given, forming the small trees the privilege tests need.
MFilePtr folderNamed(const QString& name, const MFilePtr& parent = MFilePtr())
{
    MFilePtr file(new MFile);
    file->setFileName(name);
    file->setIsFolder(true);
    file->setId(name + QStringLiteral("-id"));
    if (parent)
        parent->addChild(file, parent);
    return file;
}

} // namespace

class ReplyHandlersTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data();
    void readers();
    void outcome_data();
    void outcome();
    void completenessWithoutBaseProgress_data();
    void completenessWithoutBaseProgress();
    void cancelSkipsCallbackAndFrees();
    void nullTargetStillFrees();
    void privilegeWords_data();
    void privilegeWords();
    void privilegeReply_data();
    void privilegeReply();
    void appDataFolderIgnoresBody();
    void documentHandlers();
    void pathById();
    void ancestors();
    void downloadWritesPieces();
    void downloadDropsErrorBody();
};

void ReplyHandlersTest::readers_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("output");

    // Rows give a body, whether the reader reports success, and the expected output as JSON text.
    // Through parseJsonObject an array, an empty body or non-JSON fails with {}. The getDataObject
    // rows fail for an array, an empty object, no data or null data. getDataArray accepts only an
    // array.
    QTest::newRow("B object") << int(ReaderProbe::B) << QByteArray(R"({"a":1})") << true << QByteArray(R"({"a":1})");
    QTest::newRow("B array") << int(ReaderProbe::B) << QByteArray("[1]") << false << QByteArray("{}");
    QTest::newRow("B empty body") << int(ReaderProbe::B) << QByteArray() << false << QByteArray("{}");
    QTest::newRow("B garbage") << int(ReaderProbe::B) << QByteArray("<html>") << false << QByteArray("{}");
    QTest::newRow("D object") << int(ReaderProbe::D) << QByteArray(R"({"data":{"a":1}})") << true
                              << QByteArray(R"({"a":1})");
    QTest::newRow("D array data") << int(ReaderProbe::D) << QByteArray(R"({"data":[]})") << false << QByteArray("{}");
    QTest::newRow("D empty object") << int(ReaderProbe::D) << QByteArray(R"({"data":{}})") << false
                                    << QByteArray("{}");
    QTest::newRow("D missing") << int(ReaderProbe::D) << QByteArray(R"({"code":0})") << false << QByteArray("{}");
    QTest::newRow("D null") << int(ReaderProbe::D) << QByteArray(R"({"data":null})") << false << QByteArray("{}");
    QTest::newRow("A array") << int(ReaderProbe::A) << QByteArray(R"({"data":[1,2]})") << true
                             << QByteArray("[1,2]");
    QTest::newRow("A object") << int(ReaderProbe::A) << QByteArray(R"({"data":{"a":1}})") << false
                              << QByteArray("[]");
    QTest::newRow("A string") << int(ReaderProbe::A) << QByteArray(R"({"data":"x"})") << false << QByteArray("[]");
    // The parseCodeData rows unwrap data only for code 0 with data present. The object passes
    // through whole when there is no code or no data, and a nonzero code fails but still leaves
    // the whole object in output.
    QTest::newRow("C code 0 with data") << int(ReaderProbe::C) << QByteArray(R"({"code":0,"data":{"x":1}})") << true
                                        << QByteArray(R"({"x":1})");
    QTest::newRow("C code 7") << int(ReaderProbe::C) << QByteArray(R"({"code":7,"data":{"x":1}})") << false
                              << QByteArray(R"({"code":7,"data":{"x":1}})");
    QTest::newRow("C no code") << int(ReaderProbe::C) << QByteArray(R"({"x":1})") << true << QByteArray(R"({"x":1})");
    QTest::newRow("C code 0 no data") << int(ReaderProbe::C) << QByteArray(R"({"code":0,"x":1})") << true
                                      << QByteArray(R"({"code":0,"x":1})");
    QTest::newRow("C not json") << int(ReaderProbe::C) << QByteArray("nope") << false << QByteArray("{}");
    // getDataValue yields a number, so its output text is empty and readers() compares toInt()
    // against 5 instead.
    QTest::newRow("V number") << int(ReaderProbe::V) << QByteArray(R"({"data":5})") << true << QByteArray();
}

void ReplyHandlersTest::readers()
{
    QFETCH(int, reader);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QByteArray, output);

    Requester requester;
    // Starts as the opposite of the expected flag, so a callback that never copies it cannot pass
    // by chance.
    bool readOk = !ok;
    QJsonValue out;
    requester.inspect = [&](BReplyHandlerBase* h) {
        auto* probe = static_cast<ReaderProbe*>(h);
        readOk = probe->readOk;
        out = probe->output;
    };
    auto* probe = new ReaderProbe(requester.caller(), ReaderProbe::Reader(reader));
    FakeReply::Answer answer;
    answer.body = body;
    playInto(probe, answer);
    settle(requester);
    // Every row plays a default 200 answer, so the request succeeds whatever the reader returned;
    // only readOk reflects the body.
    QVERIFY(requester.succeeded);
    QCOMPARE(readOk, ok);
    if (reader == ReaderProbe::V)
        QCOMPARE(out.toInt(), 5);
    else
        QCOMPARE(out, json(output.constData()));
}

void ReplyHandlersTest::outcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("parsed");

    // succeeded and parsed are expected to match in every row. A 2-byte body with Content-Length 2
    // is complete and succeeds, while a 206 is refused here even though downloadWritesPieces
    // accepts it for the download handler.
    QTest::newRow("200 empty body") << 200 << QByteArray() << qint64(-1) << 0 << true << true;
    QTest::newRow("200 whole body") << 200 << QByteArray("{}") << qint64(2) << 0 << true << true;
    QTest::newRow("500 json body") << 500 << QByteArray(R"({"a":1})") << qint64(-1) << 0 << false << false;
    QTest::newRow("206 not accepted") << 206 << QByteArray("{}") << qint64(-1) << 0 << false << false;
    // Four bytes arrive against an announced 100, so the reply finishes short and must fail
    // despite status 200.
    QTest::newRow("200 cut short") << 200 << QByteArray(R"({"a")") << qint64(100) << 0 << false << false;
    QTest::newRow("200 then dropped") << 200 << QByteArray("{}") << qint64(-1)
                                      << int(QNetworkReply::RemoteHostClosedError) << false << false;
    // Status 0 makes FakeReply set no status attribute, and getStatusCode is then expected to
    // report 0.
    QTest::newRow("no status, network error") << 0 << QByteArray() << qint64(-1)
                                               << int(QNetworkReply::ConnectionRefusedError) << false << false;
}

void ReplyHandlersTest::outcome()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, announced);
    QFETCH(int, error);
    QFETCH(bool, succeeded);
    QFETCH(bool, parsed);

    Requester requester;
    bool wasParsed = false;
    requester.inspect = [&](BReplyHandlerBase* h) { wasParsed = static_cast<ReaderProbe*>(h)->parsed; };
    auto* probe = new ReaderProbe(requester.caller(), ReaderProbe::B);
    // Both QPointers must read null after settle, so handler and reply are freed on success and on
    // failure alike.
    QPointer<ReaderProbe> watch(probe);
    FakeReply::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.announcedLength = announced;
    answer.error = QNetworkReply::NetworkError(error);
    QPointer<FakeReply> reply(playInto(probe, answer));
    settle(requester);
    QCOMPARE(requester.succeeded, succeeded);
    // The scripted status comes back unchanged even for failed rows.
    QCOMPARE(requester.status, status);
    QCOMPARE(wasParsed, parsed);
    QVERIFY(watch.isNull());
    QVERIFY(reply.isNull());
}

void ReplyHandlersTest::completenessWithoutBaseProgress_data()
{
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("succeeded");
    // 30000 bytes arrive in four 7500-byte pieces. Announced as 30000 the body is complete;
    // announced as 40000 it is 10000 bytes short and must fail.
    QTest::newRow("whole body") << qint64(30000) << true;
    QTest::newRow("cut short") << qint64(40000) << false;
}

void ReplyHandlersTest::completenessWithoutBaseProgress()
{
    // A handler that consumes the body itself and overrides the progress slot must still be
    // judged by what actually arrived.
    QFETCH(qint64, announced);
    QFETCH(bool, succeeded);
    Requester requester;
    auto* probe = new StreamingProbe(requester.caller());
    FakeReply::Answer answer;
    answer.body = QByteArray(30000, 'x');
    answer.announcedLength = announced;
    answer.pieces = 4;
    playInto(probe, answer);
    settle(requester);
    QCOMPARE(requester.succeeded, succeeded);
}

void ReplyHandlersTest::cancelSkipsCallbackAndFrees()
{
    Requester requester;
    auto* probe = new ReaderProbe(requester.caller(), ReaderProbe::B);
    QPointer<ReaderProbe> watch(probe);
    FakeReply::Answer answer;
    answer.body = "{}";
    QPointer<FakeReply> reply(playInto(probe, answer));
    // Cancelled right after play(), before any queued step has run.
    probe->slotCancel();
    // Cancelling must free both the handler and its reply without the callback ever being called.
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull() && reply.isNull(), 60000);
    QCOMPARE(requester.calls, 0);
}

void ReplyHandlersTest::nullTargetStillFrees()
{
    // A caller with no target object: the handler must still delete itself after the reply
    // finishes, with nobody to call.
    auto* probe = new ReaderProbe(new BActionFinishedCaller<Requester>(nullptr, &Requester::onFinished),
                                  ReaderProbe::B);
    QPointer<ReaderProbe> watch(probe);
    playInto(probe, FakeReply::Answer());
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 60000);

    // A handler whose call was refused is never bound; its requester frees it.
    auto* unsent = new ReaderProbe(nullptr, ReaderProbe::B);
    // Returns true for a handler never bound to a reply and false for null.
    QVERIFY(BReplyHandlerBase::disposeIfUnsent(unsent));
    QVERIFY(!BReplyHandlerBase::disposeIfUnsent(nullptr));
}

void ReplyHandlersTest::privilegeWords_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("words");
    const QStringList all = {"enter", "view", "download", "create", "update", "delete", "grant"};
    // Rows mark the boundaries: values at or below 0 give no words, 6 only the first and 7 the
    // first two. 47 gives three, 48000 four, 48943 five, 5619502 six and 5619503 all seven, and
    // INT_MAX also gives all seven.
    QTest::newRow("-1") << -1 << QStringList();
    QTest::newRow("0") << 0 << QStringList();
    QTest::newRow("1") << 1 << QStringList(all.mid(0, 1));
    QTest::newRow("6") << 6 << QStringList(all.mid(0, 1));
    QTest::newRow("7") << 7 << QStringList(all.mid(0, 2));
    QTest::newRow("47") << 47 << QStringList(all.mid(0, 3));
    QTest::newRow("48000") << 48000 << QStringList(all.mid(0, 4));
    QTest::newRow("48943") << 48943 << QStringList(all.mid(0, 5));
    QTest::newRow("5619502") << 5619502 << QStringList(all.mid(0, 6));
    QTest::newRow("5619503") << 5619503 << all;
    QTest::newRow("max") << std::numeric_limits<int>::max() << all;
}

void ReplyHandlersTest::privilegeWords()
{
    QFETCH(int, value);
    QFETCH(QStringList, words);
    // wordsForValue is called statically, so no reply or handler is involved.
    QCOMPARE(QStringList(BGetFilePrivilegeHandler::wordsForValue(value)), words);
}

void ReplyHandlersTest::privilegeReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("words");
    const QStringList all = {"enter", "view", "download", "create", "update", "delete", "grant"};

    // CREATOR and ADMIN get all words, while MEMBER goes through maxPrivilegeValue with the same
    // boundaries: 47.9 gives three words like 47, and 1e30 gives all. Only the first entry whose
    // authorityId equals the user counts, other users' entries are skipped, an empty id matches
    // nothing, and a body without a list or not JSON gives none.
    QTest::newRow("creator") << QByteArray(R"({"authorityList":[{"authorityId":"u1","role":"CREATOR"}]})")
                             << "u1" << all;
    QTest::newRow("admin") << QByteArray(R"({"authorityList":[{"authorityId":"u1","role":"ADMIN"}]})") << "u1"
                           << all;
    QTest::newRow("member 47.9")
        << QByteArray(R"({"authorityList":[{"authorityId":"u1","role":"MEMBER","maxPrivilegeValue":47.9}]})") << "u1"
        << QStringList(all.mid(0, 3));
    QTest::newRow("member 0")
        << QByteArray(R"({"authorityList":[{"authorityId":"u1","role":"MEMBER","maxPrivilegeValue":0}]})") << "u1"
        << QStringList();
    QTest::newRow("member huge")
        << QByteArray(R"({"authorityList":[{"authorityId":"u1","role":"MEMBER","maxPrivilegeValue":1e30}]})") << "u1"
        << all;
    QTest::newRow("first entry decides")
        << QByteArray(
               R"({"authorityList":[{"authorityId":"u1","role":"GUEST"},{"authorityId":"u1","role":"ADMIN"}]})")
        << "u1" << QStringList();
    QTest::newRow("other users skipped")
        << QByteArray(
               R"({"authorityList":[{"authorityId":"u2","role":"ADMIN"},{"authorityId":"u1","role":"MEMBER","maxPrivilegeValue":7}]})")
        << "u1" << QStringList(all.mid(0, 2));
    QTest::newRow("empty id never matches")
        << QByteArray(R"({"authorityList":[{"authorityId":"","role":"ADMIN"}]})") << "" << QStringList();
    QTest::newRow("no list") << QByteArray(R"({"x":1})") << "u1" << QStringList();
    QTest::newRow("not json") << QByteArray("oops") << "u1" << QStringList();
}

void ReplyHandlersTest::privilegeReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, userId);
    QFETCH(QStringList, words);

    // The file sits under Docs under root, outside any app-data folder, so the reply body decides
    // the words.
    MFilePtr root = folderNamed(QStringLiteral("/"));
    MFilePtr folder = folderNamed(QStringLiteral("Docs"), root);
    MFilePtr file = folderNamed(QStringLiteral("a.txt"), folder);
    Requester requester;
    QStringList got;
    requester.inspect = [&](BReplyHandlerBase* h) {
        got = static_cast<BGetFilePrivilegeHandler*>(h)->getPrivileges();
    };
    // Constructed with user id, file and parent folder; the default answer status is 200.
    auto* handler = new BGetFilePrivilegeHandler(requester.caller(), userId, file, folder);
    FakeReply::Answer answer;
    answer.body = body;
    playInto(handler, answer);
    settle(requester);
    QCOMPARE(got, words);
}

void ReplyHandlersTest::appDataFolderIgnoresBody()
{
    MFilePtr root = folderNamed(QStringLiteral("/"));
    MFilePtr appData = folderNamed(QStringLiteral("应用数据"), root);
    MFilePtr inner = folderNamed(QStringLiteral("inner"), appData);
    MFilePtr lookalike = folderNamed(QStringLiteral("应用数据2"), root);
    MFilePtr lookalikeChild = folderNamed(QStringLiteral("x"), lookalike);

    // Membership needs the exact folder name: the folder under root and a child of it count, while
    // a folder with the same prefix and its child do not.
    QVERIFY(BGetFilePrivilegeHandler::isInAppDataFolder(appData, root));
    QVERIFY(BGetFilePrivilegeHandler::isInAppDataFolder(inner, appData));
    QVERIFY(!BGetFilePrivilegeHandler::isInAppDataFolder(lookalikeChild, lookalike));
    QVERIFY(!BGetFilePrivilegeHandler::isInAppDataFolder(lookalike, root));

    Requester requester;
    QStringList got;
    requester.inspect = [&](BReplyHandlerBase* h) {
        got = static_cast<BGetFilePrivilegeHandler*>(h)->getPrivileges();
    };
    // Inside the app-data folder the body grants ADMIN, which elsewhere gives all seven words, yet
    // the result is a fixed three, so the body is not consulted.
    auto* handler = new BGetFilePrivilegeHandler(requester.caller(), "u1", inner, appData);
    FakeReply::Answer answer;
    answer.body = R"({"authorityList":[{"authorityId":"u1","role":"ADMIN"}]})";
    playInto(handler, answer);
    settle(requester);
    QCOMPARE(got, QStringList({"view", "download", "grant"}));
}

void ReplyHandlersTest::documentHandlers()
{
    // Each row: a handler, the body it gets, and what its accessors must then say.
    struct Case {
        const char* name;
        // make wraps the caller the Requester hands out, and read flattens the handler's accessors
        // into one string to compare with expected.
        std::function<BReplyHandlerBase*(BActionFinishedCallerBase*)> make;
        QByteArray body;
        std::function<QString(BReplyHandlerBase*)> read;
        QString expected;
    };
    MFilePtr folder = folderNamed(QStringLiteral("F"));
    // Children and favourites carry the workspace id given to the handler, and copy keeps only the
    // first success entry. Delete needs a nonempty successItems. Add-attributes success needs
    // message SUCCESS, and a nonzero code leaves meta without a file.
    const QList<Case> cases = {
        {"children items",
         [&](BActionFinishedCallerBase* c) { return new BQueryChildrenHandler(c, "ws1", folder); },
         R"({"items":[{"id":"1","name":"a"},{"id":"2","name":"b","folder":true}]})",
         [](BReplyHandlerBase* h) {
             QStringList out;
             for (const MFilePtr& f : static_cast<BQueryChildrenHandler*>(h)->getChildren())
                 out << f->getId() + ":" + f->getFileName() + ":" + f->getWorkspaceId();
             return out.join(',');
         },
         "1:a:ws1,2:b:ws1"},
        {"children by info",
         [](BActionFinishedCallerBase* c) { return new BQueryChildrenByInfoHandler(c, "ws1", "/A", true); },
         R"({"data":{"items":[{"id":"9","name":"z"}]}})",
         [](BReplyHandlerBase* h) {
             auto* x = static_cast<BQueryChildrenByInfoHandler*>(h);
             // Count, first id and workspace id are concatenated; "19" means one child with id 9
             // and an empty workspace id.
             return QString::number(x->getChildren().size()) + x->getChildren().value(0)->getId()
                 + x->getChildren().value(0)->getWorkspaceId();
         },
         "19"},
        {"meta by code envelope",
         [&](BActionFinishedCallerBase* c) { return new BQueryFileMetaHandler(c, MFileWeak(folder)); },
         R"({"code":0,"data":{"id":"m1","name":"meta.txt"}})",
         [](BReplyHandlerBase* h) { return static_cast<BQueryFileMetaHandler*>(h)->getFile()->getFileName(); },
         "meta.txt"},
        {"meta refused by code",
         [](BActionFinishedCallerBase* c) { return new BQueryFileMetaHandler(c, QStringLiteral("/x")); },
         R"({"code":3,"data":{"id":"m1"}})",
         [](BReplyHandlerBase* h) {
             // Prints 1 when code 3 left the handler with no file.
             return QString::number(static_cast<BQueryFileMetaHandler*>(h)->getFile().isNull());
         },
         "1"},
        {"attributes",
         [&](BActionFinishedCallerBase* c) { return new BQueryAttributesHandler(c, folder); },
         R"({"data":[{"key":"k1","value":"v1"},{"key":"","value":"x"},{"key":"k2"},{"key":"k3","value":"v3"},5]})",
         [](BReplyHandlerBase* h) {
             // Iteration gives k1 before k3; the entries with an empty key, no value or a
             // non-object body are absent.
             const auto map = static_cast<BQueryAttributesHandler*>(h)->getAttributes();
             QStringList out;
             for (auto it = map.begin(); it != map.end(); ++it)
                 out << it.key() + "=" + it.value();
             return out.join(',');
         },
         "k1=v1,k3=v3"},
        {"add attributes capital success",
         [](BActionFinishedCallerBase* c) { return new BAddAttributesHandler(c, {{"k", "v"}}, MFileWeak()); },
         R"({"message":"SUCCESS"})",
         [](BReplyHandlerBase* h) { return QString::number(static_cast<BAddAttributesHandler*>(h)->isSuccess()); },
         "1"},
        {"add attributes no message",
         [](BActionFinishedCallerBase* c) { return new BAddAttributesByPathHandler(c, {{"k", "v"}}, "ws", "/p"); },
         R"({"code":0})",
         [](BReplyHandlerBase* h) { return QString::number(static_cast<BAddAttributesHandler*>(h)->isSuccess()); },
         "0"},
        {"copy reads first only",
         [&](BActionFinishedCallerBase* c) { return new BCopyFilesHandler(c, "ws", folder, folder, {}, false); },
         R"({"data":{"success":[{"id":"c1","name":"one"},{"id":"c2","name":"two"}]}})",
         [](BReplyHandlerBase* h) {
             auto* x = static_cast<BCopyFilesHandler*>(h);
             return QString::number(x->getCopiedFiles().size()) + x->getCopiedFiles().value(0)->getId();
         },
         "1c1"},
        {"delete empty success items",
         [&](BActionFinishedCallerBase* c) { return new BDeleteFilesHandler(c, "ws", folder, {}); },
         R"({"successItems":[]})",
         [](BReplyHandlerBase* h) { return QString::number(static_cast<BDeleteFilesHandler*>(h)->isSuccess()); },
         "0"},
        {"delete with items",
         [&](BActionFinishedCallerBase* c) { return new BDeleteFilesHandler(c, "ws", folder, {}); },
         R"({"successItems":["a"]})",
         [](BReplyHandlerBase* h) { return QString::number(static_cast<BDeleteFilesHandler*>(h)->isSuccess()); },
         "1"},
        {"create folder top level",
         [&](BActionFinishedCallerBase* c) { return new BCreateFolderHandler(c, "ws", folder, MFileWeak(), "N"); },
         R"({"id":"n1","name":"N","folder":true})",
         [](BReplyHandlerBase* h) {
             auto f = static_cast<BCreateFolderHandler*>(h)->getFile();
             return f->getId() + QString::number(f->getIsFolder());
         },
         "n11"},
        {"rename reads data",
         [&](BActionFinishedCallerBase* c) { return new BRenameFileHandler(c, "ws", folder, "a", "b"); },
         R"({"data":{"id":"r1","name":"b"}})",
         [](BReplyHandlerBase* h) { return static_cast<BRenameFileHandler*>(h)->getFile()->getFileName(); },
         "b"},
        {"favourites empty keeps list",
         [](BActionFinishedCallerBase* c) { return new BQueryFavoriteFilesHandler(c, "ws"); },
         R"({"items":[]})",
         [](BReplyHandlerBase* h) {
             return QString::number(static_cast<BQueryFavoriteFilesHandler*>(h)->getFiles().size());
         },
         "0"},
        {"favourites get workspace",
         [](BActionFinishedCallerBase* c) { return new BQueryFavoriteFilesHandler(c, "ws7"); },
         R"({"items":[{"id":"f1","name":"fav"}]})",
         [](BReplyHandlerBase* h) {
             return static_cast<BQueryFavoriteFilesHandler*>(h)->getFiles().value(0)->getWorkspaceId();
         },
         "ws7"},
        {"thumbnail raw",
         [&](BActionFinishedCallerBase* c) { return new BQueryFileThumbnailHandler(c, folder); },
         QByteArray("\x89PNG\r\n", 6),
         [](BReplyHandlerBase* h) {
             // The thumbnail is kept as raw bytes, so its size equals the six bytes sent.
             return QString::number(static_cast<BQueryFileThumbnailHandler*>(h)->getThumbnailData().size());
         },
         "6"},
    };

    // Each case runs in turn with its own Requester; QVERIFY2 names the failing case because a
    // plain loop has no data rows.
    for (const Case& testCase : cases) {
        Requester requester;
        QString got;
        // Captures testCase by reference, which stays valid because settle finishes the callback
        // within this iteration.
        requester.inspect = [&](BReplyHandlerBase* h) { got = testCase.read(h); };
        BReplyHandlerBase* handler = testCase.make(requester.caller());
        FakeReply::Answer answer;
        answer.body = testCase.body;
        playInto(handler, answer);
        settle(requester);
        QVERIFY2(got == testCase.expected,
                 qPrintable(QStringLiteral("%1: got %2, expected %3").arg(testCase.name, got, testCase.expected)));
    }
}

void ReplyHandlersTest::pathById()
{
    Requester requester;
    QStringList got;
    requester.inspect = [&](BReplyHandlerBase* h) {
        auto* x = static_cast<BQueryFilePathHandler*>(h);
        got << x->getRemotePath() << x->getRemoteParentPath() << x->getIdPath() << x->getParentIdPath()
            << x->getFileId() << x->getTransferItem() << QString::number(x->getStatus());
    };
    // No parent object, transfer item "item-1", status 2 and file id "f", which come back
    // unchanged through the accessors.
    auto* handler = new BQueryFilePathHandler(requester.caller(), nullptr, "item-1", 2, "f");
    FakeReply::Answer answer;
    answer.body = R"({"path":[{"id":"r","name":"/"},5,{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"f","name":"f.txt"}]})";
    playInto(handler, answer);
    settle(requester);
    QCOMPARE(got, QStringList({"A/B/f.txt", "A/B", "a/b/f", "a/b", "f", "item-1", "2"}));
}

void ReplyHandlersTest::ancestors()
{
    Requester requester;
    QString pathString;
    QStringList ids;
    requester.inspect = [&](BReplyHandlerBase* h) {
        auto* x = static_cast<BGetFilePathHandler*>(h);
        pathString = x->getPathString();
        for (const MFilePath::PathItem& item : x->getFilePath().getPath())
            ids << item.id + "=" + item.name;
    };
    auto* handler = new BGetFilePathHandler(requester.caller(), "f");
    FakeReply::Answer answer;
    // The entry with an empty fileId is left out of both results, and the root named / appears
    // only as the leading slash of /A/B, not as an item.
    answer.body = R"({"data":{"parents":[{"fileId":"r","name":"/"},{"fileId":"a","name":"A"},{"fileId":"","name":"X"},{"fileId":"b","name":"B"}]}})";
    playInto(handler, answer);
    settle(requester);
    QCOMPARE(pathString, QStringLiteral("/A/B"));
    QCOMPARE(ids, QStringList({"a=A", "b=B"}));
}

void ReplyHandlersTest::downloadWritesPieces()
{
    QTemporaryDir dir;
    QByteArray content;
    // 100000 bytes cycling through a to z, so a misplaced or repeated piece changes the file
    // contents.
    for (int i = 0; i < 100000; ++i)
        content.append(char('a' + i % 26));
    QFile target(dir.filePath("out.bin"));
    QVERIFY(target.open(QIODevice::WriteOnly));

    // Both 200 and 206 count as success for a download, unlike the generic outcome rows.
    for (int status : {200, 206}) {
        // The target is reused for the second status, so it is emptied and rewound first. It is
        // reopened when the first handler closed it, as checked below.
        target.resize(0);
        target.seek(0);
        if (!target.isOpen())
            QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Requester requester;
        auto* handler = new BDownloadFileHandler(requester.caller(), &target);
        FakeReply::Answer answer;
        answer.status = status;
        answer.body = content;
        answer.announcedLength = content.size();
        // Seven pieces of ceil(100000 / 7) = 14286 bytes, the last one 14284, all of which must be
        // written in order.
        answer.pieces = 7;
        playInto(handler, answer);
        settle(requester);
        QVERIFY(requester.succeeded);
        // The handler closes the file once the body is complete.
        QVERIFY(!target.isOpen());
        QFile check(target.fileName());
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), content);
    }
}

void ReplyHandlersTest::downloadDropsErrorBody()
{
    QTemporaryDir dir;
    QFile target(dir.filePath("partial.trv"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    // Prior content that a 404 must leave untouched, so an error body is never written to the
    // target.
    target.write("kept");
    Requester requester;
    auto* handler = new BDownloadFileHandler(requester.caller(), &target);
    FakeReply::Answer answer;
    answer.status = 404;
    answer.body = R"({"error":"not found"})";
    playInto(handler, answer);
    settle(requester);
    QVERIFY(!requester.succeeded);
    QFile check(target.fileName());
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("kept"));

    // A body cut short is a failure even though what came was written.
    QFile second(dir.filePath("cut.trv"));
    QVERIFY(second.open(QIODevice::WriteOnly));
    Requester cut;
    auto* cutHandler = new BDownloadFileHandler(cut.caller(), &second);
    FakeReply::Answer shortAnswer;
    shortAnswer.body = "12345";
    // Status stays 200, so only the 5-of-10 length shortfall decides the failure.
    shortAnswer.announcedLength = 10;
    playInto(cutHandler, shortAnswer);
    settle(cut);
    QVERIFY(!cut.succeeded);
}

TRV_TEST_MAIN(ReplyHandlersTest)
#include "tst_replyhandlers.moc"
