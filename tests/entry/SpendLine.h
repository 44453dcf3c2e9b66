#pragma once

#include "entry/TSpendRecord.h"

// One expense line, as the tests write them.
inline TSpendRecord line(int id, const QString& content, int amount, const QString& remark = {})
{
    TSpendRecord r;
    r.sSpendID = id;
    r.sSpendCont = content;
    r.sSpendAmt = amount;
    r.sSpendEtc = remark;
    return r;
}
