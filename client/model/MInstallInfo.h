#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The one-time installation report the client sends after its first start.
class MInstallInfo
{
public:
    static const QString CLIENT_NAME;

    MInstallInfo() = default;

    static QString getClientName();

    const QString& getHardware() const { return m_hardware; }
    void setHardware(const QString& hardware) { m_hardware = hardware; }

    const QString& getIp() const { return m_ip; }
    void setIp(const QString& ip) { m_ip = ip; }

    const QString& getOS() const { return m_os; }
    void setOS(const QString& os) { m_os = os; }

    const QString& getChannel() const { return m_channel; }
    void setChannel(const QString& channel) { m_channel = channel; }

    const QString& getClientVersion() const { return m_clientVersion; }
    void setClientVersion(const QString& clientVersion) { m_clientVersion = clientVersion; }

    // The report as one line of JSON, members in the order the service expects:
    // hardware, ip, os, channel, clientName, clientVersion. Values are escaped, so
    // the text stays valid JSON whatever the fields hold.
    QString toJsonString() const;

private:
    QString m_hardware;
    QString m_ip;
    QString m_os;
    QString m_channel;
    QString m_clientVersion;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
