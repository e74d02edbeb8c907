#include "Util/StringUtil.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

QString StringUtil::formatFileSize(quint64 size, int precision, const QString& zeroPlaceholder)
{
    // Each unit is built from the whole count of the unit below it, so the remainder
    // of a smaller unit never rounds a figure up.
    const quint64 kibibytes = size / 1024;
    const quint64 mebibytes = kibibytes / 1024;
    const quint64 gibibytes = mebibytes / 1024;
    if (kibibytes == 0) {
        if (size == 0 && !zeroPlaceholder.isEmpty())
            return QStringLiteral("-");
        return QString::number(size) + QLatin1Char('B');
    }
    if (mebibytes == 0)
        return QString::number(double(size) / 1024.0, 'f', precision) + QLatin1Char('K');
    if (gibibytes == 0)
        return QString::number(double(kibibytes) / 1024.0, 'f', precision) + QLatin1Char('M');
    return QString::number(double(mebibytes) / 1024.0, 'f', precision) + QLatin1Char('G');
}

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
