#pragma once

// The state of the local service: users, workspaces, folder trees, attributes,
// favourites, share links and the release document. Kept in memory, written to
// "state.json" in the data folder after changes (atomically; the service gathers changes
// that follow closely into one write), with file contents as separate files under
// "blobs/". Not thread-safe: the service guards it.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>

namespace corvela {
namespace localservice {

// Privilege values, each holding all bits of the ones below it.
namespace privilege {
constexpr qint64 enter = 0x1;
constexpr qint64 view = 0x7;
constexpr qint64 download = 0x2F;
constexpr qint64 create = 0xB12F;
constexpr qint64 update = 0xBF2F;
constexpr qint64 remove = 0x15BF2F;
constexpr qint64 grant = 0x55BF2F;
} // namespace privilege

struct UserRecord {
    QString id;
    QString userName;
    QString fullName;
    QString displayName;
    QString email;
    QString mobile;
    QString salt;
    QString passwordHash;
};

struct MemberRecord {
    QString userId;
    QString role;                      // CREATOR, ADMIN or MEMBER
    qint64 maxPrivilegeValue = 0;
};

struct WorkspaceRecord {
    QString id;
    QString name;
    QString description;
    QString creatorId;
    int type = 0;                      // 0 personal, 1 enterprise, 2 project
    bool permanent = false;            // the owner's default workspace
    int status = 0;
    qint64 createTime = 0;
    qint64 storageQuota = 0;
    qint64 memberQuota = 0;
    qint64 expiredTime = 0;
    QString logoBlob;
    QVector<MemberRecord> members;
};

struct NodeRecord {
    QString id;
    QString wsId;
    QString parentId;                  // "" for the root of a workspace (whose id is the workspace id)
    QString name;
    bool folder = false;
    qint64 size = 0;
    qint64 createTime = 0;
    qint64 updateTime = 0;
    QString creatorId;
    QString digest;                    // MD5 of the content, hexadecimal
    QString blob;                      // file name under blobs/, "" for folders and empty files
    QVector<QPair<QString, QString>> attributes;
    QStringList favouriteOf;           // user ids
};

struct ShareRecord {
    QString id;
    QString token;
    QString wsId;
    QString creatorId;
    QString title;
    QString password;
    QStringList fileIds;
    QStringList privileges;            // "download", "transfer"
    qint64 createTime = 0;
    qint64 expireTime = 0;
    qint64 viewCount = 0;
    qint64 downloadCount = 0;
    qint64 transferCount = 0;
};

// A markup of the viewer on one file: its texts as posted, its screenshot as a blob.
struct MarkupRecord {
    QString id;
    QString wsId;
    QString fileId;
    int rev = 1;
    QString xdata;                     // JSON text of an object
    QString name;
    QString version;
    QString subjectType;
    QString description;
    QString screenshotName;
    QString screenshotType;
    QString creatorId;
    qint64 createTime = 0;
    qint64 updateTime = 0;
    int state = 0;
    QString screenshotBlob;            // "" when the markup has no screenshot
};

// What the viewer's requests know of a file besides the node: its revision (1 for the
// first content, one more for each new content), a data bag per revision and its views.
struct ViewerFileRecord {
    int revision = 0;                  // 0: not counted yet
    QString contentBlob;               // the content the revision counted last
    QVector<QPair<int, QString>> dataBags;      // revision, data bag id
    QVector<QPair<QString, QString>> views;     // ID, Name; empty: the default view
};

class ServiceState {
public:
    explicit ServiceState(const QString& dataDir);

    // Reads state.json; false with error set when it is missing or unreadable.
    bool load(QString* error);
    bool save(QString* error) const;
    // save() in two steps, so that the file can be written without holding the state:
    // what save() would write, and writing it.
    QByteArray serialize() const;
    bool writeStateFile(const QByteArray& bytes, QString* error) const;
    bool hasStateFile() const;

    QString dataDir() const { return mDataDir; }
    QString blobPath(const QString& blob) const;
    QString newBlobName() const;
    // Writes bytes to a new blob; "" on failure.
    QString writeBlob(const QByteArray& bytes) const;
    void removeBlob(const QString& blob) const;

    static QString newId();
    static qint64 now();
    static QString hashPassword(const QString& salt, const QString& password);

    // Users
    UserRecord& addUser(const QString& userName, const QString& password, const QString& fullName);
    UserRecord* userByName(const QString& userName);
    UserRecord* userById(const QString& id);
    bool checkPassword(const UserRecord& user, const QString& password) const;

    // Workspaces
    WorkspaceRecord* workspace(const QString& id);
    WorkspaceRecord* workspaceByName(const QString& name);
    // The user's privilege value in a workspace; -1 when not a member.
    qint64 privilegeValue(const QString& wsId, const QString& userId) const;
    qint64 usedStorage(const QString& wsId) const;

    // Nodes
    NodeRecord* node(const QString& id);
    QVector<NodeRecord*> children(const QString& folderId);
    NodeRecord* child(const QString& folderId, const QString& name);
    // The node and its ancestors, the workspace root first.
    QVector<NodeRecord*> lineage(const QString& id);
    bool isSameOrInside(const QString& id, const QString& ancestorId);
    // Resolves names below a folder; null when one is missing or not a folder on the way.
    NodeRecord* resolve(const QString& folderId, const QStringList& names);

    NodeRecord& addFolder(const QString& parentId, const QString& name, const QString& creatorId);
    // A file whose content is the given blob (already written).
    NodeRecord& addFile(const QString& parentId, const QString& name, const QString& creatorId, const QString& blob,
                        qint64 size, const QString& digest);
    void removeTree(const QString& id);
    // Copies a node with everything below it into a folder; returns the new top node.
    NodeRecord* copyTree(const QString& id, const QString& targetParentId, const QString& creatorId);

    std::map<QString, UserRecord> users;
    std::map<QString, WorkspaceRecord> workspaces;
    std::map<QString, NodeRecord> nodes;
    std::map<QString, ShareRecord> shares;
    QVector<MarkupRecord> markups;     // in the order they were made
    std::map<QString, ViewerFileRecord> viewerFiles;   // by file id
    std::map<QString, QString> viewTokens;             // token -> file id; kept in memory only
    QString releaseDocument;           // "" until a test sets one: the service writes its own
    QString installerBlob;

private:
    QString mDataDir;
};

QString md5Hex(const QByteArray& bytes);

} // namespace localservice
} // namespace corvela
