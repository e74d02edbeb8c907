#pragma once

#include "BFileCacheManager.h"
#include "BFileTransferManager.h"

#include "MFile.h"
#include "MFileTransferItem.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;
class BZCloudManager;

// Opens files of the service on this machine. A file whose unchanged copy is in the cache
// folder opens at once, others after their download through a private transfer queue
// whose items are not kept in the store. A drawing goes to the drawing viewer; any other
// file to its default program on a BFileOpenWorker thread, and when that program changed
// it, the file is uploaded back into its folder and its new version is cached.
class BFileOpenManager : public QObject {
    Q_OBJECT
public:
    // A file whose opening was asked for. parentPath holds the names of the folders from
    // the workspace root down to the file's folder, joined by "/" (empty for the root).
    struct FileOpenItem {
        QString fileId;
        QString workspaceId;
        QString fileName;
        QString localPath;
        QString parentPath;
        bool parentPathKnown = false;
    };

    explicit BFileOpenManager(BZCloudManager* manager);
    ~BFileOpenManager() override;

    void setAccessToken(const QString& accessToken);
    // The cloud manager passes the user's id, the access token and the user's full name.
    void setUserId(const QString& userId, const QString& accessToken, const QString& userName);

    QString getAccessToken() const { return mAccessToken; }
    const BFileTransferManager& getTransferQueue() const { return mTransferQueue; }

    void openFile(QWeakPointer<TRVModel::MFile> file);
    void cancelOpenFile(const QString& fileId);
    // true asks about downloads for opening, false about uploads of changed files.
    bool hasUnfinishedTransferItem(bool isDownload) const;
    // Deletes the cached copies and their records, but for the copies still in use: open
    // in their program, being downloaded for opening, or waiting for their upload.
    void clearAllCaches();
    qint64 getCachedFileSize() const;

    // The folder holding the viewer's folder "sketvon"; the program's own folder unless set.
    void setProgramFolder(const QString& folder) { mProgramFolder = folder; }
    QString getProgramFolder() const;

    // Reply callbacks.
    void onQueryFileMetaFinished(BReplyHandlerBase* handler);
    void onQueryFilePathFinished(BReplyHandlerBase* handler);

signals:
    void uploadModifiedFileStarted(const QString& fileName);
    void uploadModifiedFileFinished(bool success, const QString& localPath, const QString& workspaceId,
                                    const QString& remoteFolderPath);
    void uploadModifiedFileMetaAvailable(const QString& workspaceId, const QString& remoteFolderPath,
                                         Brevik::Pav::TRVModel::MWeakFile newFile);
    void downloadFileStarted(const QString& fileId);
    void downloadFileProgressUpdated(const QString& fileId, bool statusOk, int progress);
    void uploadFileProgressUpdated(const QString& fileName, bool statusOk, int progress);
    // No program could be started for a file that is on this machine (the viewer for a
    // drawing, the default program for any other file); the local copy stays.
    void openFileFailed(const QString& fileName, const QString& localPath, const QString& reason);

public slots:
    void slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem);
    void slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* pFileTransferItem, int oldStatus,
                                       int newStatus);
    void slotOpenFinished(bool opened, bool modified, const QString& fileId);

private:
    using ItemPtr = QSharedPointer<FileOpenItem>;

    void queryFileMeta(const QSharedPointer<TRVModel::MFile>& file);
    void queryFilePath(const QSharedPointer<TRVModel::MFile>& file);
    void queryFileMetaByPath(const QString& workspaceId, const QString& path);
    void openFileImpl(const QSharedPointer<TRVModel::MFile>& file);
    QString getCachedFile(const QSharedPointer<TRVModel::MFile>& file);
    void doOpenFile(const QString& fileId, const QString& localPath, qint64 revision);
    void startViewer(const QString& fileId, const QString& localPath, const QString& workspaceId,
                     const QString& name, qint64 revision);

    ItemPtr getOpenedFile(const QString& path) const;
    void removeFileOpenedItem(const QString& path);
    void removeFileToOpenItem(const QString& fileId);
    void clear();

    // The upload address of a record's folder: the workspace id followed by the folder names.
    static QString uploadParentOf(const FileOpenItem& item);
    // A remote path of the queue ("<workspace id>/<names>") as names below the root.
    static QString namesPathOf(const QString& queuePath, const QString& workspaceId);

    QPointer<BZCloudManager> mManager;
    QString mCacheFolder;
    QString mAccessToken;
    BFileCacheManager mFileCache;
    BFileTransferManager mTransferQueue;
    QMap<QString, QString> mDownloadDigests;
    QMap<QString, ItemPtr> mFilesToOpen;
    QMap<QString, ItemPtr> mOpenedFiles;
    QString mProgramFolder;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
