/*
 * Builds the reply handlers for favourite files and share links, and parses the replies of the
 * three that read a body: the favourite list, the share-link list and a single link. Each parser
 * first decodes the JSON through a base-class helper and returns when that fails, leaving its
 * results unchanged. The handlers that add or remove favourites or remove links only keep what was
 * sent, so their callback can tell which workspace and items an answer belongs to.
 */
#include "BFavoriteShareHandlers.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BFavoriteFilesHandlerBase::BFavoriteFilesHandlerBase(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                                     const QList<MFileWeak>& files)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFiles(files)
{
}

BQueryFavoriteFilesHandler::BQueryFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

void BQueryFavoriteFilesHandler::parseReply()
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    const QJsonArray items = object.value(QStringLiteral("items")).toArray();
    // An absent or empty "items" array returns before the clear, so files from an earlier parse
    // stay; the share-link parser below clears its list whatever the reply holds.
    if (items.isEmpty())
        return;
    mFiles.clear();
    MFile::fromJson(items, mFiles);
    // Each parsed file gets the workspace the query was made for, whatever the reply carried.
    for (const MFilePtr& file : qAsConst(mFiles))
        file->setWorkspaceId(mWorkspaceId);
}

BQueryShareLinksHandler::BQueryShareLinksHandler(BActionFinishedCallerBase* caller, const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

void BQueryShareLinksHandler::parseReply()
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    mLinks.clear();
    MFileShareLink::fromJson(object.value(QStringLiteral("items")).toArray(), mLinks);
}

BShareLinkHandlerBase::BShareLinkHandlerBase(BActionFinishedCallerBase* caller, const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

void BShareLinkHandlerBase::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    // The link is filled before it is stored, so mLink stays null when the reply has no "data"
    // object.
    MShareLinkPtr link(new MFileShareLink);
    MFileShareLink::fromJson(data, *link);
    mLink = link;
}

BUpdateShareLinkHandler::BUpdateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                                 const MShareLinkWeak& targetLink)
    : BShareLinkHandlerBase(caller, workspaceId)
    , mTargetLink(targetLink)
{
}

BRemoveShareLinksHandler::BRemoveShareLinksHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                                   const QList<MShareLinkWeak>& links)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mLinks(links)
{
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
