#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// Where the client keeps its per-user data: the data folder, the database file in
// it, the folder of cached files and a private folder for temporary files. Apart
// from the override folder set at start, every answer is computed on each call.
class ApplicationSettings
{
public:
    ApplicationSettings() = delete;

    static QString appDataLocation();
    static QString companyName();
    static QString applicationName();
    static QString defaultDBFile();
    static QString fileCacheLocation();

    // A folder only this user may enter (mode 0700), created on demand under the
    // user's cache location. Empty when it cannot be made private.
    static QString tempDataLocation();

    // Replaces the computed data folder from now on; an empty folder returns to it.
    // Set it before other threads start.
    static void setAppCustomDataLocation(const QString& folder);

    // The Windows profile rule: a local application-data folder (ending in "/Local",
    // any case) gives way to its "Roaming" sibling when that exists. roamingExists
    // is asked about the sibling; the result is the folder to use.
    template <typename ExistsPredicate>
    static QString preferRoamingFolder(const QString& formattedFolder, ExistsPredicate roamingExists)
    {
        const QString roaming = roamingSibling(formattedFolder);
        return !roaming.isEmpty() && roamingExists(roaming) ? roaming : formattedFolder;
    }

    // The "Roaming" sibling of a folder ending in "/Local" (any case), else empty.
    static QString roamingSibling(const QString& formattedFolder);

private:
    static QString appCustomDataLocation;
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
