#pragma once

#include "overview/MonthOverview.h"

#include <QDate>
#include <QList>
#include <QString>

// Turns the rows of the month's statement (OverviewStatements.h) into a
// MonthOverview. Knows nothing of the database.
namespace overview {

// One row of the month's statement.
struct MonthRow
{
    QString workId;
    QString workName;
    bool listed = true;
    int day = 0;          // 1 to 31; 0 for a workplace without a record that month
    ClosingRecord record; // when day > 0
};

// The checks a record fails: SalesOff, ClosingOff and SpendOff, or none.
unsigned recordChecks(const ClosingRecord& record);

// The state of a workplace's day from its records. Shifts are half-open,
// [begin, end); one whose end is not after its begin runs past midnight
// (end + 24 h), so two records with the same times always overlap.
unsigned dayState(const QList<ClosingRecord>& records, bool past);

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
};

} // namespace overview
