#include "Util/FileUtil.h"

#include "IDesktopPlatform.h"

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

QString FileUtil::getExtentsion(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

void FileUtil::showInExplorer(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    // The file manager answers later; nothing here waits for it.
    Platform::desktopPlatform().showInFolder(path);
}

QString FileUtil::truncateFileName(const QString& fileName, int head, int tail)
{
    const QFileInfo info(fileName);
    const QString base = info.baseName();
    if (base.length() <= head + tail)
        return fileName;
    QString shortened = base.left(head) + QStringLiteral("...") + base.right(tail);
    // A name without a suffix gets no trailing dot.
    const QString suffix = info.completeSuffix();
    if (!suffix.isEmpty())
        shortened += QLatin1Char('.') + suffix;
    return shortened;
}

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
