#pragma once

#include <QDate>
#include <QtGlobal>

// Date-time values as the program passes them around: a double counting days
// since day zero, the time of day as the fraction.
namespace base {

// Day zero of date-time values; a date field that holds it shows as empty.
inline const QDate dayZero{1899, 12, 30};

// The date-time value of a date and a time of day given in seconds.
double toDateTime(const QDate& date, qint64 secondsOfDay = 0);

// Time of day of a date-time value as hours * 100 + minutes (09:30 -> 930).
int timeOfDayAsHhmm(double dateTime);

} // namespace base
