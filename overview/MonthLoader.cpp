#include "overview/MonthLoader.h"

#include "base/Utf8Text.h"
#include "base/WholeNumber.h"
#include "overview/MonthBuilder.h"
#include "overview/OverviewStatements.h"
#include "store/Failure.h"
#include "store/Query.h"

#include <QByteArray>

namespace overview {

namespace {

QByteArrayView raw(const store::Query& query, int column)
{
    std::size_t length;
    const char* value = query.rawValue(column, &length);
    return value ? QByteArrayView(value, qsizetype(length)) : QByteArrayView();
}

// NULL counts 0.
qint64 number(const store::Query& query, int column)
{
    const QByteArrayView value = raw(query, column);
    if (value.isNull())
        return 0;
    const auto n = base::parseInt64(value);
    if (!n)
        throw store::Failure(
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(value)));
    return *n;
}

int column(const store::Query& query, const QString& name)
{
    const int index = query.fieldIndex(name);
    if (index < 0)
        throw store::Failure(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

} // namespace

MonthOverview loadMonth(store::Query& query, BusinessKind kind, const QDate& month,
                        const QString& workFilter, const QDate& today)
{
    query.setSql(monthSql(kind, month, workFilter));
    query.openStreaming();
    const int workKey = column(query, QStringLiteral("WORK_KEY"));
    const int workId = column(query, QStringLiteral("WORK_ID"));
    const int workName = column(query, QStringLiteral("WORK_NAME"));
    const int listed = column(query, QStringLiteral("LISTED"));
    const int day = column(query, QStringLiteral("SALE_DAY"));
    const int id = column(query, QStringLiteral("ID"));
    const int begin = column(query, QStringLiteral("BEGIN_SECOND"));
    const int end = column(query, QStringLiteral("END_SECOND"));
    const int sale = column(query, QStringLiteral("SALE_AMT"));
    const int card = column(query, QStringLiteral("CARD_AMT"));
    const int cash = column(query, QStringLiteral("CASH_AMT"));
    const int coupon = column(query, QStringLiteral("ETC_AMT"));
    const int spend = column(query, QStringLiteral("SPEND_AMT"));
    const int lineSum = column(query, QStringLiteral("LINE_AMT"));
    const int closing = column(query, QStringLiteral("CLOSING_AMT"));

    MonthBuilder builder(month, today);
    MonthRow row;
    // A workplace's rows follow one another, mostly in one spelling: its key,
    // id and name are decoded once per run.
    QByteArray lastId;
    bool first = true;
    for (; !query.eof(); query.next()) {
        const QByteArrayView rawKey = raw(query, workKey);
        if (first || rawKey != QByteArrayView(row.workKey))
            row.workKey = rawKey.toByteArray();
        const QByteArrayView rawId = raw(query, workId);
        if (first || rawId != lastId) {
            first = false;
            lastId = rawId.toByteArray();
            row.workId = base::textFromUtf8(rawId);
            row.workName = base::textFromUtf8(raw(query, workName));
            row.listed = number(query, listed) != 0;
        }
        row.hasRecord = !raw(query, id).isNull();
        row.day = int(number(query, day));
        row.record.id = number(query, id);
        row.record.beginSecond = int(number(query, begin));
        row.record.endSecond = int(number(query, end));
        row.record.sale = number(query, sale);
        row.record.card = number(query, card);
        row.record.cash = number(query, cash);
        row.record.coupon = number(query, coupon);
        row.record.spend = number(query, spend);
        row.record.lineSum = number(query, lineSum);
        row.record.closing = number(query, closing);
        builder.add(row);
    }
    query.close();
    MonthOverview overview = builder.finish();
    overview.workFilter = workFilter;
    return overview;
}

} // namespace overview
