#pragma once

#include <QDate>
#include <QString>

namespace entry {

// The values of one sales record as the entry dialog shows them. Amounts and
// times stay as typed: the statements decide how each text is written.
struct SalesValues
{
    QString workId;
    QDate saleDate;
    QString beginTime;
    QString endTime;
    QString memberId;
    QString saleAmt;
    QString cardAmt;
    QString cashAmt;
    QString etcAmt;
    QString spendHist;
    QString spendAmt;
    QString closingAmt;

    bool operator==(const SalesValues&) const = default;
};

} // namespace entry
