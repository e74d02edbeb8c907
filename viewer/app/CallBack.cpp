/*
 * Runs the viewer's web requests and reads their replies. A request is first prepared, often by a
 * MarkupRequests helper that sets verb, address, bearer header and query on the callback's own
 * HTTP client. RunCallBackExchange then sends it, collects a 2xx body and hands it to the
 * callback's virtual OnCallBack. Each handler reads the JSON or raw bytes into shared state: the
 * document's markup list, the handler's own fields, or a launch record, which is the application's
 * unless one was set. A handler's throw becomes the exchange's failure text; its return value does
 * not.
 */
#include "CallBack.h"

#include "LaunchInfo.h"
#include "Markup.h"
#include "ServiceConfig.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"

#include <QRegularExpression>
#include <QUrl>

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// The answers are read as the service wrote them: no comments, one document.
bool parseReply(const char* data, std::size_t length, Json::Value& root)
{
    Json::Reader reader;
    // The reply passes through Utf8ToAnsi before jsoncpp reads it, so every handler using
    // parseReply sees the converted text; false when that text does not parse.
    const std::string text = Utf8ToAnsi(std::string(data, length));
    return reader.parse(text, root, false);
}

// A member of an object; null for a missing one and for a root that is null. Any other
// root is an answer of the wrong kind and throws, as reading a member of it would.
const Json::Value& member(const Json::Value& object, const char* key)
{
    // One null shared by all calls, so a missing member can still be returned by reference.
    static const Json::Value null;
    if (object.isNull())
        return null;
    if (!object.isObject())
        throw Json::LogicError(std::string("the answer has no member ") + key + ": it is no object");
    // An absent key gives the shared null, so chains such as member(member(root, "data"),
    // "viewToken") end in null instead of throwing.
    const Json::Value* found = object.find(key, key + std::strlen(key));
    return found ? *found : null;
}

// The kit names the whole address in its messages; the query may hold a token, so only
// the path is shown.
QString withoutAddresses(QString message, const QString& path)
{
    static const QRegularExpression address(QStringLiteral("https?://\\S+"));
    return message.replace(address, path);
}

} // namespace

// The document is held through a QPointer, so GetDocument returns null once that document is
// destroyed, and the handlers' null checks then apply.
CCallBack::CCallBack(const Frame::MessagePort::Handle& owner, CSketvonDoc* document)
    : m_owner(owner), m_document(document)
{
}

CCallBack::~CCallBack() = default;

// The base handler reads nothing and reports false; the exchange still succeeds, since that result
// is not checked.
bool CCallBack::OnCallBack(const char*, std::size_t, CSketvonDoc*)
{
    return false;
}

bool RunCallBackExchange(CCallBack& callBack, QString& failure)
{
    failure.clear();
    // Only the path goes into failure texts, never the host or the query.
    const QString path = QUrl(callBack.GetUrl()).path();
    CHttpClientT* client = callBack.GetHttpClient();
    // Starts at 0x4000 bytes, so the NUL written after the loop has room even when nothing was
    // read.
    std::vector<char> body(0x4000);
    std::size_t used = 0;
    try {
        std::unique_ptr<CHttpResponseT> response;
        // Get and Delete send at once and may already return the answer; Post and any other type,
        // handled as an upload, only begin the request, whose body goes out in the loop below.
        switch (callBack.GetType()) {
        case CCallBack::Get:
            response = client->RequestGet(callBack.GetUrl());
            break;
        case CCallBack::Delete:
            response = client->RequestDelete(callBack.GetUrl());
            break;
        case CCallBack::Post:
            client->BeginPost(callBack.GetUrl());
            break;
        default:
            client->BeginUpload(callBack.GetUrl());
            break;
        }
        CHttpPostStatT stat;
        // Proceed is called until it yields an answer; the loop is skipped when the request has
        // already answered.
        while (!response) {
            client->Query(stat);
            response = client->Proceed(1024);
        }
        const int status = response->GetStatus();
        // Only a 2xx answer is the reply asked for: an error's body is never read as one.
        if (status < 200 || status > 299) {
            // For example, a 404 gives "<path>: HTTP 404", and the body is dropped.
            failure = QStringLiteral("%1: HTTP %2").arg(path).arg(status);
            return false;
        }
        std::vector<std::uint8_t> piece(10239);
        for (;;) {
            // A read of 0 bytes marks the end of the body.
            const std::uint32_t read = response->ReadContent(piece.data(), std::uint32_t(piece.size()));
            if (read == 0)
                break;
            // One byte more than the body, always: the NUL after it.
            if (body.size() < used + read + 1)
                body.resize(2 * (used + read));
            std::copy(piece.begin(), piece.begin() + read, body.begin() + std::ptrdiff_t(used));
            used += read;
        }
    } catch (const httpclientexceptionW& error) {
        // A failing post or upload is cancelled before returning, so the client stops sending.
        if (client->IsPosting())
            client->Cancel();
        failure = QStringLiteral("%1: %2").arg(path, withoutAddresses(error.Message(), path));
        return false;
    } catch (const std::exception& error) {
        failure = QStringLiteral("%1: %2").arg(path, withoutAddresses(QString::fromLocal8Bit(error.what()), path));
        return false;
    }
    // The growth rule keeps body at least used + 1 long, so this write stays inside it.
    body[used] = '\0';
    try {
        // The handler's boolean is not checked: only a throw, such as member's LogicError for an
        // answer of the wrong kind, makes the exchange fail.
        callBack.OnCallBack(body.data(), used, callBack.GetDocument());
    } catch (const std::exception& error) {
        failure = QStringLiteral("%1: the answer could not be read: %2").arg(path, QString::fromLocal8Bit(error.what()));
        return false;
    }
    return true;
}

bool CGetMarkupCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc* document)
{
    // Reset first, so a reused callback never keeps an earlier page's counts; they stay zero when
    // there is no document or the counts can't be read.
    m_parsed = false;
    m_pageCount = 0;
    m_total = 0;
    if (!document)
        return false;
    Json::Value root;
    // The JSON is read only for the counts: {"list":[a,b],"total":7} gives pageCount 2 and total
    // 7, and a missing or non-integral total gives 0.
    if (parseReply(data, length, root) && root.isObject()) {
        const Json::Value& list = member(root, "list");
        m_pageCount = list.isArray() ? int(list.size()) : 0;
        const Json::Value& total = member(root, "total");
        m_total = total.isIntegral() ? total.asInt() : 0;
    }
    // The document parses the list itself from the raw UTF-8 text, even when the JSON read above
    // failed; parsed() reports that parse only.
    m_parsed = document->ParseMarkupList(QString::fromUtf8(data, int(length)));
    return m_parsed;
}

bool CGetMarkupPicCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc* document)
{
    if (!document)
        return false;
    // The raw reply bytes are the image. The first markup with this id takes them, and false means
    // no markup in the list has it.
    const std::string id = m_markupId.toQString().toStdString();
    for (CMarkup& markup : document->GetMarkupList()->GetMarkups()) {
        if (markup.markupId == id) {
            markup.SetScreenshot(reinterpret_cast<const unsigned char*>(data), int(length));
            return true;
        }
    }
    return false;
}

bool CAddMarkupCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    // Cleared first, so any false return leaves markupId empty.
    m_markupId.clear();
    Json::Value root;
    if (!parseReply(data, length, root) || !root.isObject())
        return false;
    // Each level is checked: {"data":{"markupId":"m1"}} gives "m1", while a numeric markupId gives
    // false.
    const Json::Value& saved = member(root, "data");
    if (!saved.isObject())
        return false;
    const Json::Value& id = member(saved, "markupId");
    if (!id.isString())
        return false;
    m_markupId = id.asString();
    return true;
}

bool CGetFileRevisionCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    Json::Value root;
    // Unlike parseReply, this reads the bytes through CharReaderBuilder with no Utf8ToAnsi step.
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(std::string(data, length));
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return false;
    // A missing "meta" or "revisionNumber" yields a null value, which falls to the false branch.
    const Json::Value& revision = root["meta"]["revisionNumber"];
    QString text;
    // An integral revision becomes its decimal text, so 12 gives "12"; a string is kept as sent.
    if (revision.isIntegral())
        text = QString::number(revision.asLargestInt());
    else if (revision.isString())
        text = QString::fromStdString(revision.asString());
    else
        return false;
    // Without an application the revision is dropped, yet the reply still counts as read.
    if (CSketvonApp* app = CSketvonApp::instance())
        app->GetLaunchInfo()->setRev(text);
    return true;
}

CLaunchInfo* CViewChainCallBack::launchInfo() const
{
    // A record set with SetLaunchInfo wins over the application's.
    if (m_launch)
        return m_launch;
    CSketvonApp* app = CSketvonApp::instance();
    return app ? app->GetLaunchInfo() : nullptr;
}

bool CGetViewTokenCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    CLaunchInfo* launch = launchInfo();
    Json::Value root;
    // A reply that does not parse, or no record to write to, gives false before anything changes.
    if (!launch || !parseReply(data, length, root))
        return false;
    // A number reads as its decimal text: 0 is "0".
    if (member(root, "code").asString() != "0")
        return false;
    // A missing "data" or "viewToken" reads as null, so the stored token becomes empty and the
    // result is still true; a root that is no object throws from member.
    const std::string token = member(member(root, "data"), "viewToken").asString();
    launch->viewToken = QByteArray::fromStdString(token);
    return true;
}

bool CGetDatabagIdCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    CLaunchInfo* launch = launchInfo();
    Json::Value root;
    if (!launch || !parseReply(data, length, root))
        return false;
    // This step wants the text "success"; any other code, a missing one included, gives false and
    // leaves databagId as it was.
    if (member(root, "code").asString() != "success")
        return false;
    // As with the view token, an absent "databagId" stores an empty value.
    const std::string bag = member(member(root, "data"), "databagId").asString();
    launch->databagId = QByteArray::fromStdString(bag);
    return true;
}

bool CGetManifestCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    CLaunchInfo* launch = launchInfo();
    Json::Value root;
    if (!launch || !parseReply(data, length, root))
        return false;
    const Json::Value& views = member(root, "Views");
    // A manifest without "Views" counts as read and leaves both maps as they were.
    if (views.isNull())
        return true;
    if (!views.isArray())
        throw Json::LogicError("\"Views\" is no array");
    // Every view is read before the maps change: a view of the wrong kind changes none.
    std::vector<std::pair<QString, QString>> read;
    for (Json::ArrayIndex i = 0; i < views.size(); ++i) {
        const Json::Value& view = views[i];
        // Both id and name are lowercased, so {"ID":"V1","Name":"Plan"} pairs "v1" with "plan"; a
        // view that is no object throws from member here.
        const QString id = StdStringToCString(member(view, "ID").asString()).toLower();
        const QString name = StdStringToCString(member(view, "Name").asString()).toLower();
        read.emplace_back(id, name);
    }
    for (const auto& view : read) {
        // The two maps are filled as mirrors: name to id, and id to name.
        launch->viewIdByName.insert(view.second, view.first);
        launch->nameByViewId.insert(view.first, view.second);
    }
    return true;
}

namespace MarkupRequests {

void prepare(CCallBack& callBack, int type, const QString& url, const CLaunchInfo& launch)
{
    // The header is set on the callback's own client, so each callback carries its own bearer and
    // UTF-8 setting.
    callBack.SetType(type);
    callBack.SetUrl(url);
    callBack.GetHttpClient()->SetUseUtf8(true);
    callBack.GetHttpClient()->SetHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + launch.token);
}

QString markupsUrl(const CLaunchInfo& launch, const QString& rest)
{
    // The workspace id is URL-encoded into the path, and rest, such as "/<id>/screenshot", follows
    // "/markups".
    return Brevik::Pav::ServiceConfig::baseUrl(Brevik::Pav::ServiceConfig::Host::Collaboration)
        + QStringLiteral("/document/api/%1/markups").arg(CHttpClientT::UrlEncode(launch.workspaceId)) + rest;
}

void prepareListPage(CGetMarkupCallBack& callBack, const CLaunchInfo& launch, int page, int pageSize)
{
    prepare(callBack, CCallBack::Get, markupsUrl(launch), launch);
    CHttpClientT* client = callBack.GetHttpClient();
    // rev, state and creatorId are sent with empty values; page and pageSize go as decimal text.
    client->AddParam(QStringLiteral("fileId"), launch.fileId);
    client->AddParam(QStringLiteral("rev"), QString());
    client->AddParam(QStringLiteral("pageIndex"), QString::number(page));
    client->AddParam(QStringLiteral("pageSize"), QString::number(pageSize));
    client->AddParam(QStringLiteral("state"), QString());
    client->AddParam(QStringLiteral("creatorId"), QString());
}

void prepareScreenshot(CGetMarkupPicCallBack& callBack, const CLaunchInfo& launch, const QString& markupId,
                       bool last)
{
    prepare(callBack, CCallBack::Get,
            markupsUrl(launch, QStringLiteral("/%1/screenshot").arg(CHttpClientT::UrlEncode(markupId))), launch);
    callBack.SetMarkupId(OdString(markupId));
    callBack.SetLast(last);
}

void prepareDelete(CDelelteMarkupCallBack& callBack, const CLaunchInfo& launch, const QString& markupId)
{
    prepare(callBack, CCallBack::Delete, markupsUrl(launch, QStringLiteral("/%1").arg(CHttpClientT::UrlEncode(markupId))),
            launch);
    // The id stays readable through markupId(), since the delete handler reads nothing from the
    // reply.
    callBack.SetMarkupId(OdString(markupId));
}

void prepareFileRevision(CGetFileRevisionCallBack& callBack, const CLaunchInfo& launch)
{
    prepare(callBack, CCallBack::Get,
            Brevik::Pav::ServiceConfig::baseUrl(Brevik::Pav::ServiceConfig::Host::Collaboration)
                + QStringLiteral("/document/api/id/file/%1?meta").arg(CHttpClientT::UrlEncode(launch.fileId)),
            launch);
}

} // namespace MarkupRequests
