/*
 * Sends one install report per user. It gathers the system name, the client version, one chosen
 * IPv4 address with its hardware address and the installation's channel, and passes them to the
 * cloud manager. It then writes a flag to the user's data folder. isReported reads that flag, so
 * once the flag is written, later calls return at once. chooseAddress picks the address from
 * machineInterfaces, which keeps the system's interface order.
 */
#include "TRVStatisticManager.h"

#include "TRVVersionManager.h"

#include <AConfiguration.h>
#include <ApplicationSettings.h>
#include <BZCloudManager.h>
#include <MInstallInfo.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSettings>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

const QString TRVStatisticManager::DEFAULT_CHANNEL = QStringLiteral("official");

namespace {

const char* const kReportedKey = "StatReported";
const char* const kChannelKey = "channel";
// The same name serves two files: the installation's, read for the channel, and the user's, which
// holds the flag.
const char* const kInstallFile = "install.ini";
// The system the client runs on, as the report names it.
const char* const kOperatingSystem = "Linux";

// "channel" is the installation's: read beside the program.
QString installationChannel()
{
    const QString folder = TRVStudio::AConfiguration::getInstallFolder();
    const QString file = QDir(folder).filePath(QLatin1String(kInstallFile));
    if (folder.isEmpty() || !QFileInfo(file).isFile())
        return TRVStatisticManager::DEFAULT_CHANNEL;
    const QString channel =
        QSettings(file, QSettings::IniFormat).value(QLatin1String(kChannelKey), TRVStatisticManager::DEFAULT_CHANNEL)
            .toString();
    // A missing folder, a missing file or an empty value all give the default channel.
    return channel.isEmpty() ? TRVStatisticManager::DEFAULT_CHANNEL : channel;
}

} // namespace

QString TRVStatisticManager::reportFlagFile()
{
    return QDir(TRVCommon::ApplicationSettings::appDataLocation()).filePath(QLatin1String(kInstallFile));
}

bool TRVStatisticManager::isReported()
{
    return QSettings(reportFlagFile(), QSettings::IniFormat).value(QLatin1String(kReportedKey), false).toBool();
}

TRVStatisticManager::ChosenAddress TRVStatisticManager::chooseAddress(const QList<InterfaceAddresses>& interfaces)
{
    for (const InterfaceAddresses& entry : interfaces) {
        for (const QHostAddress& address : entry.addresses) {
            // IPv6 addresses, including ::1, are skipped.
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = address.toString();
            if (text.endsWith(QLatin1String(".1")))
                continue;
            return {text, entry.hardwareAddress};
        }
    }
    return {};
}

QList<TRVStatisticManager::InterfaceAddresses> TRVStatisticManager::machineInterfaces()
{
    QList<InterfaceAddresses> result;
    // Interfaces without addresses are kept but yield nothing in chooseAddress.
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        InterfaceAddresses entry;
        entry.hardwareAddress = networkInterface.hardwareAddress();
        for (const QNetworkAddressEntry& address : networkInterface.addressEntries())
            entry.addresses.append(address.ip());
        result.append(entry);
    }
    return result;
}

void TRVStatisticManager::reportInstallInfo()
{
    if (isReported())
        return;
    TRVModel::MInstallInfo info;
    info.setOS(QLatin1String(kOperatingSystem));
    info.setClientVersion(TRVVersionManager::CURRENT_VERSION);
    const ChosenAddress chosen = chooseAddress(machineInterfaces());
    info.setIp(chosen.ip);
    info.setHardware(chosen.hardwareAddress);
    info.setChannel(installationChannel());
    TRVController::BZCloudManager::reportInstallInfo(info);

    const QString flagFile = reportFlagFile();
    // The data folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(flagFile).absolutePath());
    QSettings settings(flagFile, QSettings::IniFormat);
    settings.setValue(QLatin1String(kReportedKey), true);
    settings.sync();
    // A failed write leaves isReported false, so the report is sent again at the next call.
    if (settings.status() != QSettings::NoError)
        qWarning("install report: the flag could not be written to %s", qPrintable(flagFile));
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
