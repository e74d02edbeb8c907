#pragma once

#include <QJsonObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// A short reference to a user: the creator of a file, a link or a workspace, or a member.
class MUserBrief
{
public:
    MUserBrief() = default;

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getAccountName() const { return m_accountName; }
    void setAccountName(const QString& accountName) { m_accountName = accountName; }

    qint8 getMemberStatus() const { return m_memberStatus; }
    void setMemberStatus(qint8 memberStatus) { m_memberStatus = memberStatus; }

    qint8 getMemberRole() const { return m_memberRole; }
    void setMemberRole(qint8 memberRole) { m_memberRole = memberRole; }

    // id from "creatorId", else "id"; accountName from "displayName", else
    // "creatorName", else "accountName". memberRole and memberStatus change only when
    // their keys are present.
    static void fromJson(const QJsonObject& object, MUserBrief& user);
    static MUserBrief fromJson(const QJsonObject& object);

private:
    QString m_id;
    QString m_accountName;
    qint8 m_memberStatus = 0;
    qint8 m_memberRole = 0;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
