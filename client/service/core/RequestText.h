#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVCore {

// Small text builders shared by the request classes: how a value goes into an
// address, how a string goes into a JSON body, the bearer header.
class RequestText
{
public:
    // UTF-8 bytes, every byte but ASCII letters, digits and "-._~" as "%XX" (upper case).
    static QString percentEncoded(const QString& value);

    // A slash-separated path: every segment encoded as above, the "/" between them kept.
    static QString pathEncoded(const QString& path);

    // A JSON string literal with its quotes, escaped as JSON requires.
    static QString jsonString(const QString& value);

    // A JSON array of string literals, compact, in list order.
    static QString jsonStringArray(const QStringList& values);

    // The header map of every call made with the user's access token.
    static QMap<QByteArray, QByteArray> bearerHeaders(const QString& accessToken);

    // The value of the "Range" header of a content download, or an empty array when
    // the download must carry none: from start (0 when negative), to end only when
    // end lies after the start.
    static QByteArray rangeHeader(qint64 start, qint64 end);

    // True when the address is absolute and its scheme is https.
    static bool isHttpsUrl(const QString& url);
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
