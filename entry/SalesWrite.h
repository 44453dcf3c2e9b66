#pragma once

#include "entry/SalesValues.h"
#include "entry/TSpendRecord.h"

#include <QDate>

namespace entry {

// What one confirmation of the sales entry dialog writes.
struct SalesWrite
{
    int salesId = 0; // the record's id; 0 for a new record
    SalesValues values;
    QDate today;
    // A new record: its lines, those with content are inserted under it.
    // An existing record: when syncLines is set, the stored lines that the
    // expense list showed and the lines it handed back, brought in line.
    TSpendRecordArray shown;
    TSpendRecordArray confirmed;
    bool syncLines = false;

    bool operator==(const SalesWrite&) const = default;
};

// A write whose COMMIT was sent: the ids it wrote, known before the COMMIT,
// by which it is later found on the server or not.
struct SentWrite
{
    SalesWrite write;
    int salesId = 0;
    int firstSpendId = 0; // an expense line it inserted, 0 when none

    bool operator==(const SentWrite&) const = default;
};

} // namespace entry
