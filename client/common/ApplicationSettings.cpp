/*
 * Builds the client's per-user paths from Qt's standard locations plus company and application
 * folder names: the data folder with the database file and file cache under it, and a temporary
 * folder. The data folder is recomputed on every call unless an override has been set. On Windows
 * a "Local" data folder gives way to its existing "Roaming" sibling. The temporary folder is
 * created on demand and handed out only after its type, owner and mode have been checked.
 */
#include "ApplicationSettings.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

namespace {

const QString kCompanyName = QStringLiteral("brevik");
const QString kApplicationName = QStringLiteral("BrevikCloudDesktop");
const QString kDBFileSuffix = QStringLiteral("/default.db");
const QString kFileCacheSuffix = QStringLiteral("/FileCache");
const QString kLocalWord = QStringLiteral("Local");
const QString kRoamingWord = QStringLiteral("Roaming");
const QString kTempFolderName = QStringLiteral("tmp");

} // namespace

// Empty means appDataLocation computes the folder.
QString ApplicationSettings::appCustomDataLocation;

QString ApplicationSettings::roamingSibling(const QString& formattedFolder)
{
    // Only a path ending in "/Local" qualifies. lastIndexOf takes the final "Local", so
    // "C:/Users/u/AppData/Local" becomes "C:/Users/u/AppData/Roaming" even when "Local" also
    // appears earlier in the path.
    if (!formattedFolder.endsWith(QLatin1Char('/') + kLocalWord, Qt::CaseInsensitive))
        return QString();
    const int at = formattedFolder.lastIndexOf(kLocalWord, -1, Qt::CaseInsensitive);
    return formattedFolder.left(at) + kRoamingWord;
}

QString ApplicationSettings::appDataLocation()
{
    if (!appCustomDataLocation.isEmpty())
        return appCustomDataLocation;
    QString folder = FileUtils::formatPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#ifdef Q_OS_WIN
    folder = preferRoamingFolder(folder, [](const QString& roaming) { return QDir(roaming).exists(); });
#endif
    return folder + QLatin1Char('/') + companyName() + QLatin1Char('/') + applicationName();
}

QString ApplicationSettings::companyName()
{
    return kCompanyName;
}

QString ApplicationSettings::applicationName()
{
    return kApplicationName;
}

QString ApplicationSettings::defaultDBFile()
{
    return appDataLocation() + kDBFileSuffix;
}

QString ApplicationSettings::fileCacheLocation()
{
    return appDataLocation() + kFileCacheSuffix;
}

QString ApplicationSettings::tempDataLocation()
{
    // The shared system folder would let other users guess or pre-create our names.
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cacheRoot.isEmpty())
        return QString();
    const QString parent = FileUtils::formatPath(cacheRoot) + QLatin1Char('/') + companyName() + QLatin1Char('/')
                           + applicationName();
    // mkpath creates the parent chain with default permissions; only the last folder is made
    // private below.
    if (!QDir().mkpath(parent))
        return QString();
    const QString folder = parent + QLatin1Char('/') + kTempFolderName;
    const QByteArray native = QFile::encodeName(folder);
    // A folder that already exists is accepted here and checked next.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    struct stat status {};
    // lstat does not follow a symbolic link, so a link at this name fails the directory test. The
    // folder must also belong to the effective user.
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return QString();
    // Mask 07777 also covers the setuid, setgid and sticky bits. Any mode other than exactly 0700,
    // such as 0755, is reset by chmod.
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(native.constData(), S_IRWXU) != 0)
        return QString();
    return folder;
}

void ApplicationSettings::setAppCustomDataLocation(const QString& folder)
{
    appCustomDataLocation = FileUtils::formatPath(folder);
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
