#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// The one-time install report: which system, client version, address, network card and
// distribution channel this installation runs with. Sent once per user.
class TRVStatisticManager : public QObject
{
    Q_OBJECT
public:
    TRVStatisticManager() = delete;

    static void reportInstallInfo();

    // The distribution channel when the installation names none.
    static const QString DEFAULT_CHANNEL;

    // One network interface as the address choice sees it.
    struct InterfaceAddresses {
        QString hardwareAddress;
        QList<QHostAddress> addresses;
    };
    struct ChosenAddress {
        QString ip;
        QString hardwareAddress;
    };
    // The first IPv4 address, in the order given, whose dotted text does not end with
    // ".1", with its interface's hardware address; both empty when none qualifies.
    static ChosenAddress chooseAddress(const QList<InterfaceAddresses>& interfaces);
    // This machine's interfaces in the order the system gives them.
    static QList<InterfaceAddresses> machineInterfaces();

    // Where "StatReported" is kept: "install.ini" in the user's data folder (the one
    // beside the program is the installation's and cannot be written by its users).
    static QString reportFlagFile();
    static bool isReported();
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
