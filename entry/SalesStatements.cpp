/*
 * Builds the SQL text that the sales entry writer runs: the insert and update of a sales row, the
 * insert, update and delete of its spend lines, and the selects that lock, reload and find rows or
 * check a session. Values are spliced straight into the text: strings through quoted, dates
 * through compactDate, amounts through wholeNumber and times through timeValue. spendSyncSql ties
 * the spend statements together, turning the lines shown and the lines confirmed into one ordered
 * list that SalesRecordWriter runs inside its transaction.
 */
#include "entry/SalesStatements.h"

#include "base/WholeNumber.h"
#include "store/Convert.h"

#include <QSet>

namespace entry {

using store::compactDate;
using store::quoted;

namespace {

// Returns null past the array's end, so callers can walk positions 1 to spendLineCount over arrays
// shorter than that.
const TSpendRecord* lineAt(const TSpendRecordArray& lines, int index)
{
    return index < lines.size() ? &lines[index] : nullptr;
}

} // namespace

// Passes 0 as strToIntDef's default; SalesRecordWriter::isStored compares stored amounts with this
// same form, so the text written and the text compared agree.
QString wholeNumber(const QString& text)
{
    return QString::number(base::strToIntDef(text, 0));
}

// Appends 00 as the seconds; the time text itself is neither checked nor quoted.
QString timeValue(const QString& text)
{
    return text + QStringLiteral("00");
}

// The thirteen values must stay in the order of the thirteen columns listed below; REG_DATE takes
// today.
QString salesInsertSql(const SalesValues& v, const QDate& today)
{
    const QStringList values{
        quoted(v.workId),       compactDate(v.saleDate), timeValue(v.beginTime),
        timeValue(v.endTime),   quoted(v.memberId),      wholeNumber(v.saleAmt),
        wholeNumber(v.cardAmt), wholeNumber(v.cashAmt),  wholeNumber(v.etcAmt),
        quoted(v.spendHist),    wholeNumber(v.spendAmt), wholeNumber(v.closingAmt),
        compactDate(today)};
    return QStringLiteral("INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, "
                          "SALE_AMT, CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, "
                          "CLOSING_AMT, REG_DATE) VALUES (") +
           values.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Sets upd_date to today and leaves reg_date as it was; SalesRecordWriter locks the row with
// salesLockSql before running this.
QString salesUpdateSql(const SalesValues& v, int salesId, const QDate& today)
{
    return QStringLiteral("UPDATE sales SET work_id = ") + quoted(v.workId) +
           QStringLiteral(", sale_date = ") + compactDate(v.saleDate) +
           QStringLiteral(", begin_time = ") + timeValue(v.beginTime) +
           QStringLiteral(", end_time = ") + timeValue(v.endTime) +
           QStringLiteral(", member_id = ") + quoted(v.memberId) + QStringLiteral(", sale_amt = ") +
           wholeNumber(v.saleAmt) + QStringLiteral(", card_amt = ") + wholeNumber(v.cardAmt) +
           QStringLiteral(", cash_amt = ") + wholeNumber(v.cashAmt) +
           QStringLiteral(", etc_amt = ") + wholeNumber(v.etcAmt) +
           QStringLiteral(", spend_hist = ") + quoted(v.spendHist) +
           QStringLiteral(", spend_amt = ") + wholeNumber(v.spendAmt) +
           QStringLiteral(", closing_amt = ") + wholeNumber(v.closingAmt) +
           QStringLiteral(", upd_date = ") + compactDate(today) + QStringLiteral(" WHERE id = ") +
           QString::number(salesId) + QStringLiteral(";");
}

// LAST_INSERT_ID is kept per connection, so it must be read on the connection that made the
// insert, right after it.
QString lastInsertIdSql()
{
    return QStringLiteral("SELECT LAST_INSERT_ID() AS ID;");
}

// A line's SPEND_DATE is the sale date rather than today, and its registering member is the sale's
// member.
QString spendInsertSql(int salesId, const QDate& saleDate, const TSpendRecord& line,
                       const QString& memberId, const QDate& today)
{
    const QStringList values{QString::number(salesId), compactDate(saleDate),
                             quoted(line.sSpendCont),  QString::number(line.sSpendAmt),
                             quoted(line.sSpendEtc),   quoted(memberId),
                             compactDate(today)};
    return QStringLiteral("INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, "
                          "SPEND_ETC, REG_MEMBER_ID, REG_DATE) VALUES (") +
           values.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// Matching on SALES_ID as well as ID means a line id belonging to another sales record updates
// nothing.
QString spendUpdateSql(int salesId, const QDate& saleDate, const TSpendRecord& line)
{
    // The registering member and date stay those of the line's first writing.
    return QStringLiteral("UPDATE spend SET SPEND_DATE = ") + compactDate(saleDate) +
           QStringLiteral(", SPEND_CONTENT = ") + quoted(line.sSpendCont) +
           QStringLiteral(", SPEND_AMT = ") + QString::number(line.sSpendAmt) +
           QStringLiteral(", SPEND_ETC = ") + quoted(line.sSpendEtc) +
           QStringLiteral(" WHERE ID = ") + QString::number(line.sSpendID) +
           QStringLiteral(" AND SALES_ID = ") + QString::number(salesId) + QStringLiteral(";");
}

// As with the update, a spend id of another sales record deletes nothing.
QString spendDeleteSql(int salesId, int spendId)
{
    return QStringLiteral("DELETE FROM spend WHERE ID = ") + QString::number(spendId) +
           QStringLiteral(" AND SALES_ID = ") + QString::number(salesId) + QStringLiteral(";");
}

// Only the content decides: a line with blank or whitespace-only content but an amount of 5000 is
// still left out.
bool lineCounts(const TSpendRecord& line)
{
    return !line.sSpendCont.trimmed().isEmpty();
}

// Position 0 of both arrays is skipped. For example, with shown ids 11 and 12 and confirmed lines
// with ids 11, 0 and 11, the result is: update 11, insert, insert, then delete 12.
QStringList spendSyncSql(int salesId, const QDate& saleDate, const TSpendRecordArray& shown,
                         const TSpendRecordArray& confirmed, const QString& memberId,
                         const QDate& today)
{
    QList<int> shownIds;
    // Only shown lines that count and carry a positive id can be updated or deleted.
    for (int n = 1; n <= spendLineCount; ++n) {
        const TSpendRecord* line = lineAt(shown, n);
        if (line && lineCounts(*line) && line->sSpendID > 0)
            shownIds.append(line->sSpendID);
    }
    QStringList statements;
    QSet<int> kept;
    for (int n = 1; n <= spendLineCount; ++n) {
        const TSpendRecord* line = lineAt(confirmed, n);
        if (!line || !lineCounts(*line))
            continue;
        // An id that was not shown cannot be trusted to belong to this record.
        if (line->sSpendID > 0 && shownIds.contains(line->sSpendID) &&
            !kept.contains(line->sSpendID)) {
            // Once an id is kept, a second confirmed line with the same id becomes an insert, so a
            // stored line is never updated twice.
            kept.insert(line->sSpendID);
            statements << spendUpdateSql(salesId, saleDate, *line);
        } else {
            // A new line, or one whose id was not shown or was already used, goes in as a new row.
            statements << spendInsertSql(salesId, saleDate, *line, memberId, today);
        }
    }
    // Deletes come last, after every update and insert, for each shown line that no confirmed line
    // kept.
    for (int id : std::as_const(shownIds))
        if (!kept.contains(id))
            statements << spendDeleteSql(salesId, id);
    return statements;
}

// SalesRecordWriter::isStored reads member_id, sale_date and the card, cash and etc amounts from
// this row to tell its own insert from another client's.
QString salesLoadSql(int salesId)
{
    return QStringLiteral("SELECT work_id, sale_date, begin_time, end_time, member_id, sale_amt, "
                          "card_amt, cash_amt, etc_amt, spend_hist, spend_amt, closing_amt FROM "
                          "sales WHERE ID = ") +
           QString::number(salesId) + QStringLiteral(";");
}

// FOR UPDATE holds the row until the commit or the rollback; an empty result means the record is
// gone, and the writer then returns Missing.
QString salesLockSql(int salesId)
{
    return QStringLiteral("SELECT ID FROM sales WHERE ID = ") + QString::number(salesId) +
           QStringLiteral(" FOR UPDATE;");
}

QString workListSql()
{
    return QStringLiteral("SELECT id, work_name FROM work");
}

QString memberCheckSql(const QString& memberId)
{
    // The ID alone: the program's account may not read every column of
    // member (the password hashes).
    return QStringLiteral("SELECT ID FROM member WHERE ID = ") + quoted(memberId);
}

// There is no ORDER BY, so the lines come back in whatever order the server gives.
QString spendLoadSql(int salesId)
{
    return QStringLiteral("SELECT ID, SALES_ID, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, "
                          "REG_MEMBER_ID FROM spend WHERE SALES_ID = ") +
           QString::number(salesId) + QStringLiteral(";");
}

// Needs both ids to match; isStored uses it with the first spend id that a write inserted.
QString spendFindSql(int salesId, int spendId)
{
    return QStringLiteral("SELECT ID FROM spend WHERE ID = ") + QString::number(spendId) +
           QStringLiteral(" AND SALES_ID = ") + QString::number(salesId) + QStringLiteral(";");
}

// ALIVE is 1 while the session is still listed and 0 once it has ended; awaitCutSession polls this
// every 100 ms, up to 50 times.
QString sessionAliveSql(unsigned long sessionId)
{
    return QStringLiteral(
               "SELECT COUNT(*) AS ALIVE FROM information_schema.PROCESSLIST WHERE ID = ") +
           QString::number(sessionId);
}

} // namespace entry
