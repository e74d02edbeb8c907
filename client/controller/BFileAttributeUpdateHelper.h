#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;
class BZCloudManager;

// Remembers the attributes to set on files that are about to be uploaded, keyed by the
// workspace and the file's future remote path, and sets them once the upload is reported.
// An entry is dropped when its attribute request is answered, whatever the answer; an
// upload that is never reported leaves its entry until the helper ends.
//
// GUI thread only.
class BFileAttributeUpdateHelper : public QObject {
    Q_OBJECT
public:
    explicit BFileAttributeUpdateHelper(BZCloudManager* manager);

    static QString generateUploadedFileKey(const QString& workspaceId, const QString& remotePath);

    // remoteFolder is the target folder's path below the workspace root (empty for the
    // root itself); localPaths are the items handed to the upload, files or folders;
    // attributesByPath names the attributes of each local file, inside those folders or not.
    void addUploadedFileAttributes(const QString& workspaceId, const QString& remoteFolder,
                                   const QList<QString>& localPaths,
                                   const QMap<QString, QMap<QString, QString>>& attributesByPath);

    // Whether attributes still wait for the upload of that file (or for their answer).
    bool hasPendingAttributes(const QString& workspaceId, const QString& remotePath) const
    {
        return mPendingAttributes.contains(generateUploadedFileKey(workspaceId, remotePath));
    }

    // Reply callback of an attribute request.
    void onAddAttributesByPathFinished(BReplyHandlerBase* handler);

public slots:
    void slotFileUploaded(const QString& workspaceId, const QString& remotePath);

signals:
    void addAttributesByPathFinished(const QString& workspaceId, const QString& remotePath,
                                     const QMap<QString, QString>& attributes);

private:
    void addAttributesByPath(const QString& workspaceId, const QString& remotePath,
                             const QMap<QString, QString>& attributes);
    QString getToken() const;
    // The remote path an item will have: the uploaded folder that holds it (matched by
    // whole path components) followed by its path below that folder, or its name alone,
    // below remoteFolder.
    static QString remotePathOf(const QString& localPath, const QString& remoteFolder,
                                const QMap<QString, QString>& uploadedFolders);

    QPointer<BZCloudManager> mManager;
    QMap<QString, QMap<QString, QString>> mPendingAttributes;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
