#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

class FileUtil
{
public:
    FileUtil() = delete;

    // The text after the last dot of the name, lower-cased; empty without a dot.
    static QString getExtentsion(const QString& fileName);
};

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
