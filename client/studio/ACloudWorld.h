#pragma once

#include <QObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {

class AFilePropertySettingHelperBase;

// The root of one login on the user-interface side: owns the cloud manager, applies the
// library's style sheet, signs in with a password or a start-up token and reports either
// through loginDone (0 signed in, 1 network or other failure, 2 refused), and opens
// pages of the account service signed in. GUI thread only.
class ACloudWorld : public QObject
{
    Q_OBJECT
public:
    explicit ACloudWorld(QObject* parent = nullptr);
    ~ACloudWorld() override;

    TRVController::BZCloudManager* getZCloudManager() const;

    void login(const QString& userName, const QString& password);
    void initLoginInfo(const QString& token, const QString& workspaceId);
    void logout();

    // Opens the target page in the browser, signed in through a one-time login token.
    void jumpLinkByToken(const QString& targetLink);

    static void setDataLocation(const QString& folder);

    // Owned; a different setter deletes the one held, the same one again changes nothing.
    void setFilePropertySettingHelper(AFilePropertySettingHelperBase* helper);
    AFilePropertySettingHelperBase* getFilePropertySettingHelper() const;

    static void setDefaultStyleEnabled(bool enabled);
    static bool isDefaultStyleEnabled();

signals:
    void loginDone(int status);
    void loginByToken();

private slots:
    void slotLoginFinished(int status);
    void slotQueryAllWorkspacesFinished(bool bSuccess);
    void slotQueryTargetLoginTokenFinished(bool success, QString loginToken, QString targetLink);
    void slotQueryUserInfoFinished(bool bSuccess);

private:
    void init();
    void activateRememberedWorkspace();
    // After a login that followed an ended session of the same user: back to the
    // workspace and folder of that session, when they still exist.
    void returnToExpiredPlace();
    void finishTokenLoginWhenAnswered();
    void finishLogin(int status);

    // What a token login has heard so far: it ends only when both the user information
    // and its workspace list have answered.
    enum class Answer { None, Succeeded, Failed };

    TRVController::BZCloudManager* mCloudManager = nullptr;
    AFilePropertySettingHelperBase* mFilePropertySettingHelper = nullptr;
    bool mLoginPending = false;
    QString mWorkspaceId;
    bool mTokenLogin = false;
    Answer mUserInfoAnswer = Answer::None;
    Answer mWorkspacesAnswer = Answer::None;
    // Workspace lists answered during the token login.
    int mTokenLoginLists = 0;

    static bool mDefaultStyleEnabled;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
