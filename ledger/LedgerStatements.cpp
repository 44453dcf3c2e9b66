#include "ledger/LedgerStatements.h"

#include "store/Convert.h"

namespace ledger {

namespace {

const QString selectedColumns = QStringLiteral(
    "SELECT sales.ID, work.WORK_NAME, sales.SALE_DATE, sales.BEGIN_TIME, sales.END_TIME, "
    "member.NAME, sales.SALE_AMT, sales.CARD_AMT, sales.CASH_AMT, sales.ETC_AMT, "
    "sales.SPEND_HIST, sales.SPEND_AMT, sales.CLOSING_AMT FROM ");

} // namespace

QString makeSelQuery(const QString& vp_sWorkID, const QString& vp_sSaleDate,
                     const QString& vp_sMemberID)
{
    // Ordinal text comparison: every date from 2000 on lies above the
    // threshold, the empty date "18991230" does not.
    const bool oneDate = QStringView(vp_sSaleDate).compare(u"20000000") > 0;
    // Only a name prefix without a date is served best from member, through
    // the indexes on member.NAME and sales.MEMBER_ID; the server finds that
    // plan itself. Every other shape reads sales first, in id order or by its
    // date, whatever the statistics say: started from member, the server would
    // sort the whole result (docs/DESIGN.md).
    const bool fromMember = !vp_sMemberID.isEmpty() && !oneDate;
    QString sql = selectedColumns +
                  (fromMember ? QStringLiteral("member, sales")
                              : QStringLiteral("sales STRAIGHT_JOIN member")) +
                  QStringLiteral(" LEFT OUTER JOIN work ON sales.WORK_ID = work.ID WHERE 1=1");
    sql += QStringLiteral(" AND sales.MEMBER_ID = member.ID");
    if (!vp_sWorkID.isEmpty())
        sql += QStringLiteral(" AND sales.WORK_ID like ") + store::likePrefix(vp_sWorkID);
    if (oneDate)
        sql += QStringLiteral(" AND sales.SALE_DATE = ") + store::quoted(vp_sSaleDate);
    if (!vp_sMemberID.isEmpty())
        sql += QStringLiteral(" AND member.NAME like ") + store::likePrefix(vp_sMemberID);
    sql += QStringLiteral(" ORDER BY ID;");
    return sql;
}

QString makeDayQuery(const QString& workId, const QString& compactDate)
{
    // A NULL and an empty id are both "no workplace" to the overview.
    const QString workplace = workId.isEmpty()
                                  ? QStringLiteral("(sales.WORK_ID IS NULL OR sales.WORK_ID = '')")
                                  : QStringLiteral("sales.WORK_ID = ") + store::quoted(workId);
    return selectedColumns +
           QStringLiteral("sales LEFT OUTER JOIN member ON sales.MEMBER_ID = member.ID LEFT "
                          "OUTER JOIN work ON sales.WORK_ID = work.ID WHERE sales.SALE_DATE = ") +
           store::quoted(compactDate) + QStringLiteral(" AND ") + workplace +
           QStringLiteral(" ORDER BY ID;");
}

QString makeDelQuery(const QString& vp_sNum)
{
    return QStringLiteral("DELETE FROM sales WHERE ID in (") + vp_sNum + QStringLiteral(");");
}

} // namespace ledger
