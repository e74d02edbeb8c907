/*
 * Implements the file-tree node: copying, refreshing meta data, parent and child links, lookups,
 * path building and reading nodes from service replies. Each node creates a NodeAnchor on first
 * demand in anchorLink(). Children keep a weak pointer to that anchor, and getParent() turns it
 * back into the parent's shared pointer through sharedFromThis. Copies and setChildren go through
 * copyChildrenFrom, which deep-copies each child and attaches it with attachChild. The tree
 * operations mark the subfolder cache unknown, or none after clearing, so containSubFolder works
 * it out again lazily. fromJson fills only meta fields and leaves the tree links, status bits and
 * workspace id to the caller.
 */
#include "MFile.h"

#include "private/JsonValues.h"

#include <QDateTime>
#include <QSet>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// isAppFolder compares against this exactly, so a folder name must match it character for
// character.
const QString MFile::APP_FOLDER_NAME = QStringLiteral("应用数据");

MFile::MFile() = default;

// The shared-from-this base is constructed fresh, so the copy is tied to whatever shared pointer
// later takes it and not to the source's.
MFile::MFile(const MFile& other)
    : QEnableSharedFromThis<MFile>()
    , m_count(other.m_count)
    , m_createTime(other.m_createTime)
    , m_creator(other.m_creator)
    , m_digest(other.m_digest)
    , m_fileName(other.m_fileName)
    , m_id(other.m_id)
    , m_isDeleted(other.m_isDeleted)
    , m_isFolder(other.m_isFolder)
    , m_isFavorite(other.m_isFavorite)
    , m_modelId(other.m_modelId)
    , m_parentId(other.m_parentId)
    , m_revisionNumber(other.m_revisionNumber)
    , m_size(other.m_size)
    , m_uploadedSize(other.m_uploadedSize)
    , m_updateTime(other.m_updateTime)
    , m_updator(other.m_updator)
    , m_workspaceId(other.m_workspaceId)
    , m_isUploading(other.m_isUploading)
    , m_privileges(other.m_privileges)
    , m_thumbnailData(other.m_thumbnailData)
    , m_localPath(other.m_localPath)
    , m_parent(other.m_parent)
    , m_status(other.m_status)
{
    // anchorLink() creates this copy's own anchor here, so the copied children name the new node;
    // m_parent above still points at the source's parent.
    copyChildrenFrom(other.m_children, anchorLink());
}

MFile& MFile::operator=(const MFile& other)
{
    // Without this check, a self-assignment would replace every child with a fresh deep copy.
    if (&other == this)
        return *this;
    // The source may hang in this node's own tree; replacing the children must not
    // free it while it is still read.
    const QSharedPointer<const MFile> keepSource = other.sharedFromThis();
    // This keeps an existing workspace id and clears StatusPlaceholder, but that cleared bit is
    // overwritten by the status copy at the end.
    updateMetaInfo(other);
    m_localPath = other.m_localPath;
    copyChildrenFrom(other.m_children, anchorLink());
    // The parent link is shared with the source, so both nodes report the same parent; that
    // parent's child list is not changed.
    m_parent = other.m_parent;
    m_status = other.m_status;
    return *this;
}

MFile::~MFile()
{
    // Drops this node's strong references, freeing children held nowhere else; children still held
    // elsewhere find their parent gone once m_anchor dies with this node.
    clearChildren();
}

void MFile::updateMetaInfo(const MFile& other)
{
    m_count = other.m_count;
    m_createTime = other.m_createTime;
    m_creator = other.m_creator;
    m_digest = other.m_digest;
    m_fileName = other.m_fileName;
    m_id = other.m_id;
    m_isDeleted = other.m_isDeleted;
    m_isFolder = other.m_isFolder;
    m_isFavorite = other.m_isFavorite;
    m_modelId = other.m_modelId;
    m_parentId = other.m_parentId;
    m_revisionNumber = other.m_revisionNumber;
    m_size = other.m_size;
    m_uploadedSize = other.m_uploadedSize;
    m_updateTime = other.m_updateTime;
    m_updator = other.m_updator;
    m_thumbnailData = other.m_thumbnailData;
    m_isUploading = other.m_isUploading;
    m_privileges = other.m_privileges;
    // Only an empty id is filled: "" with other's "w1" becomes "w1", while "w0" stays "w0".
    if (m_workspaceId.isEmpty() && !other.m_workspaceId.isEmpty())
        m_workspaceId = other.m_workspaceId;
    // Refreshed meta data means the node is no longer a placeholder; the other bits are kept.
    m_status &= ~int(StatusPlaceholder);
}

bool MFile::hasPrivilege(Privilege privilege) const
{
    // This stays null for a value outside the enum, and the function then returns false.
    const char* word = nullptr;
    switch (privilege) {
    case PrivilegeView:
        word = "view";
        break;
    case PrivilegeDownload:
        word = "download";
        break;
    case PrivilegeCreate:
        word = "create";
        break;
    case PrivilegeUpdate:
        word = "update";
        break;
    case PrivilegeDelete:
        word = "delete";
        break;
    case PrivilegeGrant:
        word = "grant";
        break;
    }
    return word && m_privileges.contains(QLatin1String(word));
}

void MFile::setThumbnailData(const QByteArray& thumbnailData)
{
    m_thumbnailData = thumbnailData;
    // The bit is set even for empty bytes, so a read that returned nothing counts as loaded while
    // hasThumbnailData() is false.
    m_status |= StatusThumbnailLoaded;
}

void MFile::setRemotePath(const QJsonArray& remotePath)
{
    // The list is replaced whole, also by an empty array; a missing id or name becomes an empty
    // string.
    QList<RemotePathItem> items;
    for (const QJsonValue& element : remotePath) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        items.append({object.value(QLatin1String("id")).toString(), object.value(QLatin1String("name")).toString()});
    }
    m_remotePath = items;
}

QString MFile::getRemotePathString() const
{
    QString path;
    // Names "Root", "A", "B" give "Root/A/B". An empty name after the first still adds its
    // separator ("A", "", "B" gives "A//B"), while a leading empty name vanishes.
    for (const RemotePathItem& item : m_remotePath) {
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += item.name;
    }
    return path;
}

void MFile::setAttributes(const QMap<QString, QString>& attributes)
{
    m_attributes = attributes;
    // As with the thumbnail, an empty map still marks the attributes as loaded.
    m_status |= StatusAttributesLoaded;
}

QWeakPointer<MFile::NodeAnchor> MFile::anchorLink() const
{
    // The anchor is made once and kept for the node's life, so all children of a node share it;
    // the const_cast lets a const caller store the node pointer that getParent later uses.
    if (!m_anchor)
        m_anchor = QSharedPointer<NodeAnchor>::create(NodeAnchor{const_cast<MFile*>(this)});
    return m_anchor;
}

QSharedPointer<MFile> MFile::getParent() const
{
    // A null lock means the parent node was destroyed; otherwise sharedFromThis gives null when
    // the parent never went into a shared pointer.
    const QSharedPointer<NodeAnchor> anchor = m_parent.toStrongRef();
    if (!anchor)
        return {};
    return anchor->node->sharedFromThis();
}

void MFile::setParent(QSharedPointer<MFile> parent)
{
    // A null parent clears the link; the parent's child list is not touched.
    m_parent = parent ? parent->anchorLink() : QWeakPointer<NodeAnchor>();
}

void MFile::attachChild(const QSharedPointer<MFile>& child, const QWeakPointer<NodeAnchor>& folder)
{
    if (!child)
        return;
    // The link is set before the duplicate checks, so a child that is already listed, or one that
    // replaces an entry, still gets folder as its parent.
    child->m_parent = folder;
    for (QSharedPointer<MFile>& entry : m_children) {
        // The same node is already listed, so nothing is added and the cache stays valid.
        if (entry == child)
            return;
        // Ids are compared exactly here, unlike getChildById, which ignores case. The replaced
        // node leaves the list but keeps its parent link.
        if (entry && entry->m_id == child->m_id) {
            entry = child;
            // The replacement may differ in being a folder.
            m_subfolderCache = SubfolderUnknown;
            return;
        }
    }
    m_children.append(child);
    m_subfolderCache = SubfolderUnknown;
}

void MFile::addChild(QSharedPointer<MFile> child, QSharedPointer<MFile> folder)
{
    // A null folder still lists the child but leaves it without a parent link.
    attachChild(child, folder ? folder->anchorLink() : QWeakPointer<NodeAnchor>());
}

void MFile::removeChild(QSharedPointer<MFile> child)
{
    if (!child)
        return;
    // Pointers are compared, not ids, so another node with the same id stays.
    const int at = m_children.indexOf(child);
    if (at >= 0)
        m_children.removeAt(at);
    // The cache is reset even when nothing was removed.
    m_subfolderCache = SubfolderUnknown;
}

void MFile::clearChildren()
{
    m_children.clear();
    // With no children there can be no subfolder, so the answer is known rather than unknown.
    m_subfolderCache = SubfolderNone;
}

void MFile::copyChildrenFrom(const QList<QSharedPointer<MFile>>& children, const QWeakPointer<NodeAnchor>& folder)
{
    // The list may be this node's own or belong to a node of this tree: hold its
    // entries until every copy is made.
    const QList<QSharedPointer<MFile>> sources = children;
    clearChildren();
    for (const QSharedPointer<MFile>& source : sources) {
        // Null entries are dropped. Each entry becomes a deep copy of its subtree, and copies with
        // equal ids fold into one entry that holds the later copy.
        if (source)
            attachChild(QSharedPointer<MFile>(new MFile(*source)), folder);
    }
}

void MFile::setChildren(const QList<QSharedPointer<MFile>>& children, QSharedPointer<MFile> folder)
{
    copyChildrenFrom(children, folder ? folder->anchorLink() : QWeakPointer<NodeAnchor>());
}

QSharedPointer<MFile> MFile::createFolderChild(const QString& name)
{
    QSharedPointer<MFile> folder(new MFile);
    folder->m_fileName = name;
    folder->m_isFolder = true;
    folder->m_status |= StatusNewFolder;
    // Both times are the current clock in milliseconds since the epoch.
    folder->m_createTime = QDateTime::currentMSecsSinceEpoch();
    folder->m_updateTime = folder->m_createTime;
    // Appended directly rather than through attachChild: there is no id check (the id is empty)
    // and no parent link.
    m_children.append(folder);
    m_subfolderCache = SubfolderUnknown;
    return folder;
}

QSharedPointer<MFile> MFile::getChild(const QString& name, bool) const
{
    // A linear scan of direct children only; the unnamed flag causes no descent.
    for (const QSharedPointer<MFile>& child : m_children) {
        if (child && QString::compare(child->m_fileName, name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return {};
}

QSharedPointer<MFile> MFile::getChildById(const QString& id, bool) const
{
    for (const QSharedPointer<MFile>& child : m_children) {
        if (child && QString::compare(child->m_id, id, Qt::CaseInsensitive) == 0)
            return child;
    }
    return {};
}

bool MFile::containSubFolder() const
{
    // With children [file, folder], the first call scans, stores SubfolderPresent and answers from
    // the cache afterwards. Edits made through getChildren() or setIsFolder on a child do not
    // reset the cache.
    if (m_subfolderCache != SubfolderUnknown)
        return m_subfolderCache == SubfolderPresent;
    for (const QSharedPointer<MFile>& child : m_children) {
        if (child && child->m_isFolder) {
            m_subfolderCache = SubfolderPresent;
            return true;
        }
    }
    m_subfolderCache = SubfolderNone;
    return false;
}

QString MFile::getNewFolderName(const QString& base) const
{
    QSet<QString> taken;
    for (const QSharedPointer<MFile>& child : m_children) {
        // Only child folders starting with base can block a candidate; plain files never do.
        if (child && child->m_isFolder && child->m_fileName.startsWith(base))
            taken.insert(child->m_fileName);
    }
    QString candidate = base;
    // Base "New" with folders "New" and "New(1)": n=1 gives "New(1)", which is taken, so n=2 gives
    // "New(2)".
    for (int n = 1; taken.contains(candidate); ++n)
        candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    return candidate;
}

QString MFile::getPath() const
{
    QSharedPointer<MFile> ancestor = getParent();
    // The root has no parent, so its own path is empty.
    QString path = ancestor ? m_fileName : QString();
    // Parent links are set freely (an assignment takes the source's), so they can
    // form a loop; each node is visited once so that the walk always ends.
    QSet<const MFile*> visited{this};
    while (ancestor && !visited.contains(ancestor.data())) {
        visited.insert(ancestor.data());
        QSharedPointer<MFile> above = ancestor->getParent();
        // Ancestors without a parent (the root) add no name. For R > A > B, B's path is "B", then
        // "A/B", and R is left out.
        if (above)
            path = ancestor->m_fileName + QLatin1Char('/') + path;
        ancestor = above;
    }
    return path;
}

bool MFile::isAppFolder() const
{
    if (!m_isFolder || m_fileName != APP_FOLDER_NAME)
        return false;
    const QSharedPointer<MFile> parent = getParent();
    // The parent must be alive and itself have no parent, so it is the root; a folder whose parent
    // was freed does not count.
    return parent && !parent->getParent();
}

void MFile::setStatus(FileStatus status, bool on)
{
    // Only the given bits change; all others keep their value.
    if (on)
        m_status |= status;
    else
        m_status &= ~int(status);
}

void MFile::fromJson(const QJsonObject& object, MFile& file)
{
    const QLatin1String metaKey("meta");
    // A reply that wraps the file in "meta" is read from there; otherwise the object itself is
    // read.
    const QJsonObject o = object.contains(metaKey) ? object.value(metaKey).toObject() : object;

    // The first key is used when present, else the second, else the field is left untouched:
    // {"id":"a","fileId":"b"} sets "a", and having neither key keeps the old id.
    const auto firstOf = [&o](const char* first, const char* second, auto assign) {
        if (o.contains(QLatin1String(first)))
            assign(o.value(QLatin1String(first)));
        else if (o.contains(QLatin1String(second)))
            assign(o.value(QLatin1String(second)));
    };
    firstOf("id", "fileId", [&file](const QJsonValue& v) { file.m_id = v.toString(); });
    firstOf("fullName", "name", [&file](const QJsonValue& v) { file.m_fileName = v.toString(); });
    // Unlike the fields above, folder, digest and parentId are always overwritten; a missing key
    // gives false or an empty string.
    file.m_isFolder = o.value(QLatin1String("folder")).toBool();
    firstOf("size", "length", [&file](const QJsonValue& v) { file.m_size = Json::toInt64(v); });
    file.m_digest = o.value(QLatin1String("digest")).toString();
    file.m_parentId = o.value(QLatin1String("parentId")).toString();

    const QLatin1String creatorKey("creator");
    // A fresh reader result: every creator field is replaced, also the member role and
    // status a reply leaves out.
    file.m_creator = MUserBrief::fromJson(o.contains(creatorKey) ? o.value(creatorKey).toObject() : o);
    // The updator is not read from the reply; it copies the creator, just as the update time
    // copies the create time below.
    file.m_updator = file.m_creator;

    file.m_createTime = Json::toInt64(o.value(QLatin1String("createTime")));
    file.m_updateTime = file.m_createTime;
}

void MFile::fromJson(const QJsonArray& array, QList<QSharedPointer<MFile>>& files)
{
    // Nodes are appended to files without clearing it; non-object elements are skipped.
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        QSharedPointer<MFile> file(new MFile);
        fromJson(element.toObject(), *file);
        files.append(file);
    }
}

void MFile::toPrivilegesFromJson(const QJsonObject& object, QList<QString>& privileges)
{
    // An empty reply, a missing "myPrivilege" or an empty array returns before the list is
    // touched.
    if (object.isEmpty())
        return;
    const QJsonObject mine = object.value(QLatin1String("myPrivilege")).toObject();
    if (mine.isEmpty())
        return;
    const QJsonArray words = mine.value(QLatin1String("privilege")).toArray();
    if (words.isEmpty())
        return;
    QList<QString> read;
    for (const QJsonValue& word : words) {
        const QString text = word.toString();
        // Non-string and empty elements are dropped; if every element is dropped, the list becomes
        // empty.
        if (!text.isEmpty())
            read.append(text);
    }
    privileges = read;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
