#include "app/AccessRules.h"

AccessRules AccessRules::forUser(int level, const QString& workId)
{
    AccessRules rules;
    if (level <= 3)
        return rules;

    rules.hr = false;
    rules.businesses = false;
    rules.start = StartPage::AsBuilt;
    struct Own
    {
        const char* code;
        SalesList list;
        StartPage start;
    };
    static constexpr Own owns[] = {
        {"PC", PCroomSales, StartPage::PCroomSales},
        {"MU", MultiroomSales, StartPage::MultiroomSales},
        {"CO", CoffeeShopSales, StartPage::Empty},
        {"MA", MarketSales, StartPage::Empty},
    };
    for (const Own& own : owns) {
        if (!workId.contains(QLatin1String(own.code), Qt::CaseSensitive))
            continue;
        rules.sales.fill(false);
        rules.sales[own.list] = true;
        rules.start = own.start;
        break;
    }
    return rules;
}
