#pragma once

// Internal to the library: the value conversions every reader shares. A missing key
// or a value of another type reads as the empty string, false or 0, never as an error.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {
namespace Json {

// A number truncated toward zero; NaN gives 0 and values beyond the range give its
// nearest end, so no reply can make the conversion undefined.
qint64 truncateToInt64(double value);
qint32 truncateToInt32(double value);

// The value as a number truncated to 64 bits; 0 when it is no number.
qint64 toInt64(const QJsonValue& value);

// The value as a number truncated to an int and then kept in 8 bits.
qint8 toInt8(const QJsonValue& value);

// Text of a number as the service sends some of them ("12345"); 0 when it is none.
qint64 stringToInt64(const QString& text);

// The text in double quotes with the escapes JSON requires.
QString quoted(const QString& text);

} // namespace Json
} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
