#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// Whole numbers typed by a user, stored by the server or read from a file:
// one strict reading for all of them.
namespace base {

// Optional blanks before, an optional sign, then decimal digits and nothing
// else. A value beyond the type's range gives nothing, as does anything else.
std::optional<int> parseInt(QStringView text);
std::optional<qint64> parseInt64(QStringView text);
// The same for the digits of a value as the server sends it.
std::optional<qint64> parseInt64(QByteArrayView text);

// Strict conversion: raises "'<text>' is not a valid integer value".
int strToInt(const QString& text);

// Lenient conversion: the fallback when the text is not a whole number.
int strToIntDef(const QString& text, int fallback);

} // namespace base
