#pragma once

#include <array>
#include <cstddef>

// The kinds of workplace, in the order every list of them follows: the
// business group and its overview pages, the sales group, the sales lists'
// workplace items and the access rules. A workplace is of a type when its id
// begins with the type's code; the rental PCs are the workplaces whose id
// begins with none of the four codes. One table, so that the overview, the
// sales lists, the main window and the access rules never disagree about a
// code, a caption or a page.
namespace base {

struct WorkplaceKind
{
    const char* code;    // what the ids of its workplaces begin with; empty: no type code
    const char* caption; // its pages' and items' caption (UTF-8)
    const char* name;    // the stem of its controls' names: "Action_PCroom", "_PCroom"
    bool salesGroup;     // it has an item in the sales group
    bool salesList;      // it has a sales list page of its own
};

inline constexpr std::array<WorkplaceKind, 6> workplaceKinds = {{
    {"", "전체", "Total", true, true},
    {"PC", "PC방", "PCroom", true, true},
    {"MU", "멀티방", "Multiroom", true, true},
    {"CO", "커피숍", "CoffeeShop", true, false},
    {"MA", "마트", "Market", true, false},
    {"", "PC렌탈", "RentPC", false, false},
}};

inline constexpr std::size_t workplaceKindCount = workplaceKinds.size();

// The kinds whose workplaces a type code tells.
inline constexpr bool hasTypeCode(const WorkplaceKind& kind)
{
    return kind.code[0] != '\0';
}

// How many kinds, from the first, have the flag: the kinds of the sales group
// and those with a sales list come first.
inline constexpr std::size_t leadingKinds(bool WorkplaceKind::*flag)
{
    std::size_t n = 0;
    while (n < workplaceKinds.size() && workplaceKinds[n].*flag)
        ++n;
    return n;
}

inline constexpr std::size_t salesGroupCount = leadingKinds(&WorkplaceKind::salesGroup);
inline constexpr std::size_t salesListCount = leadingKinds(&WorkplaceKind::salesList);

} // namespace base
