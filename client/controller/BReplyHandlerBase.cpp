/*
 * Collects one network reply's outcome and turns it into a single callback. The reply's signals
 * feed the slots. slotFinished() settles status, error and completeness, then sends the reply one
 * of three ways: a successful body to parseReply(), a 401 to the unauthorized report, or a whole
 * refusal body to parseRefusal(). It then calls the caller back and frees both reply and handler.
 * The JSON readers each consume the whole body through readAll(), so only one of them can see it
 * per reply.
 */
#include "BReplyHandlerBase.h"

#include "BUnauthorizedReplies.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace Brevik {
namespace Pav {
namespace TRVController {

BReplyHandlerBase::BReplyHandlerBase(BActionFinishedCallerBase* caller)
    : mCaller(caller)
{
}

BReplyHandlerBase::~BReplyHandlerBase()
{
    // The handler owns its caller, which goes with it.
    delete mCaller;
    mCaller = nullptr;
}

QNetworkReply* BReplyHandlerBase::getNetworkReply()
{
    return mReply.data();
}

void BReplyHandlerBase::setNetworkReply(QNetworkReply* reply)
{
    mReply = reply;
    // Counted here rather than in slotDownloadProgress, which subclasses override: whether
    // the whole body arrived must not depend on an override calling its base.
    if (reply) {
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 bytesReceived, qint64) { mBytesReceived = qMax(mBytesReceived, bytesReceived); });
    }
}

bool BReplyHandlerBase::isSucceeded() const
{
    return acceptsStatus(mStatusCode) && mNetworkError == QNetworkReply::NoError && mComplete;
}

bool BReplyHandlerBase::disposeIfUnsent(BReplyHandlerBase* handler)
{
    // A handler bound to a reply is freed by its own slotFinished(), so only a never-bound one is
    // deleted here.
    if (!handler || handler->mReply)
        return false;
    delete handler;
    return true;
}

void BReplyHandlerBase::slotError(QNetworkReply::NetworkError error)
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return;
    mStatusCode = static_cast<quint16>(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    mNetworkError = error;
    mErrorString = reply->errorString();
}

void BReplyHandlerBase::slotSslErrors(const QList<QSslError>&)
{
    // Certificate errors are never ignored: the reply fails and slotError records why.
}

void BReplyHandlerBase::slotCancel()
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return;
    mCancelled = true;
    reply->abort();
}

void BReplyHandlerBase::slotReadyRead()
{
}

void BReplyHandlerBase::slotFinished()
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return;
    mStatusCode = static_cast<quint16>(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    // An error that slotError() already recorded is kept, so the first reason wins over what the
    // reply reports at the end.
    if (reply->error() != QNetworkReply::NoError && mNetworkError == QNetworkReply::NoError) {
        mNetworkError = reply->error();
        mErrorString = reply->errorString();
    }
    checkComplete();
    if (isSucceeded())
        parseReply();
    else if (mStatusCode == 401)
        BUnauthorizedReplies::reportUnauthorized(reply->request().rawHeader("Authorization"));
    else if (mStatusCode >= 400 && mComplete)
        parseRefusal();
    reply->deleteLater();
    // A cancelled request is not reported to its caller, but the reply and the handler are still
    // freed.
    if (!mCancelled && mCaller)
        mCaller->callFinished(this);
    deleteLater();
}

void BReplyHandlerBase::checkComplete()
{
    QNetworkReply* reply = getNetworkReply();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without an announced length there is nothing to compare. With a Content-Encoding the
    // announced length describes the encoded body, so it is not compared with the count.
    if (!announced.isValid() || !reply->rawHeader("Content-Encoding").isEmpty())
        return;
    // What was read already plus what still waits in the reply.
    const qint64 arrived = qMax(mBytesReceived, reply->bytesAvailable());
    // E.g. Content-Length 1000 and 600 bytes counted: the reply is incomplete and so isSucceeded()
    // is false.
    if (arrived < announced.toLongLong())
        mComplete = false;
}

void BReplyHandlerBase::slotDownloadProgress(qint64, qint64)
{
}

void BReplyHandlerBase::slotUploadProgress(qint64, qint64)
{
}

void BReplyHandlerBase::parseReply()
{
}

QString BReplyHandlerBase::readRefusalMessage()
{
    constexpr int kLongestMessage = 200;
    QJsonObject object;
    if (!parseJsonObject(object))
        return QString();
    // The message has its whitespace runs collapsed first, then anything past 200 characters is
    // cut.
    return object.value(QStringLiteral("message")).toString().simplified().left(kLongestMessage);
}

bool BReplyHandlerBase::parseJsonObject(QJsonObject& object)
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isEmpty() || document.isNull() || !document.isObject())
        return false;
    object = document.object();
    return true;
}

bool BReplyHandlerBase::getDataValue(QJsonValue& value)
{
    QJsonObject object;
    if (!parseJsonObject(object))
        return false;
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (data.isNull() || data.isUndefined())
        return false;
    value = data;
    return true;
}

bool BReplyHandlerBase::getDataObject(QJsonObject& object)
{
    QJsonValue value;
    if (!getDataValue(value))
        return false;
    const QJsonObject converted = value.toObject();
    // A "data" that is not an object, or is an empty object, counts as none.
    if (converted.isEmpty())
        return false;
    object = converted;
    return true;
}

bool BReplyHandlerBase::getDataArray(QJsonArray& array)
{
    QJsonValue value;
    if (!getDataValue(value) || !value.isArray())
        return false;
    array = value.toArray();
    return true;
}

bool BReplyHandlerBase::parseCodeData(QJsonObject& object)
{
    QJsonObject top;
    if (!parseJsonObject(top))
        return false;
    object = top;
    const bool hasCode = top.contains(QStringLiteral("code"));
    const bool codeZero = hasCode && top.value(QStringLiteral("code")).toInt() == 0;
    if (codeZero && top.contains(QStringLiteral("data")))
        object = top.value(QStringLiteral("data")).toObject();
    // E.g. {"code":0,"data":{...}} yields the data object and true, {"code":5} yields the top
    // object and false, and a body without "code" yields the top object and true.
    return !hasCode || codeZero;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
