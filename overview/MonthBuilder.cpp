/*
 * Builds a MonthOverview from statement rows that arrive grouped by workplace. add starts a new
 * WorkplaceMonth whenever the key changes, and files each record under its day of the month or in
 * m_before and m_after for the days just outside it. closeWorkplace, run on the next workplace and
 * from finish, works out each day's state, marks overlaps across midnight and adds the workplace
 * into the workplace, day and month totals. finish is needed once after the last row and moves the
 * overview out.
 */
#include "overview/MonthBuilder.h"

#include "base/Failure.h"

#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <utility>

namespace overview {

namespace {

constexpr int secondsPerDay = 24 * 60 * 60;

// Where a shift ends, counted from the midnight it begins after.
int shiftEnd(const ClosingRecord& r)
{
    // A shift from 22:00 (79200) to 02:00 (7200) ends at 93600; equal begin and end make a full 24
    // hours.
    return r.endSecond > r.beginSecond ? r.endSecond : r.endSecond + secondsPerDay;
}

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
    // Each flag counts on its own, as in the calendar's counts.
    totals.closedDays += (state & Closed) ? 1 : 0;
    totals.missingDays += (state & Missing) ? 1 : 0;
    totals.overlappingDays += (state & Overlapping) ? 1 : 0;
    totals.inconsistentDays += (state & Inconsistent) ? 1 : 0;
}

} // namespace

unsigned recordChecks(const ClosingRecord& record)
{
    // The three checks are independent: sale 100 with card 60 and cash 30 sets SalesOff alone if
    // the other figures agree.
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
    // Any record makes the day Closed, along with whatever checks its records fail.
    unsigned state = Closed;
    QVarLengthArray<std::pair<int, int>, 8> shifts;
    for (const ClosingRecord& r : records) {
        state |= recordChecks(r);
        shifts.append({r.beginSecond, shiftEnd(r)});
    }
    // In begin order, a shift overlaps an earlier one exactly when it begins
    // before the latest end so far.
    std::sort(shifts.begin(), shifts.end());
    // Starting at INT_MIN keeps the first shift from overlapping; half-open ends mean 09:00–12:00
    // then 12:00–18:00 do not overlap, since 43200 is not below 43200.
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

bool overlapsNextDay(const QList<ClosingRecord>& day, const QList<ClosingRecord>& next)
{
    if (day.isEmpty() || next.isEmpty())
        return false;
    int spill = INT_MIN;
    for (const ClosingRecord& r : day)
        spill = std::max(spill, shiftEnd(r) - secondsPerDay);
    if (spill <= 0)
        return false;
    for (const ClosingRecord& r : next)
        if (r.beginSecond < spill)
            return true;
    return false;
}

MonthBuilder::MonthBuilder(const QDate& month, const QDate& today)
{
    // The month is kept as its first day, and dayTotals gets one entry per day.
    m_overview.month = QDate(month.year(), month.month(), 1);
    m_overview.today = today;
    m_overview.dayTotals.resize(m_overview.dayCount());
}

void MonthBuilder::add(const MonthRow& row)
{
    // The first row, or a row with a new key, closes the previous workplace and starts a fresh one
    // with empty outside-day records.
    if (!m_inWorkplace || m_key != row.workKey) {
        closeWorkplace();
        m_key = row.workKey;
        m_workplace = WorkplaceMonth();
        m_workplace.id = row.workId;
        m_workplace.name = row.workName;
        m_workplace.listed = row.listed;
        m_workplace.days.resize(m_overview.dayCount());
        m_before.clear();
        m_after.clear();
        m_shown = false;
        m_inWorkplace = true;
    } else if (row.listed && !m_workplace.listed) {
        m_workplace.id = row.workId;
        m_workplace.name = row.workName;
        m_workplace.listed = true;
    } else if (!m_workplace.listed && row.workId < m_workplace.id) {
        // One spelling of a gone workplace whatever order its records come in.
        m_workplace.id = row.workId;
    }
    m_shown = m_shown || row.listed;
    // Rows without a record only make the workplace known.
    if (!row.hasRecord)
        return;
    const int days = m_overview.dayCount();
    // Day 0 and days + 1 are the days just outside the month; anything else out of range fails.
    if (row.day < 0 || row.day > days + 1)
        throw base::Failure(QStringLiteral("Day %1 is not a day of %2")
                                .arg(row.day)
                                .arg(m_overview.month.toString(QStringLiteral("yyyy-MM"))));
    if (row.day == 0) {
        m_before.append(row.record);
    } else if (row.day == days + 1) {
        m_after.append(row.record);
    } else {
        m_workplace.days[row.day - 1].records.append(row.record);
        m_shown = true;
    }
}

void MonthBuilder::closeWorkplace()
{
    if (!m_inWorkplace)
        return;
    m_inWorkplace = false;
    // A workplace that was never shown is dropped whole, adding nothing to any totals.
    if (!m_shown)
        return;
    WorkplaceMonth& workplace = m_workplace;
    // The empty key keeps an empty id, which the labels show as the records without a workplace.
    if (m_key.isEmpty())
        workplace.id.clear();
    const int days = int(workplace.days.size());
    for (int d = 0; d < days; ++d)
        workplace.days[d].state =
            dayState(workplace.days[d].records, m_overview.month.addDays(d) < m_overview.today);
    // A shift past midnight marks its own day and the next one it runs into;
    // the days just outside the month only mark the month's.
    for (int d = 0; d <= days; ++d) {
        // Pair d joins day d with day d + 1 (1-based): d 0 pairs the day before the month with day
        // 1, d == days pairs the last day with the day after; only days inside the month take the
        // flag.
        const QList<ClosingRecord>& day = d == 0 ? m_before : workplace.days[d - 1].records;
        const QList<ClosingRecord>& next = d == days ? m_after : workplace.days[d].records;
        if (!overlapsNextDay(day, next))
            continue;
        if (d > 0)
            workplace.days[d - 1].state |= Overlapping;
        if (d < days)
            workplace.days[d].state |= Overlapping;
    }
    for (int d = 0; d < days; ++d) {
        const DayClosing& day = workplace.days[d];
        // The same records and state go into the workplace's totals, that day's totals and the
        // month's.
        for (Totals* totals : {&workplace.totals, &m_overview.dayTotals[d], &m_overview.total}) {
            for (const ClosingRecord& record : day.records)
                addRecord(*totals, record);
            addDay(*totals, day.state);
        }
    }
    // Moving leaves m_workplace to be rebuilt by the next add.
    m_overview.workplaces.append(std::move(m_workplace));
}

MonthOverview MonthBuilder::finish()
{
    closeWorkplace();
    // Moves m_overview out, so the builder holds nothing useful afterwards.
    return std::move(m_overview);
}

} // namespace overview
