/*
 * Reply handlers for single file operations. Each constructor stores the request's arguments so
 * that the finished callback can read them back through getters, and each parseReply reads its own
 * shape of reply body. The attribute and delete handlers judge success from a field of the body.
 * Folder creation, upload, rename and copy fill the base's file object through readFileObject:
 * creation and upload read it from the top-level object, rename and copy from the data object.
 * Naming handlers also keep the refusal's message, and the upload handler passes byte counts on to
 * its caller.
 */
#include "BFileOperationHandlers.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BAddAttributesHandler::BAddAttributesHandler(BActionFinishedCallerBase* caller,
                                             const QMap<QString, QString>& attributes, const MFileWeak& file)
    : BReplyHandlerBase(caller)
    , mAttributes(attributes)
    , mFile(file)
{
}

void BAddAttributesHandler::parseReply()
{
    QJsonObject object;
    // A body that is not a JSON object, or one without a string "message", leaves mSuccess false.
    if (!parseJsonObject(object))
        return;
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (message.isString())
        mSuccess = message.toString().compare(QLatin1String("success"), Qt::CaseInsensitive) == 0;
}

// There is no file object here: an empty weak file goes to the base, and the workspace id and path
// are kept so that the callback can find the file by them.
BAddAttributesByPathHandler::BAddAttributesByPathHandler(BActionFinishedCallerBase* caller,
                                                         const QMap<QString, QString>& attributes,
                                                         const QString& workspaceId, const QString& path)
    : BAddAttributesHandler(caller, attributes, MFileWeak())
    , mWorkspaceId(workspaceId)
    , mPath(path)
{
}

void BNamingHandlerBase::parseRefusal()
{
    // The message read here replaces any earlier one; it stays empty when the refusal's body
    // carries none.
    mRefusalMessage = readRefusalMessage();
}

BCreateFolderHandler::BCreateFolderHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                           const MFileWeak& parentFolder, const MFileWeak& placeholder,
                                           const QString& folderName)
    : BNamingHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mParentFolder(parentFolder)
    , mPlaceholder(placeholder)
    , mFolderName(folderName)
{
}

void BCreateFolderHandler::parseReply()
{
    QJsonObject object;
    // The file object is read from the top level of the body, not from a data object as in rename.
    if (parseJsonObject(object))
        readFileObject(object);
}

BUploadFileHandler::BUploadFileHandler(BActionFinishedCallerBase* caller)
    : BFileInfoHandlerBase(caller)
{
}

void BUploadFileHandler::slotUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Once the caller is gone, getCaller gives null and the progress is dropped.
    if (BActionFinishedCallerBase* caller = getCaller())
        caller->callUploadProgress(bytesSent, bytesTotal);
}

void BUploadFileHandler::parseReply()
{
    QJsonObject object;
    if (parseJsonObject(object))
        readFileObject(object);
}

BRenameFileHandler::BRenameFileHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                       const MFileWeak& targetFile, const QString& oldName, const QString& newName)
    : BNamingHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mTargetFile(targetFile)
    , mOldName(oldName)
    , mNewName(newName)
{
}

void BRenameFileHandler::parseReply()
{
    QJsonObject data;
    // Unlike folder creation, the renamed file's object sits inside the reply's data object.
    if (getDataObject(data))
        readFileObject(data);
}

BCopyFilesHandler::BCopyFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                     const MFileWeak& sourceFolder, const MFileWeak& targetFolder,
                                     const QList<MFileWeak>& files, bool isMove)
    : BFileInfoHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mSourceFolder(sourceFolder)
    , mTargetFolder(targetFolder)
    , mFiles(files)
    , mIsMove(isMove)
{
}

void BCopyFilesHandler::parseReply()
{
    QJsonObject data;
    if (!getDataObject(data))
        return;
    // A missing or non-array "success" gives an empty array here, so the handler ends with no
    // copied file.
    const QJsonArray copied = data.value(QStringLiteral("success")).toArray();
    if (copied.isEmpty())
        return;
    // One request copies one file; only the first entry describes it.
    readFileObject(copied.at(0).toObject());
    // getFile returns the object that readFileObject just filled, so getCopiedFiles holds at most
    // one file after a reply.
    mCopiedFiles.append(getFile());
}

BDeleteFilesHandler::BDeleteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                         const MFileWeak& folder, const QList<MFileWeak>& files)
    : BReplyHandlerBase(caller)
    , mWorkspaceId(workspaceId)
    , mFolder(folder)
    , mFiles(files)
{
}

void BDeleteFilesHandler::parseReply()
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    const QJsonValue items = object.value(QStringLiteral("successItems"));
    // A missing key, a non-array value or an empty array all mean failure; one listed item is
    // enough for success.
    mSuccess = items.isArray() && !items.toArray().isEmpty();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
