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
        for (BusinessKind k : {BusinessKind::PcRoom, BusinessKind::Multiroom,
                               BusinessKind::CoffeeShop, BusinessKind::Mart})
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

} // namespace

QString monthSql(BusinessKind kind, const QDate& month, const QString& workFilter)
{
    const QDate first(month.year(), month.month(), 1);
    // A range on the bare column, so that the server reads the month from the
    // sale-date index.
    const QString range = QStringLiteral("sales.SALE_DATE BETWEEN ") +
                          store::quoted(store::compactDate(first)) + QStringLiteral(" AND ") +
                          store::quoted(store::compactDate(first.addMonths(1).addDays(-1)));
    // The expense lines are summed for the month's records only: the server
    // finds them through spend(SALES_ID) from the records of the range.
    const QString lineSums =
        QStringLiteral("(SELECT spend.SALES_ID, SUM(spend.SPEND_AMT) AS LINE_AMT FROM sales, spend "
                       "WHERE spend.SALES_ID = sales.ID AND ") +
        range + QStringLiteral(" GROUP BY spend.SALES_ID)");
    // A record whose workplace is listed goes under the id as `work` has it,
    // so that ids typed in another case fall into one row. Ids equal under
    // their collation sort together; the binary order keeps each spelling of a
    // gone workplace in one run of rows.
    return QStringLiteral(
               "SELECT COALESCE(work.ID, sales.WORK_ID, '') AS WORK_ID, work.WORK_NAME, "
               "work.ID IS NOT NULL AS LISTED, DAY(sales.SALE_DATE) AS SALE_DAY, sales.ID, "
               "TIME_TO_SEC(sales.BEGIN_TIME) DIV 60 AS BEGIN_MINUTE, "
               "TIME_TO_SEC(sales.END_TIME) DIV 60 AS END_MINUTE, sales.SALE_AMT, "
               "sales.CARD_AMT, sales.CASH_AMT, sales.ETC_AMT, sales.SPEND_AMT, spent.LINE_AMT, "
               "sales.CLOSING_AMT FROM sales LEFT OUTER JOIN ") +
           lineSums +
           QStringLiteral(" spent ON spent.SALES_ID = sales.ID LEFT OUTER JOIN work ON work.ID = "
                          "sales.WORK_ID WHERE ") +
           range + workplaceCondition(kind, workFilter, QStringLiteral("sales.WORK_ID")) +
           QStringLiteral(" UNION ALL SELECT work.ID, work.WORK_NAME, 1, NULL, NULL, NULL, NULL, "
                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM work WHERE work.ID NOT "
                          "IN (SELECT sales.WORK_ID FROM sales WHERE ") +
           range + QStringLiteral(" AND sales.WORK_ID IS NOT NULL)") +
           workplaceCondition(kind, workFilter, QStringLiteral("work.ID")) +
           QStringLiteral(" ORDER BY WORK_ID, BINARY WORK_ID, SALE_DAY, BEGIN_MINUTE, ID;");
}

} // namespace overview
