/*
 * Holds the reply handlers for the listing and file queries. Each handler parses its own reply in
 * parseReply and keeps the results in fields that its caller reads through getters once the
 * request has finished. Targets are held weakly or by identity, so a file or worker may be gone by
 * the time the reply arrives. The by-info listing also reports a 404 refusal through
 * BFolderNotFoundReplies, together with the bearer token that came from its request's
 * Authorization header.
 */
#include "BQueryHandlers.h"

#include "BFolderNotFoundReplies.h"

#include <QJsonDocument>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {
const QString kItems = QStringLiteral("items");
}

BQueryChildrenHandler::BQueryChildrenHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                             const MFileWeak& folder)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFolder(folder)
{
}

void BQueryChildrenHandler::parseReply()
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    const QJsonValue items = object.value(kItems);
    // mChildren is replaced only when "items" is an array. Otherwise any children already stored
    // are kept.
    if (items.isArray()) {
        mChildren.clear();
        MFile::fromJson(items.toArray(), mChildren);
    }
    // The children are stamped with the workspace this listing was asked for.
    for (const MFilePtr& child : qAsConst(mChildren))
        child->setWorkspaceId(mWorkspaceId);
}

BQueryChildrenByInfoHandler::BQueryChildrenByInfoHandler(BActionFinishedCallerBase* caller,
                                                         const QString& workspaceId,
                                                         const QString& folderIdOrPath, bool byPath)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFolderIdOrPath(folderIdOrPath)
    , mByPath(byPath)
{
}

void BQueryChildrenByInfoHandler::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    const QJsonValue items = data.value(kItems);
    if (items.isArray()) {
        mChildren.clear();
        MFile::fromJson(items.toArray(), mChildren);
    }
}

void BQueryChildrenByInfoHandler::parseRefusal()
{
    QNetworkReply* reply = getNetworkReply();
    // Only a 404 status is announced; other refusals pass silently.
    if (reply && getStatusCode() == 404)
        BFolderNotFoundReplies::reportNotFound(reply->request().rawHeader("Authorization"), mWorkspaceId,
                                               mFolderIdOrPath);
}

BQueryFileMetaHandler::BQueryFileMetaHandler(BActionFinishedCallerBase* caller, const MFileWeak& targetFile)
    : BFileInfoHandlerBase(caller)
    , mTargetFile(targetFile)
{
}

BQueryFileMetaHandler::BQueryFileMetaHandler(BActionFinishedCallerBase* caller, const QString& path)
    : BFileInfoHandlerBase(caller)
    , mPath(path)
{
}

BQueryFileThumbnailHandler::BQueryFileThumbnailHandler(BActionFinishedCallerBase* caller, const MFileWeak& file)
    : BReplyHandlerBase(caller)
    , mFile(file)
{
}

void BQueryFileThumbnailHandler::parseReply()
{
    // The body is kept as raw bytes and is not parsed.
    if (QNetworkReply* reply = getNetworkReply())
        mThumbnailData = reply->readAll();
}

BQueryFilePathHandler::BQueryFilePathHandler(BActionFinishedCallerBase* caller, QObject* worker,
                                             const QString& transferItemId, int status, const QString& fileId)
    : BReplyHandlerBase(caller)
    , mWorker(worker)
    , mTransferItemId(transferItemId)
    , mStatus(status)
    , mFileId(fileId)
{
}

void BQueryFilePathHandler::parseReply()
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    const QJsonValue pathValue = object.value(QStringLiteral("path"));
    if (!pathValue.isArray())
        return;
    const QJsonArray path = pathValue.toArray();
    for (int i = 0; i < path.size(); ++i) {
        if (!path.at(i).isObject())
            continue;
        const QJsonObject element = path.at(i).toObject();
        const QString id = element.value(QStringLiteral("id")).toString();
        const QString name = element.value(QStringLiteral("name")).toString();
        // An element named "/" is skipped by name, whatever its id.
        if (name == QLatin1String("/"))
            continue;
        // The last element is the file itself, so the parent paths stop before it. For example,
        // "/", A(a), B(b), F(f) gives the paths "A/B/F" and "a/b/f", and the parent paths "A/B"
        // and "a/b".
        const bool last = i == path.size() - 1;
        // The first kept element begins the paths with no leading separator.
        if (mIdPath.isEmpty()) {
            mIdPath = id;
            mRemotePath = name;
            if (!last) {
                mParentIdPath = id;
                mRemoteParentPath = name;
            }
        } else {
            mIdPath += QLatin1Char('/') + id;
            mRemotePath += QLatin1Char('/') + name;
            if (!last) {
                mParentIdPath += QLatin1Char('/') + id;
                mRemoteParentPath += QLatin1Char('/') + name;
            }
        }
    }
}

BGetFilePathHandler::BGetFilePathHandler(BActionFinishedCallerBase* caller, const QString& fileId)
    : BReplyHandlerBase(caller)
    , mFileId(fileId)
{
}

void BGetFilePathHandler::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    const QJsonArray parents = data.value(QStringLiteral("parents")).toArray();
    if (parents.isEmpty())
        return;
    // The string is rebuilt only when the reply has parents. For example, "/", "Docs" and "Work"
    // give "/Docs/Work".
    mPathString.clear();
    QList<MFilePath::PathItem> items;
    for (const QJsonValue& value : parents) {
        const QJsonObject element = value.toObject();
        if (element.isEmpty())
            continue;
        const QJsonValue idValue = element.value(QStringLiteral("fileId"));
        const QJsonValue nameValue = element.value(QStringLiteral("name"));
        const QString id = idValue.toString();
        const QString name = nameValue.toString();
        // Elements with no id or no name are dropped from both the string and the item list, just
        // as the root "/" is.
        if (id.isEmpty() || name.isEmpty() || name == QLatin1String("/"))
            continue;
        mPathString += QLatin1Char('/') + name;
        MFilePath::PathItem item;
        item.id = id;
        item.name = name;
        items.append(item);
    }
    mFilePath.setPath(items);
}

BQueryAttributesHandler::BQueryAttributesHandler(BActionFinishedCallerBase* caller, const MFileWeak& file)
    : BReplyHandlerBase(caller)
    , mFile(file)
{
}

void BQueryAttributesHandler::parseReply()
{
    QJsonArray array;
    if (!getDataArray(array))
        return;
    // Earlier attributes are cleared only once a data array was actually read.
    mAttributes.clear();
    for (const QJsonValue& value : qAsConst(array)) {
        const QJsonObject element = value.toObject();
        if (element.isEmpty())
            continue;
        const QJsonValue key = element.value(QStringLiteral("key"));
        const QJsonValue attributeValue = element.value(QStringLiteral("value"));
        // Keys that are missing or empty are skipped. Values are read with toString, so a value
        // that is not a string becomes an empty string.
        if (key.isNull() || key.isUndefined() || key.toString().isEmpty())
            continue;
        if (attributeValue.isNull() || attributeValue.isUndefined())
            continue;
        mAttributes.insert(key.toString(), attributeValue.toString());
    }
}

BQueryViewcodeHandler::BQueryViewcodeHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                             const MFileWeak& file)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFile(file)
{
}

BQueryViewcodeHandler::~BQueryViewcodeHandler()
{
    delete mViewcode;
}

// With release false, the handler still owns the object and deletes it in its destructor.
MDocumentViewcode* BQueryViewcodeHandler::takeViewcode(bool release)
{
    MDocumentViewcode* viewcode = mViewcode;
    if (release)
        mViewcode = nullptr;
    return viewcode;
}

void BQueryViewcodeHandler::parseReply()
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        return;
    // The unique_ptr holds the new object until it is stored in mViewcode.
    std::unique_ptr<MDocumentViewcode> viewcode(new MDocumentViewcode);
    MDocumentViewcode::fromJson(document.object(), *viewcode);
    // A second parse replaces and frees the earlier view code.
    delete mViewcode;
    mViewcode = viewcode.release();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
