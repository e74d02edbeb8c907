#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The client's settings: the main settings file, one file per signed-in user,
// "install.ini" of the installation, the auto-start entry and the remembered login.
// Every operation opens its store for the one read or write; nothing is cached.
// GUI thread only.
class AConfiguration : public QObject
{
    Q_OBJECT
public:
    explicit AConfiguration(QObject* parent = nullptr);

    static const QString URL_STATISTIC_PARAM_WIN;
    static const QString URL_STATISTIC_PARAM_MAC;

    // The data folder; empty puts the settings in the user's configuration folder.
    static void setAppCustomDataLocation(const QString& folder);
    static QString getAppCustomDataLocation();

    // The main settings file.
    static QVariant getValue(const QString& key, const QVariant& defaultValue = QVariant());
    static void setValue(const QString& key, const QVariant& value);

    // The settings of one user. A user id that cannot name a folder of its own (empty,
    // ".", "..", holding a separator) reads the default and writes nothing.
    static QVariant getUserValue(const QString& key, const QVariant& defaultValue, const QString& userId);
    static void setUserValue(const QString& key, const QVariant& value, const QString& userId);

    // "install.ini" beside the program. Where that folder cannot be written (an installed
    // tree) writes go to an "install.ini" beside the main settings file, which reads
    // consult first.
    static QVariant getInstallerValue(const QString& key, const QVariant& defaultValue = QVariant());
    static void setInstallerValue(const QString& key, const QVariant& value);
    // The folder of the installation's "install.ini"; empty (the default) means the
    // running program's folder.
    static void setInstallFolder(const QString& folder);
    static QString getInstallFolder();

    // The desktop's auto-start entry of the program. The setter returns false when the
    // entry could not be written or removed.
    static bool isAutoRunOnMachine();
    static bool setAutoRunOnMachine(bool autoRun);

    // "firstRun" of the installation; written only where the install step put it.
    static bool isFirstRun();
    static void setIsFirstRun(bool firstRun);

    // The remembered login. Names are kept as the Base64 of their UTF-8 bytes; the
    // password lives in the desktop's keyring only (the settings never hold it).
    // Each writer returns false when nothing was stored.
    static QString getCurrentUserName();
    // ok, when given, is false when the keyring could not be reached.
    static QString getCurrentUserPassword(bool* ok = nullptr);
    static QStringList getRecentUserNames();
    static bool setCurrentUserName(const QString& userName);
    static bool setRecentUserNames(const QStringList& userNames);
    // An empty password forgets the remembered one.
    static bool setCurrentUserPassword(const QString& password);

    static QString getUrlStatisticParam();

    // Key names. The first five are stored under the Base64 text of their names.
    static QString autoLogin();
    static QString currentUserName();
    static QString currentUserPassword();
    static QString keepPassword();
    static QString recentUserNames();
    static QString minimizeSystemTray();
    static QString syncAuto();
    static QString syncAutoLastTime();
    static QString syncAutoTime();
    static QString syncDirectory();
    static QString syncWorkspaces();
    static QString versionCheckTimeout();
    static QString versionIgnore();
    static QString versionReleaseInfoUrl();

private:
    static QString appCustomDataLocation;
    static QString installFolder;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
