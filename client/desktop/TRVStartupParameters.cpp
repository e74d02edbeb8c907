/*
 * Reads configuration.ini from the program's folder, or from a folder a test has set, and keeps
 * its values in members. load reads the Startup and UI groups. It then drops the token and
 * workspace id unless lstat shows a regular file owned by the effective user with no group or
 * other permission bits.
 */
#include "TRVStartupParameters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// Shared by every instance; empty means the program's folder.
QString TRVStartupParameters::mConfigurationFolder;

TRVStartupParameters::TRVStartupParameters()
{
    load();
}

void TRVStartupParameters::setConfigurationFolder(const QString& folder)
{
    mConfigurationFolder = folder;
}

QString TRVStartupParameters::configurationFolder()
{
    return mConfigurationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : mConfigurationFolder;
}

QString TRVStartupParameters::configurationFilePath()
{
    const QString folder = configurationFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/configuration.ini");
}

bool TRVStartupParameters::isPrivateFile(const QString& path)
{
    // lstat: a link is not the user's own file, whatever it points to.
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // For example mode 0600 passes, while 0640 fails because 040 is a group bit.
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

bool TRVStartupParameters::load()
{
    const QString path = configurationFilePath();
    // Returns before touching any member, so a missing file keeps the values of the last load or
    // the defaults.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;

    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Startup"));
    mAppDataLocation = settings.value(QStringLiteral("AppDataLocation")).toString();
    QString token = settings.value(QStringLiteral("Token")).toString();
    QString workspaceId = settings.value(QStringLiteral("WorkspaceId")).toString();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("UI"));
    // Absent switches count as on.
    mSwitchWorkspaceEnabled = settings.value(QStringLiteral("SwitchWorkspaceEnabled"), true).toBool();
    mAutoRunEnabled = settings.value(QStringLiteral("AutoRunEnabled"), true).toBool();
    mCheckVersionEnabled = settings.value(QStringLiteral("CheckVersionEnabled"), true).toBool();
    settings.endGroup();

    // The ownership check runs only when a token was given.
    if (!token.isEmpty() && !isPrivateFile(path)) {
        qWarning("The access token of %s is ignored: the file must be a regular file of this user "
                 "that only this user may read and write (mode 0600)",
                 qUtf8Printable(path));
        token.clear();
        workspaceId.clear();
    }
    mToken = token;
    mWorkspaceId = workspaceId;
    return true;
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
