#pragma once

#include <QObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Where replies that the service refused as unauthorised (401) to a bearer token are
// announced, from whatever thread they finished on. The service forgets tokens (a
// restart, an expiry); the session they belong to is over then, and every view would
// otherwise just show failures. Requests with other credentials (the token request
// itself, the installation report) are not announced: their 401 means something else.
class BUnauthorizedReplies : public QObject {
    Q_OBJECT
public:
    // The one instance; it lives on the application's main thread.
    static BUnauthorizedReplies* instance();

    // Announces a 401 to a request whose Authorization header was this one. Any thread.
    static void reportUnauthorized(const QByteArray& authorizationHeader);

signals:
    // The token is the bearer token the refused request carried.
    void unauthorized(const QString& accessToken);

private:
    BUnauthorizedReplies();
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
