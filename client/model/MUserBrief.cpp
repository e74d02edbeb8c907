/*
 * Reads a brief user reference from objects of several shapes by trying alternate keys in a fixed
 * order. The member role and status are read only from objects that carry those keys.
 */
#include "MUserBrief.h"

#include "private/JsonValues.h"

namespace Brevik {
namespace Pav {
namespace TRVModel {

void MUserBrief::fromJson(const QJsonObject& object, MUserBrief& user)
{
    const QLatin1String creatorId("creatorId");
    // Presence decides, not type: a "creatorId" holding a number still wins and gives an empty id
    // rather than falling back to "id".
    user.m_id = object.value(object.contains(creatorId) ? creatorId : QLatin1String("id")).toString();

    const QLatin1String displayName("displayName");
    const QLatin1String creatorName("creatorName");
    // Likewise, a present "displayName" of any type shuts out "creatorName" and "accountName".
    if (object.contains(displayName))
        user.m_accountName = object.value(displayName).toString();
    else if (object.contains(creatorName))
        user.m_accountName = object.value(creatorName).toString();
    else
        user.m_accountName = object.value(QLatin1String("accountName")).toString();

    const QLatin1String memberRole("memberRole");
    // Absent keys keep the values already held, 0 on a fresh brief.
    if (object.contains(memberRole))
        user.m_memberRole = Json::toInt8(object.value(memberRole));
    const QLatin1String memberStatus("memberStatus");
    if (object.contains(memberStatus))
        user.m_memberStatus = Json::toInt8(object.value(memberStatus));
}

MUserBrief MUserBrief::fromJson(const QJsonObject& object)
{
    MUserBrief user;
    fromJson(object, user);
    return user;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
