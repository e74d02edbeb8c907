/*
 * Builds the text pieces that requests are made of: percent-encoded address parts, JSON string
 * literals and arrays, the bearer header map, the value of a Range header, and a check that an
 * address is https. The functions keep no state. pathEncoded and jsonStringArray are built on
 * percentEncoded and jsonString, so each encoding rule is written only once.
 */
#include "RequestText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVCore {

QString RequestText::percentEncoded(const QString& value)
{
    // QUrl's default set of kept characters is exactly the unreserved set.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString RequestText::pathEncoded(const QString& path)
{
    // Empty segments from leading, trailing or doubled slashes stay empty, so "/a b/" splits into
    // "", "a b", "" and comes back as "/a%20b/".
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        segment = percentEncoded(segment);
    return segments.join(QLatin1Char('/'));
}

QString RequestText::jsonString(const QString& value)
{
    // Let the JSON writer do the escaping: write a one-element array and take the
    // element's text out of it.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The compact output is ["..."], so dropping its first and last byte leaves the quoted
    // literal; for the value a"b the document is ["a\"b"] and the result is "a\"b".
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString RequestText::jsonStringArray(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values)
        items.append(jsonString(value));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QMap<QByteArray, QByteArray> RequestText::bearerHeaders(const QString& accessToken)
{
    QMap<QByteArray, QByteArray> headers;
    headers.insert(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toLatin1());
    return headers;
}

QByteArray RequestText::rangeHeader(qint64 start, qint64 end)
{
    // For start 0 and end 0 the result is empty. For start -5 and end 100 it is "bytes=0-100". For
    // start 10 and end 5 it is "bytes=10-", because end does not lie after the start.
    if (start <= 0 && end < 1)
        return QByteArray();
    const qint64 from = start < 0 ? 0 : start;
    QByteArray value = QByteArrayLiteral("bytes=") + QByteArray::number(from) + '-';
    if (end > from)
        value += QByteArray::number(end);
    return value;
}

bool RequestText::isHttpsUrl(const QString& url)
{
    const QUrl parsed(url);
    return parsed.isValid() && parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !parsed.host().isEmpty();
}

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
