#pragma once

#include "overview/MonthOverview.h"

#include <QFont>

class QChart;

namespace overview {

// Makes `chart` show the month's daily sales of the page's workplaces as
// bars of card, cash and coupon stacked per day, replacing what it showed.
// The page's chart and the report's are made alike by this one function.
void fillSalesChart(QChart* chart, const MonthOverview& overview, const QFont& font);

} // namespace overview
