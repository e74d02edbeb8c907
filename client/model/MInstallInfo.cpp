/*
 * Builds the installation report as one JSON object written by hand, each key and value going
 * through Json::quoted. CLIENT_NAME is a fixed constant sent as the clientName member in place of
 * a field.
 */
#include "MInstallInfo.h"

#include "private/JsonValues.h"

namespace Brevik {
namespace Pav {
namespace TRVModel {

const QString MInstallInfo::CLIENT_NAME = QStringLiteral("TRVDesktop");

QString MInstallInfo::getClientName()
{
    return CLIENT_NAME;
}

QString MInstallInfo::toJsonString() const
{
    // The order of this table is the order of the members in the output text.
    const std::pair<const char*, const QString*> members[] = {
        {"hardware", &m_hardware}, {"ip", &m_ip},           {"os", &m_os},
        {"channel", &m_channel},   {"clientName", &CLIENT_NAME}, {"clientVersion", &m_clientVersion},
    };
    QString text = QStringLiteral("{");
    for (const auto& member : members) {
        // The text is only "{" before the first member, so every member after the first gets a
        // leading comma.
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += Json::quoted(QLatin1String(member.first));
        text += QLatin1Char(':');
        text += Json::quoted(*member.second);
    }
    text += QLatin1Char('}');
    return text;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
