#include "Util/FileUtil.h"

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

QString FileUtil::getExtentsion(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
