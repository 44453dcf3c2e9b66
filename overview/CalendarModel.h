#pragma once

#include "overview/MonthOverview.h"

#include <QAbstractTableModel>
#include <array>
#include <vector>

namespace overview {

// The month as a calendar: one row per workplace, then a row of per-day
// counts; column 0 the workplace (also the rows' header), then the days of
// the month, then the workplace's counts of closed, missing, overlapping and
// inconsistent days.
// Cells are read from the overview on demand, so a month of 300 workplaces
// costs no more than the overview itself.
class CalendarModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        StateRole = Qt::UserRole, // a day cell's DayState flags (unsigned)
        DateRole,                 // a day column's date
        WorkIdRole,               // a workplace row's id
        CountRole,                // a count as a number
    };

    // The count columns after the days, in this order.
    enum Count
    {
        ClosedCount,
        MissingCount,
        OverlappingCount,
        InconsistentCount,
        CountColumns,
    };

    explicit CalendarModel(QObject* parent = nullptr);

    void setOverview(const MonthOverview& overview);
    const MonthOverview& overview() const { return m_overview; }

    int dayCount() const;
    int firstDayColumn() const { return 1; }
    int firstCountColumn() const { return 1 + dayCount(); }
    int countRow() const { return int(m_overview.workplaces.size()); }
    // The day of a column, or an invalid date for the other columns.
    QDate dayOfColumn(int column) const;
    bool isDayCell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString countCaption(int count);

private:
    QVariant dayData(const WorkplaceMonth& workplace, int dayIndex, int role) const;
    QVariant countRowData(int column, int role) const;

    MonthOverview m_overview;
    // Per workplace, and per day for the count row: closed, missing,
    // overlapping and inconsistent days as the marks tell them.
    std::vector<std::array<int, CountColumns>> m_workCounts;
    std::vector<std::array<int, CountColumns>> m_dayCounts;
    std::array<int, CountColumns> m_allCounts{};
};

// The counts of one day's states into the four count columns.
void addStateCounts(std::array<int, CalendarModel::CountColumns>& counts, unsigned state);

} // namespace overview
