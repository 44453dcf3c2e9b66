#pragma once

#include "overview/MonthOverview.h"

#include <QColor>
#include <QString>

// How a day of a workplace is shown: one mark, its symbol and colours, and
// the words for it. The calendar, the report and the workbook all take their
// marks from here, so the three never tell a day differently. A mark is
// always a symbol and a colour together, never the colour alone.
namespace overview {

// In rising urgency; a day with several states shows the most urgent one.
enum class Mark
{
    None,
    Closed,
    Missing,
    Overlapping,
    Inconsistent,
};

inline constexpr Mark shownMarks[] = {Mark::Closed, Mark::Missing, Mark::Overlapping,
                                      Mark::Inconsistent};

Mark markOf(unsigned state);
QString markSymbol(Mark mark); // "○", "×", "※", "≠"; empty for None
QString markName(Mark mark);   // "마감", "누락", "중복", "불일치"
QColor markColor(Mark mark);   // the symbol's colour
QColor markTint(Mark mark);    // the cell's background
// Every state of the day by name, the most urgent first ("불일치, 중복").
QString stateNames(unsigned state);
// "○ 마감   × 누락   ※ 중복   ≠ 불일치".
QString legendText();

// Won with thousands separators, whatever the locale ("-1,234,567").
QString amountText(qint64 amount);
// Seconds since midnight as "09:05", or "09:05:30" when the seconds are not
// zero; a shift may end at or past 24:00.
QString timeText(int second);
// "일" .. "토".
QString weekdayName(QDate day);

// "PC01 강남점"; a workplace gone from the list "PC01 (삭제됨)"; the records
// without a workplace "(사업장 없음)".
QString workplaceLabel(const WorkplaceMonth& workplace);
// What the workbook puts beside the id: the name, "(삭제됨)" or "(사업장 없음)".
QString workplaceName(const WorkplaceMonth& workplace);

// The day's records with their figures and whatever of them disagrees.
QString dayDescription(const WorkplaceMonth& workplace, int dayIndex, QDate day);

// "2026년 12월 매출 마감 현황 - 전체". A plain hyphen: the Nanum fonts give the
// en dash the glyph of the soft hyphen, which a PDF reader then copies out.
QString reportTitle(QDate month, BusinessKind kind);

} // namespace overview
