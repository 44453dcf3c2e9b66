#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Value conversions shared by the windows and the statement builders.
namespace store {

// A whole number in 32-bit signed range: optional blanks before, an optional
// sign, decimal digits. Anything else, or an overflow, gives nothing.
std::optional<int> parseInt(QStringView text);

// Strict conversion: raises "'<text>' is not a valid integer value".
int strToInt(const QString& text);

// Lenient conversion: the fallback when the text is not a whole number.
int strToIntDef(const QString& text, int fallback);

// Text as the server sent it, character for character. QString::fromUtf8
// drops a leading byte order mark, which a stored text may well begin with.
QString textFromUtf8(const char* data, qsizetype size);

// Quoted text: single quotes around, each inner single quote doubled.
QString quoted(const QString& value);

// Eight digits yyyymmdd: the short date form with its "-" removed.
QString compactDate(const QDate& date);

// Day zero of date-time values: a date-time counts days since this date.
inline const QDate dayZero{1899, 12, 30};

// The date-time value of a date and a time of day given in seconds.
double toDateTime(const QDate& date, qint64 secondsOfDay = 0);

// Time of day of a date-time value as hours * 100 + minutes (09:30 -> 930).
int timeOfDayAsHhmm(double dateTime);

} // namespace store
