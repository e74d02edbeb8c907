/*
 * Fills a time stamp from Qt date-times: set keeps only the date and time of day of a QDateTime
 * and drops its zone, so each conversion first rebuilds a zoned QDateTime, shifts it, then strips
 * the zone again.
 */
#include "OdDbDate.h"

OdTimeStamp::OdTimeStamp(InitialValue value)
{
    switch (value) {
    case kInitZero: setJulianDate(0, 0); break;
    case kInitLocalTime: getLocalTime(); break;
    case kInitUniversalTime: getUniversalTime(); break;
    }
}

void OdTimeStamp::set(const QDateTime& time)
{
    m_date = time.date();
    m_time = time.time();
}

void OdTimeStamp::getLocalTime()
{
    set(QDateTime::currentDateTime());
}

void OdTimeStamp::getUniversalTime()
{
    set(QDateTime::currentDateTimeUtc());
}

void OdTimeStamp::localToUniversal()
{
    // An invalid date or time would not make a usable QDateTime, so nothing is converted then.
    if (isValid())
        set(QDateTime(m_date, m_time, Qt::LocalTime).toUTC());
}

void OdTimeStamp::universalToLocal()
{
    if (isValid())
        set(QDateTime(m_date, m_time, Qt::UTC).toLocalTime());
}
