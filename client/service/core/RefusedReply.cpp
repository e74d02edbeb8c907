#include "RefusedReply.h"

#include <QMetaObject>
#include <QNetworkRequest>

namespace Brevik {
namespace Pav {
namespace TRVCore {

RefusedReply::RefusedReply(const QUrl& url, NetworkError error, const QString& errorText, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(QNetworkRequest(url));
    setUrl(url);
    setOperation(QNetworkAccessManager::GetOperation);
    setError(error, errorText);
    open(QIODevice::ReadOnly);
    // The caller connects its handler only after this object exists; report later.
    QMetaObject::invokeMethod(this, &RefusedReply::finishRefused, Qt::QueuedConnection);
}

void RefusedReply::abort()
{
    // Nothing runs; the queued report still follows.
}

bool RefusedReply::isSequential() const
{
    return true;
}

qint64 RefusedReply::readData(char* data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    return -1;
}

void RefusedReply::finishRefused()
{
    setFinished(true);
    emit errorOccurred(error());
    emit finished();
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
