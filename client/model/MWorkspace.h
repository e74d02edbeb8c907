#pragma once

#include "MFile.h"
#include "MFileShareLink.h"
#include "MUserBrief.h"
#include "MWorkspaceQuota.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// One workspace of the signed-in user with the state the client hangs on it: its
// quota (owned), the root of its folder tree, the favourite files and share links.
class MWorkspace
{
public:
    // The logo address: a blank, the API host and "/v3/ws/%1/logo", %1 taking the
    // workspace id. Computed from the configured host on first use, so that the host
    // can be set before; it stays modifiable afterwards.
    static QString& URL_FORMAT_WORKSPACE_QUERY_BY_ID();

    MWorkspace() = default;
    // Copies take over every field; a copy gets its own copy of the quota, so that no
    // quota is owned twice. Files, links and the root folder are shared.
    MWorkspace(const MWorkspace& other);
    MWorkspace& operator=(const MWorkspace& other);
    ~MWorkspace();

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The type byte: 0 personal, 1 enterprise, 2 project; bit 0x40 is a flag beside
    // the kind. No reply fills it, so a workspace counts as personal.
    bool isPersonal() const;
    bool isEnterprise() const;
    bool isProject() const;

    const QString& getDescription() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }

    const QString& getLogoUrl() const { return m_logoUrl; }
    // Stores the text without the blanks at both ends.
    void setLogoUrl(const QString& logoUrl);

    QByteArray getLogoData() const { return m_logoData; }
    void setLogoData(const QByteArray& logoData) { m_logoData = logoData; }

    qint8 getStatus() const { return m_status; }
    void setStatus(qint8 status) { m_status = status; }

    const MUserBrief& getCreator() const { return m_creator; }
    void setCreator(const MUserBrief& creator) { m_creator = creator; }

    qint64 getCreateTime() const { return m_createTime; }
    void setCreateTime(qint64 createTime) { m_createTime = createTime; }

    bool isDefaultWorkspace() const { return m_defaultWorkspace; }
    void setDefaultWorkspace(bool defaultWorkspace) { m_defaultWorkspace = defaultWorkspace; }

    // The workspace owns its quota: setting another one deletes the one held before;
    // setting the one it already holds changes nothing.
    MWorkspaceQuota* getQuota() const { return m_quota.get(); }
    void setQuota(MWorkspaceQuota* quota);

    QList<QSharedPointer<MFile>>* getFavoriteFiles() { return &m_favoriteFiles; }
    const QList<QSharedPointer<MFile>>& getFavoriteFiles() const { return m_favoriteFiles; }
    void setFavoriteFiles(const QList<QSharedPointer<MFile>>& favoriteFiles) { m_favoriteFiles = favoriteFiles; }
    // Removes every entry holding one of the given files.
    void removeFavoriteFiles(const QList<MWeakFile>& files);

    const QList<QSharedPointer<MFileShareLink>>& getShareLinks() const { return m_shareLinks; }
    void setShareLinks(const QList<QSharedPointer<MFileShareLink>>& shareLinks) { m_shareLinks = shareLinks; }
    // Replaces the first link with the same token in place, else appends.
    void addShareLink(const QSharedPointer<MFileShareLink>& link);
    // Removes every entry holding one of the given links.
    void removeShareLinks(const QList<MWeakFileShareLink>& links);

    QSharedPointer<MFile> getRootFolder() const { return m_rootFolder; }
    void setRootFolder(const QSharedPointer<MFile>& rootFolder) { m_rootFolder = rootFolder; }

    // Refreshes this workspace from a newly read one with the same id: its name,
    // type, description, logo address, status, creator, creation time and default
    // flag. The quota, root folder, favourites, share links and logo bytes stay.
    void copyInformation(const MWorkspace& other);

    // Fills one workspace from one workspace object.
    static void fromJson(const QJsonObject& object, MWorkspace& workspace);
    static MWorkspace fromJson(const QJsonObject& object);
    // The workspace-list reply: a new workspace for each object of its "data" array,
    // appended to the list; the caller owns them.
    static void fromJson(const QJsonObject& object, QList<MWorkspace*>& workspaces);
    static void fromJson(const QJsonArray& array, QList<MWorkspace*>& workspaces);

private:
    void clearFavoriteFiles() { m_favoriteFiles.clear(); }
    void copyFrom(const MWorkspace& other);

    QString m_id;
    QString m_name;
    quint8 m_type = 0;
    QString m_description;
    QString m_logoUrl;
    QByteArray m_logoData;
    qint8 m_status = 0;
    MUserBrief m_creator;
    qint64 m_createTime = 0;
    bool m_defaultWorkspace = false;
    std::unique_ptr<MWorkspaceQuota> m_quota;
    QList<QSharedPointer<MFile>> m_favoriteFiles;
    QList<QSharedPointer<MFileShareLink>> m_shareLinks;
    QSharedPointer<MFile> m_rootFolder;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
