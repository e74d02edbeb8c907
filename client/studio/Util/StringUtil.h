#pragma once

#include <QString>
#include <QtGlobal>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

class StringUtil
{
public:
    StringUtil() = delete;

    // The client's short size text: "1023B", "1.50K", "1.00M", "5120.00G" (no unit
    // above G). A size of 0 reads "-" when any placeholder is given.
    static QString formatFileSize(quint64 size, int precision = 2, const QString& zeroPlaceholder = QString());
};

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
