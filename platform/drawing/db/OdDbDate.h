#pragma once

// A date and time as the drawing keeps it (local time, millisecond precision).

#include "OdPlatform.h"

#include <QDateTime>

class OdDbDate {
public:
    OdDbDate() = default;
    explicit OdDbDate(const QDateTime& time) : m_time(time) {}
    static OdDbDate now() { return OdDbDate(QDateTime::currentDateTime()); }

    bool isValid() const { return m_time.isValid(); }
    OdInt32 julianDay() const { return static_cast<OdInt32>(m_time.date().toJulianDay()); }
    OdInt32 msecsPastMidnight() const { return m_time.time().msecsSinceStartOfDay(); }
    void setJulianDate(OdInt32 julianDay, OdInt32 msecsPastMidnight)
    {
        m_time = QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecsPastMidnight));
    }
    int year() const { return m_time.date().year(); }
    int month() const { return m_time.date().month(); }
    int day() const { return m_time.date().day(); }
    int hour() const { return m_time.time().hour(); }
    int minute() const { return m_time.time().minute(); }
    int second() const { return m_time.time().second(); }
    const QDateTime& toQDateTime() const { return m_time; }
    bool operator==(const OdDbDate& other) const { return m_time == other.m_time; }

private:
    QDateTime m_time;
};
