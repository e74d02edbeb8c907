/*
 * Builds the address, headers and body of each document request and hands it to HttpsClient with
 * the matching verb. Addresses are made by appending fixed query words to host-based formats that
 * are built once, or by filling those formats in. Single values such as ids and workspace ids go
 * through enc(); paths go through RequestText::pathEncoded. JSON bodies are joined as text, with
 * each string value passed through RequestText::jsonString. Every request carries the bearer
 * headers, plus a JSON Content-Type when it has a JSON body.
 */
#include "DocumentCore.h"

#include "HttpsClient.h"
#include "RequestText.h"
#include "ServiceHosts.h"

#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVCore {

namespace {

// Used for single values such as ids, workspace ids, names and keys. Paths, whose "/" must stay,
// use RequestText::pathEncoded instead.
QString enc(const QString& value)
{
    return RequestText::percentEncoded(value);
}

} // namespace

// Query words and path actions. They go into addresses as written and are never encoded, so they
// must contain only characters that are legal there.
const QString DocumentCore::URL_PARAM_DOCUMENT_META = QStringLiteral("meta");
const QString DocumentCore::URL_PARAM_DOCUMENT_PATH = QStringLiteral("path");
const QString DocumentCore::URL_PARAM_DOCUMENT_PARENTS_INFO = QStringLiteral("parentsInfo");
const QString DocumentCore::URL_PARAM_DOCUMENT_COPY = QStringLiteral("copy");
const QString DocumentCore::URL_PARAM_DOCUMENT_MOVE = QStringLiteral("move");
const QString DocumentCore::URL_PARAM_DOCUMENT_TARGET_PARENT_ID = QStringLiteral("targetParentId");
const QString DocumentCore::URL_PARAM_DOCUMENT_VIEWCODE = QStringLiteral("viewcode");
const QString DocumentCore::URL_PARAM_DOCUMENT_PROPERTY = QStringLiteral("property");
const QString DocumentCore::URL_PARAM_DOCUMENT_KEY = QStringLiteral("key");

// A function-local static, built on the first call, so ServiceHosts::collaboration() is read once
// and later host changes are not seen. %1 is the encoded file id and %2 the encoded workspace id;
// callers then append "&" and an action.
const QString& DocumentCore::URL_FORMAT_DOCUMENT_BY_ID_BASE()
{
    static const QString format = ServiceHosts::collaboration() + QStringLiteral("/document/api/id/file/%1?wsId=%2");
    return format;
}

const QString& DocumentCore::URL_FORMAT_DOCUMENT_BY_PATH_BASE()
{
    // %1 is the workspace, %2 the action as a path segment, and %3 the path as the filePath value.
    // Example: ws "w1", action "property" and path "a/b" give api +
    // "/v3/doc/w1/file/property?filePath=a/b".
    static const QString format = ServiceHosts::api() + QStringLiteral("/v3/doc/%1/file/%2?filePath=%3");
    return format;
}

const QString& DocumentCore::URL_FORMAT_DOCUMENT_PATH_INFO_BY_ID_BASE()
{
    // %1 is the file id. The query is the bare word "path", so nothing more can be appended with
    // "?".
    static const QString format = ServiceHosts::collaboration() + QStringLiteral("/document/api/id/file/%1?path");
    return format;
}

const QString& DocumentCore::URL_FORMAT_DOCUMENT_VIEW_CODE_BY_ID_BASE()
{
    // Neither view-code format has a query, so getViewCode() starts its own with "?".
    static const QString format = ServiceHosts::api() + QStringLiteral("/workspace/%1/file/id/%2");
    return format;
}

const QString& DocumentCore::URL_FORMAT_DOCUMENT_VIEW_CODE_BY_PATH_BASE()
{
    static const QString format = ServiceHosts::api() + QStringLiteral("/workspace/%1/file/path/%2");
    return format;
}

// Each call returns a new map, so callers can insert into it without affecting other requests.
QMap<QByteArray, QByteArray> DocumentCore::createHeaderMapWithAuth(const QString& accessToken)
{
    return RequestText::bearerHeaders(accessToken);
}

QMap<QByteArray, QByteArray> DocumentCore::createJsonHeaderMapWithAuth(const QString& accessToken)
{
    // QMap::insert replaces any Content-Type already present, so a JSON request always carries
    // exactly one.
    QMap<QByteArray, QByteArray> headers = createHeaderMapWithAuth(accessToken);
    headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    return headers;
}

QString DocumentCore::queryParam(const QString& key, const QString& value, bool leadingAmpersand)
{
    // Only the value is encoded; the key goes in as written. Example: ("key", v, true) gives
    // "&key=" + enc(v), and with false the "&" is left out.
    return QStringLiteral("%1%2=%3").arg(leadingAmpersand ? QStringLiteral("&") : QString(), key, enc(value));
}

QString DocumentCore::getDocumentApiUri(const QString& ws, const QString& idOrPath, const QString& action, bool byId)
{
    // All placeholders are filled in one pass, so a "%" in an encoded value is never
    // taken for a placeholder.
    if (byId)
        return URL_FORMAT_DOCUMENT_BY_ID_BASE().arg(enc(idOrPath), enc(ws)) + QStringLiteral("&") + action;
    // By path, the action becomes a path segment instead of a query word, and the path itself
    // comes last as the filePath value.
    return URL_FORMAT_DOCUMENT_BY_PATH_BASE().arg(enc(ws), action, RequestText::pathEncoded(idOrPath));
}

QString DocumentCore::getViewCodeApiUri(const QString& ws, const QString& idOrPath, bool byId)
{
    // By id, both values are encoded; by path, the file path keeps its "/" separators.
    if (byId)
        return URL_FORMAT_DOCUMENT_VIEW_CODE_BY_ID_BASE().arg(enc(ws), enc(idOrPath));
    return URL_FORMAT_DOCUMENT_VIEW_CODE_BY_PATH_BASE().arg(enc(ws), RequestText::pathEncoded(idOrPath));
}

QString DocumentCore::fileAddress(const QString& fileId)
{
    // The address has no query, so callers append one that starts with "?".
    return ServiceHosts::collaboration() + QStringLiteral("/document/api/id/file/") + enc(fileId);
}

QString DocumentCore::privilegeList(bool download, bool transfer)
{
    // Words are always in the order "download", then "transfer". Both callers skip this call when
    // both flags are false, so an empty array is never sent.
    QStringList words;
    if (download)
        words.append(QStringLiteral("download"));
    if (transfer)
        words.append(QStringLiteral("transfer"));
    return RequestText::jsonStringArray(words);
}

void DocumentCore::getChildFiles(const QString& accessToken, const QString& ws, const QString& fileId,
                                 INetworkReplyHandler* handler, bool isRoot)
{
    // The root is recognised from the file id "/" instead of from this flag.
    Q_UNUSED(isRoot);
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // Example: fileId "/" and ws "w" give collaboration +
    // "/document/api/id/file/w?wsId=w&child=true".
    const QString folder = fileId == QLatin1String("/") ? ws : fileId;
    // A folder may also be named by its path below the workspace root ("Documents/Reports"):
    // the "/" between its names stays.
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/id/file/")
        + RequestText::pathEncoded(folder) + QStringLiteral("?wsId=") + enc(ws) + QStringLiteral("&child=true");
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getFileMetaById(const QString& accessToken, const QString& ws, const QString& fileId,
                                   bool withPath, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // An empty id forwards to the path lookup of "/", which repeats its own argument checks;
    // withPath has no effect there.
    if (fileId.isEmpty()) {
        getFileMetaByPath(accessToken, ws, QStringLiteral("/"), handler);
        return;
    }
    QString url = getDocumentApiUri(ws, fileId, URL_PARAM_DOCUMENT_META, true);
    // Example: ".../id/file/f1?wsId=w&meta&path" — the word follows "&meta" with no value.
    if (withPath)
        url += QStringLiteral("&") + URL_PARAM_DOCUMENT_PATH;
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getFileMetaByPath(const QString& accessToken, const QString& ws, const QString& path,
                                     INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // The root "/" is addressed by the encoded workspace id. Example: ws "w" and path "/" give
    // ".../file/info/ws/w/file/w".
    const QString target = path == QLatin1String("/") ? enc(ws) : RequestText::pathEncoded(path);
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/file/info/ws/") + enc(ws)
        + QStringLiteral("/file/") + target;
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getFilePath(const QString& accessToken, const QString& ws, const QString& fileId,
                               INetworkReplyHandler* handler)
{
    // The action "meta/parentsInfo" is appended raw after "&", so its "/" is sent unencoded.
    const QString action = URL_PARAM_DOCUMENT_META + QStringLiteral("/") + URL_PARAM_DOCUMENT_PARENTS_INFO;
    HttpsClient::get(getDocumentApiUri(ws, fileId, action, true), createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getFilePathById(const QString& accessToken, const QString& fileId, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || !handler)
        return;
    // Only the file id goes into this address; no workspace id is sent.
    HttpsClient::get(URL_FORMAT_DOCUMENT_PATH_INFO_BY_ID_BASE().arg(enc(fileId)), createHeaderMapWithAuth(accessToken),
                     handler);
}

void DocumentCore::getFilePrivilege(const QString& accessToken, const QString& ws, const QString& fileId,
                                    INetworkReplyHandler* handler)
{
    // An empty file id asks for the privileges of the workspace itself, using the workspace id as
    // the file id.
    const QString file = fileId.isEmpty() ? ws : fileId;
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/ws/") + enc(ws)
        + QStringLiteral("/privilege?fileId=") + enc(file);
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getFileThumbnailById(const QString& accessToken, const QString& ws, const QString& fileId,
                                        INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // Size 96 and rev -1 are fixed values, sent as written.
    const QString url =
        fileAddress(fileId) + QStringLiteral("?wsId=") + enc(ws) + QStringLiteral("&thumbnail&size=96&rev=-1");
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::getViewCode(const QString& accessToken, const QString& ws, const QString& fileId,
                               INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    // Example: ws "w" and id "f" give api + "/workspace/w/file/id/f?viewcode".
    const QString url = getViewCodeApiUri(ws, fileId, true) + QStringLiteral("?") + URL_PARAM_DOCUMENT_VIEWCODE;
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::downloadFile(const QString& accessToken, const QString& ws, const QString& fileId, qint64 start,
                                qint64 end, INetworkReplyHandler* handler)
{
    // The address is built from the file id alone.
    Q_UNUSED(ws);
    if (accessToken.isEmpty() || fileId.isEmpty() || !handler)
        return;
    QMap<QByteArray, QByteArray> headers = createHeaderMapWithAuth(accessToken);
    const QByteArray range = RequestText::rangeHeader(start, end);
    // An empty range value means the whole file; the header is inserted only in that non-empty
    // case, so no "Range" header with an empty value is ever sent.
    if (!range.isEmpty())
        headers.insert(QByteArrayLiteral("Range"), range);
    HttpsClient::getFile(fileAddress(fileId) + QStringLiteral("?content"), headers, handler);
}

void DocumentCore::uploadFile(const QString& accessToken, const QString& ws, const QString& parentId,
                              const QString& name, qint64 size, qint64 start, QIODevice* device,
                              INetworkReplyHandler* handler)
{
    // The upload always starts with what device yields; no offset field is added.
    Q_UNUSED(start);
    if (accessToken.isEmpty() || ws.isEmpty() || name.isEmpty() || !handler)
        return;
    // An empty parent means the workspace root, addressed by the workspace id.
    const QString parent = parentId.isEmpty() ? ws : parentId;
    // The parent may be a folder id followed by folder names ("id/Sub/Deeper", how the
    // entries of an uploaded local folder are addressed): the "/" between them stays.
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/id/file/")
        + RequestText::pathEncoded(parent) + QStringLiteral("?upload&returnFirst");
    QMap<QByteArray, QByteArray> fields;
    // lastIndexOf returns -1 when there is no "/", and -1 + 1 = 0 keeps the whole name. Example:
    // "dir/a.txt" gives "a.txt", and "a.txt" stays "a.txt".
    fields.insert(QByteArrayLiteral("fileName"), name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    fields.insert(QByteArrayLiteral("size"), QByteArray::number(size));
    // The fields come from a QMap, so they are iterated in key order: "fileName" before "size".
    HttpsClient::post(url, createHeaderMapWithAuth(accessToken), fields, device, handler);
}

void DocumentCore::createFolder(const QString& accessToken, const QString& ws, const QString& parentId,
                                const QString& name, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    const QString parent = parentId.isEmpty() ? ws : parentId;
    // name is not checked, so an empty name is sent as "name=" with no value.
    const QString url = fileAddress(parent) + QStringLiteral("?folder&returnFirst&name=") + enc(name);
    HttpsClient::post(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::renameFile(const QString& accessToken, const QString& ws, const QString& fileId,
                              const QString& newName, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || newName.isEmpty() || !handler)
        return;
    // The new name travels in the query of a PUT that has no body.
    const QString url = fileAddress(fileId) + QStringLiteral("?rename&name=") + enc(newName);
    HttpsClient::put(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::copyFile(const QString& accessToken, const QString& ws, const QString& fileId,
                            const QString& targetFolderId, bool move, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    const QString action = move ? URL_PARAM_DOCUMENT_MOVE : URL_PARAM_DOCUMENT_COPY;
    // Example: move on file "f1" in ws "w" gives ".../id/file/f1?wsId=w&move&targetParentId=" +
    // enc(target). An empty target is not checked and is sent with an empty value.
    const QString url = getDocumentApiUri(ws, fileId, action, true)
        + queryParam(URL_PARAM_DOCUMENT_TARGET_PARENT_ID, targetFolderId, true);
    HttpsClient::post(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::deleteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                              INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    // ws is checked but not sent: the DELETE goes to the bare file address.
    HttpsClient::deleteResource(fileAddress(fileId), createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::addAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                 const QMap<QString, QString>& attributes, INetworkReplyHandler* handler)
{
    // Chooses the by-id address; the by-path variant below differs only in this flag.
    addAttributesImpl(accessToken, ws, fileId, true, attributes, handler);
}

void DocumentCore::addAttributesByPath(const QString& accessToken, const QString& ws, const QString& path,
                                       const QMap<QString, QString>& attributes, INetworkReplyHandler* handler)
{
    addAttributesImpl(accessToken, ws, path, false, attributes, handler);
}

void DocumentCore::addAttributesImpl(const QString& accessToken, const QString& ws, const QString& idOrPath,
                                     bool byId, const QMap<QString, QString>& attributes,
                                     INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || idOrPath.isEmpty() || attributes.isEmpty() || !handler)
        return;
    QStringList items;
    // QMap iterates in ascending key order and holds each key once. Example: {b:2, a:1} gives
    // [{"key":"a","value":"1"},{"key":"b","value":"2"}].
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        items.append(QStringLiteral("{\"key\":") + RequestText::jsonString(it.key()) + QStringLiteral(",\"value\":")
                     + RequestText::jsonString(it.value()) + QStringLiteral("}"));
    }
    const QString body = QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    const QString url = getDocumentApiUri(ws, idOrPath, URL_PARAM_DOCUMENT_PROPERTY, byId);
    HttpsClient::post(url, createJsonHeaderMapWithAuth(accessToken), body, handler);
}

void DocumentCore::queryAttributes(const QString& accessToken, const QString& ws, const QString& idOrPath,
                                   bool byPath, INetworkReplyHandler* handler, const QString& key)
{
    if (accessToken.isEmpty() || ws.isEmpty() || idOrPath.isEmpty() || !handler)
        return;
    // byPath is inverted here because getDocumentApiUri takes byId.
    QString url = getDocumentApiUri(ws, idOrPath, URL_PARAM_DOCUMENT_PROPERTY, !byPath);
    // Without a key, the address names no key and carries only the action.
    if (!key.isEmpty())
        url += queryParam(URL_PARAM_DOCUMENT_KEY, key, true);
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::removeAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                    INetworkReplyHandler* handler, const QString& key)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    // Always addressed by id, unlike queryAttributes, which can also use a path.
    QString url = getDocumentApiUri(ws, fileId, URL_PARAM_DOCUMENT_PROPERTY, true);
    if (!key.isEmpty())
        url += queryParam(URL_PARAM_DOCUMENT_KEY, key, true);
    HttpsClient::deleteResource(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::addFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                   INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    // ws is checked but not part of the address; the favourite is set by PUT with the bare query
    // word.
    HttpsClient::put(fileAddress(fileId) + QStringLiteral("?favorite"), createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::removeFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                      INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || fileId.isEmpty() || !handler)
        return;
    // Removal is a DELETE with its own query word, "unfavorite", rather than a DELETE of
    // "?favorite".
    HttpsClient::deleteResource(fileAddress(fileId) + QStringLiteral("?unfavorite"),
                                createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::queryFavoriteFiles(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    const QString url =
        ServiceHosts::collaboration() + QStringLiteral("/document/api/ws/") + enc(ws) + QStringLiteral("/favorites");
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::queryShareLinks(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || !handler)
        return;
    // forceWeb=true is a fixed value, sent as written.
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/ws/") + enc(ws)
        + QStringLiteral("/public?forceWeb=true");
    HttpsClient::get(url, createHeaderMapWithAuth(accessToken), handler);
}

void DocumentCore::createShareLink(const QString& accessToken, const QString& ws, const QList<QString>& fileIds,
                                   const bool& unused, const qint64& expireTime, const bool& download,
                                   const bool& transfer, INetworkReplyHandler* handler)
{
    Q_UNUSED(unused);
    Q_UNUSED(expireTime);
    if (accessToken.isEmpty() || ws.isEmpty() || fileIds.isEmpty() || !handler)
        return;
    QString body = QStringLiteral("{");
    // The comma after privilegeList is written only together with it, because fileIdList always
    // follows. Example: download only gives {"privilegeList":[array holding
    // "download"],"fileIdList":[...]}.
    if (download || transfer)
        body += QStringLiteral("\"privilegeList\":") + privilegeList(download, transfer) + QStringLiteral(",");
    body += QStringLiteral("\"fileIdList\":") + RequestText::jsonStringArray(fileIds) + QStringLiteral("}");
    const QString url =
        ServiceHosts::collaboration() + QStringLiteral("/document/api/v2017/ws/") + enc(ws) + QStringLiteral("/shares");
    HttpsClient::post(url, createJsonHeaderMapWithAuth(accessToken), body, handler);
}

void DocumentCore::updateShareLink(const QString& accessToken, const QString& ws, const QString& linkToken,
                                   const qint64& expireTime, const bool& password, const bool& download,
                                   const bool& transfer, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || linkToken.isEmpty() || !handler)
        return;
    // token is always the first member, so every later member begins with its own comma.
    QString body = QStringLiteral("{\"token\":") + RequestText::jsonString(linkToken);
    if (download || transfer)
        body += QStringLiteral(",\"privilegeList\":") + privilegeList(download, transfer);
    // An expiry of 0 or less is left out. A positive expiry is sent as a JSON string of its
    // decimal digits, not as a JSON number.
    if (expireTime > 0)
        body += QStringLiteral(",\"expireTime\":") + RequestText::jsonString(QString::number(expireTime));
    // password is always present and is sent as the string "true" or "false", not as a JSON
    // boolean.
    body += QStringLiteral(",\"password\":") + RequestText::jsonString(password ? QStringLiteral("true")
                                                                                : QStringLiteral("false"));
    body += QStringLiteral("}");
    const QString url =
        ServiceHosts::collaboration() + QStringLiteral("/document/api/v2017/ws/") + enc(ws) + QStringLiteral("/shares");
    HttpsClient::put(url, createJsonHeaderMapWithAuth(accessToken), body, handler);
}

void DocumentCore::removeShareLinks(const QString& accessToken, const QString& ws, const QString& linkId,
                                    INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || ws.isEmpty() || linkId.isEmpty() || !handler)
        return;
    // The workspace goes in the body, because the address below names no workspace.
    const QString body = QStringLiteral("{\"id\":") + RequestText::jsonString(linkId) + QStringLiteral(",\"workspaceId\":")
        + RequestText::jsonString(ws) + QStringLiteral("}");
    const QString url = ServiceHosts::collaboration() + QStringLiteral("/document/api/publicInfo/delete");
    // The link is removed by a PUT of the body to this fixed address, not by a DELETE.
    HttpsClient::put(url, createJsonHeaderMapWithAuth(accessToken), body, handler);
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
