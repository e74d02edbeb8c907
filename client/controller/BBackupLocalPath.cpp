/*
 * Joins a name onto a folder for a backup and refuses any result that leaves the backup root.
 * childPath first checks the name with BTransferLocalName, then cleans the joined path and tests
 * it with isInside. On failure it returns an empty string and, when asked, fills in a reason.
 */
#include "BBackupLocalPath.h"

#include "BTransferLocalName.h"

#include <QDir>
#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVController {

QString BBackupLocalPath::childPath(const QString& rootDir, const QString& parentDir, const QString& name,
                                    QString* reason)
{
    if (!BTransferLocalName::isUsable(name)) {
        if (reason)
            *reason = BTransferLocalName::refusalMessage(name);
        return QString();
    }
    // cleanPath folds "." and ".." parts, so the containment test below sees the real location.
    const QString path = QDir::cleanPath(parentDir + QLatin1Char('/') + name);
    if (!isInside(rootDir, path)) {
        if (reason)
            *reason = QStringLiteral("The path \"%1\" lies outside the backup folder \"%2\".").arg(path, rootDir);
        return QString();
    }
    return path;
}

bool BBackupLocalPath::isInside(const QString& rootDir, const QString& path)
{
    if (rootDir.isEmpty() || path.isEmpty())
        return false;
    QString root = QDir::cleanPath(rootDir);
    // The trailing slash stops a sibling from matching: "/bx/f" does not start with "/b/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString cleaned = QDir::cleanPath(path);
    // The length test excludes the root itself: "/b" cleans to "/b", which is shorter than "/b/",
    // so the result is false.
    return cleaned.size() > root.size() && cleaned.startsWith(root);
}

bool BBackupLocalPath::isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
