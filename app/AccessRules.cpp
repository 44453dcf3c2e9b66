/*
 * Derives the access rules from a sign-in level and a workplace id. The asserts keep the sales
 * actions and start pages in the order of base::workplaceKinds, so one index names a kind, its
 * sales action and its start page.
 */
#include "app/AccessRules.h"

#include "base/WorkplaceKinds.h"

static_assert(base::salesGroupCount == AccessRules::SalesListCount,
              "one sales action for each kind of the sales group");
static_assert(int(AccessRules::StartPage::TotalSales) == 0 &&
                  int(AccessRules::StartPage::MultiroomSales) + 1 == int(base::salesListCount),
              "a start page for each sales list, in the order of the kinds");

AccessRules AccessRules::forUser(int level, const QString& workId)
{
    AccessRules rules;
    if (level <= 3)
        return rules;

    rules.hr = false;
    rules.businesses = false;
    rules.start = StartPage::AsBuilt;
    for (std::size_t i = 0; i < base::salesGroupCount; ++i) {
        const base::WorkplaceKind& kind = base::workplaceKinds[i];
        if (!base::hasTypeCode(kind) ||
            !workId.contains(QLatin1String(kind.code), Qt::CaseSensitive))
            continue;
        rules.sales.fill(false);
        rules.sales[i] = true;
        // For the kind at index 1, say, StartPage(1) is PCroomSales. A kind without a list of its
        // own opens the empty page instead.
        rules.start = kind.salesList ? StartPage(i) : StartPage::Empty;
        break;
    }
    return rules;
}
