/*
 * Turns a refused listing's Authorization header into a "folder not found" announcement on one
 * shared QObject. reportNotFound may run on any thread, and the token it announces is taken from
 * the header itself.
 */
#include "BFolderNotFoundReplies.h"

#include <QCoreApplication>
#include <QThread>

namespace Brevik {
namespace Pav {
namespace TRVController {

BFolderNotFoundReplies::BFolderNotFoundReplies()
{
    // The static instance is made on whichever thread first calls instance(), so it is moved to
    // the application's thread when an application exists.
    if (QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
}

BFolderNotFoundReplies* BFolderNotFoundReplies::instance()
{
    static BFolderNotFoundReplies replies;
    return &replies;
}

void BFolderNotFoundReplies::reportNotFound(const QByteArray& authorizationHeader, const QString& workspaceId,
                                            const QString& idOrPath)
{
    static const QByteArray bearer = QByteArrayLiteral("Bearer ");
    if (!authorizationHeader.startsWith(bearer))
        return;
    // For example, "Bearer  abc " yields "abc". A header with nothing after the prefix announces
    // nothing.
    const QString token = QString::fromLatin1(authorizationHeader.mid(bearer.size())).trimmed();
    if (!token.isEmpty())
        emit instance()->folderNotFound(token, workspaceId, idOrPath);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
