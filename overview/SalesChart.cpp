#include "overview/SalesChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace overview {

void fillSalesChart(QChart* chart, const MonthOverview& overview, const QFont& font)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(font.pointSizeF() * 1.15);
    chart->setTitle(QStringLiteral("일별 매출 (원): 카드 · 현금 · 쿠폰"));
    chart->setTitleFont(titleFont);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Axis labels with thousands separators in every locale of the program.
    chart->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    chart->setLocalizeNumbers(true);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* card = new QBarSet(QStringLiteral("카드"));
    auto* cash = new QBarSet(QStringLiteral("현금"));
    auto* coupon = new QBarSet(QStringLiteral("쿠폰"));
    card->setColor(QColor(0x3f, 0x6f, 0xb5));
    cash->setColor(QColor(0x5a, 0xa4, 0x69));
    coupon->setColor(QColor(0xe0, 0xa2, 0x3a));
    QStringList days;
    qreal highest = 0;
    qreal lowest = 0;
    const int dayCount = overview.month.isValid() ? overview.dayCount() : 0;
    for (int d = 0; d < dayCount; ++d) {
        const Totals day = d < overview.dayTotals.size() ? overview.dayTotals[d] : Totals();
        card->append(qreal(day.card));
        cash->append(qreal(day.cash));
        coupon->append(qreal(day.coupon));
        days << QString::number(d + 1);
        // Stacked: the positive parts pile up, and so do the negative ones.
        qreal up = 0;
        qreal down = 0;
        for (qint64 part : {day.card, day.cash, day.coupon})
            (part > 0 ? up : down) += qreal(part);
        highest = std::max(highest, up);
        lowest = std::min(lowest, down);
    }
    auto* series = new QStackedBarSeries;
    series->append({card, cash, coupon});
    series->setBarWidth(0.7);
    chart->addSeries(series);

    QFont labelFont = font;
    labelFont.setPointSizeF(font.pointSizeF() * 0.85);
    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(days);
    dayAxis->setLabelsFont(labelFont);
    dayAxis->setTitleText(QStringLiteral("일"));
    dayAxis->setTitleFont(labelFont);
    // Two digits fit under a bar; Qt would cut "10" to "..." at the width of
    // a narrow page all the same.
    dayAxis->setTruncateLabels(false);
    chart->addAxis(dayAxis, Qt::AlignBottom);
    series->attachAxis(dayAxis);

    auto* amountAxis = new QValueAxis;
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    amountAxis->setLabelsFont(labelFont);
    chart->addAxis(amountAxis, Qt::AlignLeft);
    series->attachAxis(amountAxis);
    // A month without sales still gets a scale, not an empty range.
    amountAxis->setRange(lowest, std::max(highest, lowest + 1));
    amountAxis->applyNiceNumbers();
}

} // namespace overview
