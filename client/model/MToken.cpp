/*
 * Reads the access and refresh tokens of a login reply; the value-returning fromJson wraps the
 * filling one.
 */
#include "MToken.h"

namespace Brevik {
namespace Pav {
namespace TRVModel {

MToken::MToken(const QString& accessToken, const QString& refreshToken)
    : m_accessToken(accessToken)
    , m_refreshToken(refreshToken)
{
}

void MToken::fromJson(const QJsonObject& object, MToken& token)
{
    // A missing key or a non-string value gives an empty string here.
    token.m_accessToken = object.value(QLatin1String("access_token")).toString();
    token.m_refreshToken = object.value(QLatin1String("refresh_token")).toString();
}

MToken MToken::fromJson(const QJsonObject& object)
{
    MToken token;
    // The token starts empty, so the result holds only what the object supplies.
    fromJson(object, token);
    return token;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
