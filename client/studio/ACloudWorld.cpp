#include "ACloudWorld.h"


#include "AConfiguration.h"
#include "AFilePropertySettingHelperBase.h"
#include "ApplicationSettings.h"
#include "BZCloudManager.h"
#include "MToken.h"
#include "MUser.h"
#include "MWorkspace.h"
#include "ServiceConfig.h"
#include "Util/FileUtil.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;

namespace {

// The status loginFinished gives when the service asked for authentication.
const int kAuthenticationRequired = 204;

enum LoginStatus { LoginSucceeded = 0, LoginFailed = 1, LoginRefused = 2 };

} // namespace

bool ACloudWorld::mDefaultStyleEnabled = true;

ACloudWorld::ACloudWorld(QObject* parent)
    : QObject(parent)
{
    init();
}

ACloudWorld::~ACloudWorld()
{
    delete mCloudManager;
    mCloudManager = nullptr;
    delete mFilePropertySettingHelper;
    mFilePropertySettingHelper = nullptr;
}

void ACloudWorld::init()
{
    if (mDefaultStyleEnabled) {
        QFile sheet(QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss"));
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (application && sheet.open(QIODevice::ReadOnly))
            application->setStyleSheet(application->styleSheet() + QString::fromUtf8(sheet.readAll()));
    }
    mCloudManager = new BZCloudManager();
    connect(mCloudManager, SIGNAL(loginFinished(int)), this, SLOT(slotLoginFinished(int)));
    connect(mCloudManager, SIGNAL(queryAllWorkspaceFinished(bool)), this, SLOT(slotQueryAllWorkspacesFinished(bool)));
    connect(mCloudManager, SIGNAL(queryTargetLoginTokenFinished(bool, const QString&, const QString&)), this,
            SLOT(slotQueryTargetLoginTokenFinished(bool, QString, QString)));
    connect(mCloudManager, SIGNAL(queryUserInfoFinished(bool)), this, SLOT(slotQueryUserInfoFinished(bool)));
}

BZCloudManager* ACloudWorld::getZCloudManager() const
{
    return mCloudManager;
}

void ACloudWorld::login(const QString& userName, const QString& password)
{
    mCloudManager->login(userName, password);
}

void ACloudWorld::initLoginInfo(const QString& token, const QString& workspaceId)
{
    if (token.isEmpty()) {
        finishLogin(LoginRefused);
        return;
    }
    mCloudManager->setToken(new TRVModel::MToken(token, QString()));
    mWorkspaceId = workspaceId;
    mLoginPending = true;
    mTokenLogin = true;
    mUserInfoAnswer = Answer::None;
    mWorkspacesAnswer = Answer::None;
    mTokenLoginLists = 0;
    mCloudManager->queryUserInfo();
    mCloudManager->queryAllWorkspace(false);
    emit loginByToken();
}

void ACloudWorld::logout()
{
    mCloudManager->logout();
}

void ACloudWorld::jumpLinkByToken(const QString& targetLink)
{
    mCloudManager->queryTargetLoginToken(targetLink);
}

void ACloudWorld::setDataLocation(const QString& folder)
{
    AConfiguration::setAppCustomDataLocation(folder);
    TRVCommon::ApplicationSettings::setAppCustomDataLocation(folder);
}

void ACloudWorld::setFilePropertySettingHelper(AFilePropertySettingHelperBase* helper)
{
    if (helper == mFilePropertySettingHelper)
        return;
    delete mFilePropertySettingHelper;
    mFilePropertySettingHelper = helper;
}

AFilePropertySettingHelperBase* ACloudWorld::getFilePropertySettingHelper() const
{
    return mFilePropertySettingHelper;
}

void ACloudWorld::setDefaultStyleEnabled(bool enabled)
{
    mDefaultStyleEnabled = enabled;
}

bool ACloudWorld::isDefaultStyleEnabled()
{
    return mDefaultStyleEnabled;
}

void ACloudWorld::slotLoginFinished(int status)
{
    if (status == 0) {
        mLoginPending = true;
        mTokenLogin = false;
        mCloudManager->queryUserInfo();
        return;
    }
    // Also the cloud manager's second word on a password login whose user could not be read.
    finishLogin(status == kAuthenticationRequired ? LoginRefused : LoginFailed);
}

void ACloudWorld::slotQueryUserInfoFinished(bool bSuccess)
{
    // A password login hears of a failed profile through loginFinished.
    if (!mLoginPending || !mTokenLogin || mUserInfoAnswer != Answer::None)
        return;
    mUserInfoAnswer = bSuccess ? Answer::Succeeded : Answer::Failed;
    finishTokenLoginWhenAnswered();
}

void ACloudWorld::slotQueryAllWorkspacesFinished(bool bSuccess)
{
    if (!mLoginPending)
        return;
    if (mTokenLogin) {
        // The first workspace list of a token login decides its result. Each list names the
        // workspace again: a list without merge replaces every workspace and chooses the
        // default one afresh.
        ++mTokenLoginLists;
        activateRememberedWorkspace();
        if (mWorkspacesAnswer == Answer::None)
            mWorkspacesAnswer = bSuccess ? Answer::Succeeded : Answer::Failed;
        finishTokenLoginWhenAnswered();
        return;
    }
    activateRememberedWorkspace();
    if (bSuccess) {
        QPointer<ACloudWorld> self(this);
        returnToExpiredPlace();
        if (!self)
            return;
    }
    finishLogin(bSuccess ? LoginSucceeded : LoginRefused);
}

void ACloudWorld::returnToExpiredPlace()
{
    const TRVController::BSessionPlace place = mCloudManager->takeExpiredSessionPlace();
    const TRVModel::MUser* user = mCloudManager->getCurrentUser();
    if (place.workspaceId.isEmpty() || !user || user->getId() != place.userId)
        return;
    TRVModel::MWorkspace* workspace = mCloudManager->getWorkspaceById(place.workspaceId);
    if (!workspace)
        return;
    // The switch waits for the workspace's root; anything may have changed meanwhile.
    QPointer<TRVController::BZCloudManager> manager(mCloudManager);
    mCloudManager->setActiveWorkspace(workspace);
    if (!manager || place.folderId.isEmpty() || manager->getActiveWorkspace() != workspace)
        return;
    // The file list follows the answer; a folder that is gone leaves the root shown. The
    // root's own listing, under way since the switch, would replace the folder's node when
    // it came later: the folder is asked for once the root is listed.
    const QString workspaceId = place.workspaceId;
    const QString folderId = place.folderId;
    const auto goToFolder = [manager, workspaceId, folderId] {
        if (manager && manager->getActiveWorkspace() && manager->getActiveWorkspace()->getId() == workspaceId)
            manager->queryChildrenByInfo(workspaceId, folderId, false);
    };
    const QSharedPointer<TRVModel::MFile> root = workspace->getRootFolder();
    if (!root || root->hasStatus(TRVModel::MFile::StatusChildrenLoaded)) {
        goToFolder();
        return;
    }
    auto* once = new QObject(this);
    const QWeakPointer<TRVModel::MFile> rootWeak = root.toWeakRef();
    connect(manager.data(), &TRVController::BZCloudManager::queryChildrenFinished, once,
            [once, rootWeak, goToFolder](int, const QString&, const TRVModel::MWeakFile& parent) {
                if (parent != rootWeak)
                    return;
                once->deleteLater();
                goToFolder();
            });
    // A root that never answers leaves the watch to the next login at most.
    connect(manager.data(), &TRVController::BZCloudManager::activeWorkspaceChanged, once, [once] { once->deleteLater(); });
}

void ACloudWorld::activateRememberedWorkspace()
{
    if (mWorkspaceId.isEmpty())
        return;
    if (TRVModel::MWorkspace* workspace = mCloudManager->getWorkspaceById(mWorkspaceId))
        mCloudManager->setActiveWorkspace(workspace);
}

void ACloudWorld::finishTokenLoginWhenAnswered()
{
    if (mUserInfoAnswer == Answer::None || mWorkspacesAnswer == Answer::None)
        return;
    if (mWorkspacesAnswer == Answer::Failed) {
        finishLogin(LoginRefused);
    } else if (mUserInfoAnswer == Answer::Failed) {
        finishLogin(LoginFailed);
    } else if (mTokenLoginLists >= 2) {
        // With the user information read, the manager has asked for the list once more: the
        // login ends with that list too, or the list would come after the end, replace the
        // workspaces the login reported and activate the default one.
        finishLogin(LoginSucceeded);
    }
}

void ACloudWorld::finishLogin(int status)
{
    mLoginPending = false;
    mTokenLogin = false;
    mWorkspaceId.clear();
    mUserInfoAnswer = Answer::None;
    mWorkspacesAnswer = Answer::None;
    emit loginDone(status);
}

void ACloudWorld::slotQueryTargetLoginTokenFinished(bool success, QString loginToken, QString targetLink)
{
    if (!success || loginToken.isEmpty())
        return;
    const QString host = ServiceConfig::hostName(ServiceConfig::Host::Account);
    const QString address = QStringLiteral("https://") + host + QStringLiteral("/tokenLogin?token=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(loginToken))
                            + QStringLiteral("&target_url=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(targetLink));
    Util::FileUtil::openWebPage(QUrl(address, QUrl::TolerantMode));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
