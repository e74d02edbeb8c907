#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Brevik {
namespace Pav {
namespace TRVCommon {
namespace StoreText {

// The statements keep the layout they were first written with; these spell its runs.
inline QString tabs(int count)
{
    return QString(count, QLatin1Char('\t'));
}

inline QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

// Times are stored as milliseconds since the epoch; a time that was never set is 0
// (not a value that depends on the local time zone).
inline qint64 toStoredTime(const QDateTime& time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// Sizes and times are read as unsigned 64-bit numbers and taken back bit for bit.
inline qint64 storedInteger(const QVariant& value)
{
    return static_cast<qint64>(value.toULongLong());
}

inline QDateTime fromStoredTime(const QVariant& value)
{
    return QDateTime::fromMSecsSinceEpoch(storedInteger(value));
}

} // namespace StoreText
} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
