/*
 * Fills a user profile from a JSON object, overwriting the text fields, the avatar path list, both
 * flags and the global id. The value-returning overload starts from a default user and calls the
 * filling one.
 */
#include "MUser.h"

#include <QJsonArray>

namespace Brevik {
namespace Pav {
namespace TRVModel {

void MUser::fromJson(const QJsonObject& object, MUser& user)
{
    const auto text = [&object](const char* key) { return object.value(QLatin1String(key)).toString(); };
    user.m_id = text("strId");
    user.m_fullName = text("fullname");
    user.m_userName = text("username");
    user.m_displayName = text("displayName");
    user.m_email = text("email");
    user.m_mobile = text("mobile");
    user.m_gender = text("gender");
    user.m_birthday = text("birthday");

    QStringList avatarPaths;
    // {"avatarPath":"a.png"} gives ["a.png"]; ["a.png", 3, "b.png"] gives ["a.png", "b.png"]; any
    // other type or a missing key gives an empty list.
    const QJsonValue avatar = object.value(QLatin1String("avatarPath"));
    if (avatar.isArray()) {
        const QJsonArray array = avatar.toArray();
        for (const QJsonValue& element : array) {
            if (element.isString())
                avatarPaths.append(element.toString());
        }
    } else if (avatar.isString()) {
        avatarPaths.append(avatar.toString());
    }
    // The list is assigned even when empty, so paths held before are dropped.
    user.m_avatarPaths = avatarPaths;

    // QJsonValue::toBool gives false for a missing key or a non-boolean value.
    user.m_isVerified = object.value(QLatin1String("verified")).toBool();
    user.m_globalId = text("globalId");
    user.m_isEnterpriseUser = object.value(QLatin1String("enterpriseUser")).toBool();
}

MUser MUser::fromJson(const QJsonObject& object)
{
    MUser user;
    fromJson(object, user);
    return user;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
