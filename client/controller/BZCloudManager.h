#pragma once

#include "MFile.h"
#include "MFilePath.h"
#include "MInstallInfo.h"
#include "MToken.h"
#include "MUser.h"
#include "MWorkspace.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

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

    // Folder listing and file meta data.
    void queryChildren(const QString& workspaceId, const TRVModel::MWeakFile& folder, bool withAttributes,
                       bool force);
    void queryChildrenByInfo(const QString& workspaceId, const QString& idOrPath, bool byPath);
    void queryFileMeta(const QString& workspaceId, const TRVModel::MWeakFile& file);
    void queryFileThumbnail(const QString& workspaceId, const TRVModel::MWeakFile& file);
    void queryChildrenAttributes(const TRVModel::MWeakFile& folder);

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

    // The status loginFinished reports when the service accepted the request but its answer
    // held no usable token, or the profile that completes a password login could not be read.
    static const int LoginStatusNoUsableAnswer;

signals:
    void activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);
    void activeFolderChanged(Brevik::Pav::TRVModel::MWorkspace* workspace, Brevik::Pav::TRVModel::MWeakFile folder);
    void loginFinished(int status);
    void logoutFinished();
    void queryUserInfoFinished(bool bSuccess);
    void queryTargetLoginTokenFinished(bool success, QString loginToken, QString targetLink);
    void queryAllWorkspaceFinished(bool bSuccess);
    void queryWorkspaceQuotaFinished(bool success, QString workspaceId);
    void queryWorkspaceLogoFinished(bool success, QString workspaceId);
    void queryChildrenFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parentFile);
    void queryChildrenByInfoFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parentFile);
    void queryFileMetaFinished(bool bSuccess, Brevik::Pav::TRVModel::MWeakFile file);
    void queryFileThumbnailFinished(bool bSuccess, Brevik::Pav::TRVModel::MWeakFile file);
    void childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile folder);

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
    // Asks the user's privileges on each file and waits for all answers.
    bool waitForPrivileges(const QString& workspaceId, const QList<QSharedPointer<TRVModel::MFile>>& files,
                           const QSharedPointer<TRVModel::MFile>& folder, bool setWorkspaceIdField);
    // The meta data of a file named by its path; null when it could not be read.
    bool waitForMetaByPath(const QString& workspaceId, const QString& path, QSharedPointer<TRVModel::MFile>& meta);
    // The ancestors of a file; false in "ok" when they could not be read.
    bool waitForAncestors(const QString& workspaceId, const QString& fileId, TRVModel::MFilePath& ancestors,
                          QString& pathString, bool& ok);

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

    // A password login whose profile has not arrived yet.
    bool mLoginPending = false;
    // Counts workspace switches; a switch that finds it changed after its wait gives way.
    quint64 mSwitchSerial = 0;
    TRVModel::MWorkspace* mPendingSwitchTarget = nullptr;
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
