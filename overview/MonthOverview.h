#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>

// A month of daily closings of the workplaces of one business type: what the
// overview pages show, print and export. Built from the rows of the month's
// statement (OverviewStatements.h); read-only.
namespace overview {

// The six overview pages: all workplaces, the four type codes, and the
// workplaces whose id begins with none of the four codes; in the order of
// base::workplaceKinds, which holds their codes and captions.
enum class BusinessKind
{
    All,
    PcRoom,
    Multiroom,
    CoffeeShop,
    Mart,
    RentPc,
};

inline constexpr std::size_t businessKindCount = std::size_t(BusinessKind::RentPc) + 1;

// The page's caption and the type code its workplace ids begin with (empty
// for All and RentPc).
QString kindCaption(BusinessKind kind);
QString kindCode(BusinessKind kind);
// The kinds that a type code tells, in order.
QList<BusinessKind> typeKinds();

// One sales record as the overview reads it. Amounts are whole won; a NULL
// amount counts 0. Times are seconds since midnight, as other tools may write
// them with their seconds.
struct ClosingRecord
{
    qint64 id = 0;
    int beginSecond = 0;
    int endSecond = 0;
    qint64 sale = 0;    // SALE_AMT: daily sales
    qint64 card = 0;    // CARD_AMT
    qint64 cash = 0;    // CASH_AMT
    qint64 coupon = 0;  // ETC_AMT
    qint64 spend = 0;   // SPEND_AMT: expense total
    qint64 lineSum = 0; // the sum of its lines in spend (0 without lines)
    qint64 closing = 0; // CLOSING_AMT
};

// What a day of a workplace is. A day may be several at once (an overlap and
// a disagreeing record); marks show the most urgent first.
enum DayState : unsigned
{
    NoState = 0,
    Closed = 1u << 0,      // one or more records
    Missing = 1u << 1,     // no record, and the day is past
    Overlapping = 1u << 2, // two records whose shifts overlap, also across midnight
    SalesOff = 1u << 3,    // daily sales differ from card + cash
    ClosingOff = 1u << 4,  // closing amount differs from daily sales - expenses
    SpendOff = 1u << 5,    // expense total differs from the sum of its lines
    Inconsistent = SalesOff | ClosingOff | SpendOff,
};

struct DayClosing
{
    QList<ClosingRecord> records;
    unsigned state = NoState;
};

// The month's sums of a workplace, of a day, or of the whole page.
struct Totals
{
    qint64 sale = 0;
    qint64 card = 0;
    qint64 cash = 0;
    qint64 coupon = 0;
    qint64 spend = 0;
    qint64 closing = 0;
    int records = 0;
    int closedDays = 0;
    int missingDays = 0;
    int overlappingDays = 0;
    int inconsistentDays = 0;
};

struct WorkplaceMonth
{
    // As `work` spells it; for a workplace gone from `work` the least of the
    // spellings its records use. The records without a workplace are one
    // workplace whose id is empty.
    QString id;
    QString name;           // empty for a workplace that is gone from `work`
    bool listed = true;     // false: its records name a workplace not in `work`
    QList<DayClosing> days; // index 0 is the 1st of the month
    Totals totals;
};

struct MonthOverview
{
    QDate month;                      // the 1st of the month shown
    QDate today;                      // days before it count as past
    QString workFilter;               // the workplace id prefix it was read for
    QList<WorkplaceMonth> workplaces; // in id order
    QList<Totals> dayTotals;          // per day of the month, over all workplaces
    Totals total;                     // the whole page

    int dayCount() const { return month.daysInMonth(); }
};

} // namespace overview
