#pragma once

#include "overview/MonthOverview.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Turns the rows of the month's statement (OverviewStatements.h) into a
// MonthOverview. Knows nothing of the database.
namespace overview {

// One row of the month's statement.
struct MonthRow
{
    // The rows of one workplace share their key, whatever the spelling of
    // their id; the empty key is the records without a workplace.
    QByteArray workKey;
    QString workId;
    QString workName;
    bool listed = true;
    bool hasRecord = false; // false: a workplace of `work` without a record that month
    // 1 to the month's last day; 0 the day before the month and one past the
    // last the day after it, whose records only meet the month's shifts
    // across midnight.
    int day = 0;
    ClosingRecord record; // when hasRecord
};

// The checks a record fails: SalesOff, ClosingOff and SpendOff, or none.
unsigned recordChecks(const ClosingRecord& record);

// The state of a workplace's day from its records. Shifts are half-open,
// [begin, end); one whose end is not after its begin runs past midnight
// (end + 24 h), so two records with the same times always overlap.
unsigned dayState(const QList<ClosingRecord>& records, bool past);

// Whether a shift of `day` that runs past midnight overlaps a shift of
// `next`, the following day of the same workplace: one that begins before
// the spill ends.
bool overlapsNextDay(const QList<ClosingRecord>& day, const QList<ClosingRecord>& next);

// Takes the rows in the statement's order as they arrive: the rows of a
// workplace follow one another, those of a day too.
class MonthBuilder
{
public:
    // `month` is any day of the month; days before `today` are past.
    MonthBuilder(const QDate& month, const QDate& today);

    void add(const MonthRow& row);
    MonthOverview finish();

private:
    void closeWorkplace();

    MonthOverview m_overview;
    bool m_inWorkplace = false;
    QByteArray m_key;
    WorkplaceMonth m_workplace;
    // The records of the days before and after the month.
    QList<ClosingRecord> m_before;
    QList<ClosingRecord> m_after;
    // Listed, or with a record of the month: a workplace gone from `work`
    // whose records all lie outside the month is not shown.
    bool m_shown = false;
};

} // namespace overview
