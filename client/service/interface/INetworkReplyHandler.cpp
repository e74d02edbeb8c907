#include "INetworkReplyHandler.h"

#include <QMetaType>

namespace Brevik {
namespace Pav {
namespace TRVInterface {

INetworkReplyHandler::INetworkReplyHandler()
    : QObject(nullptr)
{
    // A handler may live on another thread than the reply it is bound to; the
    // queued connections then need both argument types registered by name.
    static const int registered = [] {
        qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
        return qRegisterMetaType<QList<QSslError>>("QList<QSslError>");
    }();
    Q_UNUSED(registered);
}

INetworkReplyHandler::~INetworkReplyHandler() = default;

} // namespace TRVInterface
} // namespace Pav
} // namespace Brevik
