#pragma once

#include "overview/MonthOverview.h"

#include <QDate>
#include <QString>

// The statement of the business overview, composed as text. Pure functions:
// they read nothing but their arguments.
namespace overview {

// The month of `month` for the workplaces of `kind` whose id begins with
// `workFilter` (empty: every one). One row per sales record of the month and
// of the days just before and after it, in workplace, day, begin time and
// record id order, with the sum of its expense lines; and one row without a
// record (SALE_DAY and the record's columns NULL) per workplace of `work`
// that has no record that month.
// Columns: WORK_KEY (the id's weights under its collation: equal for the ids
// the server takes as one, trailing spaces and case aside; empty for a record
// without a workplace), WORK_ID (the id as `work` holds it; as the record
// names it when the workplace is gone), WORK_NAME, LISTED (1: in `work`),
// SALE_DAY (1 to the month's last day; 0 the day before the month, one past
// the last the day after it), ID, BEGIN_SECOND, END_SECOND (seconds since
// midnight), SALE_AMT, CARD_AMT, CASH_AMT, ETC_AMT, SPEND_AMT, LINE_AMT (the
// sum of its lines in `spend`, NULL without lines; the month's records only),
// CLOSING_AMT.
QString monthSql(BusinessKind kind, const QDate& month, const QString& workFilter);

} // namespace overview
