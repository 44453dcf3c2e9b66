#pragma once

#include "overview/MonthOverview.h"

#include <vector>

namespace xls {
struct Sheet;
}

namespace overview {

// The month as an Excel 97-2003 workbook of two sheets: "달력" (the
// calendar, each day's mark as text, the legend below) and "합계" (the
// totals, amounts as numbers a spreadsheet can sum).
namespace OverviewExport {

std::vector<xls::Sheet> sheets(const MonthOverview& overview, BusinessKind kind);

// Writes the two sheets into the workbook at `path`: a new one, or added
// after the sheets of an existing one, their names numbered on ("달력2")
// when taken. Raises base::Failure with the reason when it cannot.
void write(const QString& path, const MonthOverview& overview, BusinessKind kind);

} // namespace OverviewExport

} // namespace overview
