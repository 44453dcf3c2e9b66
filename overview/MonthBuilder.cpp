#include "overview/MonthBuilder.h"

#include "base/Failure.h"

#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <utility>

namespace overview {

namespace {

constexpr int minutesPerDay = 24 * 60;

void addRecord(Totals& totals, const ClosingRecord& record)
{
    totals.sale += record.sale;
    totals.card += record.card;
    totals.cash += record.cash;
    totals.coupon += record.coupon;
    totals.spend += record.spend;
    totals.closing += record.closing;
    ++totals.records;
}

void addDay(Totals& totals, unsigned state)
{
    totals.closedDays += (state & Closed) ? 1 : 0;
    totals.missingDays += (state & Missing) ? 1 : 0;
    totals.overlappingDays += (state & Overlapping) ? 1 : 0;
    totals.inconsistentDays += (state & Inconsistent) ? 1 : 0;
}

} // namespace

unsigned recordChecks(const ClosingRecord& record)
{
    unsigned checks = NoState;
    if (record.sale != record.card + record.cash)
        checks |= SalesOff;
    if (record.closing != record.sale - record.spend)
        checks |= ClosingOff;
    if (record.spend != record.lineSum)
        checks |= SpendOff;
    return checks;
}

unsigned dayState(const QList<ClosingRecord>& records, bool past)
{
    if (records.isEmpty())
        return past ? Missing : NoState;
    unsigned state = Closed;
    QVarLengthArray<std::pair<int, int>, 8> shifts;
    for (const ClosingRecord& r : records) {
        state |= recordChecks(r);
        const int end = r.endMinute > r.beginMinute ? r.endMinute : r.endMinute + minutesPerDay;
        shifts.append({r.beginMinute, end});
    }
    // In begin order, a shift overlaps an earlier one exactly when it begins
    // before the latest end so far.
    std::sort(shifts.begin(), shifts.end());
    int reach = INT_MIN;
    for (const auto& [begin, end] : shifts) {
        if (begin < reach) {
            state |= Overlapping;
            break;
        }
        reach = std::max(reach, end);
    }
    return state;
}

MonthBuilder::MonthBuilder(const QDate& month, const QDate& today)
{
    m_overview.month = QDate(month.year(), month.month(), 1);
    m_overview.today = today;
    m_overview.dayTotals.resize(m_overview.dayCount());
}

void MonthBuilder::add(const MonthRow& row)
{
    if (!m_inWorkplace || m_overview.workplaces.constLast().id != row.workId) {
        closeWorkplace();
        WorkplaceMonth workplace;
        workplace.id = row.workId;
        workplace.name = row.workName;
        workplace.listed = row.listed;
        workplace.days.resize(m_overview.dayCount());
        m_overview.workplaces.append(std::move(workplace));
        m_inWorkplace = true;
    }
    if (row.day == 0)
        return;
    if (row.day < 1 || row.day > m_overview.dayCount())
        throw base::Failure(QStringLiteral("Day %1 is not a day of %2")
                                .arg(row.day)
                                .arg(m_overview.month.toString(QStringLiteral("yyyy-MM"))));
    m_overview.workplaces.last().days[row.day - 1].records.append(row.record);
}

void MonthBuilder::closeWorkplace()
{
    if (!m_inWorkplace)
        return;
    m_inWorkplace = false;
    WorkplaceMonth& workplace = m_overview.workplaces.last();
    for (int d = 0; d < workplace.days.size(); ++d) {
        DayClosing& day = workplace.days[d];
        day.state = dayState(day.records, m_overview.month.addDays(d) < m_overview.today);
        for (Totals* totals : {&workplace.totals, &m_overview.dayTotals[d], &m_overview.total}) {
            for (const ClosingRecord& record : day.records)
                addRecord(*totals, record);
            addDay(*totals, day.state);
        }
    }
}

MonthOverview MonthBuilder::finish()
{
    closeWorkplace();
    return std::move(m_overview);
}

} // namespace overview
