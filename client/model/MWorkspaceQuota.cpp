/*
 * Parses a workspace quota reply and tells whether the quota has expired. The filling fromJson
 * changes only the fields the reply supplies; the value-returning overload starts from a default
 * quota.
 */
#include "MWorkspaceQuota.h"

#include "private/JsonValues.h"

#include <QDateTime>
#include <QJsonArray>

namespace Brevik {
namespace Pav {
namespace TRVModel {

bool MWorkspaceQuota::isExpiredTime() const
{
    // An expiry of 0 or less never expires; with expiry 1000 and current time 2000 the result is
    // true.
    return m_expiredTime > 0 && QDateTime::currentMSecsSinceEpoch() > m_expiredTime;
}

void MWorkspaceQuota::fromJson(const QJsonObject& object, MWorkspaceQuota& quota)
{
    // An empty reply, or one whose "data" is missing, empty or not an object, leaves the quota
    // unchanged.
    if (object.isEmpty())
        return;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    if (data.isEmpty())
        return;
    // The expiry is stored before the entry check, so a reply with fewer than two entries still
    // updates it.
    quota.m_expiredTime = Json::stringToInt64(data.value(QLatin1String("expiredTimeStr")).toString());

    const QJsonArray entries = data.value(QLatin1String("quota")).toArray();
    // With fewer than two entries no counts change at all, even a single valid "member" entry is
    // ignored.
    if (entries.size() < 2)
        return;
    for (const QJsonValue& element : entries) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QString key = entry.value(QLatin1String("key")).toString();
        const qint64 allowed = Json::stringToInt64(entry.value(QLatin1String("quota")).toString());
        const qint64 used = Json::stringToInt64(entry.value(QLatin1String("usage")).toString());
        // Keys other than "member" and "storage" are ignored; a repeated key lets its last entry
        // win.
        if (key == QLatin1String("member")) {
            quota.m_memberQuota = allowed;
            quota.m_currentMemberCount = used;
        } else if (key == QLatin1String("storage")) {
            quota.m_storageQuota = allowed;
            quota.m_storageUsed = used;
        }
    }
}

MWorkspaceQuota MWorkspaceQuota::fromJson(const QJsonObject& object)
{
    MWorkspaceQuota quota;
    fromJson(object, quota);
    return quota;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
