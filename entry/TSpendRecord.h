#pragma once

#include <QList>
#include <QString>

// One expense line of a sales record.
struct TSpendRecord
{
    int sSpendID = 0;
    QString sSpendCont;
    int sSpendAmt = 0;
    QString sSpendEtc;

    bool operator==(const TSpendRecord&) const = default;
};

// Index 0 is never used: index n holds line n of the expense grid.
using TSpendRecordArray = QList<TSpendRecord>;

// The expense list shows nine lines; stored lines beyond them stay unseen.
inline constexpr int spendLineCount = 9;

// Room for every line the list shows, all empty.
inline TSpendRecordArray emptySpendLines()
{
    return TSpendRecordArray(spendLineCount + 1);
}
