#pragma once

#include <QJsonObject>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The storage and member quotas of a workspace, their use, and the expiry time.
class MWorkspaceQuota
{
public:
    MWorkspaceQuota() = default;

    qint64 getStorageQuota() const { return m_storageQuota; }
    void setStorageQuota(qint64 storageQuota) { m_storageQuota = storageQuota; }

    qint64 getStorageUsed() const { return m_storageUsed; }
    void setStorageUsed(qint64 storageUsed) { m_storageUsed = storageUsed; }

    qint64 getMemberQuota() const { return m_memberQuota; }
    void setMemberQuota(qint64 memberQuota) { m_memberQuota = memberQuota; }

    qint64 getCurrentMemberCount() const { return m_currentMemberCount; }
    void setCurrentMemberCount(qint64 currentMemberCount) { m_currentMemberCount = currentMemberCount; }

    // Milliseconds since the epoch; 0 (or less) means the workspace has no end date.
    qint64 getExpiredTime() const { return m_expiredTime; }
    void setExpiredTime(qint64 expiredTime) { m_expiredTime = expiredTime; }

    // True once an end date has passed. A quota without an end date never expires.
    bool isExpiredTime() const;

    // Reads the quota reply: "data"."expiredTimeStr" and, when "data"."quota" holds at
    // least two entries, the "member" and "storage" entries, whose numbers come as text.
    static void fromJson(const QJsonObject& object, MWorkspaceQuota& quota);
    static MWorkspaceQuota fromJson(const QJsonObject& object);

private:
    qint64 m_storageQuota = 0;
    qint64 m_storageUsed = 0;
    qint64 m_memberQuota = 0;
    qint64 m_currentMemberCount = 0;
    qint64 m_expiredTime = 0;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
