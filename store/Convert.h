#pragma once

#include <QDate>
#include <QString>

// The forms in which values are written into statements.
namespace store {

// Quoted text: single quotes around, each inner single quote doubled.
QString quoted(const QString& value);

// The quoted form of a prefix pattern: the value with "%" behind it. Inside a
// LIKE pattern the server still reads a backslash as an escape, so it is doubled;
// "%" and "_" typed by the user keep their wildcard meaning.
QString likePrefix(const QString& value);

// Eight digits yyyymmdd: the short date form with its "-" removed.
QString compactDate(const QDate& date);

} // namespace store
