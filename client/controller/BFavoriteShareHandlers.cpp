#include "BFavoriteShareHandlers.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BAddFavoriteFilesHandler::BAddFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                                   const QList<MFileWeak>& files)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFiles(files)
{
}

BRemoveFavoriteFilesHandler::BRemoveFavoriteFilesHandler(BActionFinishedCallerBase* caller,
                                                         const QString& workspaceId, const QList<MFileWeak>& files)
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
    if (items.isEmpty())
        return;
    mFiles.clear();
    MFile::fromJson(items, mFiles);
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

BCreateShareLinkHandler::BCreateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

void BCreateShareLinkHandler::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    MShareLinkPtr link(new MFileShareLink);
    MFileShareLink::fromJson(data, *link);
    mLink = link;
}

BUpdateShareLinkHandler::BUpdateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                                 const MShareLinkWeak& targetLink)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mTargetLink(targetLink)
{
}

void BUpdateShareLinkHandler::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    MShareLinkPtr link(new MFileShareLink);
    MFileShareLink::fromJson(data, *link);
    mLink = link;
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
