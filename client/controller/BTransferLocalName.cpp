/*
 * Checks that a name from the service is a single plain path component, and words the message
 * shown when it is not.
 */
#include "BTransferLocalName.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

bool BTransferLocalName::isUsable(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Separators of either platform are refused, whatever the local platform uses.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString BTransferLocalName::refusalMessage(const QString& name)
{
    return QStringLiteral("The name \"%1\" cannot be used as a local file name.").arg(name);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
