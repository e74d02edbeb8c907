/*
 * Reads and writes the client's settings through INI-format QSettings, plus the auto-start entry
 * and the keyring. Each call builds a fresh QSettings for its file; each write syncs it and logs a
 * warning when the status is not NoError. Two statics choose the locations: the data folder places
 * the main and per-user files, and the install folder places the program's install.ini. Installer
 * values pass through an overlay install.ini beside the main file. Remembered names take a Base64
 * round trip that is checked by reading the value back.
 */
#include "AConfiguration.h"

#include "AutostartEntry.h"
#include "BTransferLocalName.h"
#include "FileUtils.h"
#include "Keyring/ASecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// With no data folder, Qt's user-scope INI layout puts the main file at
// <config>/brevik/BrevikCloudDesktop/BrevikCloudDesktop.ini and a user's file at
// <config>/brevik/BrevikCloudDesktop/<userId>/config.ini.
const char* const kOrganisation = "brevik/BrevikCloudDesktop";
const char* const kApplication = "BrevikCloudDesktop";
const char* const kMainFile = "BrevikCloudDesktop.ini";
const char* const kInstallFile = "install.ini";
const char* const kFirstRun = "firstRun";
// What the remembered password is filed under in the keyring.
const char* const kPasswordSecret = "CurrentUserPassword";

// The same name always gives the same key, so readers and writers of one setting meet in the file
// without the plain name appearing there.
QString base64Name(const char* name)
{
    return QString::fromLatin1(QByteArray(name).toBase64());
}

// Only warns; callers go on as if the write had succeeded.
void reportFailure(const QSettings& settings, const char* what)
{
    if (settings.status() != QSettings::NoError)
        qWarning("settings: %s could not be written to %s", what, qPrintable(settings.fileName()));
}

QString applicationName()
{
    // Falls back to a fixed name so the auto-start entry is never looked up under an empty name.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("TRVDesktop") : name;
}

// "install.ini" beside the program; empty when the program's folder is unknown.
QString programInstallFile()
{
    const QString folder = AConfiguration::getInstallFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kInstallFile));
}

// An installed tree cannot be written by its user: its "install.ini" is then overlaid.
bool isWritableInstallFile(const QString& file)
{
    // The folder must exist and be writable, and the file must either be absent (so it can be
    // created) or writable; a read-only install.ini in a writable folder still sends writes to the
    // overlay.
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return false;
    return !info.exists() || info.isWritable();
}

QString decodeRemembered(const QString& key)
{
    // A key never written reads as an empty string, which decodes to an empty name.
    const QString stored = AConfiguration::getValue(key, QString()).toString();
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

bool encodeRemembered(const QString& key, const QString& text)
{
    // The Base64 bytes are written, then read back through a new store; any mismatch returns
    // false.
    AConfiguration::setValue(key, text.toUtf8().toBase64());
    return AConfiguration::getValue(key, QByteArray()).toByteArray() == text.toUtf8().toBase64();
}

} // namespace

const QString AConfiguration::URL_STATISTIC_PARAM_WIN =
    QStringLiteral("utm_source = desktop&utm_medium = client&utm_content = windows&utm_campaign = TRV2");
const QString AConfiguration::URL_STATISTIC_PARAM_MAC =
    QStringLiteral("utm_source = desktop&utm_medium = client&utm_content = mac&utm_campaign = TRV2");
QString AConfiguration::appCustomDataLocation;
QString AConfiguration::installFolder;

AConfiguration::AConfiguration(QObject* parent)
    : QObject(parent)
{
}

void AConfiguration::setAppCustomDataLocation(const QString& folder)
{
    appCustomDataLocation = TRVCommon::FileUtils::formatPath(folder);
}

QString AConfiguration::getAppCustomDataLocation()
{
    return appCustomDataLocation;
}

void AConfiguration::setInstallFolder(const QString& folder)
{
    installFolder = folder;
}

QString AConfiguration::getInstallFolder()
{
    // A folder set explicitly wins. Without one, applicationDirPath needs a QCoreApplication, so
    // before it exists the result is empty, and installer reads give their default while installer
    // writes are dropped.
    if (!installFolder.isEmpty())
        return installFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

namespace {

std::unique_ptr<QSettings> mainSettings()
{
    // With data folder D the file is D/BrevikCloudDesktop.ini; every call opens it anew, so no
    // state is kept between calls.
    const QString folder = AConfiguration::getAppCustomDataLocation();
    if (!folder.isEmpty())
        return std::make_unique<QSettings>(folder + QLatin1Char('/') + QLatin1String(kMainFile), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrganisation),
                                       QLatin1String(kApplication));
}

// The overlay "install.ini" lies beside the main settings file.
QString overlayInstallFile()
{
    // For data folder D this is D/install.ini; without one it sits in the same per-user folder as
    // the main file.
    return QFileInfo(mainSettings()->fileName()).absoluteDir().filePath(QLatin1String(kInstallFile));
}

// The user id names a folder: only one plain path component is used.
std::unique_ptr<QSettings> userSettings(const QString& userId)
{
    // A null store makes getUserValue return the default and setUserValue return without writing.
    if (!TRVController::BTransferLocalName::isUsable(userId))
        return nullptr;
    const QString folder = AConfiguration::getAppCustomDataLocation();
    // Data folder D and user u1 give D/u1/config.ini.
    if (!folder.isEmpty())
        return std::make_unique<QSettings>(folder + QLatin1Char('/') + userId + QStringLiteral("/config.ini"),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QLatin1String(kOrganisation) + QLatin1Char('/') + userId,
                                       QStringLiteral("config"));
}

bool installFileHolds(const QString& file, const QString& key)
{
    // Existence is checked first, so a missing or empty path reports false instead of opening a
    // store for a file that is not there.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    return QSettings(file, QSettings::IniFormat).contains(key);
}

} // namespace

QVariant AConfiguration::getValue(const QString& key, const QVariant& defaultValue)
{
    return mainSettings()->value(key, defaultValue);
}

void AConfiguration::setValue(const QString& key, const QVariant& value)
{
    std::unique_ptr<QSettings> settings = mainSettings();
    settings->setValue(key, value);
    // Syncing before reportFailure makes the status reflect the write to disk.
    settings->sync();
    reportFailure(*settings, "a setting");
}

QVariant AConfiguration::getUserValue(const QString& key, const QVariant& defaultValue, const QString& userId)
{
    std::unique_ptr<QSettings> settings = userSettings(userId);
    return settings ? settings->value(key, defaultValue) : defaultValue;
}

void AConfiguration::setUserValue(const QString& key, const QVariant& value, const QString& userId)
{
    std::unique_ptr<QSettings> settings = userSettings(userId);
    if (!settings)
        return;
    settings->setValue(key, value);
    settings->sync();
    reportFailure(*settings, "a user setting");
}

QVariant AConfiguration::getInstallerValue(const QString& key, const QVariant& defaultValue)
{
    const QString programFile = programInstallFile();
    // No program file path means no installer values at all, even if the overlay holds some.
    if (programFile.isEmpty())
        return defaultValue;
    const QString overlay = overlayInstallFile();
    // The overlay wins only when it holds this very key; other keys still come from the program's
    // install.ini.
    if (installFileHolds(overlay, key))
        return QSettings(overlay, QSettings::IniFormat).value(key, defaultValue);
    if (!QFileInfo(programFile).isFile())
        return defaultValue;
    return QSettings(programFile, QSettings::IniFormat).value(key, defaultValue);
}

void AConfiguration::setInstallerValue(const QString& key, const QVariant& value)
{
    const QString programFile = programInstallFile();
    if (programFile.isEmpty())
        return;
    const QString overlay = overlayInstallFile();
    // A writable program file takes the write, and the overlay's copy of the key is then removed.
    // Otherwise the write lands only in the overlay, which reads consult first.
    if (isWritableInstallFile(programFile)) {
        QSettings settings(programFile, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        reportFailure(settings, "an installation setting");
        // An older value in the overlay would hide the one just written.
        if (settings.status() == QSettings::NoError && installFileHolds(overlay, key)) {
            QSettings stale(overlay, QSettings::IniFormat);
            stale.remove(key);
            stale.sync();
            reportFailure(stale, "an installation setting");
        }
        return;
    }
    QSettings settings(overlay, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    reportFailure(settings, "an installation setting");
}

bool AConfiguration::isAutoRunOnMachine()
{
    return Platform::AutostartEntry::exists(applicationName());
}

bool AConfiguration::setAutoRunOnMachine(bool autoRun)
{
    const QString name = applicationName();
    // The entry records this executable's own path, so it launches the program that set it.
    const bool done = autoRun ? Platform::AutostartEntry::write(name, QCoreApplication::applicationFilePath())
                              : Platform::AutostartEntry::remove(name);
    if (!done)
        qWarning("settings: the auto-start entry %s could not be %s", qPrintable(Platform::AutostartEntry::path(name)),
                 autoRun ? "written" : "removed");
    return done;
}

bool AConfiguration::isFirstRun()
{
    // A key absent from both files reads as false, so an installation without the key never counts
    // as a first run.
    return getInstallerValue(QLatin1String(kFirstRun), false).toBool();
}

void AConfiguration::setIsFirstRun(bool firstRun)
{
    // Only the install step decides that a first run is tracked at all.
    const QString key = QLatin1String(kFirstRun);
    // If neither file holds the key, nothing is written and isFirstRun stays false.
    if (installFileHolds(overlayInstallFile(), key) || installFileHolds(programInstallFile(), key))
        setInstallerValue(key, firstRun);
}

QString AConfiguration::getCurrentUserName()
{
    return decodeRemembered(currentUserName());
}

QString AConfiguration::getCurrentUserPassword(bool* ok)
{
    // Read from the keyring under its own name; the settings key currentUserPassword() is not
    // consulted.
    return ASecretStore::instance().read(QLatin1String(kPasswordSecret), ok);
}

QStringList AConfiguration::getRecentUserNames()
{
    // Names are joined with ';' when stored; "a;;b" reads back as a and b, and an empty value
    // gives an empty list.
    return decodeRemembered(recentUserNames()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool AConfiguration::setCurrentUserName(const QString& userName)
{
    return encodeRemembered(currentUserName(), userName);
}

bool AConfiguration::setRecentUserNames(const QStringList& userNames)
{
    return encodeRemembered(recentUserNames(), userNames.join(QLatin1Char(';')));
}

bool AConfiguration::setCurrentUserPassword(const QString& password)
{
    return ASecretStore::instance().write(QLatin1String(kPasswordSecret), password);
}

QString AConfiguration::getUrlStatisticParam()
{
    return URL_STATISTIC_PARAM_WIN;
}

QString AConfiguration::autoLogin() { return base64Name("AutoLogin"); }
QString AConfiguration::currentUserName() { return base64Name("CurrentUserName"); }
QString AConfiguration::currentUserPassword() { return base64Name("CurrentUserPassword"); }
QString AConfiguration::keepPassword() { return base64Name("KeepPassword"); }
QString AConfiguration::recentUserNames() { return base64Name("RecentUserNames"); }
QString AConfiguration::minimizeSystemTray() { return QStringLiteral("MinimizeSystemTray"); }
QString AConfiguration::syncAuto() { return QStringLiteral("SyncAuto"); }
QString AConfiguration::syncAutoLastTime() { return QStringLiteral("SyncAutoLastTime"); }
QString AConfiguration::syncAutoTime() { return QStringLiteral("SyncAutoTime"); }
QString AConfiguration::syncDirectory() { return QStringLiteral("SyncDirectory"); }
QString AConfiguration::syncWorkspaces() { return QStringLiteral("SyncWorkspaces"); }
QString AConfiguration::versionCheckTimeout() { return QStringLiteral("VersionCheckTimeout"); }
QString AConfiguration::versionIgnore() { return QStringLiteral("VersionIgnore"); }
QString AConfiguration::versionReleaseInfoUrl() { return QStringLiteral("VersionReleaseInfoUrl"); }

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
