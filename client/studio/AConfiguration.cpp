#include "AConfiguration.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

const QString AConfiguration::URL_STATISTIC_PARAM_WIN =
    QStringLiteral("utm_source = desktop&utm_medium = client&utm_content = windows&utm_campaign = TRV2");
const QString AConfiguration::URL_STATISTIC_PARAM_MAC =
    QStringLiteral("utm_source = desktop&utm_medium = client&utm_content = mac&utm_campaign = TRV2");
QString AConfiguration::appCustomDataLocation;

AConfiguration::AConfiguration(QObject* parent) : QObject(parent) {}
void AConfiguration::setAppCustomDataLocation(const QString& folder) { appCustomDataLocation = folder; }
QString AConfiguration::getAppCustomDataLocation() { return appCustomDataLocation; }
QVariant AConfiguration::getValue(const QString&, const QVariant& d) { return d; }
void AConfiguration::setValue(const QString&, const QVariant&) {}
QVariant AConfiguration::getUserValue(const QString&, const QVariant& d, const QString&) { return d; }
void AConfiguration::setUserValue(const QString&, const QVariant&, const QString&) {}
QVariant AConfiguration::getInstallerValue(const QString&, const QVariant& d) { return d; }
void AConfiguration::setInstallerValue(const QString&, const QVariant&) {}
bool AConfiguration::isAutoRunOnMachine() { return false; }
bool AConfiguration::setAutoRunOnMachine(bool) { return false; }
bool AConfiguration::isFirstRun() { return false; }
void AConfiguration::setIsFirstRun(bool) {}
QString AConfiguration::getCurrentUserName() { return QString(); }
QString AConfiguration::getCurrentUserPassword() { return QString(); }
QStringList AConfiguration::getRecentUserNames() { return QStringList(); }
bool AConfiguration::setCurrentUserName(const QString&) { return false; }
bool AConfiguration::setRecentUserNames(const QStringList&) { return false; }
bool AConfiguration::setCurrentUserPassword(const QString&) { return false; }
QString AConfiguration::getUrlStatisticParam() { return URL_STATISTIC_PARAM_WIN; }
QString AConfiguration::autoLogin() { return QString(); }
QString AConfiguration::currentUserName() { return QString(); }
QString AConfiguration::currentUserPassword() { return QString(); }
QString AConfiguration::keepPassword() { return QString(); }
QString AConfiguration::recentUserNames() { return QString(); }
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
