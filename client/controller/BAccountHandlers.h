#pragma once

#include "BReplyHandlerBase.h"

#include "MToken.h"
#include "MUser.h"

#include <QByteArray>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The token pair of a password login.
class BLoginHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    explicit BLoginHandler(BActionFinishedCallerBase* caller);
    ~BLoginHandler() override;
    // With release true the caller owns the returned token and the handler forgets it.
    TRVModel::MToken* takeToken(bool release);

protected:
    void parseReply() override;
    void setToken(TRVModel::MToken* token);

private:
    TRVModel::MToken* mToken = nullptr;
};

// The signed-in user's profile.
class BQueryUserInfoHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    explicit BQueryUserInfoHandler(BActionFinishedCallerBase* caller);
    ~BQueryUserInfoHandler() override;
    // With release true the caller owns the returned user and the handler forgets it.
    TRVModel::MUser* takeUser(bool release);

protected:
    void parseReply() override;
    void setUser(TRVModel::MUser* user);

private:
    TRVModel::MUser* mUser = nullptr;
};

// The image bytes of a user's avatar; the user id tells whose it was when the reply comes.
class BQueryUserAvatarHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryUserAvatarHandler(BActionFinishedCallerBase* caller, const QString& userId);
    QString getUserId() const { return mUserId; }
    const QByteArray& getAvatarData() const { return mAvatarData; }

protected:
    void parseReply() override;

private:
    QString mUserId;
    QByteArray mAvatarData;
};

// A one-time login token for opening a page of the account service in a browser.
class BQueryTargetLoginTokenHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryTargetLoginTokenHandler(BActionFinishedCallerBase* caller, const QString& targetLink);
    QString getLoginToken() const { return mLoginToken; }
    QString getTargetLink() const { return mTargetLink; }

protected:
    void parseReply() override;

private:
    QString mLoginToken;
    QString mTargetLink;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
