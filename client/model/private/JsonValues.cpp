/*
 * Numeric reading that can never hit undefined behaviour: doubles are truncated toward zero and
 * clamped into the target integer range, so an out-of-range number becomes the nearest limit. JSON
 * values and number text are turned into doubles and pass through that one clamp. The narrower
 * int8 form keeps only the low byte of the clamped int. The quoting helper builds a JSON string
 * literal by escaping character by character.
 */
#include "JsonValues.h"

#include <cmath>
#include <limits>

namespace Brevik {
namespace Pav {
namespace TRVModel {
namespace Json {

namespace {

// Shared by both widths; Int must be a signed integer type.
template <typename Int>
Int truncateTo(double value)
{
    // NaN compares false with both limits, so it must be caught before the range tests.
    if (std::isnan(value))
        return 0;
    // Toward zero on both sides, e.g. 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(value);
    // The upper limit as a double is one past the largest value for 64 bits, so
    // compare with >= to stay in range.
    if (truncated >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    // The lower limit is a power of two and exact as a double, so <= is enough here.
    if (truncated <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(truncated);
}

} // namespace

qint64 truncateToInt64(double value)
{
    return truncateTo<qint64>(value);
}

qint32 truncateToInt32(double value)
{
    return truncateTo<qint32>(value);
}

// Passing through a double loses exactness above 2^53: 9007199254740993 reads as 9007199254740992.
qint64 toInt64(const QJsonValue& value)
{
    return truncateToInt64(value.toDouble());
}

// Examples: 300 keeps 300 & 0xFF = 44; 200 becomes -56; -1 stays -1.
qint8 toInt8(const QJsonValue& value)
{
    // Keep the low 8 bits of the int, as a narrowing store does.
    return static_cast<qint8>(static_cast<quint8>(static_cast<quint32>(truncateToInt32(value.toDouble())) & 0xFFu));
}

// Any text a double parses is taken, so "1.5e3" gives 1500; text that does not parse gives 0.
qint64 stringToInt64(const QString& text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? truncateToInt64(number) : 0;
}

// Escapes the quote, the backslash and every character below 0x20; all others, including
// non-ASCII, are copied as they are.
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace Json
} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
