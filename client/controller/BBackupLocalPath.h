#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Turns names that come from the service into local paths of a backup. A name is used
// only as one plain path component, and the result must stay inside the backup folder
// of its workspace, so a hostile or broken listing cannot reach anything else on disk.
class BBackupLocalPath {
public:
    // The path of name inside parentDir, or an empty string (with *reason set when given)
    // when name is not one plain component or the path would leave rootDir.
    static QString childPath(const QString& rootDir, const QString& parentDir, const QString& name,
                             QString* reason = nullptr);

    // True when path lies strictly below rootDir; both are compared after cleaning.
    static bool isInside(const QString& rootDir, const QString& path);

    // A symbolic link: the backup never writes through one, since it may point anywhere.
    static bool isLink(const QString& path);
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
