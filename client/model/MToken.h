#pragma once

#include <QJsonObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The access and refresh token pair of a password login.
class MToken
{
public:
    MToken() = default;
    MToken(const QString& accessToken, const QString& refreshToken);

    const QString& getAccessToken() const { return m_accessToken; }
    void setAccessToken(const QString& accessToken) { m_accessToken = accessToken; }

    const QString& getRefreshToken() const { return m_refreshToken; }
    void setRefreshToken(const QString& refreshToken) { m_refreshToken = refreshToken; }

    // Both fields are always overwritten: a missing token reads as empty.
    static void fromJson(const QJsonObject& object, MToken& token);
    static MToken fromJson(const QJsonObject& object);

private:
    QString m_accessToken;
    QString m_refreshToken;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
