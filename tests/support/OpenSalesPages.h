#pragma once

#include "ledger/SalesPages.h"
#include "support/OpenConnection.h"

// The three sales pages on a connection of their own, as the main window
// holds them; the pages share one window. Header only: the test programs
// that include it link the ledger.
struct OpenSalesPages : OpenConnection
{
    SalesPages* pages =
        new SalesPages(&connection, &query, &status, {&window, &window, &window}, &window);
};
