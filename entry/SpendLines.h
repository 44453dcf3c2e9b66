#pragma once

#include "entry/TSpendRecord.h"

namespace store {
class Query;
}

namespace entry {

// The stored expense lines of a sales record as the expense list shows them:
// the first nine, in the order the server gives them, at indexes 1 to 9; the
// places beyond the stored lines empty. Read on `query`, which is closed
// afterwards.
TSpendRecordArray loadSpendLines(store::Query& query, int salesId);

} // namespace entry
