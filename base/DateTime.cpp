#include "base/DateTime.h"

#include <cmath>

namespace base {

double toDateTime(const QDate& date, qint64 secondsOfDay)
{
    return double(dayZero.daysTo(date)) + double(secondsOfDay) / 86400.0;
}

int timeOfDayAsHhmm(double dateTime)
{
    double fraction = std::fabs(dateTime - std::trunc(dateTime));
    // Round to the second so that 0.375 reads 09:00 and not 08:59:59.999.
    qint64 seconds = qint64(std::llround(fraction * 86400.0)) % 86400;
    return int(seconds / 3600) * 100 + int((seconds % 3600) / 60);
}

} // namespace base
