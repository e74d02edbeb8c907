/*
 * Builds and maintains a workspace: parsing from service replies, logo address, kind tests, owned
 * quota and shared lists. Copies duplicate the quota through copyFrom but share files, links and
 * the root folder. The list parser allocates workspaces and hands their ownership to the caller's
 * list.
 */
#include "MWorkspace.h"

#include "ServiceConfig.h"
#include "private/JsonValues.h"

#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVModel {

QString& MWorkspace::URL_FORMAT_WORKSPACE_QUERY_BY_ID()
{
    // Built once on first call from the API host; the leading blank is removed again by
    // setLogoUrl's trim.
    static QString format = QLatin1Char(' ') + ServiceConfig::baseUrl(ServiceConfig::Host::Api)
        + QLatin1String("/v3/ws/%1/logo");
    return format;
}

MWorkspace::MWorkspace(const MWorkspace& other)
{
    copyFrom(other);
}

MWorkspace& MWorkspace::operator=(const MWorkspace& other)
{
    // Guarding self-assignment keeps copyFrom from resetting the quota it is copying.
    if (&other != this)
        copyFrom(other);
    return *this;
}

MWorkspace::~MWorkspace() = default;

void MWorkspace::copyFrom(const MWorkspace& other)
{
    m_id = other.m_id;
    m_name = other.m_name;
    m_type = other.m_type;
    m_description = other.m_description;
    m_logoUrl = other.m_logoUrl;
    m_logoData = other.m_logoData;
    m_status = other.m_status;
    m_creator = other.m_creator;
    m_createTime = other.m_createTime;
    m_defaultWorkspace = other.m_defaultWorkspace;
    // A deep copy, so each workspace deletes only its own quota; a null quota stays null.
    m_quota.reset(other.m_quota ? new MWorkspaceQuota(*other.m_quota) : nullptr);
    m_favoriteFiles = other.m_favoriteFiles;
    m_shareLinks = other.m_shareLinks;
    m_rootFolder = other.m_rootFolder;
}

bool MWorkspace::isPersonal() const
{
    // Only the exact value 0; 0x40 alone is not personal.
    return m_type == 0;
}

bool MWorkspace::isEnterprise() const
{
    // After masking out bit 0x40 the difference must be 0, so only types 1 and 0x41 pass; 0
    // becomes 0xFF after the cast and fails.
    return (quint8(m_type - 1) & 0xBF) == 0;
}

bool MWorkspace::isProject() const
{
    // Same test shifted by one: true only for types 2 and 0x42.
    return (quint8(m_type - 2) & 0xBF) == 0;
}

void MWorkspace::setLogoUrl(const QString& logoUrl)
{
    m_logoUrl = logoUrl.trimmed();
}

void MWorkspace::setQuota(MWorkspaceQuota* quota)
{
    // Resetting to the pointer already held would delete the live quota, so that case changes
    // nothing.
    if (quota != m_quota.get())
        m_quota.reset(quota);
}

void MWorkspace::removeFavoriteFiles(const QList<MWeakFile>& files)
{
    for (const MWeakFile& weak : files) {
        // Expired weak references are skipped; removeAll compares pointers, so only entries
        // holding the same object go.
        const QSharedPointer<MFile> file = weak.toStrongRef();
        if (file)
            m_favoriteFiles.removeAll(file);
    }
}

void MWorkspace::addShareLink(const QSharedPointer<MFileShareLink>& link)
{
    // A null link is ignored; null entries in the list are never matched.
    if (!link)
        return;
    for (QSharedPointer<MFileShareLink>& entry : m_shareLinks) {
        if (entry && entry->getToken() == link->getToken()) {
            // The entry keeps its position, so the list order stays stable across updates.
            entry = link;
            return;
        }
    }
    m_shareLinks.append(link);
}

void MWorkspace::removeShareLinks(const QList<MWeakFileShareLink>& links)
{
    for (const MWeakFileShareLink& weak : links) {
        const QSharedPointer<MFileShareLink> link = weak.toStrongRef();
        if (link)
            m_shareLinks.removeAll(link);
    }
}

void MWorkspace::copyInformation(const MWorkspace& other)
{
    // A workspace with a different id is left unchanged, as is the call on itself.
    if (&other == this || other.m_id != m_id)
        return;
    m_name = other.m_name;
    m_type = other.m_type;
    m_description = other.m_description;
    m_logoUrl = other.m_logoUrl;
    m_status = other.m_status;
    m_creator = other.m_creator;
    m_createTime = other.m_createTime;
    m_defaultWorkspace = other.m_defaultWorkspace;
}

void MWorkspace::fromJson(const QJsonObject& object, MWorkspace& workspace)
{
    workspace.m_id = object.value(QLatin1String("id")).toString();
    workspace.m_name = object.value(QLatin1String("name")).toString();
    workspace.m_description = object.value(QLatin1String("description")).toString();
    workspace.m_defaultWorkspace = object.value(QLatin1String("permanent")).toBool();
    // The kind (0 personal, 1 enterprise, 2 project) as the service sends it: the client
    // asks isProject to decide whether the first-run tutorial is needed.
    workspace.m_type = quint8(Json::toInt8(object.value(QLatin1String("type"))));
    // The creator comes from the same object, so without "creatorId" it takes the workspace's own
    // "id".
    workspace.m_creator = MUserBrief::fromJson(object);
    workspace.m_status = Json::toInt8(object.value(QLatin1String("status")));
    workspace.m_createTime = Json::toInt64(object.value(QLatin1String("createTime")));
    // Id "a b" becomes "a%20b", giving "<API host>/v3/ws/a%20b/logo" once trimmed.
    workspace.setLogoUrl(
        URL_FORMAT_WORKSPACE_QUERY_BY_ID().arg(QString::fromLatin1(QUrl::toPercentEncoding(workspace.m_id))));
}

MWorkspace MWorkspace::fromJson(const QJsonObject& object)
{
    MWorkspace workspace;
    fromJson(object, workspace);
    return workspace;
}

void MWorkspace::fromJson(const QJsonObject& object, QList<MWorkspace*>& workspaces)
{
    // An empty object or a "data" that is not an array adds nothing.
    if (object.isEmpty())
        return;
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isArray())
        fromJson(data.toArray(), workspaces);
}

void MWorkspace::fromJson(const QJsonArray& array, QList<MWorkspace*>& workspaces)
{
    for (const QJsonValue& element : array) {
        // Non-object elements are skipped without adding a workspace.
        if (!element.isObject())
            continue;
        auto workspace = std::make_unique<MWorkspace>();
        fromJson(element.toObject(), *workspace);
        // release hands the pointer to the list; from here the caller must delete it.
        workspaces.append(workspace.release());
    }
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
