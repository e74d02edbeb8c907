/*
 * Three reply handlers for workspace requests. The list and quota handlers parse a JSON object
 * body into model objects that they own. The logo handler keeps the raw body bytes.
 */
#include "BWorkspaceHandlers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

QJsonDocument readObjectDocument(QNetworkReply* reply)
{
    if (!reply)
        return QJsonDocument();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // Anything but a JSON object, such as an array or invalid text, becomes a null document, which
    // the callers reject.
    return document.isObject() ? document : QJsonDocument();
}

} // namespace

BQueryAllWorkspaceHandler::BQueryAllWorkspaceHandler(BActionFinishedCallerBase* caller, bool merge)
    : BReplyHandlerBase(caller)
    , mMerge(merge)
{
}

BQueryAllWorkspaceHandler::~BQueryAllWorkspaceHandler()
{
    clearWorkspaces();
}

void BQueryAllWorkspaceHandler::clearWorkspaces()
{
    qDeleteAll(mWorkspaces);
    mWorkspaces.clear();
}

void BQueryAllWorkspaceHandler::parseReply()
{
    const QJsonDocument document = readObjectDocument(getNetworkReply());
    if (!document.isObject())
        return;
    // The old list is freed only once a readable object has arrived, so an unreadable body keeps
    // the previous workspaces.
    clearWorkspaces();
    TRVModel::MWorkspace::fromJson(document.object(), mWorkspaces);
}

BQueryWorkspaceQuotaHandler::BQueryWorkspaceQuotaHandler(BActionFinishedCallerBase* caller,
                                                         const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

BQueryWorkspaceQuotaHandler::~BQueryWorkspaceQuotaHandler()
{
    delete mQuota;
}

// With release false the caller borrows a quota that the handler still deletes. With release true,
// ownership passes to the caller and the destructor no longer frees it.
TRVModel::MWorkspaceQuota* BQueryWorkspaceQuotaHandler::takeQuota(bool release)
{
    TRVModel::MWorkspaceQuota* quota = mQuota;
    if (release)
        mQuota = nullptr;
    return quota;
}

void BQueryWorkspaceQuotaHandler::parseReply()
{
    const QJsonDocument document = readObjectDocument(getNetworkReply());
    if (!document.isObject())
        return;
    // The body is parsed into a fresh object, and only then is any previous quota freed and
    // replaced.
    auto* quota = new TRVModel::MWorkspaceQuota;
    TRVModel::MWorkspaceQuota::fromJson(document.object(), *quota);
    delete mQuota;
    mQuota = quota;
}

BQueryWorkspaceLogoHandler::BQueryWorkspaceLogoHandler(BActionFinishedCallerBase* caller, const QString& workspaceId)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
{
}

void BQueryWorkspaceLogoHandler::parseReply()
{
    if (QNetworkReply* reply = getNetworkReply())
        mLogoData = reply->readAll();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
