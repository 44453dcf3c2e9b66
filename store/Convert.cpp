/*
 * Builds pieces of statement text. quoted doubles each single quote, so O'Neil becomes 'O''Neil'.
 * likePrefix first doubles each backslash, so a\b becomes 'a\\b%'.
 */
#include "store/Convert.h"

namespace store {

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

QString likePrefix(const QString& value)
{
    QString pattern = value;
    pattern.replace(u'\\', QStringLiteral("\\\\"));
    return quoted(pattern + u'%');
}

QString compactDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).remove(u'-');
}

} // namespace store
