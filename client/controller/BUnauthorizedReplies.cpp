/*
 * Turns the bearer Authorization header of a refused reply into the unauthorized signal of one
 * shared instance.
 */
#include "BUnauthorizedReplies.h"

#include <QCoreApplication>
#include <QThread>

namespace Brevik {
namespace Pav {
namespace TRVController {

BUnauthorizedReplies::BUnauthorizedReplies()
{
    // Whichever thread first calls instance() constructs it; moving it ties the object to the
    // application's thread instead.
    if (QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
}

BUnauthorizedReplies* BUnauthorizedReplies::instance()
{
    static BUnauthorizedReplies replies;
    return &replies;
}

void BUnauthorizedReplies::reportUnauthorized(const QByteArray& authorizationHeader)
{
    static const QByteArray bearer = QByteArrayLiteral("Bearer ");
    // Only a header that starts exactly with "Bearer " counts, and a token that is blank after
    // trimming announces nothing.
    if (!authorizationHeader.startsWith(bearer))
        return;
    const QString token = QString::fromLatin1(authorizationHeader.mid(bearer.size())).trimmed();
    if (!token.isEmpty())
        emit instance()->unauthorized(token);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
