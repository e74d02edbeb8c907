/*
 * Declares the static document entry points of the service facade: listing and metadata,
 * transfers, file and folder changes, attributes, favourites and share links. The class has no
 * data members, so no instance is needed and calls share no state. Parameter order differs from
 * function to function: some take a bool or key after the handler, others before it. A caller
 * should therefore read each declaration rather than assume that the handler comes last.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QString>

// Only a pointer to QIODevice appears here, so a forward declaration is enough and includers need
// no device header.
class QIODevice;

namespace Brevik {
namespace Pav {
namespace TRVInterface {
// Declared only by name because this header uses nothing but pointers to it, which keeps the
// interface header out of every includer.
class INetworkReplyHandler;
}

namespace TRVService {

using TRVInterface::INetworkReplyHandler;

// The document calls of the service facade. Each function forwards its arguments
// unchanged to DocumentCore; guards and ownership are those of DocumentCore: a refused
// call sends nothing and leaves the handler to its creator, who must free it.
class TRVDocument
{
public:
    // isRoot follows handler and has no default, so every caller must pass it.
    static void GetChildFiles(const QString& accessToken, const QString& ws, const QString& fileId,
                              INetworkReplyHandler* handler, bool isRoot);
    // Here the bool withPath comes before handler, the reverse of GetChildFiles.
    static void GetFileMetaById(const QString& accessToken, const QString& ws, const QString& fileId, bool withPath,
                                INetworkReplyHandler* handler);
    static void GetFileMetaByPath(const QString& accessToken, const QString& ws, const QString& path,
                                  INetworkReplyHandler* handler);
    static void GetFilePath(const QString& accessToken, const QString& ws, const QString& fileId,
                            INetworkReplyHandler* handler);
    // The only file call without a workspace parameter.
    static void GetFilePathById(const QString& accessToken, const QString& fileId, INetworkReplyHandler* handler);
    static void GetFilePrivilege(const QString& accessToken, const QString& ws, const QString& fileId,
                                 INetworkReplyHandler* handler);
    static void GetFileThumbnailById(const QString& accessToken, const QString& ws, const QString& fileId,
                                     INetworkReplyHandler* handler);
    static void GetViewCode(const QString& accessToken, const QString& ws, const QString& fileId,
                            INetworkReplyHandler* handler);
    // start and end are plain qint64 values with no defaults, and this layer does not validate
    // them.
    static void DownloadFile(const QString& accessToken, const QString& ws, const QString& fileId, qint64 start,
                             qint64 end, INetworkReplyHandler* handler);
    // device is a raw pointer; the facade takes no ownership of it and only forwards it.
    static void UploadFile(const QString& accessToken, const QString& ws, const QString& parentId, const QString& name,
                           qint64 size, qint64 start, QIODevice* device, INetworkReplyHandler* handler);
    static void CreateFolder(const QString& accessToken, const QString& ws, const QString& parentId,
                             const QString& name, INetworkReplyHandler* handler);
    static void RenameFile(const QString& accessToken, const QString& ws, const QString& fileId, const QString& newName,
                           INetworkReplyHandler* handler);
    static void CopyFile(const QString& accessToken, const QString& ws, const QString& fileId,
                         const QString& targetFolderId, bool move, INetworkReplyHandler* handler);
    static void DeleteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                           INetworkReplyHandler* handler);
    static void AddAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                              const QMap<QString, QString>& attributes, INetworkReplyHandler* handler);
    static void AddAttributesByPath(const QString& accessToken, const QString& ws, const QString& path,
                                    const QMap<QString, QString>& attributes, INetworkReplyHandler* handler);
    // key defaults to an empty QString and comes after handler, so a call that names a key must
    // pass the handler first.
    static void QueryAttributes(const QString& accessToken, const QString& ws, const QString& idOrPath, bool byPath,
                                INetworkReplyHandler* handler, const QString& key = QString());
    // Has the same defaulted trailing key as QueryAttributes.
    static void RemoveAttributes(const QString& accessToken, const QString& ws, const QString& fileId,
                                 INetworkReplyHandler* handler, const QString& key = QString());
    // Unlike the other functions, the three favourite calls begin with a lower-case letter, and
    // callers must spell them that way.
    static void addFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                INetworkReplyHandler* handler);
    static void removeFavoriteFile(const QString& accessToken, const QString& ws, const QString& fileId,
                                   INetworkReplyHandler* handler);
    static void queryFavoriteFiles(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);
    static void QueryShareLinks(const QString& accessToken, const QString& ws, INetworkReplyHandler* handler);
    // The scalar flags are taken by const reference, so a temporary such as true or 0 binds to
    // them for the length of the call.
    static void CreateShareLink(const QString& accessToken, const QString& ws, const QList<QString>& fileIds,
                                const bool& unused, const qint64& expireTime, const bool& download,
                                const bool& transfer, INetworkReplyHandler* handler);
    // Four scalars follow the token: expireTime, then the bools password, download and transfer.
    // Passing them in the wrong order still compiles.
    static void UpdateShareLink(const QString& accessToken, const QString& ws, const QString& linkToken,
                                const qint64& expireTime, const bool& password, const bool& download,
                                const bool& transfer, INetworkReplyHandler* handler);
    // Takes a single linkId despite the plural name.
    static void RemoveShareLinks(const QString& accessToken, const QString& ws, const QString& linkId,
                                 INetworkReplyHandler* handler);
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
