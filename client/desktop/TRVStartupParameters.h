#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// What another program may hand the client in "configuration.ini" beside the program:
// an access token with the workspace to open, a data folder and three switches of the
// user interface. The client never writes the file.
//
// The token is a secret written in the clear, so it (and its workspace) is taken only
// from a regular file of this user that nobody else may read or write (mode 0600 or
// stricter); otherwise it is dropped with a warning that does not show it.
class TRVStartupParameters
{
public:
    TRVStartupParameters();

    // Reads the file again. False, changing nothing, when there is no file.
    bool load();

    QString getAppDataLocation() const { return mAppDataLocation; }
    QString getToken() const { return mToken; }
    QString getWorkspaceId() const { return mWorkspaceId; }
    bool isSwitchWorkspaceEnabled() const { return mSwitchWorkspaceEnabled; }
    bool isAutoRunEnabled() const { return mAutoRunEnabled; }
    bool isCheckVersionEnabled() const { return mCheckVersionEnabled; }

    // The folder that holds "configuration.ini"; the program's folder unless a test
    // put another one. An empty folder restores the program's folder.
    static void setConfigurationFolder(const QString& folder);
    static QString configurationFolder();
    static QString configurationFilePath();

private:
    static bool isPrivateFile(const QString& path);

    QString mAppDataLocation;
    QString mToken;
    QString mWorkspaceId;
    bool mSwitchWorkspaceEnabled = true;
    bool mAutoRunEnabled = true;
    bool mCheckVersionEnabled = true;

    static QString mConfigurationFolder;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
