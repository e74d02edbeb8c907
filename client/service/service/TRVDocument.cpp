/*
 * Each function here is one statement that calls the DocumentCore function of the same name, with
 * a lower-case first letter, passing the same arguments in the same order. Nothing is checked,
 * converted, stored or logged on the way. So every argument, including a null handler, an empty
 * token or a null device, reaches DocumentCore exactly as the caller gave it. All functions return
 * void, so the caller learns nothing from the call itself.
 */
#include "TRVDocument.h"

#include "DocumentCore.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

void TRVDocument::GetChildFiles(const QString& accessToken, const QString& ws, const QString& fileId,
                                INetworkReplyHandler* handler, bool isRoot)
{
    // handler comes before isRoot in both signatures, so no reordering is needed; isRoot has no
    // default here or in the header.
    TRVCore::DocumentCore::getChildFiles(accessToken, ws, fileId, handler, isRoot);
}

void TRVDocument::GetFileMetaById(const QString& accessToken, const QString& ws, const QString& fileId,
                                  bool withPath, INetworkReplyHandler* handler)
{
    // withPath sits before handler here, unlike isRoot in GetChildFiles, which follows it. Keep
    // each order in step with DocumentCore when editing.
    TRVCore::DocumentCore::getFileMetaById(accessToken, ws, fileId, withPath, handler);
}

void TRVDocument::GetFileMetaByPath(const QString& accessToken, const QString& ws, const QString& path,
                                    INetworkReplyHandler* handler)
{
    // The path string is forwarded raw; any encoding is left to DocumentCore.
    TRVCore::DocumentCore::getFileMetaByPath(accessToken, ws, path, handler);
}

void TRVDocument::GetFilePath(const QString& accessToken, const QString& ws, const QString& fileId,
                              INetworkReplyHandler* handler)
{
    // This call and GetFilePathById differ only in the workspace argument, which is forwarded
    // here.
    TRVCore::DocumentCore::getFilePath(accessToken, ws, fileId, handler);
}

void TRVDocument::GetFilePathById(const QString& accessToken, const QString& fileId, INetworkReplyHandler* handler)
{
    // No workspace argument here: only the token, the file id and the handler go on.
    TRVCore::DocumentCore::getFilePathById(accessToken, fileId, handler);
}

void TRVDocument::GetFilePrivilege(const QString& accessToken, const QString& ws, const QString& fileId,
                                   INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::getFilePrivilege(accessToken, ws, fileId, handler);
}

void TRVDocument::GetFileThumbnailById(const QString& accessToken, const QString& ws, const QString& fileId,
                                       INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::getFileThumbnailById(accessToken, ws, fileId, handler);
}

void TRVDocument::GetViewCode(const QString& accessToken, const QString& ws, const QString& fileId,
                              INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::getViewCode(accessToken, ws, fileId, handler);
}

void TRVDocument::DownloadFile(const QString& accessToken, const QString& ws, const QString& fileId, qint64 start,
                               qint64 end, INetworkReplyHandler* handler)
{
    // start and end are forwarded without any range check, so, for example, start 100 with end 50
    // reaches DocumentCore unchanged.
    TRVCore::DocumentCore::downloadFile(accessToken, ws, fileId, start, end, handler);
}

void TRVDocument::UploadFile(const QString& accessToken, const QString& ws, const QString& parentId,
                             const QString& name, qint64 size, qint64 start, QIODevice* device,
                             INetworkReplyHandler* handler)
{
    // device is not opened, read or closed here, so DocumentCore sees it in whatever state the
    // caller left it. size and start are not compared with it.
    TRVCore::DocumentCore::uploadFile(accessToken, ws, parentId, name, size, start, device, handler);
}

void TRVDocument::CreateFolder(const QString& accessToken, const QString& ws, const QString& parentId,
                               const QString& name, INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::createFolder(accessToken, ws, parentId, name, handler);
}

void TRVDocument::RenameFile(const QString& accessToken, const QString& ws, const QString& fileId,
                             const QString& newName, INetworkReplyHandler* handler)
{
    // newName is passed as given; this layer does not trim it or test it for emptiness.
    TRVCore::DocumentCore::renameFile(accessToken, ws, fileId, newName, handler);
}

void TRVDocument::CopyFile(const QString& accessToken, const QString& ws, const QString& fileId,
                           const QString& targetFolderId, bool move, INetworkReplyHandler* handler)
{
    // One entry point serves both copy and move: the move flag is forwarded untouched, alongside
    // the target folder id.
    TRVCore::DocumentCore::copyFile(accessToken, ws, fileId, targetFolderId, move, handler);
}

void TRVDocument::DeleteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                             INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::deleteFile(accessToken, ws, fileId, handler);
}

void TRVDocument::AddAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                const QMap<QString, QString>& attributes, INetworkReplyHandler* handler)
{
    // An empty attribute map is not filtered out here; it reaches DocumentCore like any other map.
    TRVCore::DocumentCore::addAttributes(accessToken, ws, fileId, attributes, handler);
}

void TRVDocument::AddAttributesByPath(const QString& accessToken, const QString& ws, const QString& path,
                                      const QMap<QString, QString>& attributes, INetworkReplyHandler* handler)
{
    // Same as AddAttributes, except that the file is named by path instead of by id.
    TRVCore::DocumentCore::addAttributesByPath(accessToken, ws, path, attributes, handler);
}

void TRVDocument::QueryAttributes(const QString& accessToken, const QString& ws, const QString& idOrPath,
                                  bool byPath, INetworkReplyHandler* handler, const QString& key)
{
    // key arrives after handler. The header defaults it to an empty QString, which is forwarded as
    // it is.
    TRVCore::DocumentCore::queryAttributes(accessToken, ws, idOrPath, byPath, handler, key);
}

void TRVDocument::RemoveAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                   INetworkReplyHandler* handler, const QString& key)
{
    // As in QueryAttributes, key follows handler and may be the header's empty default.
    TRVCore::DocumentCore::removeAttributes(accessToken, ws, fileId, handler, key);
}

void TRVDocument::addFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                  INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::addFavoriteFile(accessToken, ws, fileId, handler);
}

void TRVDocument::removeFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                     INetworkReplyHandler* handler)
{
    TRVCore::DocumentCore::removeFavoriteFile(accessToken, ws, fileId, handler);
}

void TRVDocument::queryFavoriteFiles(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    // Takes no file id: only the token and the workspace are forwarded.
    TRVCore::DocumentCore::queryFavoriteFiles(accessToken, ws, handler);
}

void TRVDocument::QueryShareLinks(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler)
{
    // Only the token and the workspace go on; nothing narrows the links to one file here.
    TRVCore::DocumentCore::queryShareLinks(accessToken, ws, handler);
}

void TRVDocument::CreateShareLink(const QString& accessToken, const QString& ws, const QList<QString>& fileIds,
                                  const bool& unused, const qint64& expireTime, const bool& download,
                                  const bool& transfer, INetworkReplyHandler* handler)
{
    // The flags and expireTime are handed on unchanged and in the same order; unused is forwarded
    // like the others.
    TRVCore::DocumentCore::createShareLink(accessToken, ws, fileIds, unused, expireTime, download, transfer, handler);
}

void TRVDocument::UpdateShareLink(const QString& accessToken, const QString& ws, const QString& linkToken,
                                  const qint64& expireTime, const bool& password, const bool& download,
                                  const bool& transfer, INetworkReplyHandler* handler)
{
    // Here the bool password follows expireTime, whereas unused precedes it in CreateShareLink.
    // Because all these flags are bool, a swapped order still compiles and silently swaps values.
    TRVCore::DocumentCore::updateShareLink(accessToken, ws, linkToken, expireTime, password, download, transfer,
                                       handler);
}

void TRVDocument::RemoveShareLinks(const QString& accessToken, const QString& ws, const QString& linkId,
                                   INetworkReplyHandler* handler)
{
    // One linkId string is forwarded, whatever the plural in the name.
    TRVCore::DocumentCore::removeShareLinks(accessToken, ws, linkId, handler);
}

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
