#pragma once

// Dates and times as a drawing keeps them: a calendar date and a time of day to
// the millisecond, without a time zone. Whether a value is local or universal
// time is the holder's: the header keeps both kinds (TDCREATE local, TDUCREATE
// universal), and the conversions go by this machine's time zone.

#include "OdPlatform.h"

#include <QDateTime>

class OdTimeStamp {
public:
    enum InitialValue { kInitZero = 1, kInitLocalTime = 2, kInitUniversalTime = 3 };

    OdTimeStamp() = default;
    explicit OdTimeStamp(InitialValue value);
    // The date and time the value shows, whatever its zone.
    explicit OdTimeStamp(const QDateTime& time) : m_date(time.date()), m_time(time.time()) {}
    static OdTimeStamp now() { return OdTimeStamp(kInitLocalTime); }

    bool isValid() const { return m_date.isValid() && m_time.isValid(); }
    OdInt32 julianDay() const { return static_cast<OdInt32>(m_date.toJulianDay()); }
    OdInt32 msecsPastMidnight() const { return m_time.msecsSinceStartOfDay(); }
    void setJulianDate(OdInt32 julianDay, OdInt32 msecsPastMidnight)
    {
        m_date = QDate::fromJulianDay(julianDay);
        m_time = QTime::fromMSecsSinceStartOfDay(msecsPastMidnight);
    }
    void setDate(short month, short day, short year) { m_date = QDate(year, month, day); }
    void setTime(short hour, short minute, short second, short millisecond)
    {
        m_time = QTime(hour, minute, second, millisecond);
    }
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }
    int hour() const { return m_time.hour(); }
    int minute() const { return m_time.minute(); }
    int second() const { return m_time.second(); }
    int millisecond() const { return m_time.msec(); }

    // The current time, local or universal.
    void getLocalTime();
    void getUniversalTime();
    // Takes the value as local time and makes it the universal time of the same
    // moment, or the other way; an invalid value stays as it is.
    void localToUniversal();
    void universalToLocal();

    // As a local time of Qt.
    QDateTime toQDateTime() const { return QDateTime(m_date, m_time); }
    bool operator==(const OdTimeStamp& other) const { return m_date == other.m_date && m_time == other.m_time; }
    bool operator!=(const OdTimeStamp& other) const { return !(*this == other); }

private:
    void set(const QDateTime& time);

    QDate m_date;
    QTime m_time;
};

using OdDbDate = OdTimeStamp;
