#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QIODevice;

namespace Brevik {
namespace Pav {
namespace TRVInterface {
class INetworkReplyHandler;
}

namespace TRVCore {

using TRVInterface::INetworkReplyHandler;

// The document requests: listing, meta data, ancestors, privileges, thumbnail, view
// code, content download with a byte range, multipart upload, folder creation,
// rename, copy or move, delete, attributes, favourites and share links.
//
// Every call returns at once; its reply reaches the handler. Every value put into an
// address is percent-encoded (a file path keeps the "/" between its segments), and
// JSON bodies are valid JSON with their members in a fixed order.
//
// A call with an empty required argument or a null handler sends nothing and does not
// touch the handler, which stays with its creator (who must free it).
// getFilePath() and getFilePrivilege() test nothing and always send.
class DocumentCore
{
public:
    // Lists the children of a folder; the file id "/" stands for the workspace root.
    // The bool has no effect.
    static void getChildFiles(const QString& accessToken, const QString& ws, const QString& fileId,
                              INetworkReplyHandler* handler, bool isRoot);
    // An empty file id asks for the meta data of the workspace root by path.
    static void getFileMetaById(const QString& accessToken, const QString& ws, const QString& fileId, bool withPath,
                                INetworkReplyHandler* handler);
    static void getFileMetaByPath(const QString& accessToken, const QString& ws, const QString& path,
                                  INetworkReplyHandler* handler);
    static void getFilePath(const QString& accessToken, const QString& ws, const QString& fileId,
                            INetworkReplyHandler* handler);
    static void getFilePathById(const QString& accessToken, const QString& fileId, INetworkReplyHandler* handler);
    static void getFilePrivilege(const QString& accessToken, const QString& ws, const QString& fileId,
                                 INetworkReplyHandler* handler);
    static void getFileThumbnailById(const QString& accessToken, const QString& ws, const QString& fileId,
                                     INetworkReplyHandler* handler);
    static void getViewCode(const QString& accessToken, const QString& ws, const QString& fileId,
                            INetworkReplyHandler* handler);
    // The content, from byte start (0 when negative) to byte end when end lies after
    // start; no "Range" header when start is 0 or less and end is below 1.
    static void downloadFile(const QString& accessToken, const QString& ws, const QString& fileId, qint64 start,
                             qint64 end, INetworkReplyHandler* handler);
    // A multipart upload into parentId (the workspace root when empty) with the fields
    // "fileName" (name after its last "/") and "size", then the content read from
    // device, which the caller opens, positions and keeps alive until the reply has
    // finished. start is not sent.
    static void uploadFile(const QString& accessToken, const QString& ws, const QString& parentId,
                           const QString& name, qint64 size, qint64 start, QIODevice* device,
                           INetworkReplyHandler* handler);
    static void createFolder(const QString& accessToken, const QString& ws, const QString& parentId,
                             const QString& name, INetworkReplyHandler* handler);
    static void renameFile(const QString& accessToken, const QString& ws, const QString& fileId,
                           const QString& newName, INetworkReplyHandler* handler);
    static void copyFile(const QString& accessToken, const QString& ws, const QString& fileId,
                         const QString& targetFolderId, bool move, INetworkReplyHandler* handler);
    static void deleteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                           INetworkReplyHandler* handler);

    // Attributes: a JSON array of {"key":...,"value":...} in key order; an empty map
    // sends nothing.
    static void addAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                              const QMap<QString, QString>& attributes, INetworkReplyHandler* handler);
    static void addAttributesByPath(const QString& accessToken, const QString& ws, const QString& path,
                                    const QMap<QString, QString>& attributes, INetworkReplyHandler* handler);
    static void queryAttributes(const QString& accessToken, const QString& ws, const QString& idOrPath, bool byPath,
                                INetworkReplyHandler* handler, const QString& key = QString());
    static void removeAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                 INetworkReplyHandler* handler, const QString& key = QString());

    static void addFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                INetworkReplyHandler* handler);
    static void removeFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                   INetworkReplyHandler* handler);
    static void queryFavoriteFiles(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);

    static void queryShareLinks(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);
    // The unnamed bool and the expiry time are accepted and not sent.
    static void createShareLink(const QString& accessToken, const QString& ws, const QList<QString>& fileIds,
                                const bool& unused, const qint64& expireTime, const bool& download,
                                const bool& transfer, INetworkReplyHandler* handler);
    static void updateShareLink(const QString& accessToken, const QString& ws, const QString& linkToken,
                                const qint64& expireTime, const bool& password, const bool& download,
                                const bool& transfer, INetworkReplyHandler* handler);
    static void removeShareLinks(const QString& accessToken, const QString& ws, const QString& linkId,
                                 INetworkReplyHandler* handler);

    // Address formats, read from the configuration on first use.
    static const QString& URL_FORMAT_DOCUMENT_BY_ID_BASE();
    static const QString& URL_FORMAT_DOCUMENT_BY_PATH_BASE();
    static const QString& URL_FORMAT_DOCUMENT_PATH_INFO_BY_ID_BASE();
    static const QString& URL_FORMAT_DOCUMENT_VIEW_CODE_BY_ID_BASE();
    static const QString& URL_FORMAT_DOCUMENT_VIEW_CODE_BY_PATH_BASE();

    static const QString URL_PARAM_DOCUMENT_META;
    static const QString URL_PARAM_DOCUMENT_PATH;
    static const QString URL_PARAM_DOCUMENT_PARENTS_INFO;
    static const QString URL_PARAM_DOCUMENT_COPY;
    static const QString URL_PARAM_DOCUMENT_MOVE;
    static const QString URL_PARAM_DOCUMENT_TARGET_PARENT_ID;
    static const QString URL_PARAM_DOCUMENT_VIEWCODE;
    static const QString URL_PARAM_DOCUMENT_PROPERTY;
    static const QString URL_PARAM_DOCUMENT_KEY;

private:
    static QMap<QByteArray, QByteArray> createHeaderMapWithAuth(const QString& accessToken);
    static QMap<QByteArray, QByteArray> createJsonHeaderMapWithAuth(const QString& accessToken);
    // "&key=value" (or without the "&"), the value percent-encoded.
    static QString queryParam(const QString& key, const QString& value, bool leadingAmpersand);
    static QString getDocumentApiUri(const QString& ws, const QString& idOrPath, const QString& action, bool byId);
    static QString getViewCodeApiUri(const QString& ws, const QString& idOrPath, bool byId);
    // The collaboration host's address of one file: ".../document/api/id/file/<id>".
    static QString fileAddress(const QString& fileId);
    static QString privilegeList(bool download, bool transfer);
    static void addAttributesImpl(const QString& accessToken, const QString& ws, const QString& idOrPath, bool byId,
                                  const QMap<QString, QString>& attributes, INetworkReplyHandler* handler);
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
