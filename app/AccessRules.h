#pragma once

#include <QString>
#include <array>

// What a signed-in user may reach, decided once from the level and the
// workplace id of the account. Levels of 3 or less reach everything; from 4
// on a user loses HR management and the business overview, and keeps the
// sales list of the own workplace type only (found by its code anywhere in the
// id, with case, in the order of base::workplaceKinds: "PC" before "MU"
// before "CO" before "MA"). A user whose id carries no code keeps every sales
// list. The main window applies the rules
// to its buttons, groups and actions; every other way into a page asks them.
struct AccessRules
{
    // The sales actions in the order of their group, that of the workplace
    // kinds.
    enum SalesList
    {
        TotalSales,
        PCroomSales,
        MultiroomSales,
        CoffeeShopSales,
        MarketSales,
        SalesListCount
    };

    // The page the business screen opens on; the sales lists in the order of
    // the workplace kinds.
    enum class StartPage
    {
        TotalSales,
        PCroomSales,
        MultiroomSales,
        // The own type has no sales list: an empty page, never another
        // type's list or an overview.
        Empty,
        // No code found: the page current since the window was built.
        AsBuilt,
    };

    bool hr = true;
    bool businesses = true; // the group "진행사업" with the overview pages
    std::array<bool, SalesListCount> sales{true, true, true, true, true};
    StartPage start = StartPage::TotalSales;

    static AccessRules forUser(int level, const QString& workId);

    // A day opened on an overview lists the day in the list of all
    // workplaces: only for a user who may reach both.
    bool mayOpenDays() const { return businesses && sales[TotalSales]; }
};
