/*
 * Reads share links from two reply shapes and derives their address and expiry. fromJson reads one
 * link from a "sharing" object. The array overload reads list entries through
 * fromJsonForQueryShareList, which uses other key names for the same fields. Both build the
 * address from the token with urlOfToken and mark a link encrypted when its password is non-empty.
 */
#include "MFileShareLink.h"

#include "ServiceConfig.h"
#include "private/JsonValues.h"

#include <QDateTime>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVModel {

QString MFileShareLink::urlOfToken(const QString& token)
{
    // Percent-encoding keeps characters such as '/' or '?' inside the path segment; an empty token
    // gives the bare "/document/token/" address.
    return ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration) + QLatin1String("/document/token/")
        + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

bool MFileShareLink::isExpired() const
{
    // Zero or less means the link never expires; a value of 1000 counts as expired once the clock
    // passes 1000 ms after the epoch.
    return m_expireTime > 0 && m_expireTime < QDateTime::currentMSecsSinceEpoch();
}

QString MFileShareLink::getTitleWithExpireStatus() const
{
    if (isExpired())
        return m_title + QStringLiteral(" （已失效）");
    return m_title;
}

void MFileShareLink::fromJson(const QJsonObject& object, MFileShareLink& link)
{
    const QJsonValue sharing = object.value(QLatin1String("sharing"));
    // Without a "sharing" object, the link is left exactly as it was.
    if (!sharing.isObject())
        return;
    const QJsonObject s = sharing.toObject();
    link.m_createTime = Json::toInt64(s.value(QLatin1String("createTime")));
    // The creator is read from the sharing object itself, not from a nested object.
    link.m_creator = MUserBrief::fromJson(s);
    link.m_token = s.value(QLatin1String("token")).toString();
    link.m_url = urlOfToken(link.m_token);
    link.m_title = s.value(QLatin1String("title")).toString();
    link.m_expireTime = Json::toInt64(s.value(QLatin1String("expireTime")));
    link.m_password = s.value(QLatin1String("password")).toString();
    link.m_encrypt = !link.m_password.isEmpty();

    const QJsonValue privilege = s.value(QLatin1String("privilege"));
    if (privilege.isArray()) {
        // The bits are reset only when the array is present, so without it the earlier bits stay;
        // unknown words are ignored.
        link.m_privilege = 0;
        for (const QJsonValue& element : privilege.toArray()) {
            const QString word = element.toString();
            if (word == QLatin1String("download"))
                link.m_privilege |= PrivilegeDownload;
            else if (word == QLatin1String("transfer"))
                link.m_privilege |= PrivilegeTransfer;
        }
    }

    link.m_viewTimes = Json::toInt64(s.value(QLatin1String("viewCount")));
    link.m_downloadTimes = Json::toInt64(s.value(QLatin1String("downloadCount")));
    link.m_transferTimes = Json::toInt64(s.value(QLatin1String("transferCount")));
}

MFileShareLink MFileShareLink::fromJson(const QJsonObject& object)
{
    MFileShareLink link;
    fromJson(object, link);
    return link;
}

void MFileShareLink::fromJsonForQueryShareList(const QJsonObject& object, MFileShareLink& link)
{
    link.m_createTime = Json::toInt64(object.value(QLatin1String("createTime")));
    link.m_creator = MUserBrief::fromJson(object.value(QLatin1String("creator")).toObject());
    link.m_token = object.value(QLatin1String("publicToken")).toString();
    link.m_url = urlOfToken(link.m_token);
    link.m_title = object.value(QLatin1String("name")).toString();
    link.m_expireTime = Json::toInt64(object.value(QLatin1String("endDate")));
    link.m_password = object.value(QLatin1String("accessToken")).toString();
    link.m_encrypt = !link.m_password.isEmpty();

    const QString privileges = object.value(QLatin1String("accessPrivilegeStr")).toString();
    // Here the privileges arrive as one string matched by substring: "download,transfer" sets both
    // bits, and a missing key clears both.
    link.m_privilege = 0;
    if (privileges.contains(QLatin1String("download")))
        link.m_privilege |= PrivilegeDownload;
    if (privileges.contains(QLatin1String("transfer")))
        link.m_privilege |= PrivilegeTransfer;

    link.m_viewTimes = Json::toInt64(object.value(QLatin1String("viewCount")));
    link.m_downloadTimes = Json::toInt64(object.value(QLatin1String("downloadCount")));
    link.m_transferTimes = Json::toInt64(object.value(QLatin1String("transferCount")));
}

void MFileShareLink::fromJson(const QJsonArray& array, QList<QSharedPointer<MFileShareLink>>& links)
{
    // Links are appended without clearing the list, and each entry is read with the list reply's
    // key names.
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        QSharedPointer<MFileShareLink> link(new MFileShareLink);
        fromJsonForQueryShareList(element.toObject(), *link);
        links.append(link);
    }
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
