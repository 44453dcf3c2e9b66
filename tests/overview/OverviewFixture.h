#pragma once

// Months of daily closings made in memory for the page, report and export
// tests: every kind of day, a workplace gone from the list, short and long
// months.

#include "overview/MonthOverview.h"

namespace ovfixture {

using namespace overview;

inline ClosingRecord record(int begin, int end, qint64 card, qint64 cash, qint64 coupon = 0,
                            qint64 spend = 0)
{
    ClosingRecord r;
    r.beginSecond = begin;
    r.endSecond = end;
    r.card = card;
    r.cash = cash;
    r.coupon = coupon;
    r.sale = card + cash;
    r.spend = spend;
    r.lineSum = spend;
    r.closing = r.sale - spend;
    return r;
}

inline void addTo(Totals& t, const ClosingRecord& r)
{
    t.sale += r.sale;
    t.card += r.card;
    t.cash += r.cash;
    t.coupon += r.coupon;
    t.spend += r.spend;
    t.closing += r.closing;
    ++t.records;
}

inline void countDay(Totals& t, unsigned state)
{
    t.closedDays += (state & Closed) ? 1 : 0;
    t.missingDays += (state & Missing) ? 1 : 0;
    t.overlappingDays += (state & Overlapping) ? 1 : 0;
    t.inconsistentDays += (state & Inconsistent) ? 1 : 0;
}

// A workplace whose days are closed by one plain record each up to
// `today`, missing where `missing` says, and empty from today on.
inline WorkplaceMonth workplace(const QString& id, const QString& name, QDate month, QDate today,
                                qint64 base)
{
    WorkplaceMonth w;
    w.id = id;
    w.name = name;
    w.listed = !name.isEmpty();
    for (int d = 0; d < month.daysInMonth(); ++d) {
        DayClosing day;
        if (month.addDays(d) < today) {
            day.records << record(9 * 3600, 18 * 3600, base + d * 1000, base / 2, d % 3 * 1000,
                                  5000);
            day.state = Closed;
        }
        w.days << day;
    }
    return w;
}

// Sums the records and counts the states into the workplaces', the days'
// and the page's totals.
inline void finish(MonthOverview& o)
{
    o.dayTotals = QList<Totals>(o.dayCount());
    o.total = Totals();
    for (WorkplaceMonth& w : o.workplaces) {
        w.totals = Totals();
        for (qsizetype d = 0; d < w.days.size(); ++d) {
            for (const ClosingRecord& r : w.days[d].records) {
                addTo(w.totals, r);
                addTo(o.dayTotals[d], r);
                addTo(o.total, r);
            }
            countDay(w.totals, w.days[d].state);
            countDay(o.dayTotals[d], w.days[d].state);
            countDay(o.total, w.days[d].state);
        }
    }
}

// February 2026 (28 days), seen on the 20th:
//   MA01 마트 본점: every past day closed.
//   PC01 강남 PC방: the 1st closed, the 2nd missing, the 3rd two overlapping
//     shifts, the 4th sales off, the 5th closing off and overlapping, the 6th
//     expenses off their lines; the 20th (today) open, the 28th to come.
//   PC99, gone from the list: the 10th closed, the other past days missing.
inline MonthOverview february()
{
    MonthOverview o;
    o.month = QDate(2026, 2, 1);
    o.today = QDate(2026, 2, 20);
    o.workplaces << workplace(QStringLiteral("MA01"), QStringLiteral("마트 본점"), o.month, o.today,
                              100000);

    WorkplaceMonth pc =
        workplace(QStringLiteral("PC01"), QStringLiteral("강남 PC방"), o.month, o.today, 200000);
    pc.days[0].records = {record(9 * 3600, 18 * 3600, 200000, 150000, 5000, 12000)};
    pc.days[1] = DayClosing{{}, Missing};
    pc.days[2].records = {record(9 * 3600, 18 * 3600, 100000, 50000),
                          record(17 * 3600, 23 * 3600 + 30 * 60, 80000, 20000)};
    pc.days[2].state = Closed | Overlapping;
    ClosingRecord salesOff = record(9 * 3600, 18 * 3600, 200000, 140000);
    salesOff.sale = 350000;
    salesOff.closing = 350000;
    pc.days[3] = DayClosing{{salesOff}, Closed | SalesOff};
    ClosingRecord closingOff = record(8 * 3600, 20 * 3600, 90000, 10000, 0, 4000);
    closingOff.closing = 99000;
    pc.days[4] = DayClosing{{closingOff, record(19 * 3600, 24 * 3600, 1000, 0)},
                            Closed | Overlapping | ClosingOff};
    ClosingRecord spendOff = record(9 * 3600, 18 * 3600, 50000, 50000, 0, 7000);
    spendOff.lineSum = 6000;
    pc.days[5] = DayClosing{{spendOff}, Closed | SpendOff};
    o.workplaces << pc;

    WorkplaceMonth gone = workplace(QStringLiteral("PC99"), QString(), o.month, o.today, 0);
    for (int d = 0; d < 19; ++d)
        gone.days[d] = DayClosing{{}, Missing};
    gone.days[9] = DayClosing{{record(10 * 3600, 22 * 3600, 30000, 20000)}, Closed};
    o.workplaces << gone;
    finish(o);
    return o;
}

// February with the records that name no workplace in front (their id is
// empty): on the 10th one shift of thirty seconds and one from 11:00.
inline MonthOverview februaryWithoutWorkplace()
{
    MonthOverview o = february();
    WorkplaceMonth none = workplace(QString(), QString(), o.month, o.today, 0);
    for (DayClosing& day : none.days)
        day = DayClosing{{}, day.records.isEmpty() ? NoState : Missing};
    none.days[9] = DayClosing{
        {record(10 * 3600, 10 * 3600 + 30, 700, 0), record(11 * 3600, 12 * 3600 + 5, 300, 0)},
        Closed};
    o.workplaces.prepend(none);
    finish(o);
    return o;
}

// A whole past month of `count` workplaces, every day closed: the page at
// its largest.
inline MonthOverview fullMonth(int year, int month, int count)
{
    MonthOverview o;
    o.month = QDate(year, month, 1);
    o.today = o.month.addMonths(1);
    for (int i = 0; i < count; ++i)
        o.workplaces << workplace(QStringLiteral("PC%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("지점 %1").arg(i + 1), o.month, o.today,
                                  100000 + i * 1000);
    finish(o);
    return o;
}

} // namespace ovfixture
