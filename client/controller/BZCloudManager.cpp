/*
 * Handles the login and session side of the manager: it builds the file managers and wires their
 * signals, sends the account requests, takes ownership of the token and user that replies bring,
 * and ends the session on logout or on a refused token. Each request binds a caller to a finished
 * function, wraps it in a handler, passes the handler to the service call and then to
 * disposeIfUnsent. The finished function casts the handler back, takes the model objects out of it
 * and emits a signal. A password login spans two replies: onLoginFinished stores the token and
 * marks the login pending, and onQueryUserInfoFinished clears the mark and reports a failed
 * profile read as a failed login.
 */
#include "BZCloudManager.h"

#include "BAccountHandlers.h"
#include "BActionFinishedCaller.h"
#include "BFileAttributeUpdateHelper.h"
#include "BFileOpenManager.h"
#include "BFileTransferManager.h"
#include "BFolderNotFoundReplies.h"
#include "BQueryChildrenAttributesHelper.h"
#include "BSyncWorker.h"
#include "BUnauthorizedReplies.h"

#include "TRVAccount.h"
#include "TRVServiceUtil.h"
#include "TRVWorkspace.h"

#include <QNetworkReply>
#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MToken;
using TRVModel::MUser;
using TRVService::TRVAccount;

// Borrows Qt's UnknownContentError code, so receivers of loginFinished see a nonzero network-style
// status even when the reply itself carried no error.
const int BZCloudManager::LoginStatusNoUsableAnswer = QNetworkReply::UnknownContentError;

BZCloudManager::BZCloudManager()
    : mFileTransferManager(new BFileTransferManager(true))
    , mFileOpenManager(new BFileOpenManager(this))
    , mChildrenAttributesHelper(new BQueryChildrenAttributesHelper(this))
    , mFileAttributeUpdateHelper(new BFileAttributeUpdateHelper(this))
{
    connect(mFileTransferManager, SIGNAL(fileUploaded(QString, QString)), this,
            SLOT(slotFileUploaded(QString, QString)));
    connect(mFileOpenManager,
            SIGNAL(uploadModifiedFileMetaAvailable(QString, QString, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotUploadModifiedFileMetaAvailable(QString, QString, Brevik::Pav::TRVModel::MWeakFile)));
    connect(mChildrenAttributesHelper, SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)), this,
            SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)));
    // fileUploaded has two receivers; Qt calls them in connection order, so this manager's
    // slotFileUploaded runs before the attribute helper's.
    connect(mFileTransferManager, SIGNAL(fileUploaded(QString, QString)), mFileAttributeUpdateHelper,
            SLOT(slotFileUploaded(QString, QString)));
    connect(mFileAttributeUpdateHelper, SIGNAL(addAttributesByPathFinished(QString, QString, QMap<QString, QString>)),
            this, SLOT(slotAddAttributesByPathFinished(QString, QString, QMap<QString, QString>)));
    // Queued: a refusal is handled once the reply that brought it has been dealt with.
    connect(BUnauthorizedReplies::instance(), &BUnauthorizedReplies::unauthorized, this,
            &BZCloudManager::slotUnauthorizedReply, Qt::QueuedConnection);
    // At once, so that it comes before the listing's own end.
    connect(BFolderNotFoundReplies::instance(), &BFolderNotFoundReplies::folderNotFound, this,
            [this](const QString& token, const QString& workspaceId, const QString& idOrPath) {
                // Replies made with an earlier session's token are dropped here, because logout
                // deletes the token first and accessToken() then no longer matches them.
                if (token == accessToken())
                    emit folderNotFound(workspaceId, idOrPath);
            });
}

BZCloudManager::~BZCloudManager()
{
    // The token and the user are owned here, because setToken and setCurrentUser take ownership of
    // what they are given.
    delete mToken;
    mToken = nullptr;
    delete mCurrentUser;
    mCurrentUser = nullptr;
    clearWorkspaceList();
    delete mFileTransferManager;
    mFileTransferManager = nullptr;
    delete mFileOpenManager;
    mFileOpenManager = nullptr;
    delete mChildrenAttributesHelper;
    mChildrenAttributesHelper = nullptr;
    delete mFileAttributeUpdateHelper;
    mFileAttributeUpdateHelper = nullptr;
    // Ends every request still under way; their callbacks find this manager gone.
    TRVService::TRVServiceUtil::CancelUnfinishedRequests();
}

QString BZCloudManager::accessToken() const
{
    return mToken ? mToken->getAccessToken() : QString();
}

QString BZCloudManager::currentUserId() const
{
    return mCurrentUser ? mCurrentUser->getId() : QString();
}

bool BZCloudManager::runWait(BSyncWorkerManger& wait)
{
    // The destroyed() connection ends the nested loop if the manager is deleted while waiting, and
    // the QPointer then tells the caller not to touch it.
    QPointer<BZCloudManager> self(this);
    connect(this, SIGNAL(destroyed()), &wait, SLOT(onTimeout()));
    wait.exec();
    if (!self)
        return false;
    disconnect(this, SIGNAL(destroyed()), &wait, SLOT(onTimeout()));
    return true;
}

void BZCloudManager::login(const QString& userName, const QString& password)
{
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onLoginFinished);
    auto* handler = new BLoginHandler(caller);
    TRVAccount::Login(userName, password, handler);
    // The same pattern is used by every account request below: caller, handler, service call, then
    // disposeIfUnsent on the handler.
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::queryUserInfo()
{
    // Without a token no request is sent and no queryUserInfoFinished follows.
    if (!mToken)
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryUserInfoFinished);
    auto* handler = new BQueryUserInfoHandler(caller);
    TRVAccount::GetUserInfo(accessToken(), handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::queryUserAvatar()
{
    if (!mToken || !mCurrentUser || mCurrentUser->getAvatarPaths().isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryUserAvatarFinished);
    // The handler carries the user id so that onQueryUserAvatarFinished can ignore an avatar that
    // arrives after the user has changed.
    auto* handler = new BQueryUserAvatarHandler(caller, mCurrentUser->getId());
    TRVAccount::GetUserAvatar(accessToken(), mCurrentUser->getAvatarPaths().first(), handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::queryTargetLoginToken(const QString& targetLink)
{
    if (!mToken || targetLink.isEmpty())
        return;
    auto* caller = new BActionFinishedCaller<BZCloudManager>(this, &BZCloudManager::onQueryTargetLoginTokenFinished);
    auto* handler = new BQueryTargetLoginTokenHandler(caller, targetLink);
    TRVAccount::GetLoginToken(accessToken(), handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
}

void BZCloudManager::reportInstallInfo(const TRVModel::MInstallInfo& installInfo)
{
    // No handler is passed, so no finished function runs for this post.
    TRVService::TRVWorkspace::PostInstallInfo(installInfo.toJsonString(), nullptr);
}

void BZCloudManager::setToken(MToken* token)
{
    // Returns early for the pointer already held; otherwise the delete would free the object that
    // is about to be stored.
    if (token == mToken)
        return;
    delete mToken;
    mToken = token;
    // A null or empty token leaves the managers' previous token in place; only
    // endSessionOfFileManagers clears it.
    if (mToken && !mToken->getAccessToken().isEmpty()) {
        mFileTransferManager->setAccessToken(mToken->getAccessToken());
        mFileOpenManager->setAccessToken(mToken->getAccessToken());
    }
}

void BZCloudManager::setCurrentUser(MUser* user)
{
    if (user == mCurrentUser)
        return;
    delete mCurrentUser;
    mCurrentUser = user;
    if (!mCurrentUser || mCurrentUser->getId().isEmpty())
        return;
    // The managers receive whatever token is current, so a token set after the user leaves them
    // with an empty one here.
    const QString token = accessToken();
    mFileTransferManager->setUserId(mCurrentUser->getId(), token);
    mFileTransferManager->setUserName(mCurrentUser->getDisplayName());
    mFileOpenManager->setUserId(mCurrentUser->getId(), token, mCurrentUser->getFullName());
}

void BZCloudManager::onLoginFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BLoginHandler*>(handler);
    if (!h)
        return;
    int status = h->getNetworkError();
    bool tokenSet = false;
    if (h->isSucceeded()) {
        // takeToken(true) gives ownership of the token to this function, which is why a token with
        // no access string is deleted below.
        MToken* token = h->takeToken(true);
        if (token && !token->getAccessToken().isEmpty()) {
            setToken(token);
            tokenSet = true;
        } else {
            delete token;
        }
    }
    // Success means a usable token, whatever the reply's error code says.
    if (!tokenSet && status == 0)
        status = LoginStatusNoUsableAnswer;
    // For example, a reply with error 0 and an empty token ends as LoginStatusNoUsableAnswer, and
    // a reply with error 5 and a usable token ends as 0.
    if (tokenSet)
        status = 0;
    // Pending only when a token was stored, so a later profile failure is reported as a login
    // failure just once.
    mLoginPending = tokenSet;
    emit loginFinished(status);
}

void BZCloudManager::onQueryUserInfoFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryUserInfoHandler*>(handler);
    if (!h)
        return;
    // The flag is read and cleared before the calls below, so a second profile reply does not
    // report the login again.
    const bool loginPending = mLoginPending;
    mLoginPending = false;
    bool ok = false;
    if (h->isSucceeded()) {
        if (MUser* user = h->takeUser(true)) {
            // setCurrentUser, queryUserAvatar and queryAllWorkspace run further code; the QPointer
            // confirms that the manager still exists before ok is set.
            QPointer<BZCloudManager> self(this);
            setCurrentUser(user);
            queryUserAvatar();
            queryAllWorkspace(false);
            if (!self)
                return;
            ok = true;
        }
    }
    // Receivers get queryUserInfoFinished before any loginFinished that reports the failure.
    emit queryUserInfoFinished(ok);
    // A password login is not done before the profile is read: report its failure.
    if (!ok && loginPending) {
        const int status = h->getNetworkError();
        // For example, a profile read that failed with status 0 reports LoginStatusNoUsableAnswer,
        // and one that failed with 203 reports 203.
        emit loginFinished(status != 0 ? status : LoginStatusNoUsableAnswer);
    }
}

void BZCloudManager::onQueryUserAvatarFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryUserAvatarHandler*>(handler);
    if (!h || !h->isSucceeded())
        return;
    // The avatar is applied only to the user the request was made for.
    if (mCurrentUser && mCurrentUser->getId() == h->getUserId())
        mCurrentUser->setAvatarData32(h->getAvatarData());
}

void BZCloudManager::onQueryTargetLoginTokenFinished(BReplyHandlerBase* handler)
{
    auto* h = dynamic_cast<BQueryTargetLoginTokenHandler*>(handler);
    if (!h)
        return;
    // On failure the login token stays empty, and the target link is still returned so that the
    // receiver can match the reply.
    QString loginToken;
    const QString targetLink = h->getTargetLink();
    const bool ok = h->isSucceeded();
    if (ok)
        loginToken = h->getLoginToken();
    emit queryTargetLoginTokenFinished(ok, loginToken, targetLink);
}

void BZCloudManager::logout()
{
    delete mToken;
    mToken = nullptr;
    // clearWorkspaceList also forgets the active workspace, so whether one was active has to come
    // from its return value.
    const bool wasActive = clearWorkspaceList();
    delete mCurrentUser;
    mCurrentUser = nullptr;
    mLoginPending = false;
    // Renames still waiting belong to the session that ended.
    mRenameOrder.clear();
    endSessionOfFileManagers();
    // Receivers of activeWorkspaceChanged may delete the manager, so logoutFinished is emitted
    // only while it still exists; logout emits it even when no one was signed in.
    QPointer<BZCloudManager> self(this);
    if (wasActive)
        emit activeWorkspaceChanged(nullptr);
    if (!self)
        return;
    emit logoutFinished();
}

void BZCloudManager::slotUnauthorizedReply(const QString& token)
{
    // Refusals of an earlier session's calls, or several of this one's, end it only once.
    // Before the user is known a login is still under way, and its own result reports a
    // token that was refused (the token then stays, as a failed login leaves it).
    if (!mToken || !mCurrentUser || token.isEmpty() || token != accessToken())
        return;
    // The place is read before logout clears the workspace, the folder and the user it comes from;
    // the folder id stays empty for the root or a folder already gone.
    mExpiredPlace = BSessionPlace{mCurrentUser->getId(), QString(), QString()};
    if (mActiveWorkspace) {
        mExpiredPlace.workspaceId = mActiveWorkspace->getId();
        const QSharedPointer<TRVModel::MFile> folder = mActiveFolder.toStrongRef();
        if (folder && folder != mActiveWorkspace->getRootFolder())
            mExpiredPlace.folderId = folder->getId();
    }
    QPointer<BZCloudManager> self(this);
    // Receivers see activeWorkspaceChanged and logoutFinished before sessionExpired.
    logout();
    if (self)
        emit sessionExpired();
}

BSessionPlace BZCloudManager::takeExpiredSessionPlace()
{
    const BSessionPlace place = mExpiredPlace;
    // Reset on each take, so a second call returns an empty place until another session expires.
    mExpiredPlace = BSessionPlace();
    return place;
}

void BZCloudManager::endSessionOfFileManagers()
{
    // Switching the queues to no user stops their workers and leaves the unfinished items
    // in the store as interrupted; the next login loads them again.
    mFileTransferManager->setUserId(QString(), QString());
    mFileTransferManager->setAccessToken(QString());
    mFileTransferManager->setUserName(QString());
    mFileOpenManager->setUserId(QString(), QString(), QString());
    mFileOpenManager->setAccessToken(QString());
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
