/*
 * Serves the viewer's HTTP routes against the shared ServiceState: listing, creating and deleting
 * markups, fetching their screenshots, issuing view tokens, turning them into data bags and
 * answering the manifest of views. A path is first accepted by isViewerAddress, then route picks a
 * handler from its segments, the method and a final slash. The markup and view-token handlers
 * check the caller's workspace privilege through refusal before they touch state. A file's
 * revision is counted lazily in viewerFiles by comparing its current blob with the one last seen,
 * and data bags and markup revisions depend on that count. Handlers that add or remove stored
 * records call the persist callback; addMarkup and setFileViews do not.
 */
#include "ViewerRoutes.h"

#include "SampleData.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvela {
namespace localservice {
namespace viewer {

namespace {

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// True only when segment i exists and equals word, so a short path can be tested at any index
// without a bounds check at the caller.
bool at(const std::vector<std::string>& s, size_t i, const char* word)
{
    return s.size() > i && s[i] == word;
}

QString timeText(qint64 ms)
{
    // The result is in local time, to the second; the milliseconds are dropped.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A whole decimal number in [min, max]; false for anything else (signs, blanks, words).
bool strictNumber(const QString& text, int min, int max, int* out)
{
    // Nine digits at most keeps every accepted text within int range, since 999999999 fits.
    // Leading zeros pass: "007" gives 7.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int value = text.toInt();
    if (value < min || value > max)
        return false;
    *out = value;
    return true;
}

// Standard Base64 with padding, nothing else: it must decode and encode back to itself.
bool strictBase64(const QByteArray& text, QByteArray* out)
{
    // Unpadded input fails here, because padded Base64 always has a length that is a multiple of
    // four. An empty text passes every check and yields an empty result.
    if (text.size() % 4 != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The round trip rejects anything the decoder tolerates but does not produce itself, such as
    // whitespace or non-zero bits in the last character before the padding.
    if (!decoded || decoded.decoded.toBase64() != text)
        return false;
    *out = decoded.decoded;
    return true;
}

bool isPng(const QByteArray& bytes)
{
    // Only the standard eight-byte PNG signature at the start is checked; the rest of the image is
    // not examined.
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8));
}

// A view id of mixed case from the file id: lower-case letters and upper-case letters
// or digits taking turns.
QString viewIdStem(const QString& fileId)
{
    static const char lower[] = "abcdefghjkmnpqrstuvwxyz";
    static const char upper[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The stem depends only on the file id, so the same file always gets the same view ids.
    const QByteArray hash = QCryptographicHash::hash(fileId.toUtf8(), QCryptographicHash::Sha1);
    QString stem;
    // Eight characters: even positions come from lower, odd ones from upper. Each is picked by one
    // SHA-1 byte modulo the table length, where sizeof minus one leaves out the terminating NUL. A
    // byte of 200 at an even position picks lower[200 % 23], which is lower[16].
    for (int i = 0; i < 8; ++i) {
        const unsigned char b = static_cast<unsigned char>(hash[i]);
        stem += QLatin1Char(i % 2 == 0 ? lower[b % (sizeof lower - 1)] : upper[b % (sizeof upper - 1)]);
    }
    return stem;
}

QVector<QPair<QString, QString>> viewsOf(ServiceState& state, const QString& fileId)
{
    // The subscript adds an empty record for an id that viewerFiles does not yet hold.
    const ViewerFileRecord& f = state.viewerFiles[fileId];
    if (!f.views.isEmpty())
        return f.views;
    // A file without stored views, for example after setFileViews with an empty list, gets one
    // default view named Model.
    return {qMakePair(viewIdStem(fileId) + QStringLiteral("-Active-Model"), QStringLiteral("Model"))};
}

// The file's revision: 1 for the content it has when first asked, one more whenever its
// content has changed since.
int revisionOf(ServiceState& state, const NodeRecord& file, bool* changed = nullptr)
{
    // A file seen for the first time gets its record created here with revision 0, so the first
    // branch runs.
    ViewerFileRecord& f = state.viewerFiles[file.id];
    bool counted = true;
    if (f.revision == 0) {
        f.revision = 1;
        f.contentBlob = file.blob;
    } else if (f.contentBlob != file.blob) {
        ++f.revision;
        f.contentBlob = file.blob;
    } else {
        counted = false;
    }
    // The flag is OR-ed, never cleared, so one flag can collect the results of several calls and
    // the caller persists once.
    if (changed)
        *changed = *changed || counted;
    return f.revision;
}

QString dataBagOf(ServiceState& state, const NodeRecord& file)
{
    // This call may raise the revision first, so the bag returned always belongs to the file's
    // current content.
    const int revision = revisionOf(state, file);
    ViewerFileRecord& f = state.viewerFiles[file.id];
    // Each revision keeps one bag id; earlier revisions' bags stay in the list, so their ids still
    // resolve in manifest.
    for (const auto& bag : f.dataBags) {
        if (bag.first == revision)
            return bag.second;
    }
    const QString id = ServiceState::newId();
    f.dataBags.append(qMakePair(revision, id));
    return id;
}

NodeRecord* fileNode(ServiceState& state, const QString& id)
{
    NodeRecord* n = state.node(id);
    // Folders are treated like missing ids, so every caller only ever gets a file.
    return n && !n->folder ? n : nullptr;
}

bool mayDelete(ServiceState& state, const MarkupRecord& m, const UserRecord& user)
{
    // The creator may always delete; anyone else needs at least the remove privilege in the
    // markup's workspace.
    return m.creatorId == user.id || state.privilegeValue(m.wsId, user.id) >= privilege::remove;
}

QJsonObject markupJson(ServiceState& state, const MarkupRecord& m, const UserRecord& asker)
{
    const UserRecord* creator = state.userById(m.creatorId);
    const NodeRecord* file = state.node(m.fileId);
    const UserRecord* fileCreator = file ? state.userById(file->creatorId) : nullptr;
    // canDelete is worked out for the asker, so the same markup can show different values to
    // different users; commonList is always empty.
    return QJsonObject{{"markupId", m.id},
                       {"workspaceId", m.wsId},
                       {"fileId", m.fileId},
                       {"rev", m.rev},
                       {"xdata", m.xdata},
                       {"name", m.name},
                       {"subjectType", m.subjectType},
                       {"description", m.description},
                       {"screenshotName", m.screenshotName},
                       {"screenshotType", m.screenshotType},
                       {"creatorId", m.creatorId},
                       {"creatorName", creator ? creator->displayName : QString()},
                       {"createTime", timeText(m.createTime)},
                       {"updateTime", timeText(m.updateTime)},
                       {"canDelete", mayDelete(state, m, asker)},
                       {"state", m.state},
                       {"fileVersionCreatorName", fileCreator ? fileCreator->displayName : QString()},
                       {"commonList", QJsonArray()}};
}

// 401 without a valid token, 403 for one who is no member (or lacks the privilege).
Reply refusal(ServiceState& state, const Request& r, const QString& wsId, qint64 needed)
{
    // privilegeValue is negative for a non-member. A non-zero status in the returned reply is the
    // refusal, and Reply::none() lets the caller go on.
    if (!r.user)
        return Reply::error(401, "unauthorized");
    const qint64 have = state.privilegeValue(wsId, r.user->id);
    if (have < 0)
        return Reply::error(403, "not a member of this workspace");
    if (have < needed)
        return Reply::error(403, "no privilege for this operation");
    return Reply::none();
}

QString queryValue(const Request& r, const char* key)
{
    return fromStd(http::itemValue(*r.query, key));
}

MarkupRecord* markupIn(ServiceState& state, const QString& wsId, const QString& id)
{
    // Matching the workspace as well keeps a markup id from being reached through another
    // workspace's address.
    for (MarkupRecord& m : state.markups) {
        if (m.id == id && m.wsId == wsId)
            return &m;
    }
    return nullptr;
}

Reply listMarkups(ServiceState& state, const Request& r, const QString& wsId)
{
    WorkspaceRecord* ws = state.workspace(wsId);
    // A caller without a user gets 401 whether or not the workspace exists.
    if (!ws)
        return r.user ? Reply::error(404, "no such workspace") : Reply::error(401, "unauthorized");
    Reply denied = refusal(state, r, wsId, privilege::view);
    if (denied.status)
        return denied;
    const QString fileId = queryValue(r, "fileId");
    if (fileId.isEmpty())
        return Reply::error(400, "fileId is missing");
    int pageIndex = 1;
    int pageSize = 10;
    // The paging parameters are checked only when present; otherwise the defaults above, page 1 of
    // 10, apply.
    if (http::hasItem(*r.query, "pageIndex") && !strictNumber(queryValue(r, "pageIndex"), 1, 1000000000, &pageIndex))
        return Reply::error(400, "pageIndex must be a number from 1");
    if (http::hasItem(*r.query, "pageSize") && !strictNumber(queryValue(r, "pageSize"), 1, 100, &pageSize))
        return Reply::error(400, "pageSize must be a number from 1 to 100");
    int rev = 0;
    int markupState = 0;
    const QString revText = queryValue(r, "rev");
    const QString stateText = queryValue(r, "state");
    const QString creatorId = queryValue(r, "creatorId");
    // An empty rev, state or creatorId means no filter on that field, so rev=0 is a real filter
    // and not the same as leaving it out.
    if (!revText.isEmpty() && !strictNumber(revText, 0, 1000000000, &rev))
        return Reply::error(400, "rev must be a number");
    if (!stateText.isEmpty() && !strictNumber(stateText, 0, 1000000000, &markupState))
        return Reply::error(400, "state must be a number");
    const NodeRecord* file = fileNode(state, fileId);
    if (!file || file->wsId != wsId)
        return Reply::error(404, "no such file in this workspace");

    QJsonArray list;
    int total = 0;
    // Computed in 64 bits because pageIndex may reach 1000000000, and times 100 that overflows
    // int. Example: pageIndex 3 with pageSize 10 gives first = 20, so the 21st to 30th matches are
    // listed.
    const qint64 first = qint64(pageIndex - 1) * pageSize;
    for (const MarkupRecord& m : state.markups) {
        if (m.fileId != fileId || m.wsId != wsId)
            continue;
        if ((!revText.isEmpty() && m.rev != rev) || (!stateText.isEmpty() && m.state != markupState)
            || (!creatorId.isEmpty() && m.creatorId != creatorId))
            continue;
        // Every match is counted, including those outside the page, so total is the full number of
        // matches and not the page length.
        if (total >= first && total < first + pageSize)
            list.append(markupJson(state, m, *r.user));
        ++total;
    }
    return Reply::json(QJsonObject{{"code", 0},
                                   {"workspaceId", wsId},
                                   {"workspaceName", ws->name},
                                   {"fileName", file->name},
                                   {"total", total},
                                   {"list", list}});
}

Reply screenshot(ServiceState& state, const Request& r, const QString& wsId, const QString& markupId)
{
    Reply denied = refusal(state, r, wsId, privilege::view);
    if (denied.status)
        return denied;
    const MarkupRecord* m = markupIn(state, wsId, markupId);
    if (!m)
        return Reply::error(404, "no such markup");
    QByteArray bytes;
    // A markup without a stored blob answers 200 with an empty body of type
    // application/octet-stream.
    if (!m->screenshotBlob.isEmpty()) {
        QFile file(state.blobPath(m->screenshotBlob));
        if (!file.open(QIODevice::ReadOnly))
            return Reply::error(500, "the screenshot is unreadable");
        bytes = file.readAll();
    }
    return Reply::bytes(bytes, isPng(bytes) ? "image/png" : "application/octet-stream");
}

Reply newMarkup(ServiceState& state, const Request& r, const QString& wsId, const std::function<void()>& persist)
{
    Reply denied = refusal(state, r, wsId, privilege::view);
    if (denied.status)
        return denied;
    // The viewer writes its JSON as the name of a form parameter without value: the
    // object is followed by one "=". A plain JSON body is taken as well.
    QByteArray text = QByteArray::fromStdString(*r.body);
    // Only a single trailing "=" is removed, which a plain JSON object never ends with, so both
    // forms parse the same way.
    if (text.endsWith('='))
        text.chop(1);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return Reply::error(400, "the body is no JSON object");
    const QJsonObject o = doc.object();
    // Every member has to be a string, rev included, because the viewer sends all of them as text.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!it.value().isString())
            return Reply::error(400, QStringLiteral("member %1 is no string").arg(it.key()));
    }
    const QString fileId = o.value("fileId").toString();
    if (fileId.isEmpty())
        return Reply::error(400, "fileId is missing");
    QByteArray screenshot;
    if (!strictBase64(o.value("base64").toString().toLatin1(), &screenshot)
        || o.value("base64").toString().toLatin1() != o.value("base64").toString().toUtf8())
        return Reply::error(400, "base64 is no standard Base64");
    // xdata only has to parse as a JSON object; the markup stores the original string, not the
    // parsed form.
    const QJsonDocument xdata = QJsonDocument::fromJson(o.value("xdata").toString().toUtf8());
    if (!xdata.isObject())
        return Reply::error(400, "xdata is no JSON object");
    const NodeRecord* file = fileNode(state, fileId);
    if (!file || file->wsId != wsId)
        return Reply::error(404, "no such file in this workspace");
    int rev = 0;
    // This counts the file's current content before the check, so rev may name any revision from 1
    // up to and including the one just reached.
    const int revision = revisionOf(state, *file);
    if (!strictNumber(o.value("rev").toString(), 1, revision, &rev))
        return Reply::error(400, QStringLiteral("rev must be a revision of the file, 1 to %1").arg(revision));

    MarkupRecord m;
    // The blob is written before the record is built, so a storage failure leaves no markup
    // behind.
    if (!screenshot.isEmpty()) {
        m.screenshotBlob = state.writeBlob(screenshot);
        if (m.screenshotBlob.isEmpty())
            return Reply::error(500, "the screenshot could not be stored");
    }
    m.id = ServiceState::newId();
    m.wsId = wsId;
    m.fileId = fileId;
    m.rev = rev;
    m.xdata = o.value("xdata").toString();
    m.name = o.value("name").toString();
    m.version = o.value("version").toString();
    m.subjectType = o.value("subjectType").toString();
    m.description = o.value("description").toString();
    m.screenshotName = o.value("screenshotName").toString();
    m.screenshotType = o.value("screenshotType").toString();
    m.creatorId = r.user->id;
    m.createTime = m.updateTime = ServiceState::now();
    m.state = 0;
    state.markups.append(m);
    persist();
    return Reply::json(QJsonObject{{"code", 0}, {"data", markupJson(state, m, *r.user)}});
}

Reply deleteMarkup(ServiceState& state, const Request& r, const QString& wsId, const QString& markupId,
                   const std::function<void()>& persist)
{
    // Deleting needs the enter privilege in the workspace, and after that mayDelete must also
    // allow it for this particular markup.
    Reply denied = refusal(state, r, wsId, privilege::enter);
    if (denied.status)
        return denied;
    for (int i = 0; i < state.markups.size(); ++i) {
        const MarkupRecord& m = state.markups[i];
        if (m.id != markupId || m.wsId != wsId)
            continue;
        if (!mayDelete(state, m, *r.user))
            return Reply::error(403, "only its creator or one who may remove deletes a markup");
        // The screenshot blob is removed before the record; index i is used right away and the
        // loop returns, so removing an element never affects the iteration.
        state.removeBlob(m.screenshotBlob);
        state.markups.remove(i);
        persist();
        return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
    }
    return Reply::error(404, "no such markup");
}

Reply viewToken(ServiceState& state, const Request& r)
{
    // Checked before the lookup, so a caller without a user learns nothing about which file ids
    // exist.
    if (!r.user)
        return Reply::error(401, "unauthorized");
    const NodeRecord* file = fileNode(state, queryValue(r, "fileId"));
    if (!file)
        return Reply::error(404, "no such file");
    Reply denied = refusal(state, r, file->wsId, privilege::view);
    if (denied.status)
        return denied;
    // Two ids joined make each token longer than one id. Each call adds a new entry to viewTokens,
    // even for the same file.
    const QString token = ServiceState::newId() + ServiceState::newId();
    state.viewTokens[token] = file->id;
    return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", QJsonObject{{"viewToken", token}}}});
}

Reply dataBag(ServiceState& state, const Request& r, const std::function<void()>& persist)
{
    // Access rests on the view token alone: no user is checked. An unknown token and a token whose
    // file is gone both answer 404.
    const auto it = state.viewTokens.find(queryValue(r, "viewToken"));
    const NodeRecord* file = it == state.viewTokens.end() ? nullptr : fileNode(state, it->second);
    if (!file)
        return Reply::error(404, "no such view token");
    const int bagsBefore = state.viewerFiles[file->id].dataBags.size();
    const QString bag = dataBagOf(state, *file);
    // A revision that changed never matches an existing bag, so a new bag is appended; comparing
    // the bag count therefore also catches a revision bumped by dataBagOf and persists it.
    if (state.viewerFiles[file->id].dataBags.size() != bagsBefore)
        persist();
    return Reply::json(QJsonObject{{"code", "success"}, {"data", QJsonObject{{"databagId", bag}}}});
}

Reply manifest(ServiceState& state, const QString& bagId)
{
    // This is a linear search across the bags of every file; the first file holding bagId supplies
    // its views.
    for (const auto& f : state.viewerFiles) {
        for (const auto& bag : f.second.dataBags) {
            if (bag.second != bagId)
                continue;
            QJsonArray views;
            for (const auto& view : viewsOf(state, f.first))
                views.append(QJsonObject{{"ID", view.first}, {"Name", view.second}});
            return Reply::json(QJsonObject{{"Views", views}});
        }
    }
    return Reply::error(404, "no such data bag");
}

} // namespace

bool isViewerAddress(const std::vector<std::string>& s)
{
    // Accepts /document/api/model/viewtoken exactly, and /document/api/{ws}/markups with any
    // number of further segments; route rejects the forms it does not serve.
    if (at(s, 0, "document") && at(s, 1, "api"))
        return (at(s, 2, "model") && at(s, 3, "viewtoken") && s.size() == 4) || (at(s, 3, "markups") && s.size() >= 4);
    if (at(s, 0, "inside") && at(s, 1, "databag") && s.size() == 2)
        return true;
    // /proxytomquilmet/{bag}/manifest.json, exactly three segments, where the middle one is the
    // bag id.
    return at(s, 0, "proxytomquilmet") && at(s, 2, "manifest.json") && s.size() == 3;
}

Reply route(ServiceState& state, const Request& r, const std::function<void()>& persist)
{
    // s[1], s[2] and s[4] are indexed without checks; these accesses rely on the segments having
    // been accepted by isViewerAddress, and on the size-4 case returning before s[4] is read.
    const std::vector<std::string>& s = *r.segments;
    const std::string& m = r.method;
    const bool finalSlash = !r.path.empty() && r.path.back() == '/';
    // s[1] is not tested again here; isViewerAddress has already required "api".
    if (at(s, 0, "document") && at(s, 2, "model") && at(s, 3, "viewtoken"))
        return m == "GET" ? viewToken(state, r) : Reply::error(405, "method not allowed");
    if (at(s, 0, "inside"))
        return m == "GET" ? dataBag(state, r, persist) : Reply::error(405, "method not allowed");
    if (at(s, 0, "proxytomquilmet"))
        return m == "GET" ? manifest(state, fromStd(s[1])) : Reply::error(405, "method not allowed");

    // /document/api/{ws}/markups[/M[/screenshot]]
    const QString wsId = fromStd(s[2]);
    // Example: GET /document/api/W/markups lists markups, and POST /document/api/W/markups/
    // creates one; GET with a slash and POST without one get 404.
    if (s.size() == 4) {
        // The list is at ".../markups", the new markup at ".../markups/".
        if (m == "GET" && !finalSlash)
            return listMarkups(state, r, wsId);
        if (m == "POST" && finalSlash)
            return newMarkup(state, r, wsId, persist);
        return Reply::error(404, "no such address");
    }
    const QString markupId = fromStd(s[4]);
    if (s.size() == 5 && m == "DELETE" && !finalSlash)
        return deleteMarkup(state, r, wsId, markupId, persist);
    if (s.size() == 6 && s[5] == "screenshot" && m == "GET" && !finalSlash)
        return screenshot(state, r, wsId, markupId);
    return Reply::error(404, "no such address");
}

Reply aroundFileRoute(ServiceState& state, const Request& r, const std::function<Reply()>& fileRoute,
                      const std::function<void()>& persist)
{
    // An upload is recognised as a POST with an upload query item; only then does the pre-counting
    // below apply.
    const bool upload = r.method == "POST" && http::hasItem(*r.query, "upload");
    bool changed = false;
    if (upload && !r.uploadFileName.empty()) {
        // A file the upload may replace has its revision counted first, so that the new
        // content counts as the next one. A new file needs nothing: it starts at 1.
        const QString name = QString::fromUtf8(QByteArray::fromStdString(r.uploadFileName));
        // Every file with that name is counted, whatever its folder or workspace. Example: a file
        // at revision 1 with blob A is counted as unchanged and stays 1; after the upload stores
        // B, the count below gives 2. Without this step, a file never counted before would start
        // at 1 with B.
        for (auto& n : state.nodes) {
            if (!n.second.folder && n.second.name == name)
                revisionOf(state, n.second, &changed);
        }
    }
    Reply reply = fileRoute();
    const bool meta = r.method == "GET" && http::hasItem(*r.query, "meta");
    // Replies that stream a file, and error replies, are passed through untouched.
    if (reply.status >= 200 && reply.status <= 299 && !reply.file && (upload || meta)) {
        QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
        // An upload reply carries the new file's id at the top level; a meta reply carries it
        // under data.
        const QString id = upload ? body.value("id").toString() : body.value("data").toObject().value("id").toString();
        const NodeRecord* file = fileNode(state, id);
        if (file && meta) {
            body.insert("meta", QJsonObject{{"revisionNumber", revisionOf(state, *file, &changed)}});
            reply.body = jsonText(body);
        } else if (file && state.viewerFiles.count(file->id)) {
            revisionOf(state, *file, &changed);
        }
    }
    // Runs once, after every revisionOf call above has had the chance to set changed.
    if (changed)
        persist();
    return reply;
}

std::string addMarkup(ServiceState& state, const MarkupInfo& info)
{
    const QString wsId = fromStd(info.workspaceId);
    const NodeRecord* file = fileNode(state, fromStd(info.fileId));
    const UserRecord* creator = state.userByName(fromStd(info.creator));
    // An empty string reports every failure: an unknown workspace or creator user name, a missing
    // file, a file in another workspace, an id already used in that workspace, or a blob that
    // could not be written.
    if (!state.workspace(wsId) || !file || file->wsId != wsId || !creator)
        return std::string();
    MarkupRecord m;
    m.id = info.id.empty() ? ServiceState::newId() : fromStd(info.id);
    if (markupIn(state, wsId, m.id))
        return std::string();
    if (!info.screenshot.empty()) {
        m.screenshotBlob = state.writeBlob(QByteArray::fromStdString(info.screenshot));
        if (m.screenshotBlob.isEmpty())
            return std::string();
    }
    m.wsId = wsId;
    m.fileId = file->id;
    m.rev = info.rev;
    m.state = info.state;
    m.xdata = fromStd(info.xdata);
    // The markup is named after the file without its extensions: floor-plan.dwg gives floor-plan.
    m.name = QFileInfo(file->name).completeBaseName();
    m.version = QStringLiteral("3.0");
    m.subjectType = QStringLiteral("Dwg");
    m.description = fromStd(info.description);
    m.screenshotName = QStringLiteral("1");
    m.screenshotType = QStringLiteral("1");
    m.creatorId = creator->id;
    m.createTime = m.updateTime = ServiceState::now();
    // The markup is only appended to state; nothing is persisted here.
    state.markups.append(m);
    return m.id.toStdString();
}

std::vector<MarkupInfo> markupsOf(ServiceState& state, const std::string& fileId)
{
    std::vector<MarkupInfo> list;
    for (const MarkupRecord& m : state.markups) {
        // Markups are matched by file id alone, across every workspace.
        if (m.fileId != fromStd(fileId))
            continue;
        MarkupInfo info;
        info.id = m.id.toStdString();
        info.workspaceId = m.wsId.toStdString();
        info.fileId = m.fileId.toStdString();
        const UserRecord* creator = state.userById(m.creatorId);
        // The creator is reported by user name, the form addMarkup expects back, and is empty for
        // a user who no longer exists.
        info.creator = creator ? creator->userName.toStdString() : std::string();
        info.rev = m.rev;
        info.state = m.state;
        info.description = m.description.toStdString();
        info.xdata = m.xdata.toStdString();
        if (!m.screenshotBlob.isEmpty()) {
            QFile blob(state.blobPath(m.screenshotBlob));
            // A blob that cannot be opened leaves the screenshot empty instead of failing the
            // whole list.
            if (blob.open(QIODevice::ReadOnly))
                info.screenshot = blob.readAll().toStdString();
        }
        list.push_back(info);
    }
    return list;
}

bool setFileViews(ServiceState& state, const std::string& fileId,
                  const std::vector<std::pair<std::string, std::string>>& views)
{
    if (!fileNode(state, fromStd(fileId)))
        return false;
    QVector<QPair<QString, QString>> list;
    for (const auto& view : views)
        list.append(qMakePair(fromStd(view.first), fromStd(view.second)));
    // The new list replaces all earlier views; an empty one brings back the default Model view in
    // viewsOf.
    state.viewerFiles[fromStd(fileId)].views = list;
    return true;
}

bool seedViewerSample(ServiceState& state, QString* error)
{
    WorkspaceRecord* team = state.workspaceByName(QStringLiteral("Team Space"));
    UserRecord* alice = state.userByName(QString::fromLatin1(Sample::user1));
    NodeRecord* plan = team ? state.resolve(team->id, {QStringLiteral("Drawings"), QStringLiteral("floor-plan.dwg")})
                            : nullptr;
    if (!team || !alice || !plan) {
        *error = QStringLiteral("the sample drawing for the viewer is missing");
        return false;
    }
    const QString stem = viewIdStem(plan->id);
    const QString modelView = stem + QStringLiteral("-Active-Model");
    // The stored views make the manifest list three views for the sample drawing instead of the
    // single default one.
    state.viewerFiles[plan->id].views = {qMakePair(modelView, QStringLiteral("Model")),
                                         qMakePair(stem + QStringLiteral("-Layout1"), QStringLiteral("Layout1")),
                                         qMakePair(stem + QStringLiteral("-Layout2"), QStringLiteral("Layout2"))};
    // One rectangle each, written as the viewer writes its payload.
    auto xdata = [&modelView](int x, int y) {
        // %1 is used twice, for position.x and viewLeft. The world position is ((x + 256) * 16,
        // (256 - y) * 16); for x = -40 and y = 30 that gives (3456, 3616), with viewTop -30. The
        // view id is written in lower case.
        return QStringLiteral(
                   "{\"annotationList\":[{\"defaultSize\":{\"height\":40.0,\"width\":60.0},\"id\":\"1\","
                   "\"originSize\":{\"height\":0.0,\"width\":0.0},\"position\":{\"x\":%1,\"y\":%2,\"z\":0},"
                   "\"rotation\":0.0,\"shapeType\":1,\"size\":{\"height\":40.0,\"width\":60.0},"
                   "\"style\":{\"fill-color\":\"#FF0000\",\"fill-opacity\":0,\"font-family\":\"Arial\","
                   "\"font-size\":16,\"font-style\":\"\",\"font-weight\":\"\",\"stroke-color\":\"#FF0000\","
                   "\"stroke-opacity\":1,\"stroke-width\":3},\"text\":\"\",\"worldPosition\":{\"x\":%3,\"y\":%4}}],"
                   "\"state\":{\"level\":1,\"viewId\":\"%5\",\"viewLeft\":%1,\"viewTop\":%6,\"zoomScale\":1}}\n")
            .arg(x)
            .arg(y)
            .arg((x + 256) * 16)
            .arg((256 - y) * 16)
            .arg(modelView.toLower())
            .arg(-y)
            .toStdString();
    };
    MarkupInfo first;
    first.workspaceId = team->id.toStdString();
    first.fileId = plan->id.toStdString();
    first.creator = Sample::user1;
    first.description = "Check the door widths";
    first.xdata = xdata(-40, 30);
    first.screenshot = samplePng().toStdString();
    // The copy keeps the workspace, file, creator and screenshot, so both markups share them and
    // differ only in description and xdata.
    MarkupInfo second = first;
    second.description = "楼梯间尺寸需要复核";
    second.xdata = xdata(25, -60);
    // Evaluation stops at the first failure, so second is not attempted when first fails, and a
    // first markup already added stays in state when second fails.
    if (addMarkup(state, first).empty() || addMarkup(state, second).empty()) {
        *error = QStringLiteral("cannot store the sample markups");
        return false;
    }
    return true;
}

} // namespace viewer
} // namespace localservice
} // namespace corvela
