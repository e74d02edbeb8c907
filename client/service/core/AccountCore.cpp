/*
 * Builds and sends the account requests through HttpsClient. Addresses are composed from the
 * service hosts on first use and then kept, the password login carries the client's Basic
 * credentials, and the profile and login-token calls carry the access token through the bearer
 * headers of RequestText. Each call checks its arguments first; only when they pass are the
 * request and handler handed to HttpsClient.
 */
#include "AccountCore.h"

#include "HttpsClient.h"
#include "RequestText.h"
#include "ServiceConfig.h"
#include "ServiceHosts.h"

namespace Brevik {
namespace Pav {
namespace TRVCore {

// A function-local static: the host is read on the first call only, so later changes to
// ServiceHosts are not seen. The other two addresses work the same way.
const QString& AccountCore::URL_ACCOUNT_QUERY_TOKEN()
{
    static const QString url = ServiceHosts::account() + QStringLiteral("/oauth2/token");
    return url;
}

const QString& AccountCore::URL_ACCOUNT_QUERY_USER_INFO()
{
    static const QString url = ServiceHosts::api() + QStringLiteral("/account/userinfo");
    return url;
}

const QString& AccountCore::URL_ACCOUNT_QUERY_LOGIN_TOKEN()
{
    static const QString url = ServiceHosts::api() + QStringLiteral("/account/login_token");
    return url;
}

QByteArray AccountCore::SERVICE_KEY()
{
    return ServiceConfig::clientKey();
}

QByteArray AccountCore::SERVICE_SECRET()
{
    return ServiceConfig::clientSecret();
}

QByteArray AccountCore::getBasicAuthorization()
{
    // Computed once per process; credentials that change in the configuration later are not picked
    // up.
    static const QByteArray value = [] {
        const QByteArray key = SERVICE_KEY();
        const QByteArray secret = SERVICE_SECRET();
        // Missing credentials only warn; the header is still built and used.
        if (key.isEmpty() || secret.isEmpty())
            qWarning("AccountCore: the client credentials are not configured");
        // Base64 of the key, a colon and the secret, e.g. key "k" and secret "s" give "Basic " +
        // Base64 of "k:s".
        return QByteArrayLiteral("Basic ") + (key + ':' + secret).toBase64();
    }();
    return value;
}

void AccountCore::login(const QString& userName, const QString& password, INetworkReplyHandler* handler)
{
    if (userName.isEmpty() || password.isEmpty() || !handler)
        return;
    // The grant type travels in the query; the user's name and password travel in the form body.
    const QString url = URL_ACCOUNT_QUERY_TOKEN() + QStringLiteral("?") + QStringLiteral("grant_type=password");
    HttpsClient::HeaderMap headers;
    headers.insert(QByteArrayLiteral("Authorization"), getBasicAuthorization());
    headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QString body = QStringLiteral("username=") + RequestText::percentEncoded(userName) + QStringLiteral("&")
        + QStringLiteral("password=") + RequestText::percentEncoded(password);
    HttpsClient::post(url, headers, body, handler);
}

void AccountCore::getUserInfo(const QString& accessToken, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || !handler)
        return;
    HttpsClient::get(URL_ACCOUNT_QUERY_USER_INFO(), RequestText::bearerHeaders(accessToken), handler);
}

void AccountCore::getLoginToken(const QString& accessToken, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || !handler)
        return;
    HttpsClient::get(URL_ACCOUNT_QUERY_LOGIN_TOKEN(), RequestText::bearerHeaders(accessToken), handler);
}

// The token only decides whether the request is made; the request itself goes to the given address
// without it.
void AccountCore::getUserAvatar(const QString& accessToken, const QString& avatarUrl, INetworkReplyHandler* handler)
{
    if (accessToken.isEmpty() || !handler)
        return;
    HttpsClient::getHttpsOnly(avatarUrl, handler);
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
