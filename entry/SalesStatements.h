#pragma once

#include "entry/SalesValues.h"
#include "entry/TSpendRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statements of the sales entry dialog, composed as text. Pure functions:
// they read nothing but their arguments.
namespace entry {

// A field's text as a whole number: 0 when it is not one ("12,000" included).
QString wholeNumber(const QString& text);

// A time field's digits HHMM followed by "00", read by the server as HHMMSS.
QString timeValue(const QString& text);

QString salesInsertSql(const SalesValues& v, const QDate& today);
QString salesUpdateSql(const SalesValues& v, int salesId, const QDate& today);

// The id the server gave the sales row just inserted on the same connection:
// another client's insert in between cannot change it.
QString lastInsertIdSql();

QString spendInsertSql(int salesId, const QDate& saleDate, const TSpendRecord& line,
                       const QString& memberId, const QDate& today);
QString spendUpdateSql(int salesId, const QDate& saleDate, const TSpendRecord& line);
QString spendDeleteSql(int salesId, int spendId);

// True when a line holds content; lines of blanks only do not count.
bool lineCounts(const TSpendRecord& line);

// The statements that bring the stored lines of an existing record in line
// with the lines confirmed in the expense list: shown lines (stored lines that
// the list displayed, with their ids) are updated while confirmed and deleted
// once emptied, confirmed lines without an id are inserted. Stored lines that
// were not shown are never touched.
QStringList spendSyncSql(int salesId, const QDate& saleDate, const TSpendRecordArray& shown,
                         const TSpendRecordArray& confirmed, const QString& memberId,
                         const QDate& today);

QString salesLoadSql(int salesId);
// Finds the row about to be updated and holds it against deletion until the
// transaction ends.
QString salesLockSql(int salesId);
QString workListSql();
QString memberCheckSql(const QString& memberId);
QString spendLoadSql(int salesId);
// Finds one expense line of a record by its id: whether a write whose answer
// was lost had reached the table.
QString spendFindSql(int salesId, int spendId);

// Whether a session of the server still lives (column ALIVE, 0 or 1): a
// COMMIT cut off on its way may still be running in it.
QString sessionAliveSql(unsigned long sessionId);

} // namespace entry
