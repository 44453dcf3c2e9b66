#pragma once

#include "store/Connection.h"
#include "store/Query.h"

#include <QLabel>
#include <QWidget>

class SalesListPage;
class SalesPages;

// The all-workplaces sales list as the program builds and wires it, in a
// window of the program's size on the offscreen platform, on a connection to
// a database of the sandbox server. The filters are set from the command
// line's optional [workplace] [yyyymmdd] [name] from `firstFilter` on.
class ListBench
{
public:
    ListBench(const QStringList& args, int firstFilter);

    // Shows the window and lets it paint once.
    void show();

    store::Connection connection;
    store::Query query{&connection};
    QLabel status;
    QWidget window;
    SalesPages* pages;
    SalesListPage* page;
};
