/*
 * Presents a MonthOverview as a Qt table model. setOverview resets the model, copies the overview
 * and works out per-workplace, per-day and whole-month counts of closed, missing, overlapping and
 * inconsistent days, so data only reads stored values. data sends each cell to one of four places:
 * the last row goes to countRowData, column 0 gives the workplace label, the trailing count
 * columns read m_workCounts, and every other column is a day handled by dayData. Marks, colours
 * and words come from DayMarks, and headerData reuses data so the row headers show the workplace
 * labels.
 */
#include "overview/CalendarModel.h"

#include "overview/DayMarks.h"

#include <QBrush>
#include <QFont>

namespace overview {

namespace {

// weekendTint backs unmarked weekend day cells, countRowTint every cell of the count row;
// sundayColor and saturdayColor colour the day headers.
const QColor weekendTint(0xf2, 0xf3, 0xf7);
const QColor countRowTint(0xe9, 0xec, 0xf1);
const QColor sundayColor(0xc6, 0x28, 0x28);
const QColor saturdayColor(0x1f, 0x5f, 0xbf);

// Qt numbers Monday 1 through Sunday 7, so 6 and 7 are Saturday and Sunday; an invalid date gives
// 0 and counts as a weekday.
bool isWeekend(QDate day)
{
    return day.dayOfWeek() >= 6;
}

} // namespace

// Each flag is tested on its own, so one day can add to several columns: Closed|Overlapping adds 1
// to both ClosedCount and OverlappingCount, and a row's counts may sum to more than its days.
void addStateCounts(std::array<int, CalendarModel::CountColumns>& counts, unsigned state)
{
    if (state & Closed)
        ++counts[CalendarModel::ClosedCount];
    if (state & Missing)
        ++counts[CalendarModel::MissingCount];
    if (state & Overlapping)
        ++counts[CalendarModel::OverlappingCount];
    if (state & Inconsistent)
        ++counts[CalendarModel::InconsistentCount];
}

CalendarModel::CalendarModel(QObject* parent) : QAbstractTableModel(parent) {}

void CalendarModel::setOverview(const MonthOverview& overview)
{
    // The reset must bracket the swap of m_overview and the counts, because rowCount and
    // columnCount change with them.
    beginResetModel();
    m_overview = overview;
    const int days = dayCount();
    // assign with {} zeroes every array: one per workplace, one per day of the month.
    m_workCounts.assign(std::size_t(m_overview.workplaces.size()), {});
    m_dayCounts.assign(std::size_t(days), {});
    m_allCounts = {};
    for (qsizetype w = 0; w < m_overview.workplaces.size(); ++w) {
        const WorkplaceMonth& workplace = m_overview.workplaces[w];
        // Only days present both in the workplace's list and in the month are counted; a 30-entry
        // list in a 31-day month counts 30.
        const int known = int(std::min<qsizetype>(workplace.days.size(), days));
        for (int d = 0; d < known; ++d) {
            const unsigned state = workplace.days[d].state;
            addStateCounts(m_workCounts[std::size_t(w)], state);
            addStateCounts(m_dayCounts[std::size_t(d)], state);
            addStateCounts(m_allCounts, state);
        }
    }
    endResetModel();
}

int CalendarModel::dayCount() const
{
    // An invalid month gives no day columns, so the table is column 0 plus the four count columns,
    // and dayOfColumn never yields a date.
    return m_overview.month.isValid() ? m_overview.dayCount() : 0;
}

QDate CalendarModel::dayOfColumn(int column) const
{
    if (column < firstDayColumn() || column >= firstCountColumn())
        return {};
    // Column 1 is the overview's month date itself, which MonthBuilder sets to the first of the
    // month; column 3 is two days later, the 3rd.
    return m_overview.month.addDays(column - firstDayColumn());
}

bool CalendarModel::isDayCell(const QModelIndex& index) const
{
    // True only for a workplace row in a day column of this model; column 0, the count columns and
    // the count row are excluded.
    return index.isValid() && index.model() == this && index.row() < countRow() &&
           dayOfColumn(index.column()).isValid();
}

int CalendarModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children; the extra row is the count row.
    return parent.isValid() ? 0 : countRow() + 1;
}

int CalendarModel::columnCount(const QModelIndex& parent) const
{
    // For a 30-day month: 1 + 30 + 4 = 35 columns.
    return parent.isValid() ? 0 : firstCountColumn() + CountColumns;
}

QVariant CalendarModel::data(const QModelIndex& index, int role) const
{
    // This bounds check also keeps the workplaces[row] lookup below inside the list.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    if (row == countRow())
        return countRowData(column, role);
    const WorkplaceMonth& workplace = m_overview.workplaces[row];
    // WorkIdRole answers in every column of a workplace row, not only column 0.
    if (role == WorkIdRole)
        return workplace.id;
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return workplaceLabel(workplace);
        case Qt::ForegroundRole:
            return workplace.listed ? QVariant() : QBrush(Qt::darkGray);
        default:
            return {};
        }
    }
    if (column >= firstCountColumn()) {
        // column - firstCountColumn() selects the Count: in a 30-day month column 31 is
        // ClosedCount and column 34 InconsistentCount.
        const int count = m_workCounts[std::size_t(row)][std::size_t(column - firstCountColumn())];
        switch (role) {
        case Qt::DisplayRole:
            // Zero shows as blank text to keep the table sparse; CountRole still gives 0.
            return count > 0 ? QString::number(count) : QString();
        case CountRole:
            return count;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return QStringLiteral("%1: %2 %3일")
                .arg(workplaceLabel(workplace), countCaption(column - firstCountColumn()))
                .arg(count);
        default:
            return {};
        }
    }
    // Column 1 becomes dayIndex 0.
    return dayData(workplace, column - firstDayColumn(), role);
}

QVariant CalendarModel::dayData(const WorkplaceMonth& workplace, int dayIndex, int role) const
{
    const QDate day = m_overview.month.addDays(dayIndex);
    // Entries past the end of the workplace's days read as NoState.
    const unsigned state =
        dayIndex < workplace.days.size() ? workplace.days[dayIndex].state : unsigned(NoState);
    const Mark mark = markOf(state);
    switch (role) {
    case Qt::DisplayRole:
        return markSymbol(mark);
    case StateRole:
        return state;
    case DateRole:
        return day;
    case Qt::ForegroundRole:
        return mark == Mark::None ? QVariant() : QBrush(markColor(mark));
    case Qt::BackgroundRole:
        // A mark's tint wins over the weekend tint; only unmarked weekend days get weekendTint.
        if (mark != Mark::None)
            return QBrush(markTint(mark));
        return isWeekend(day) ? QVariant(QBrush(weekendTint)) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        // A day that has not come yet has nothing to tell.
        if (state == NoState &&
            (dayIndex >= workplace.days.size() || workplace.days[dayIndex].records.isEmpty()))
            return {};
        // Every other day, Missing included, gets the full description with its records.
        return dayDescription(workplace, dayIndex, day);
    case Qt::AccessibleTextRole:
        // Names every state, not only the shown mark, so a day that is both inconsistent and
        // overlapping is read out with both.
        return mark == Mark::None ? QString() : stateNames(state);
    default:
        return {};
    }
}

QVariant CalendarModel::countRowData(int column, int role) const
{
    // The tint applies to every column of the count row, column 0 included.
    if (role == Qt::BackgroundRole)
        return QBrush(countRowTint);
    if (column == 0) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("일별 마감 수");
        if (role == Qt::ToolTipRole)
            return QStringLiteral("그날 마감한 사업장 수");
        return {};
    }
    const bool countColumn = column >= firstCountColumn();
    const std::array<int, CountColumns>& counts =
        countColumn ? m_allCounts : m_dayCounts[std::size_t(column - firstDayColumn())];
    const int shown =
        countColumn ? counts[std::size_t(column - firstCountColumn())] : counts[ClosedCount];
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(shown);
    case CountRole:
        return shown;
    case DateRole:
        return countColumn ? QVariant() : QVariant(dayOfColumn(column));
    case Qt::TextAlignmentRole:
        return int((countColumn ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        QStringList parts;
        for (int c = 0; c < CountColumns; ++c)
            parts << QStringLiteral("%1 %2").arg(countCaption(c)).arg(counts[std::size_t(c)]);
        const QString what = countColumn ? QStringLiteral("이달 전체")
                                         : dayOfColumn(column).toString(QStringLiteral("M월 d일"));
        return what + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

QVariant CalendarModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The rows' headings are their workplaces, so that a view may keep them
    // in sight in its row header while the days scroll by.
    if (orientation == Qt::Vertical) {
        // BackgroundRole is left out so the count row's header does not take countRowTint.
        if (section < 0 || section >= rowCount() || role == Qt::BackgroundRole)
            return {};
        // Column 0 supplies the workplace label, tooltip and grey for unlisted workplaces, or the
        // count row's caption.
        return data(index(section, 0), role);
    }
    if (section < 0 || section >= columnCount())
        return {};
    const QDate day = dayOfColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        if (section == 0)
            return QStringLiteral("사업장");
        // A day header takes two lines: the day number over the weekday name.
        if (day.isValid())
            return QStringLiteral("%1\n%2").arg(day.day()).arg(weekdayName(day));
        // Any remaining section is a count column.
        return countCaption(section - firstCountColumn());
    case Qt::ForegroundRole:
        // Sundays (7) and Saturdays (6) get their own header colours; other columns keep the
        // default.
        if (day.isValid() && day.dayOfWeek() == 7)
            return QBrush(sundayColor);
        if (day.isValid() && day.dayOfWeek() == 6)
            return QBrush(saturdayColor);
        return {};
    case Qt::ToolTipRole:
        if (day.isValid())
            return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" (") +
                   weekdayName(day) + QLatin1Char(')');
        if (section >= firstCountColumn())
            return countCaption(section - firstCountColumn()) + QStringLiteral("한 날의 수");
        return {};
    default:
        return {};
    }
}

QString CalendarModel::countCaption(int count)
{
    // Count columns take the name of the matching mark, so headers and tooltips use the same words
    // as the cells; any other value gives an empty string.
    switch (count) {
    case ClosedCount:
        return markName(Mark::Closed);
    case MissingCount:
        return markName(Mark::Missing);
    case OverlappingCount:
        return markName(Mark::Overlapping);
    case InconsistentCount:
        return markName(Mark::Inconsistent);
    default:
        return {};
    }
}

} // namespace overview
