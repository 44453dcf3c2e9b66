#pragma once

#include "ledger/SalesPages.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QLabel>
#include <QWidget>

// The three sales pages on a connection of their own, opened, as the main
// window holds them; the pages share one window. Header only: the test
// programs that include it link the ledger.
struct OpenSalesPages
{
    QWidget window;
    store::Connection connection;
    store::Query query{&connection};
    QLabel status;
    SalesPages* pages =
        new SalesPages(&connection, &query, &status, {&window, &window, &window}, &window);

    OpenSalesPages()
    {
        connection.configureFromSettings();
        connection.open();
    }
};
