#pragma once

#include "overview/MonthOverview.h"

#include <QDate>
#include <QString>

namespace store {
class Query;
}

namespace overview {

// Runs the month's statement (OverviewStatements.h) on the caller's query and
// connection and builds the overview as the rows arrive. `month` is any day of
// the month; days before `today` without a record are missing. Failures raise
// store::Failure.
MonthOverview loadMonth(store::Query& query, BusinessKind kind, const QDate& month,
                        const QString& workFilter, const QDate& today);

} // namespace overview
