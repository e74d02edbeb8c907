/*
 * Holds the whole state of the local service in memory and persists it as one JSON document, with
 * file contents stored as separate blob files under "blobs/". A pair of file-local functions
 * converts each record type to and from a JSON object. load() clears every collection and rebuilds
 * it from those objects, and serialize() plus writeStateFile() do the reverse. The node helpers
 * treat the nodes map as a tree linked by parentId, where a workspace root has the workspace id as
 * its id and an empty parentId. Lookups return pointers or references into the std::map members,
 * which stay valid while other entries are inserted.
 */
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace corvela {
namespace localservice {

namespace {

const char* const kStateFile = "state.json";

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// Anything that is not an array gives an empty list, and elements that are not strings become
// empty strings.
QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& v : array)
        list << v.toString();
    return list;
}

// JSON keeps numbers as doubles, so qint64 fields are written as doubles and truncated back here.
// They round-trip exactly up to 2^53. A missing key reads as 0.
qint64 toInt64(const QJsonValue& value)
{
    return static_cast<qint64>(value.toDouble());
}

QJsonObject userToJson(const UserRecord& u)
{
    return QJsonObject{{"id", u.id},           {"userName", u.userName}, {"fullName", u.fullName},
                       {"displayName", u.displayName}, {"email", u.email}, {"mobile", u.mobile},
                       {"salt", u.salt},       {"passwordHash", u.passwordHash}};
}

// Missing keys read as empty strings, so a partial object still yields a record.
UserRecord userFromJson(const QJsonObject& o)
{
    UserRecord u;
    u.id = o.value("id").toString();
    u.userName = o.value("userName").toString();
    u.fullName = o.value("fullName").toString();
    u.displayName = o.value("displayName").toString();
    u.email = o.value("email").toString();
    u.mobile = o.value("mobile").toString();
    u.salt = o.value("salt").toString();
    u.passwordHash = o.value("passwordHash").toString();
    return u;
}

QJsonObject workspaceToJson(const WorkspaceRecord& w)
{
    QJsonArray members;
    for (const MemberRecord& m : w.members)
        members.append(QJsonObject{{"userId", m.userId}, {"role", m.role},
                                   {"maxPrivilegeValue", static_cast<double>(m.maxPrivilegeValue)}});
    return QJsonObject{{"id", w.id},
                       {"name", w.name},
                       {"description", w.description},
                       {"creatorId", w.creatorId},
                       {"type", w.type},
                       {"permanent", w.permanent},
                       {"status", w.status},
                       {"createTime", static_cast<double>(w.createTime)},
                       {"storageQuota", static_cast<double>(w.storageQuota)},
                       {"memberQuota", static_cast<double>(w.memberQuota)},
                       {"expiredTime", static_cast<double>(w.expiredTime)},
                       {"logoBlob", w.logoBlob},
                       {"members", members}};
}

// Members are rebuilt in their stored order. privilegeValue() depends on that order, since it uses
// the first entry for a user.
WorkspaceRecord workspaceFromJson(const QJsonObject& o)
{
    WorkspaceRecord w;
    w.id = o.value("id").toString();
    w.name = o.value("name").toString();
    w.description = o.value("description").toString();
    w.creatorId = o.value("creatorId").toString();
    w.type = o.value("type").toInt();
    w.permanent = o.value("permanent").toBool();
    w.status = o.value("status").toInt();
    w.createTime = toInt64(o.value("createTime"));
    w.storageQuota = toInt64(o.value("storageQuota"));
    w.memberQuota = toInt64(o.value("memberQuota"));
    w.expiredTime = toInt64(o.value("expiredTime"));
    w.logoBlob = o.value("logoBlob").toString();
    for (const QJsonValue& v : o.value("members").toArray()) {
        const QJsonObject m = v.toObject();
        w.members.append(MemberRecord{m.value("userId").toString(), m.value("role").toString(),
                                      toInt64(m.value("maxPrivilegeValue"))});
    }
    return w;
}

// Attributes are written as an array of key/value objects rather than a JSON object, so their
// order and any repeated keys survive a round trip.
QJsonObject nodeToJson(const NodeRecord& n)
{
    QJsonArray attributes;
    for (const auto& a : n.attributes)
        attributes.append(QJsonObject{{"key", a.first}, {"value", a.second}});
    return QJsonObject{{"id", n.id},
                       {"wsId", n.wsId},
                       {"parentId", n.parentId},
                       {"name", n.name},
                       {"folder", n.folder},
                       {"size", static_cast<double>(n.size)},
                       {"createTime", static_cast<double>(n.createTime)},
                       {"updateTime", static_cast<double>(n.updateTime)},
                       {"creatorId", n.creatorId},
                       {"digest", n.digest},
                       {"blob", n.blob},
                       {"attributes", attributes},
                       {"favouriteOf", toArray(n.favouriteOf)}};
}

NodeRecord nodeFromJson(const QJsonObject& o)
{
    NodeRecord n;
    n.id = o.value("id").toString();
    n.wsId = o.value("wsId").toString();
    n.parentId = o.value("parentId").toString();
    n.name = o.value("name").toString();
    n.folder = o.value("folder").toBool();
    n.size = toInt64(o.value("size"));
    n.createTime = toInt64(o.value("createTime"));
    n.updateTime = toInt64(o.value("updateTime"));
    n.creatorId = o.value("creatorId").toString();
    n.digest = o.value("digest").toString();
    n.blob = o.value("blob").toString();
    for (const QJsonValue& v : o.value("attributes").toArray()) {
        const QJsonObject a = v.toObject();
        n.attributes.append(qMakePair(a.value("key").toString(), a.value("value").toString()));
    }
    n.favouriteOf = toStringList(o.value("favouriteOf"));
    return n;
}

QJsonObject shareToJson(const ShareRecord& s)
{
    return QJsonObject{{"id", s.id},
                       {"token", s.token},
                       {"wsId", s.wsId},
                       {"creatorId", s.creatorId},
                       {"title", s.title},
                       {"password", s.password},
                       {"fileIds", toArray(s.fileIds)},
                       {"privileges", toArray(s.privileges)},
                       {"createTime", static_cast<double>(s.createTime)},
                       {"expireTime", static_cast<double>(s.expireTime)},
                       {"viewCount", static_cast<double>(s.viewCount)},
                       {"downloadCount", static_cast<double>(s.downloadCount)},
                       {"transferCount", static_cast<double>(s.transferCount)}};
}

ShareRecord shareFromJson(const QJsonObject& o)
{
    ShareRecord s;
    s.id = o.value("id").toString();
    s.token = o.value("token").toString();
    s.wsId = o.value("wsId").toString();
    s.creatorId = o.value("creatorId").toString();
    s.title = o.value("title").toString();
    s.password = o.value("password").toString();
    s.fileIds = toStringList(o.value("fileIds"));
    s.privileges = toStringList(o.value("privileges"));
    s.createTime = toInt64(o.value("createTime"));
    s.expireTime = toInt64(o.value("expireTime"));
    s.viewCount = toInt64(o.value("viewCount"));
    s.downloadCount = toInt64(o.value("downloadCount"));
    s.transferCount = toInt64(o.value("transferCount"));
    return s;
}

QJsonObject markupToJson(const MarkupRecord& m)
{
    return QJsonObject{{"id", m.id},
                       {"wsId", m.wsId},
                       {"fileId", m.fileId},
                       {"rev", m.rev},
                       {"xdata", m.xdata},
                       {"name", m.name},
                       {"version", m.version},
                       {"subjectType", m.subjectType},
                       {"description", m.description},
                       {"screenshotName", m.screenshotName},
                       {"screenshotType", m.screenshotType},
                       {"creatorId", m.creatorId},
                       {"createTime", static_cast<double>(m.createTime)},
                       {"updateTime", static_cast<double>(m.updateTime)},
                       {"state", m.state},
                       {"screenshotBlob", m.screenshotBlob}};
}

MarkupRecord markupFromJson(const QJsonObject& o)
{
    MarkupRecord m;
    m.id = o.value("id").toString();
    m.wsId = o.value("wsId").toString();
    m.fileId = o.value("fileId").toString();
    m.rev = o.value("rev").toInt();
    m.xdata = o.value("xdata").toString();
    m.name = o.value("name").toString();
    m.version = o.value("version").toString();
    m.subjectType = o.value("subjectType").toString();
    m.description = o.value("description").toString();
    m.screenshotName = o.value("screenshotName").toString();
    m.screenshotType = o.value("screenshotType").toString();
    m.creatorId = o.value("creatorId").toString();
    m.createTime = toInt64(o.value("createTime"));
    m.updateTime = toInt64(o.value("updateTime"));
    m.state = o.value("state").toInt();
    m.screenshotBlob = o.value("screenshotBlob").toString();
    return m;
}

// The file id is written inside the object because viewerFiles is keyed by it, and load() uses it
// to rebuild the map key.
QJsonObject viewerFileToJson(const QString& fileId, const ViewerFileRecord& f)
{
    QJsonArray bags, views;
    for (const auto& bag : f.dataBags)
        bags.append(QJsonObject{{"revision", bag.first}, {"id", bag.second}});
    for (const auto& view : f.views)
        views.append(QJsonObject{{"ID", view.first}, {"Name", view.second}});
    return QJsonObject{{"fileId", fileId},
                       {"revision", f.revision},
                       {"contentBlob", f.contentBlob},
                       {"dataBags", bags},
                       {"views", views}};
}

ViewerFileRecord viewerFileFromJson(const QJsonObject& o)
{
    ViewerFileRecord f;
    f.revision = o.value("revision").toInt();
    f.contentBlob = o.value("contentBlob").toString();
    for (const QJsonValue& v : o.value("dataBags").toArray())
        f.dataBags.append(qMakePair(v.toObject().value("revision").toInt(), v.toObject().value("id").toString()));
    for (const QJsonValue& v : o.value("views").toArray())
        f.views.append(qMakePair(v.toObject().value("ID").toString(), v.toObject().value("Name").toString()));
    return f;
}

} // namespace

// QByteArray::toHex gives lower-case digits, so the digests stored in nodes can be compared as
// plain strings.
QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

ServiceState::ServiceState(const QString& dataDir)
    : mDataDir(dataDir)
{
}

// Checks only that state.json exists, not that it parses; load() reports a parse failure.
bool ServiceState::hasStateFile() const
{
    return QFile::exists(QDir(mDataDir).filePath(kStateFile));
}

// The file is opened and parsed before anything is cleared, so a missing or broken file leaves the
// current state untouched. On success every collection is replaced rather than merged. viewTokens
// ends up empty because serialize() never writes it. Missing top-level arrays give empty
// collections.
bool ServiceState::load(QString* error)
{
    QFile file(QDir(mDataDir).filePath(kStateFile));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A file that is valid JSON but holds an array at the top level also fails here; parseError
    // then carries no error text.
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is no JSON object: %2").arg(file.fileName(), parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    users.clear();
    workspaces.clear();
    nodes.clear();
    shares.clear();
    markups.clear();
    viewerFiles.clear();
    viewTokens.clear();
    for (const QJsonValue& v : root.value("users").toArray()) {
        UserRecord u = userFromJson(v.toObject());
        users[u.id] = u;
    }
    for (const QJsonValue& v : root.value("workspaces").toArray()) {
        WorkspaceRecord w = workspaceFromJson(v.toObject());
        workspaces[w.id] = w;
    }
    for (const QJsonValue& v : root.value("nodes").toArray()) {
        NodeRecord n = nodeFromJson(v.toObject());
        nodes[n.id] = n;
    }
    for (const QJsonValue& v : root.value("shares").toArray()) {
        ShareRecord s = shareFromJson(v.toObject());
        shares[s.id] = s;
    }
    for (const QJsonValue& v : root.value("markups").toArray())
        markups.append(markupFromJson(v.toObject()));
    for (const QJsonValue& v : root.value("viewerFiles").toArray())
        viewerFiles[v.toObject().value("fileId").toString()] = viewerFileFromJson(v.toObject());
    releaseDocument = root.value("releaseDocument").toString();
    installerBlob = root.value("installerBlob").toString();
    return true;
}

bool ServiceState::save(QString* error) const
{
    return writeStateFile(serialize(), error);
}

// The maps iterate in key order, so users, workspaces, nodes and shares come out sorted by id.
// Markups keep the order of their vector.
QByteArray ServiceState::serialize() const
{
    QJsonArray userArray, workspaceArray, nodeArray, shareArray;
    for (const auto& u : users)
        userArray.append(userToJson(u.second));
    for (const auto& w : workspaces)
        workspaceArray.append(workspaceToJson(w.second));
    for (const auto& n : nodes)
        nodeArray.append(nodeToJson(n.second));
    for (const auto& s : shares)
        shareArray.append(shareToJson(s.second));
    QJsonArray markupArray, viewerFileArray;
    for (const MarkupRecord& m : markups)
        markupArray.append(markupToJson(m));
    for (const auto& f : viewerFiles)
        viewerFileArray.append(viewerFileToJson(f.first, f.second));
    const QJsonObject root{{"users", userArray},
                           {"markups", markupArray},
                           {"viewerFiles", viewerFileArray},
                           {"workspaces", workspaceArray},
                           {"nodes", nodeArray},
                           {"shares", shareArray},
                           {"releaseDocument", releaseDocument},
                           {"installerBlob", installerBlob}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// QSaveFile writes to a temporary file and renames it over state.json only on commit(). A write
// that fails therefore leaves the previous state.json in place. commit() also reports errors from
// the write() before it.
bool ServiceState::writeStateFile(const QByteArray& bytes, QString* error) const
{
    QSaveFile file(QDir(mDataDir).filePath(kStateFile));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

QString ServiceState::blobPath(const QString& blob) const
{
    // Blob names are bare ids, so every blob sits directly in "blobs/" with no subfolders.
    return QDir(mDataDir).filePath(QStringLiteral("blobs/") + blob);
}

QString ServiceState::newBlobName() const
{
    // A 32-digit hexadecimal UUID without braces or dashes, so the name never clashes with an
    // existing blob in practice.
    return newId();
}

// Creates "blobs/" on every call, so a fresh data folder needs no setup. QSaveFile commits only a
// complete write, and a short write or a failed commit returns "" with no file left behind.
// Callers test for "" to detect failure.
QString ServiceState::writeBlob(const QByteArray& bytes) const
{
    QDir().mkpath(QDir(mDataDir).filePath("blobs"));
    const QString name = newBlobName();
    QSaveFile file(blobPath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QString();
    return name;
}

void ServiceState::removeBlob(const QString& blob) const
{
    // An empty name means a folder or an empty file. Without this check blobPath("") would point
    // at the "blobs/" folder itself.
    if (!blob.isEmpty())
        QFile::remove(blobPath(blob));
}

QString ServiceState::newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

qint64 ServiceState::now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString ServiceState::hashPassword(const QString& salt, const QString& password)
{
    // SHA-256 over the UTF-8 bytes of "salt:password", as 64 lower-case hex digits.
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + QLatin1Char(':') + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

UserRecord& ServiceState::addUser(const QString& userName, const QString& password, const QString& fullName)
{
    UserRecord u;
    u.id = newId();
    u.userName = userName;
    u.fullName = fullName;
    u.displayName = fullName;
    u.email = userName + QStringLiteral("@example.test");
    // The salt is a random 64-bit number in hexadecimal without leading zeros, so it has 1 to 16
    // digits.
    u.salt = QString::number(QRandomGenerator::global()->generate64(), 16);
    u.passwordHash = hashPassword(u.salt, password);
    // The user names themselves are not checked for duplicates; userByName() returns the first
    // match in id order.
    return users[u.id] = u;
}

UserRecord* ServiceState::userByName(const QString& userName)
{
    for (auto& u : users) {
        if (u.second.userName == userName)
            return &u.second;
    }
    return nullptr;
}

UserRecord* ServiceState::userById(const QString& id)
{
    auto it = users.find(id);
    return it == users.end() ? nullptr : &it->second;
}

bool ServiceState::checkPassword(const UserRecord& user, const QString& password) const
{
    const QByteArray expected = user.passwordHash.toLatin1();
    const QByteArray given = hashPassword(user.salt, password).toLatin1();
    // A length mismatch sets diff up front. The loop then ORs the XOR of every byte pair instead
    // of returning at the first difference, so it always runs over the full common length.
    unsigned char diff = expected.size() == given.size() ? 0 : 1;
    for (int i = 0; i < std::min(expected.size(), given.size()); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
    return diff == 0;
}

WorkspaceRecord* ServiceState::workspace(const QString& id)
{
    auto it = workspaces.find(id);
    return it == workspaces.end() ? nullptr : &it->second;
}

WorkspaceRecord* ServiceState::workspaceByName(const QString& name)
{
    for (auto& w : workspaces) {
        if (w.second.name == name)
            return &w.second;
    }
    return nullptr;
}

// CREATOR and ADMIN always get grant whatever value is stored; other roles get their stored
// maxPrivilegeValue. Only the first member entry for the user counts. An unknown workspace or a
// user who is not a member gives -1.
qint64 ServiceState::privilegeValue(const QString& wsId, const QString& userId) const
{
    auto it = workspaces.find(wsId);
    if (it == workspaces.end())
        return -1;
    for (const MemberRecord& m : it->second.members) {
        if (m.userId != userId)
            continue;
        if (m.role == QLatin1String("CREATOR") || m.role == QLatin1String("ADMIN"))
            return privilege::grant;
        return m.maxPrivilegeValue;
    }
    return -1;
}

// Sums the recorded sizes of files only, since folders have size 0 and are skipped. This is a
// linear scan over all nodes in all workspaces.
qint64 ServiceState::usedStorage(const QString& wsId) const
{
    qint64 used = 0;
    for (const auto& n : nodes) {
        if (n.second.wsId == wsId && !n.second.folder)
            used += n.second.size;
    }
    return used;
}

NodeRecord* ServiceState::node(const QString& id)
{
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

// Nodes with an empty parentId are skipped, so workspace roots never show up as children, not even
// of "". The sort puts folders before files, then orders by name by comparing UTF-16 code units,
// which is case-sensitive.
QVector<NodeRecord*> ServiceState::children(const QString& folderId)
{
    QVector<NodeRecord*> list;
    for (auto& n : nodes) {
        if (!n.second.parentId.isEmpty() && n.second.parentId == folderId)
            list.append(&n.second);
    }
    std::sort(list.begin(), list.end(), [](const NodeRecord* a, const NodeRecord* b) {
        if (a->folder != b->folder)
            return a->folder;
        return a->name < b->name;
    });
    return list;
}

// An empty folderId always gives null, so a name can never match a workspace root. The first match
// in id order wins if names repeat.
NodeRecord* ServiceState::child(const QString& folderId, const QString& name)
{
    for (auto& n : nodes) {
        if (n.second.parentId == folderId && !folderId.isEmpty() && n.second.name == name)
            return &n.second;
    }
    return nullptr;
}

QVector<NodeRecord*> ServiceState::lineage(const QString& id)
{
    QVector<NodeRecord*> list;
    NodeRecord* n = node(id);
    // The cap of 1000 bounds the walk even when parentId links in the loaded data form a cycle.
    // Prepending puts the topmost node first, for example root, Documents, Reports.
    while (n && list.size() < 1000) {
        list.prepend(n);
        n = n->parentId.isEmpty() ? nullptr : node(n->parentId);
    }
    return list;
}

bool ServiceState::isSameOrInside(const QString& id, const QString& ancestorId)
{
    for (NodeRecord* n : lineage(id)) {
        if (n->id == ancestorId)
            return true;
    }
    return false;
}

// Each step requires the current node to be a folder, but the last node found is returned whatever
// it is. For example, {"Drawings", "floor-plan.dwg"} goes from the root to Drawings and then
// returns the file. An empty list returns node(folderId) itself.
NodeRecord* ServiceState::resolve(const QString& folderId, const QStringList& names)
{
    NodeRecord* n = node(folderId);
    for (const QString& name : names) {
        if (!n || !n->folder)
            return nullptr;
        n = child(n->id, name);
    }
    return n;
}

NodeRecord& ServiceState::addFolder(const QString& parentId, const QString& name, const QString& creatorId)
{
    // The new node takes its workspace id from the parent. An unknown parent gives an empty wsId,
    // while parentId is still set to the id passed in.
    const NodeRecord* parent = node(parentId);
    NodeRecord n;
    n.id = newId();
    n.wsId = parent ? parent->wsId : QString();
    n.parentId = parentId;
    n.name = name;
    n.folder = true;
    n.createTime = n.updateTime = now();
    n.creatorId = creatorId;
    return nodes[n.id] = n;
}

// Only the node is recorded here; the caller must already have written the blob, and the size and
// digest are taken as given.
NodeRecord& ServiceState::addFile(const QString& parentId, const QString& name, const QString& creatorId,
                                  const QString& blob, qint64 size, const QString& digest)
{
    const NodeRecord* parent = node(parentId);
    NodeRecord n;
    n.id = newId();
    n.wsId = parent ? parent->wsId : QString();
    n.parentId = parentId;
    n.name = name;
    n.folder = false;
    n.createTime = n.updateTime = now();
    n.creatorId = creatorId;
    n.blob = blob;
    n.size = size;
    n.digest = digest;
    return nodes[n.id] = n;
}

// Children are removed first, depth-first, and each node's blob file is deleted with it. Nodes
// whose parentId names an id that no longer exists are still found through children(id) and
// removed.
void ServiceState::removeTree(const QString& id)
{
    for (NodeRecord* c : children(id))
        removeTree(c->id);
    auto it = nodes.find(id);
    if (it == nodes.end())
        return;
    removeBlob(it->second.blob);
    nodes.erase(it);
}

// The whole record is copied, attributes included, but the copy gets a new id, the target's
// workspace, the current time and the new creator. Favourites are cleared. A file's blob is copied
// to a new blob name so the two nodes never share one file. If that copy fails, the call returns
// null before the new node is stored.
NodeRecord* ServiceState::copyTree(const QString& id, const QString& targetParentId, const QString& creatorId)
{
    NodeRecord* source = node(id);
    NodeRecord* target = node(targetParentId);
    if (!source || !target)
        return nullptr;
    const NodeRecord original = *source;
    NodeRecord copy = original;
    copy.id = newId();
    copy.wsId = target->wsId;
    copy.parentId = target->id;
    copy.createTime = copy.updateTime = now();
    copy.creatorId = creatorId;
    copy.favouriteOf.clear();
    if (!original.blob.isEmpty()) {
        copy.blob = newBlobName();
        if (!QFile::copy(blobPath(original.blob), blobPath(copy.blob)))
            return nullptr;
    }
    const QString newId = copy.id;
    nodes[newId] = copy;
    // The children are read from the source after the new node is stored, and turned into a list
    // of ids before recursing. Each child is then copied below the new node, so the whole subtree
    // follows.
    const QVector<NodeRecord*> kids = children(original.id);
    QStringList kidIds;
    for (const NodeRecord* k : kids)
        kidIds << k->id;
    for (const QString& kidId : kidIds)
        copyTree(kidId, newId, creatorId);
    return node(newId);
}

} // namespace localservice
} // namespace corvela
