/*
 * Parses signed decimal whole numbers from QString or byte text with one template, giving an empty
 * optional for bad or out-of-range text. strToInt turns that into a Failure, and strToIntDef turns
 * it into a fallback.
 */
#include "base/WholeNumber.h"

#include "base/Failure.h"

#include <limits>

namespace base {

namespace {

char16_t unitOf(QChar c)
{
    return c.unicode();
}
// Casting through unsigned char keeps bytes above 0x7F from going negative, so they fail the digit
// test.
char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename T, typename View> std::optional<T> parseWhole(View text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && unitOf(text[i]) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (unitOf(text[i]) == u'-' || unitOf(text[i]) == u'+')) {
        negative = unitOf(text[i]) == u'-';
        ++i;
    }
    // Empty text, blanks alone or a lone sign give nothing.
    if (i == n)
        return std::nullopt;
    // Counted downwards: the negative range is one larger than the positive.
    T value = 0;
    for (; i < n; ++i) {
        const char16_t c = unitOf(text[i]);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, T(10), &value) ||
            __builtin_sub_overflow(value, T(c - u'0'), &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // "2147483648" for int reaches this check as the minimum, which has no positive counterpart.
    if (value == std::numeric_limits<T>::min())
        return std::nullopt;
    return T(-value);
}

} // namespace

std::optional<int> parseInt(QStringView text)
{
    return parseWhole<int>(text);
}

std::optional<qint64> parseInt64(QStringView text)
{
    return parseWhole<qint64>(text);
}

std::optional<qint64> parseInt64(QByteArrayView text)
{
    return parseWhole<qint64>(text);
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

} // namespace base
