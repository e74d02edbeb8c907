#pragma once

#include "MUserBrief.h"

#include <QByteArray>
#include <QEnableSharedFromThis>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// One file or folder of a workspace and its place in the folder tree.
//
// Nodes live in shared pointers. A folder holds its children strongly and each child
// holds its parent weakly, so dropping the last pointer to a root frees the whole
// tree, and getParent() gives a null pointer once the parent is gone. A node copied
// outside a shared pointer still links its copied children to itself; they see it as
// their parent once the copy is put into a shared pointer.
//
// The shared-from-this base is only the means by which a child turns its weak parent
// link back into a shared pointer. A tree is used from one thread at a time.
class MFile : public QEnableSharedFromThis<MFile>
{
public:
    enum FileStatus {
        // Made on the client by createFolderChild, not yet created on the service.
        StatusNewFolder = 0x1,
        // Made from an ancestor path (id and name only), waiting for its meta data.
        StatusPlaceholder = 0x4,
        StatusChildrenLoaded = 0x8,
        StatusThumbnailLoaded = 0x10,
        StatusAttributesLoaded = 0x20,
        // The children held are from before the folder's parent was listed again: they
        // stay (nodes below may be in use) but are read again before anything answers
        // from them. Cleared when the folder's own listing stores its children.
        StatusChildrenStale = 0x40,
    };

    enum Privilege {
        PrivilegeView = 0,
        PrivilegeDownload = 1,
        PrivilegeCreate = 2,
        PrivilegeUpdate = 3,
        PrivilegeDelete = 4,
        PrivilegeGrant = 5,
    };

    struct RemotePathItem {
        QString id;
        QString name;
    };

    // The name of the application-data folder directly below a workspace's root.
    static const QString APP_FOLDER_NAME;

    MFile();
    // Copies every field but the remote path and the attributes. The children are
    // copied deeply and name the copy as their parent; the parent link and the status
    // bits are copied.
    MFile(const MFile& other);
    // Takes the meta data (see updateMetaInfo), the local path, deep copies of the
    // children (naming this node as their parent), the parent link and the status
    // bits. The remote path and the attributes stay; the workspace id is taken only
    // when this node has none.
    MFile& operator=(const MFile& other);
    ~MFile();

    qint64 getCount() const { return m_count; }
    void setCount(qint64 count) { m_count = count; }

    qint64 getCreateTime() const { return m_createTime; }
    void setCreateTime(qint64 createTime) { m_createTime = createTime; }

    const MUserBrief& getCreator() const { return m_creator; }
    void setCreator(const MUserBrief& creator) { m_creator = creator; }

    const QString& getDigest() const { return m_digest; }
    void setDigest(const QString& digest) { m_digest = digest; }

    const QString& getFileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    bool getIsDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool isDeleted) { m_isDeleted = isDeleted; }

    bool getIsFolder() const { return m_isFolder; }
    void setIsFolder(bool isFolder) { m_isFolder = isFolder; }

    bool getIsFavorite() const { return m_isFavorite; }
    void setIsFavorite(bool isFavorite) { m_isFavorite = isFavorite; }

    const QString& getModelId() const { return m_modelId; }
    void setModelId(const QString& modelId) { m_modelId = modelId; }

    const QString& getParentId() const { return m_parentId; }
    void setParentId(const QString& parentId) { m_parentId = parentId; }

    qint64 getRevisionNumber() const { return m_revisionNumber; }
    void setRevisionNumber(qint64 revisionNumber) { m_revisionNumber = revisionNumber; }

    qint64 getSize() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }

    qint64 getUploadedSize() const { return m_uploadedSize; }
    void setUploadedSize(qint64 uploadedSize) { m_uploadedSize = uploadedSize; }

    qint64 getUpdateTime() const { return m_updateTime; }
    void setUpdateTime(qint64 updateTime) { m_updateTime = updateTime; }

    const MUserBrief& getUpdator() const { return m_updator; }
    void setUpdator(const MUserBrief& updator) { m_updator = updator; }

    const QString& getWorkspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

    bool getIsUploading() const { return m_isUploading; }
    void setIsUploading(bool isUploading) { m_isUploading = isUploading; }

    const QStringList& getPrivileges() const { return m_privileges; }
    void setPrivileges(const QStringList& privileges) { m_privileges = privileges; }
    // True when the privilege's word ("view", "download", "create", "update",
    // "delete", "grant") is in the list; false for any other value.
    bool hasPrivilege(Privilege privilege) const;

    const QByteArray& getThumbnailData() const { return m_thumbnailData; }
    // Also sets StatusThumbnailLoaded.
    void setThumbnailData(const QByteArray& thumbnailData);
    bool hasThumbnailData() const { return !m_thumbnailData.isEmpty(); }

    const QList<RemotePathItem>& getRemotePath() const { return m_remotePath; }
    void setRemotePath(const QList<RemotePathItem>& remotePath) { m_remotePath = remotePath; }
    // Replaces the remote path from an array of objects with "id" and "name".
    void setRemotePath(const QJsonArray& remotePath);
    // The names of the remote path joined by "/".
    QString getRemotePathString() const;

    const QMap<QString, QString>& getAttributes() const { return m_attributes; }
    // Also sets StatusAttributesLoaded.
    void setAttributes(const QMap<QString, QString>& attributes);

    const QString& getLocalPath() const { return m_localPath; }
    void setLocalPath(const QString& localPath) { m_localPath = localPath; }

    // The parent while it is alive (and held by a shared pointer); null otherwise.
    QSharedPointer<MFile> getParent() const;
    void setParent(QSharedPointer<MFile> parent);

    // The children list itself; callers may change it.
    QList<QSharedPointer<MFile>>* getChildren() { return &m_children; }
    const QList<QSharedPointer<MFile>>& getChildren() const { return m_children; }

    // Attaches child under this folder; folder is the caller's shared pointer to this
    // node. A child with the id of an existing entry replaces that entry in place.
    void addChild(QSharedPointer<MFile> child, QSharedPointer<MFile> folder);
    // Removes the first entry holding this very node; its parent link stays.
    void removeChild(QSharedPointer<MFile> child);
    // Replaces the children by copies of the given nodes, attached under folder. The
    // list may be this node's own children or lie anywhere in its tree.
    void setChildren(const QList<QSharedPointer<MFile>>& children, QSharedPointer<MFile> folder);
    // A new folder child marked StatusNewFolder, appended without looking at ids. Its
    // parent link is not set: the caller sets it.
    QSharedPointer<MFile> createFolderChild(const QString& name);

    // The first direct child whose name (id) equals the argument ignoring case; the
    // flag has no effect.
    QSharedPointer<MFile> getChild(const QString& name, bool recursive = false) const;
    QSharedPointer<MFile> getChildById(const QString& id, bool recursive = false) const;

    // True when at least one child is a folder; the answer is cached until the
    // children change through the tree operations.
    bool containSubFolder() const;
    // base, or base + "(n)" with the smallest n >= 1 that no child folder has taken,
    // when a child folder is named base.
    QString getNewFolderName(const QString& base) const;
    // The names below the root joined by "/"; empty for the root.
    QString getPath() const;
    // A folder named APP_FOLDER_NAME directly below the root.
    bool isAppFolder() const;

    // True when any of the given bits is set.
    bool hasStatus(FileStatus status) const { return (m_status & status) != 0; }
    // The children were read and nothing has outdated them since: a listing may answer
    // from them instead of asking the service.
    bool hasCurrentChildren() const
    {
        return hasStatus(StatusChildrenLoaded) && !hasStatus(StatusChildrenStale);
    }
    void setStatus(FileStatus status, bool on);

    // Refreshes the meta data from a newly read copy: counters, times, names, ids,
    // flags, sizes, creator and updator, thumbnail bytes and privileges. The workspace
    // id is taken only when this node has none; StatusPlaceholder is cleared. The tree
    // links, the local and remote paths and the attributes stay.
    void updateMetaInfo(const MFile& other);

    // Fills the node from one file object of a reply (or from its "meta" object).
    static void fromJson(const QJsonObject& object, MFile& file);
    // Appends a new node, without parent, for each object of the array.
    static void fromJson(const QJsonArray& array, QList<QSharedPointer<MFile>>& files);
    // The privilege words of a privilege reply ("myPrivilege"."privilege"); an empty
    // reply or array leaves the list as it was.
    static void toPrivilegesFromJson(const QJsonObject& object, QList<QString>& privileges);

private:
    // Lives exactly as long as its node; children reach their parent through it.
    struct NodeAnchor {
        MFile* node;
    };

    QWeakPointer<NodeAnchor> anchorLink() const;
    void attachChild(const QSharedPointer<MFile>& child, const QWeakPointer<NodeAnchor>& folder);
    void copyChildrenFrom(const QList<QSharedPointer<MFile>>& children, const QWeakPointer<NodeAnchor>& folder);
    void clearChildren();

    enum : quint8 { SubfolderUnknown = 255, SubfolderNone = 0, SubfolderPresent = 1 };

    qint64 m_count = 0;
    qint64 m_createTime = 0;
    MUserBrief m_creator;
    QString m_digest;
    QString m_fileName;
    QString m_id;
    bool m_isDeleted = false;
    bool m_isFolder = false;
    bool m_isFavorite = false;
    QString m_modelId;
    QString m_parentId;
    qint64 m_revisionNumber = 0;
    qint64 m_size = 0;
    qint64 m_uploadedSize = 0;
    qint64 m_updateTime = 0;
    MUserBrief m_updator;
    QString m_workspaceId;
    bool m_isUploading = false;
    QStringList m_privileges;
    QByteArray m_thumbnailData;
    QList<RemotePathItem> m_remotePath;
    QMap<QString, QString> m_attributes;
    QString m_localPath;
    QWeakPointer<NodeAnchor> m_parent;
    QList<QSharedPointer<MFile>> m_children;
    mutable quint8 m_subfolderCache = SubfolderUnknown;
    int m_status = 0;
    mutable QSharedPointer<NodeAnchor> m_anchor;
};

// The weak reference to a file that signals carry, also across threads.
typedef QWeakPointer<MFile> MWeakFile;

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWeakFile)
