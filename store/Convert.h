#pragma once

#include <QDate>
#include <QString>

// The forms in which values are written into statements.
namespace store {

// Quoted text: single quotes around, each inner single quote doubled.
QString quoted(const QString& value);

// Eight digits yyyymmdd: the short date form with its "-" removed.
QString compactDate(const QDate& date);

} // namespace store
