/*
 * Keeps one table of looks, indexed by Mark, giving each mark the state flags it stands for, its
 * symbol, name, symbol colour and cell tint; every mark function reads it through lookOf. markOf
 * and stateNames walk shownMarks from the end, so the most urgent mark is found or listed first.
 * The remaining functions format amounts, times of day, weekdays, workplace labels, a day's
 * tooltip text and the report title.
 */
#include "overview/DayMarks.h"

#include <QStringList>
#include <iterator>

namespace overview {

namespace {

struct MarkLook
{
    // A mask tested with & against a day's state, so any one of its flags selects the look.
    unsigned states; // the states of a day that it stands for
    const char16_t* symbol;
    const char16_t* name;
    QRgb color; // the symbol's
    QRgb tint;  // the cell's background
};

// Indexed by Mark.
constexpr MarkLook looks[] = {
    {NoState, u"", u"", qRgb(0x00, 0x00, 0x00), qRgb(0xff, 0xff, 0xff)},
    {Closed, u"○", u"마감", qRgb(0x1b, 0x7a, 0x35), qRgb(0xe4, 0xf3, 0xe8)},
    {Missing, u"×", u"누락", qRgb(0xc6, 0x28, 0x28), qRgb(0xfd, 0xe3, 0xe3)},
    {Overlapping, u"※", u"중복", qRgb(0xd0, 0x5a, 0x00), qRgb(0xff, 0xec, 0xd6)},
    {Inconsistent, u"≠", u"불일치", qRgb(0x7b, 0x1f, 0xa2), qRgb(0xf1, 0xe2, 0xf7)},
};
// The table needs a row for None plus one per shown mark, so adding a Mark without a look fails to
// compile; the order of rows is not checked here.
static_assert(std::size(looks) == std::size(shownMarks) + 1, "a look for every mark");

const MarkLook& lookOf(Mark mark)
{
    // Indexes by the enum's value, so the rows of looks must keep the order of Mark.
    return looks[std::size_t(mark)];
}

} // namespace

Mark markOf(unsigned state)
{
    // Walks from Inconsistent down to Closed and returns the first mark whose flags the state has:
    // Closed|Overlapping gives Overlapping.
    for (auto mark = std::rbegin(shownMarks); mark != std::rend(shownMarks); ++mark)
        if (state & lookOf(*mark).states)
            return *mark;
    return Mark::None;
}

QString markSymbol(Mark mark)
{
    return QString::fromUtf16(lookOf(mark).symbol);
}

QString markName(Mark mark)
{
    return QString::fromUtf16(lookOf(mark).name);
}

QColor markColor(Mark mark)
{
    return QColor(lookOf(mark).color);
}

QColor markTint(Mark mark)
{
    return QColor(lookOf(mark).tint);
}

QString stateNames(unsigned state)
{
    QStringList names;
    // Same walk as markOf, but collects every match instead of stopping.
    for (auto mark = std::rbegin(shownMarks); mark != std::rend(shownMarks); ++mark)
        if (state & lookOf(*mark).states)
            names << markName(*mark);
    return names.join(QStringLiteral(", "));
}

QString legendText()
{
    QStringList parts;
    // Runs forward, least urgent first, with three spaces between entries.
    for (Mark mark : shownMarks)
        parts << markSymbol(mark) + QLatin1Char(' ') + markName(mark);
    return parts.join(QStringLiteral("   "));
}

QString amountText(qint64 amount)
{
    // Grouped by hand: the C locale of a test run groups nothing, and the
    // amounts must read the same on screen, on paper and in every locale.
    const bool negative = amount < 0;
    // The negation is done in unsigned arithmetic, so the smallest qint64, whose magnitude does
    // not fit in qint64, still comes out right.
    quint64 rest = negative ? quint64(0) - quint64(amount) : quint64(amount);
    QString digits;
    int count = 0;
    // A do-while so that 0 still gives "0"; a comma goes in before every fourth, seventh, … digit
    // from the right: 1234567 becomes "1,234,567".
    do {
        if (count > 0 && count % 3 == 0)
            digits.prepend(QLatin1Char(','));
        digits.prepend(QLatin1Char(char('0' + rest % 10)));
        rest /= 10;
        ++count;
    } while (rest > 0);
    return negative ? QLatin1Char('-') + digits : digits;
}

QString timeText(int second)
{
    // Hours are not wrapped at 24, so 90000 gives "25:00"; seconds are added only when non-zero,
    // so 32730 gives "09:05:30".
    const QString text = QStringLiteral("%1:%2")
                             .arg(second / 3600, 2, 10, QLatin1Char('0'))
                             .arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
    return second % 60 == 0
               ? text
               : text + QStringLiteral(":%1").arg(second % 60, 2, 10, QLatin1Char('0'));
}

QString weekdayName(QDate day)
{
    // Starts at Monday because dayOfWeek is 1 for Monday; an invalid date (0) gives an empty
    // string.
    static const char16_t* const names[] = {u"월", u"화", u"수", u"목", u"금", u"토", u"일"};
    const int weekday = day.dayOfWeek();
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf16(names[weekday - 1]) : QString();
}

QString workplaceName(const WorkplaceMonth& workplace)
{
    // An empty id is the group of records without a workplace; an unlisted workplace shows a
    // deleted marker instead of its name.
    if (workplace.id.isEmpty())
        return QStringLiteral("(사업장 없음)");
    return workplace.listed ? workplace.name : QStringLiteral("(삭제됨)");
}

QString workplaceLabel(const WorkplaceMonth& workplace)
{
    const QString name = workplaceName(workplace);
    // With no id only the name or placeholder is shown, with no name only the id, otherwise "id
    // name".
    if (workplace.id.isEmpty() || name.isEmpty())
        return workplace.id.isEmpty() ? name : workplace.id;
    return workplace.id + QLatin1Char(' ') + name;
}

QString dayDescription(const WorkplaceMonth& workplace, int dayIndex, QDate day)
{
    QStringList lines;
    lines << QStringLiteral("%1 – %2 (%3)")
                 .arg(workplaceLabel(workplace), day.toString(QStringLiteral("yyyy-MM-dd")),
                      weekdayName(day));
    // An index outside the workplace's days yields just the heading line.
    if (dayIndex < 0 || dayIndex >= workplace.days.size())
        return lines.join(QLatin1Char('\n'));
    const DayClosing& closing = workplace.days[dayIndex];
    if (closing.state != NoState)
        lines << stateNames(closing.state);
    // Missing and Overlapping each add a line of explanation after the state names.
    if (closing.state & Missing)
        lines << QStringLiteral("마감 기록이 없습니다.");
    if (closing.state & Overlapping)
        lines << QStringLiteral("근무 시간이 겹치는 기록이 있습니다 (자정을 넘긴 근무는 "
                                "다음 날의 근무와도 견줍니다).");
    // Records are numbered from 1 in their list order.
    int number = 0;
    for (const ClosingRecord& r : closing.records) {
        ++number;
        lines << QStringLiteral("기록 %1: %2–%3")
                     .arg(number)
                     .arg(timeText(r.beginSecond), timeText(r.endSecond));
        lines << QStringLiteral("  매출 %1 (카드 %2, 현금 %3, 쿠폰 %4)")
                     .arg(amountText(r.sale), amountText(r.card), amountText(r.cash),
                          amountText(r.coupon));
        lines << QStringLiteral("  지출 %1 (내역 합계 %2), 마감 %3")
                     .arg(amountText(r.spend), amountText(r.lineSum), amountText(r.closing));
        // Only what the day's state names is called wrong, so the tooltip
        // never disagrees with the mark.
        if ((closing.state & SalesOff) && r.sale != r.card + r.cash)
            lines << QStringLiteral("  불일치: 매출 ≠ 카드 + 현금 (%1)")
                         .arg(amountText(r.card + r.cash));
        if ((closing.state & ClosingOff) && r.closing != r.sale - r.spend)
            lines << QStringLiteral("  불일치: 마감 ≠ 매출 - 지출 (%1)")
                         .arg(amountText(r.sale - r.spend));
        if ((closing.state & SpendOff) && r.spend != r.lineSum)
            lines << QStringLiteral("  불일치: 지출 ≠ 내역 합계");
    }
    return lines.join(QLatin1Char('\n'));
}

QString reportTitle(QDate month, BusinessKind kind)
{
    return QStringLiteral("%1년 %2월 매출 마감 현황 - %3")
        .arg(month.year())
        .arg(month.month())
        .arg(kindCaption(kind));
}

} // namespace overview
