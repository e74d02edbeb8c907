#pragma once

#include "BListingOrder.h"
#include "BRenameOrder.h"
#include "MFile.h"
#include "MFilePath.h"
#include "MFileShareLink.h"
#include "MInstallInfo.h"
#include "MToken.h"
#include "MUser.h"
#include "MWorkspace.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BFileAttributeUpdateHelper;
class BFileOpenManager;
class BFileTransferManager;
class BQueryChildrenAttributesHelper;
class BReplyHandlerBase;
class BSyncWorkerManger;

// The client's single point of contact with the service during one login: the token, the
// signed-in user, the workspaces with the active one, the active folder, and the managers
// that move and open files. Each request function sends one request and returns; its
// finished function turns the reply into model objects and reports by a signal.
//
// Lives on the GUI thread. Some steps wait for their replies in a nested event loop; while
// they wait anything may happen, including the manager's own deletion, so every such step
// re-checks the manager and its objects once the wait is over, and every wait ends when
// the manager is destroyed.
//
// Signals name the model types with their namespace: other libraries connect them by
// signature strings.
// A refused name (a rename, a new folder): the HTTP status (0 when no answer came) and
// the message of the service's answer, when it gave one.
struct BNameRefusal {
    int status = 0;
    QString message;
};

// Where a user was when the service ended the session: the workspace and the folder shown
// (no folder id: the workspace's root).
struct BSessionPlace {
    QString userId;
    QString workspaceId;
    QString folderId;
};

class BZCloudManager : public QObject {
    Q_OBJECT
public:
    BZCloudManager();
    ~BZCloudManager() override;

    // Login, user and token.
    void login(const QString& userName, const QString& password);
    void queryUserInfo();
    void queryUserAvatar();
    void queryTargetLoginToken(const QString& targetLink);
    void logout();
    static void reportInstallInfo(const TRVModel::MInstallInfo& installInfo);

    TRVModel::MToken* getToken() const { return mToken; }
    // Takes ownership.
    void setToken(TRVModel::MToken* token);
    TRVModel::MUser* getCurrentUser() const { return mCurrentUser; }
    // Takes ownership.
    void setCurrentUser(TRVModel::MUser* user);

    BFileTransferManager* getFileTransferManager() const { return mFileTransferManager; }
    BFileOpenManager* getFileOpenManager() { return mFileOpenManager; }
    BFileAttributeUpdateHelper* getFileAttributeUpdateHelper() { return mFileAttributeUpdateHelper; }
    const QString& getWorkspaceId() { return mWorkspaceId; }
    void setWorkspaceId(const QString& workspaceId) { mWorkspaceId = workspaceId; }

    // Workspaces.
    void queryAllWorkspace(bool merge);
    void queryWorkspaceQuota(const QString& workspaceId);
    void queryWorkspaceLogo(const QString& workspaceId);
    QList<TRVModel::MWorkspace*>* getWorkspaces() { return &mWorkspaces; }
    TRVModel::MWorkspace* getWorkspaceById(const QString& id) const;
    TRVModel::MWorkspace* getActiveWorkspace() const { return mActiveWorkspace; }
    bool isWorkingWorkspace(const TRVModel::MWorkspace* workspace) const;
    void setActiveWorkspace(TRVModel::MWorkspace* workspace);

    // Why the service refused the rename whose renameFileFinished (false, ...) is being
    // delivered.
    const BNameRefusal& getRenameRefusal() const { return mRenameRefusal; }
    // Why the service refused the new folder whose createFolderFinished (false, ...) is
    // being delivered.
    const BNameRefusal& getCreateFolderRefusal() const { return mCreateFolderRefusal; }
    // For a folder node just made by createFolder: the node its parent already held for the
    // same folder of the service, which answers a taken name with the folder that has it;
    // null when there is none. createFolder drops the new node once createFolderFinished
    // has been delivered for it.
    static QSharedPointer<TRVModel::MFile> heldTwinOf(const TRVModel::MWeakFile& created);

    // The place of the session the service ended last, for the next login to go back to;
    // empty after takeExpiredSessionPlace().
    BSessionPlace takeExpiredSessionPlace();

    // Folder listing and file meta data.
    // A listing the service answers "not found" (the folder was deleted) takes the folder
    // out of its parent, reported by deleteFilesFinished before queryChildrenFinished (0).
    void queryChildren(const QString& workspaceId, const TRVModel::MWeakFile& folder, bool withAttributes,
                       bool force);
    void queryChildrenByInfo(const QString& workspaceId, const QString& idOrPath, bool byPath);
    void queryFileMeta(const QString& workspaceId, const TRVModel::MWeakFile& file);
    void queryFileThumbnail(const QString& workspaceId, const TRVModel::MWeakFile& file);
    void queryChildrenAttributes(const TRVModel::MWeakFile& folder);

    // File operations. Operations on several files send one request per file and report
    // per file. A request the service refuses, or that cannot be sent at all, is reported
    // as a failure, so no caller waits for a signal that never comes.
    void createFolder(const QString& workspaceId, const TRVModel::MWeakFile& parent,
                      const TRVModel::MWeakFile& newFolder, const QString& name);
    void deleteFiles(const QString& workspaceId, const TRVModel::MWeakFile& parent,
                     const QList<TRVModel::MWeakFile>& files);
    void copyFiles(const QString& workspaceId, const TRVModel::MWeakFile& sourceParent,
                   const TRVModel::MWeakFile& targetParent, const QList<TRVModel::MWeakFile>& files, bool isMove);
    // Renames of one file reach the service one at a time, in the order they were made; each
    // is answered by renameFileFinished, whose file shows what the service holds once the
    // last of them is answered.
    void renameName(const QString& workspaceId, const TRVModel::MWeakFile& file, const QString& oldName,
                    const QString& newName);
    void queryViewCode(const QString& workspaceId, const TRVModel::MWeakFile& file);
    void updateFileAttributes(const TRVModel::MWeakFile& file, const QMap<QString, QString>& attributes);

    // Transfers through the user's queue.
    void downloadFile(const QString& workspaceId, const TRVModel::MWeakFile& file, const QString& localFolder,
                      const QString& localName);
    void downloadFiles(const QString& workspaceId, const QList<TRVModel::MWeakFile>& files,
                       const QString& localFolder);
    void uploadFiles(const QString& workspaceId, const QStringList& localPaths, const QString& targetFolderId);
    void uploadFiles(const QString& workspaceId, const QStringList& localPaths, const TRVModel::MWeakFile& targetFolder);

    // Favourites and share links of a workspace.
    void addFavoriteFiles(const QString& workspaceId, const QList<TRVModel::MWeakFile>& files);
    void removeFavoriteFiles(const QString& workspaceId, const QList<TRVModel::MWeakFile>& files);
    void queryFavoriteFiles(const QString& workspaceId);
    void queryShareLinks(const QString& workspaceId);
    void createShareLink(const QString& workspaceId, const TRVModel::MFileShareLink& link);
    void updateShareLink(const QString& workspaceId, const TRVModel::MFileShareLink& link,
                         const TRVModel::MWeakFileShareLink& target);
    void removeShareLinks(const QString& workspaceId, const QList<TRVModel::MWeakFileShareLink>& links);

    TRVModel::MWeakFile getActiveFolder() const { return mActiveFolder; }
    void setActiveFolder(const TRVModel::MWeakFile& folder);
    bool isActiveFolder(const TRVModel::MWeakFile& folder) const;
    bool isWorkingDir(const QString& workspaceId, const QString& idOrPath, bool byPath) const;
    bool isWorkingDir(const TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder) const;

    // Finished functions, reached through the caller objects of the requests.
    virtual void onLoginFinished(BReplyHandlerBase* handler);
    virtual void onQueryUserInfoFinished(BReplyHandlerBase* handler);
    virtual void onQueryUserAvatarFinished(BReplyHandlerBase* handler);
    virtual void onQueryTargetLoginTokenFinished(BReplyHandlerBase* handler);
    virtual void onQueryFileMetaFinished(BReplyHandlerBase* handler);
    virtual void onQueryFileThumbnailFinished(BReplyHandlerBase* handler);
    virtual void onQueryChildrenFinished(BReplyHandlerBase* handler);
    virtual void onQueryChildrenByInfoFinished(BReplyHandlerBase* handler);
    virtual void onQueryAllWorkspaceFinished(BReplyHandlerBase* handler);
    virtual void onQueryWorkspaceQuotaFinished(BReplyHandlerBase* handler);
    virtual void onQueryWorkspaceLogoFinished(BReplyHandlerBase* handler);
    virtual void onQueryFilePrivilegeFinished(BReplyHandlerBase* handler);
    virtual void onQueryFilePathFinished(BReplyHandlerBase* handler);
    virtual void onQueryFilePropertyFinished(BReplyHandlerBase* handler);
    virtual void onCreateFolderFinished(BReplyHandlerBase* handler);
    virtual void onDeleteFilesFinished(BReplyHandlerBase* handler);
    virtual void onCopyFilesFinished(BReplyHandlerBase* handler);
    virtual void onRenameFileFinished(BReplyHandlerBase* handler);
    virtual void onQueryViewcodeFinished(BReplyHandlerBase* handler);
    virtual void onAddAttributesFinished(BReplyHandlerBase* handler);
    virtual void onAddFavoriteFilesFinished(BReplyHandlerBase* handler);
    virtual void onRemoveFavoriteFilesFinished(BReplyHandlerBase* handler);
    virtual void onQueryFavoriteFilesFinished(BReplyHandlerBase* handler);
    virtual void onQueryShareLinksFinished(BReplyHandlerBase* handler);
    virtual void onCreateShareLinkFinished(BReplyHandlerBase* handler);
    virtual void onUpdateShareLinkFinished(BReplyHandlerBase* handler);
    virtual void onRemoveShareLinksFinished(BReplyHandlerBase* handler);

    // The status loginFinished reports when the service accepted the request but its answer
    // held no usable token, or the profile that completes a password login could not be read.
    static const int LoginStatusNoUsableAnswer;

public slots:
    // Lists again the deepest loaded folder on the path of an uploaded file.
    void slotFileUploaded(QString workspaceId, QString remotePath);
    // Puts the new version of a file that was changed after opening into the tree.
    void slotUploadModifiedFileMetaAvailable(QString workspaceId, QString folderPath,
                                             Brevik::Pav::TRVModel::MWeakFile newFile);
    void slotAddAttributesByPathFinished(QString workspaceId, QString remotePath, QMap<QString, QString> attributes);
    // A call with this token was refused as unauthorised: when it is the session's
    // token, the session ends as a logout ends it and sessionExpired follows.
    void slotUnauthorizedReply(const QString& accessToken);

signals:
    // The service no longer accepts the session's token; the session has ended.
    void sessionExpired();
    void activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);
    void activeFolderChanged(Brevik::Pav::TRVModel::MWorkspace* workspace, Brevik::Pav::TRVModel::MWeakFile folder);
    void loginFinished(int status);
    void logoutFinished();
    void queryUserInfoFinished(bool bSuccess);
    void queryTargetLoginTokenFinished(bool success, QString loginToken, QString targetLink);
    void queryAllWorkspaceFinished(bool bSuccess);
    void queryWorkspaceQuotaFinished(bool success, QString workspaceId);
    void queryWorkspaceLogoFinished(bool success, QString workspaceId);
    void queryViewcodeFinished(bool success, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile file,
                               QString viewcode, QString viewURL);
    void queryChildrenFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parentFile);
    void queryChildrenByInfoFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parentFile);
    void queryFileMetaFinished(bool bSuccess, Brevik::Pav::TRVModel::MWeakFile file);
    void queryFileThumbnailFinished(bool bSuccess, Brevik::Pav::TRVModel::MWeakFile file);
    void createFolderFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parent,
                              Brevik::Pav::TRVModel::MWeakFile newFolder, QString folderName);
    void deleteFilesFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parent,
                             QList<Brevik::Pav::TRVModel::MWeakFile> filesToDelete);
    void addFilesFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile targetParent,
                          QList<Brevik::Pav::TRVModel::MWeakFile> filesCreated);
    void updateFilesFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile targetParent,
                             QList<Brevik::Pav::TRVModel::MWeakFile> filesUpdated);
    void renameFileFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile file,
                            QString oldName, QString newName);
    void addFavoriteFilesFinished(bool bSuccess, QString workspaceId,
                                  QList<Brevik::Pav::TRVModel::MWeakFile> filesToAdd);
    void removeFavoriteFilesFinished(bool bSuccess, QString workspaceId,
                                     QList<Brevik::Pav::TRVModel::MWeakFile> filesToRemove);
    void queryFavoriteFilesFinished(bool bSuccess, QString workspaceId);
    void queryShareLinksFinished(bool bSuccess, QString workspaceId);
    void createShareLinkFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFileShareLink shareLink);
    void updateShareLinkFinished(bool bSuccess, QString workspaceId, Brevik::Pav::TRVModel::MWeakFileShareLink shareLink);
    void removeShareLinksFinished(bool bSuccess, QString workspaceId,
                                  QList<Brevik::Pav::TRVModel::MWeakFileShareLink> sharesToRemove);
    void childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile folder);
    void addAttributesFinished(bool bSuccess, Brevik::Pav::TRVModel::MWeakFile file,
                               QMap<QString, QString> attributes);
    // The service does not have the folder a listing by id or path (queryChildrenByInfo)
    // asked for, with the id or path as asked; its queryChildrenByInfoFinished (0) follows.
    void folderNotFound(QString workspaceId, QString idOrPath);

protected:
    // The node at a path below a workspace's root ("\" or "/" separated, empty parts
    // ignored); null when a part is missing.
    TRVModel::MWeakFile getFileByPath(const QString& workspaceId, const QString& path);
    // Walks the ancestors from the workspace's root, creating the missing folders; the last
    // one takes the meta data read for it.
    TRVModel::MWeakFile createFileByPath(TRVModel::MWorkspace* workspace, const QSharedPointer<TRVModel::MFile>& meta,
                                         const TRVModel::MFilePath* ancestors);

private:
    QString accessToken() const;
    QString currentUserId() const;

    // Runs a wait that also ends when this manager is destroyed. Returns false when the
    // manager is gone afterwards: the caller must then return without touching it.
    bool runWait(BSyncWorkerManger& wait);
    // A folder whose listing the service answered "not found": reported as deleted from
    // its parent (deleteFilesFinished) and taken out of it.
    void dropMissingFolder(const QString& workspaceId, const QSharedPointer<TRVModel::MFile>& folder);
    // Asks the user's privileges on each file and waits for all answers.
    bool waitForPrivileges(const QString& workspaceId, const QList<QSharedPointer<TRVModel::MFile>>& files,
                           const QSharedPointer<TRVModel::MFile>& folder, bool setWorkspaceIdField);
    // The meta data of a file named by its path; null when it could not be read.
    bool waitForMetaByPath(const QString& workspaceId, const QString& path, QSharedPointer<TRVModel::MFile>& meta);
    // The ancestors of a file; false in "ok" when they could not be read.
    bool waitForAncestors(const QString& workspaceId, const QString& fileId, TRVModel::MFilePath& ancestors,
                          QString& pathString, bool& ok);

    // The service takes one file per call: sends one request per live file and reports each
    // that could not be sent. send makes the handler and calls the service; it is given the
    // file and the one-element list the request reports on. Stops when a receiver of a
    // refusal ended this manager or the session.
    void sendPerFile(const QList<TRVModel::MWeakFile>& files,
                     const std::function<BReplyHandlerBase*(const QSharedPointer<TRVModel::MFile>&,
                                                            const QList<TRVModel::MWeakFile>&)>& send,
                     const std::function<void(const QList<TRVModel::MWeakFile>&)>& refused);

    // The ends of the file operations, shared by a reply and by a request that could not
    // be sent (which ends as a failure).
    void finishCreateFolder(const TRVModel::MFile* read, const QString& workspaceId,
                            const TRVModel::MWeakFile& parent, const TRVModel::MWeakFile& newFolder,
                            const QString& folderName, const BNameRefusal& refusal = BNameRefusal());
    void finishDelete(bool ok, const QString& workspaceId, const TRVModel::MWeakFile& parent,
                      const QList<TRVModel::MWeakFile>& files);
    void reportCopyFailed(const QString& workspaceId, const TRVModel::MWeakFile& source,
                          const TRVModel::MWeakFile& target, const QList<TRVModel::MWeakFile>& files, bool isMove);
    void finishRename(bool ok, const TRVModel::MFile* read, const BRenameOrder::Rename& rename,
                      const BNameRefusal& refusal = BNameRefusal());
    // Sends the rename, and those that wait behind it should it not go out.
    void sendRename(BRenameOrder::Rename rename);
    // The node a rename is for now (a listing may have replaced the one renamed).
    static QSharedPointer<TRVModel::MFile> renamedNode(const BRenameOrder::Rename& rename);
    void finishAddAttributes(bool ok, const TRVModel::MWeakFile& file, const QMap<QString, QString>& attributes);
    void finishRemoveFavorites(bool ok, const QString& workspaceId, const QList<TRVModel::MWeakFile>& files);
    void finishRemoveShareLinks(bool ok, const QString& workspaceId,
                                const QList<TRVModel::MWeakFileShareLink>& links);

    // Deletes every workspace and forgets the active one (and any switch still waiting).
    // Returns whether a workspace was active.
    bool clearWorkspaceList();
    void updateWorkspaceList(QList<TRVModel::MWorkspace*>* fetched, bool merge);
    void deleteWorkspace(TRVModel::MWorkspace* workspace);
    // Activates choice; with none, reports the reset when a workspace had been active.
    void activateChoice(TRVModel::MWorkspace* choice, bool wasActive);
    // Ends the transfer and open managers' work under the session that just ended.
    void endSessionOfFileManagers();

    TRVModel::MToken* mToken = nullptr;
    TRVModel::MUser* mCurrentUser = nullptr;
    QList<TRVModel::MWorkspace*> mWorkspaces;
    TRVModel::MWorkspace* mActiveWorkspace = nullptr;
    TRVModel::MWeakFile mActiveFolder;
    BFileTransferManager* mFileTransferManager = nullptr;
    BFileOpenManager* mFileOpenManager = nullptr;
    BQueryChildrenAttributesHelper* mChildrenAttributesHelper = nullptr;
    BFileAttributeUpdateHelper* mFileAttributeUpdateHelper = nullptr;
    QString mWorkspaceId;
    BNameRefusal mRenameRefusal;
    BNameRefusal mCreateFolderRefusal;
    BSessionPlace mExpiredPlace;

    // A password login whose profile has not arrived yet.
    bool mLoginPending = false;
    // Counts workspace switches; a switch that finds it changed after its wait gives way.
    quint64 mSwitchSerial = 0;
    TRVModel::MWorkspace* mPendingSwitchTarget = nullptr;
    BListingOrder mListingOrder;
    BRenameOrder mRenameOrder;
    // What a waiting step needs from the handler it waits for, taken out in the finished
    // function: a handler finished inside a deeper wait may be gone when the step resumes.
    struct WaitResult {
        QString workspaceId;           // meta by path: the answer names no workspace
        bool ok = false;
        QSharedPointer<TRVModel::MFile> meta;
        TRVModel::MFilePath ancestors;
        QString pathString;
    };
    QHash<const BReplyHandlerBase*, WaitResult*> mWaitResults;
    WaitResult* takeWaitResult(const BReplyHandlerBase* handler);
    void dropWaitResult(const BReplyHandlerBase* handler, WaitResult* result);
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
