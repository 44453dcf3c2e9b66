#include "entry/SpendLines.h"

#include "entry/SalesStatements.h"
#include "store/Query.h"

namespace entry {

TSpendRecordArray loadSpendLines(store::Query& query, int salesId)
{
    TSpendRecordArray lines = emptySpendLines();
    query.close();
    query.setSql(spendLoadSql(salesId));
    query.open();
    // Stored lines beyond the nine are neither shown nor ever written from
    // the list.
    for (int n = 1; n <= spendLineCount && !query.eof(); ++n, query.next()) {
        TSpendRecord& line = lines[n];
        line.sSpendID = query.asInteger(QStringLiteral("ID"));
        line.sSpendCont = query.asString(QStringLiteral("SPEND_CONTENT"));
        line.sSpendAmt = query.asInteger(QStringLiteral("SPEND_AMT"));
        line.sSpendEtc = query.asString(QStringLiteral("SPEND_ETC"));
    }
    query.close();
    return lines;
}

} // namespace entry
