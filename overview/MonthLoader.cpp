/*
 * Runs the month's statement on a streaming query, finds every needed column by name once, and
 * feeds one MonthRow per result row into a MonthBuilder. The row is reused across iterations; the
 * key is copied only when its bytes change, and id, name and listed flag are decoded only when the
 * id bytes change, since a workplace's rows come together. After the last row the query is closed,
 * the builder finished, and the filter stored on the overview.
 */
#include "overview/MonthLoader.h"

#include "base/Utf8Text.h"
#include "overview/MonthBuilder.h"
#include "overview/OverviewStatements.h"
#include "store/Query.h"

#include <QByteArray>

namespace overview {

namespace {

QByteArrayView raw(const store::Query& query, int column)
{
    std::size_t length;
    const char* value = query.rawValue(column, &length);
    // A null value gives a null view, which is how a row without a record is told apart below.
    return value ? QByteArrayView(value, qsizetype(length)) : QByteArrayView();
}

} // namespace

MonthOverview loadMonth(store::Query& query, BusinessKind kind, const QDate& month,
                        const QString& workFilter, const QDate& today)
{
    query.setSql(monthSql(kind, month, workFilter));
    query.openStreaming();
    // Indexes are looked up once before the loop, so each row reads its columns by number.
    const int workKey = query.requireField(QStringLiteral("WORK_KEY"));
    const int workId = query.requireField(QStringLiteral("WORK_ID"));
    const int workName = query.requireField(QStringLiteral("WORK_NAME"));
    const int listed = query.requireField(QStringLiteral("LISTED"));
    const int day = query.requireField(QStringLiteral("SALE_DAY"));
    const int id = query.requireField(QStringLiteral("ID"));
    const int begin = query.requireField(QStringLiteral("BEGIN_SECOND"));
    const int end = query.requireField(QStringLiteral("END_SECOND"));
    const int sale = query.requireField(QStringLiteral("SALE_AMT"));
    const int card = query.requireField(QStringLiteral("CARD_AMT"));
    const int cash = query.requireField(QStringLiteral("CASH_AMT"));
    const int coupon = query.requireField(QStringLiteral("ETC_AMT"));
    const int spend = query.requireField(QStringLiteral("SPEND_AMT"));
    const int lineSum = query.requireField(QStringLiteral("LINE_AMT"));
    const int closing = query.requireField(QStringLiteral("CLOSING_AMT"));

    MonthBuilder builder(month, today);
    MonthRow row;
    // A workplace's rows follow one another, mostly in one spelling: its key,
    // id and name are decoded once per run.
    QByteArray lastId;
    bool first = true;
    for (; !query.eof(); query.next()) {
        const QByteArrayView rawKey = raw(query, workKey);
        // first forces a copy on the first row even when the key is empty and would compare equal
        // to the empty workKey.
        if (first || rawKey != QByteArrayView(row.workKey))
            row.workKey = rawKey.toByteArray();
        const QByteArrayView rawId = raw(query, workId);
        // Raw id bytes are compared rather than decoded text; name and listed are reread only with
        // the id, so rows with the same id bytes keep the earlier name and flag.
        if (first || rawId != lastId) {
            first = false;
            lastId = rawId.toByteArray();
            row.workId = base::textFromUtf8(rawId);
            row.workName = base::textFromUtf8(raw(query, workName));
            row.listed = query.wholeNumberAt(listed) != 0;
        }
        // A null ID marks a row that carries only its workplace.
        row.hasRecord = !raw(query, id).isNull();
        row.day = int(query.wholeNumberAt(day));
        // The record fields are filled for every row; the builder ignores them when hasRecord is
        // false.
        row.record.id = query.wholeNumberAt(id);
        row.record.beginSecond = int(query.wholeNumberAt(begin));
        row.record.endSecond = int(query.wholeNumberAt(end));
        row.record.sale = query.wholeNumberAt(sale);
        row.record.card = query.wholeNumberAt(card);
        row.record.cash = query.wholeNumberAt(cash);
        row.record.coupon = query.wholeNumberAt(coupon);
        row.record.spend = query.wholeNumberAt(spend);
        row.record.lineSum = query.wholeNumberAt(lineSum);
        row.record.closing = query.wholeNumberAt(closing);
        builder.add(row);
    }
    query.close();
    MonthOverview overview = builder.finish();
    // Set after finish because the builder knows nothing of the filter.
    overview.workFilter = workFilter;
    return overview;
}

} // namespace overview
