#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Names that come from the service and become local file names.
class BTransferLocalName {
public:
    // One plain path component: not empty, not "." or "..", no "/", "\\" or NUL.
    static bool isUsable(const QString& name);
    static QString refusalMessage(const QString& name);
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
