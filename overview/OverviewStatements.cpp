#include "overview/OverviewStatements.h"

#include "store/Convert.h"

#include <QStringList>

namespace overview {

namespace {

// The conditions on a workplace id column, under its own collation as the
// sales search matches it (a type code matches in either case). A record
// without a workplace begins with none of the four codes.
QString workplaceCondition(BusinessKind kind, const QString& workFilter, const QString& column)
{
    QString sql;
    if (kind == BusinessKind::RentPc) {
        QStringList codes;
        for (BusinessKind k : typeKinds())
            codes << column + QStringLiteral(" like ") + store::likePrefix(kindCode(k));
        sql += QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL OR NOT (") +
               codes.join(QStringLiteral(" OR ")) + QStringLiteral("))");
    } else if (kind != BusinessKind::All) {
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" like ") +
               store::likePrefix(kindCode(kind));
    }
    if (!workFilter.isEmpty())
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" like ") +
               store::likePrefix(workFilter);
    return sql;
}

// The id's weights under its column's collation: equal exactly for the ids
// that the server takes as one. The collation pads with spaces but its
// weights keep them, so trailing spaces are trimmed first; NULL weighs as
// the empty id.
QString workKey(const QString& column)
{
    return QStringLiteral("WEIGHT_STRING(RTRIM(COALESCE(") + column + QStringLiteral(", '')))");
}

QString dateRange(const QDate& from, const QDate& to)
{
    return QStringLiteral("sales.SALE_DATE BETWEEN ") + store::quoted(store::compactDate(from)) +
           QStringLiteral(" AND ") + store::quoted(store::compactDate(to));
}

} // namespace

QString monthSql(BusinessKind kind, const QDate& month, const QString& workFilter)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // Ranges on the bare column, so that the server reads the days from the
    // sale-date index. The records read take in the day before the month and
    // the day after it, whose shifts meet the month's across midnight.
    const QString range = dateRange(first, last);
    const QString wideRange = dateRange(first.addDays(-1), last.addDays(1));
    // The sum of a record's expense lines, looked up through spend(SALES_ID)
    // for the month's records only.
    const QString lineSum =
        QStringLiteral("CASE WHEN ") + range +
        QStringLiteral(" THEN (SELECT SUM(spend.SPEND_AMT) FROM spend WHERE spend.SALES_ID = "
                       "sales.ID) END");
    // A record whose workplace is listed goes under the id as `work` has it.
    // Every listed workplace has a row without a record besides, so that one
    // without records that month shows too. The rows of one workplace follow
    // one another in the order of its key.
    return QStringLiteral("SELECT ") + workKey(QStringLiteral("sales.WORK_ID")) +
           QStringLiteral(
               " AS WORK_KEY, COALESCE(work.ID, sales.WORK_ID, '') AS WORK_ID, work.WORK_NAME, "
               "work.ID IS NOT NULL AS LISTED, DATEDIFF(sales.SALE_DATE, ") +
           store::quoted(store::compactDate(first)) +
           QStringLiteral(
               ") + 1 AS SALE_DAY, sales.ID, TIME_TO_SEC(sales.BEGIN_TIME) AS BEGIN_SECOND, "
               "TIME_TO_SEC(sales.END_TIME) AS END_SECOND, sales.SALE_AMT, sales.CARD_AMT, "
               "sales.CASH_AMT, sales.ETC_AMT, sales.SPEND_AMT, ") +
           lineSum +
           QStringLiteral(" AS LINE_AMT, sales.CLOSING_AMT FROM sales LEFT OUTER JOIN work ON "
                          "work.ID = sales.WORK_ID WHERE ") +
           wideRange + workplaceCondition(kind, workFilter, QStringLiteral("sales.WORK_ID")) +
           QStringLiteral(" UNION ALL SELECT ") + workKey(QStringLiteral("work.ID")) +
           QStringLiteral(", work.ID, work.WORK_NAME, 1, NULL, NULL, NULL, NULL, NULL, NULL, "
                          "NULL, NULL, NULL, NULL, NULL FROM work WHERE 1=1") +
           workplaceCondition(kind, workFilter, QStringLiteral("work.ID")) +
           QStringLiteral(" ORDER BY WORK_KEY, SALE_DAY, BEGIN_SECOND, ID;");
}

} // namespace overview
