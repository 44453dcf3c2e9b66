#include "store/Convert.h"

#include "store/Failure.h"

#include <cmath>
#include <limits>

namespace store {

std::optional<int> parseInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

int strToInt(const QString& text)
{
    if (auto v = parseInt(text))
        return *v;
    throw Failure(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int strToIntDef(const QString& text, int fallback)
{
    return parseInt(text).value_or(fallback);
}

QString textFromUtf8(const char* data, qsizetype size)
{
    if (size >= 3 && qstrncmp(data, "\xEF\xBB\xBF", 3) == 0)
        return QChar(0xFEFF) + QString::fromUtf8(data + 3, size - 3);
    return QString::fromUtf8(data, size);
}

QString quoted(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    for (QChar c : value) {
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    out += u'\'';
    return out;
}

QString compactDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).remove(u'-');
}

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

} // namespace store
