/*
 * Handles the replies of account requests. Each parseReply reads the body of the network reply the
 * base class holds and keeps the result for the requester to read after the request finishes. The
 * login and profile handlers parse a JSON object into a model object on the heap and own it until
 * takeToken or takeUser is called with true; the destructor deletes whatever they still own. The
 * avatar and login-token handlers keep the raw bytes or their UTF-8 text.
 */
#include "BAccountHandlers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

// The body as a JSON object document, or a null document when it is none.
QJsonDocument readObjectDocument(QNetworkReply* reply)
{
    // A null reply, or a body that is not a JSON object (an array or invalid JSON), gives a null
    // document, so callers only need to test isObject.
    if (!reply)
        return QJsonDocument();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    return document.isObject() ? document : QJsonDocument();
}

} // namespace

BLoginHandler::BLoginHandler(BActionFinishedCallerBase* caller)
    : BReplyHandlerBase(caller)
{
}

BLoginHandler::~BLoginHandler()
{
    delete mToken;
}

TRVModel::MToken* BLoginHandler::takeToken(bool release)
{
    // With release false the handler still owns the pointer, and it is deleted with the handler. A
    // second call with true returns null.
    TRVModel::MToken* token = mToken;
    if (release)
        mToken = nullptr;
    return token;
}

void BLoginHandler::setToken(TRVModel::MToken* token)
{
    // Without this check, setting the same pointer again would delete it and keep a dangling
    // pointer.
    if (token == mToken)
        return;
    delete mToken;
    mToken = token;
}

void BLoginHandler::parseReply()
{
    const QJsonDocument document = readObjectDocument(getNetworkReply());
    // When the body is not an object, any earlier token is kept.
    if (!document.isObject())
        return;
    auto* token = new TRVModel::MToken;
    TRVModel::MToken::fromJson(document.object(), *token);
    setToken(token);
}

BQueryUserInfoHandler::BQueryUserInfoHandler(BActionFinishedCallerBase* caller)
    : BReplyHandlerBase(caller)
{
}

BQueryUserInfoHandler::~BQueryUserInfoHandler()
{
    delete mUser;
}

TRVModel::MUser* BQueryUserInfoHandler::takeUser(bool release)
{
    TRVModel::MUser* user = mUser;
    if (release)
        mUser = nullptr;
    return user;
}

void BQueryUserInfoHandler::setUser(TRVModel::MUser* user)
{
    // Same rule as setToken: the old user is freed, except when it is the same pointer.
    if (user == mUser)
        return;
    delete mUser;
    mUser = user;
}

void BQueryUserInfoHandler::parseReply()
{
    const QJsonDocument document = readObjectDocument(getNetworkReply());
    if (!document.isObject())
        return;
    auto* user = new TRVModel::MUser;
    TRVModel::MUser::fromJson(document.object(), *user);
    setUser(user);
}

BQueryUserAvatarHandler::BQueryUserAvatarHandler(BActionFinishedCallerBase* caller, const QString& userId)
    : BReplyHandlerBase(caller)
    , mUserId(userId)
{
}

void BQueryUserAvatarHandler::parseReply()
{
    // With no reply, earlier avatar data stays as it is.
    if (QNetworkReply* reply = getNetworkReply())
        mAvatarData = reply->readAll();
}

BQueryTargetLoginTokenHandler::BQueryTargetLoginTokenHandler(BActionFinishedCallerBase* caller,
                                                             const QString& targetLink)
    : BReplyHandlerBase(caller)
    , mTargetLink(targetLink)
{
}

void BQueryTargetLoginTokenHandler::parseReply()
{
    if (QNetworkReply* reply = getNetworkReply())
        mLoginToken = QString::fromUtf8(reply->readAll());
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
