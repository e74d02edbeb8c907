#pragma once

#include <QObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Where listings of a folder named by id or path (rather than by a node of the tree) that
// the service answered "not found" are announced. Such a listing ends with no folder at
// all, as one that could not reach the service does; whoever asked for the folder (a jump
// to where an upload went, say) learns here that the folder is gone.
class BFolderNotFoundReplies : public QObject {
    Q_OBJECT
public:
    // The one instance; it lives on the application's main thread.
    static BFolderNotFoundReplies* instance();

    // Announces a "not found" to a listing of idOrPath in the workspace, sent with this
    // Authorization header. Any thread.
    static void reportNotFound(const QByteArray& authorizationHeader, const QString& workspaceId,
                               const QString& idOrPath);

signals:
    // The token is the bearer token the listing carried.
    void folderNotFound(const QString& accessToken, const QString& workspaceId, const QString& idOrPath);

private:
    BFolderNotFoundReplies();
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
