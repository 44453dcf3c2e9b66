#pragma once

#include "store/Connection.h"
#include "store/Query.h"

#include <QLabel>
#include <QWidget>

// A connection of its own, opened, with the query, status pane and window the
// main window lends its pages. Header only.
struct OpenConnection
{
    QWidget window;
    store::Connection connection;
    store::Query query{&connection};
    QLabel status;

    OpenConnection()
    {
        connection.configureFromSettings();
        connection.open();
    }
};
