#pragma once

#include <QByteArray>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVCore {

using TRVInterface::INetworkReplyHandler;

// The account requests: the password login that yields the token pair, the user's
// profile, the login token of the service's web pages and the user's avatar.
//
// A call with an empty required argument or a null handler sends nothing and does not
// touch the handler, which stays with its creator (who must free it).
class AccountCore
{
public:
    // POST to the account host's token address with the client's Basic credentials and
    // the form "username=...&password=..." (both values percent-encoded).
    static void login(const QString& userName, const QString& password, INetworkReplyHandler* handler);
    static void getUserInfo(const QString& accessToken, INetworkReplyHandler* handler);
    static void getLoginToken(const QString& accessToken, INetworkReplyHandler* handler);
    // The avatar address comes from the service; only an https address is fetched,
    // anything else reaches the handler as a failure. The token is only tested.
    static void getUserAvatar(const QString& accessToken, const QString& avatarUrl, INetworkReplyHandler* handler);

    // "Basic " + Base64 of "key:secret", the client credentials of the configuration.
    // The value is a secret: never log it.
    static QByteArray getBasicAuthorization();

    // The addresses, read from the configuration on first use.
    static const QString& URL_ACCOUNT_QUERY_TOKEN();
    static const QString& URL_ACCOUNT_QUERY_USER_INFO();
    static const QString& URL_ACCOUNT_QUERY_LOGIN_TOKEN();

private:
    static QByteArray SERVICE_KEY();
    static QByteArray SERVICE_SECRET();
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
