/*
 * Maps each BusinessKind to the entry of base::workplaceKinds at the same index for its caption
 * and code, and lists the kinds that carry a type code.
 */
#include "overview/MonthOverview.h"

#include "base/WorkplaceKinds.h"

namespace overview {

// Fails to compile unless the two lists have equal length and All and RentPc have no type code, so
// typeKinds never returns either.
static_assert(base::workplaceKindCount == businessKindCount &&
                  !base::hasTypeCode(base::workplaceKinds[std::size_t(BusinessKind::All)]) &&
                  !base::hasTypeCode(base::workplaceKinds[std::size_t(BusinessKind::RentPc)]),
              "the overview pages follow the workplace kinds");

QString kindCaption(BusinessKind kind)
{
    return QString::fromUtf8(base::workplaceKinds[std::size_t(kind)].caption);
}

QString kindCode(BusinessKind kind)
{
    return QString::fromLatin1(base::workplaceKinds[std::size_t(kind)].code);
}

QList<BusinessKind> typeKinds()
{
    QList<BusinessKind> kinds;
    // Kinds come out in workplaceKinds order.
    for (std::size_t i = 0; i < base::workplaceKindCount; ++i)
        if (base::hasTypeCode(base::workplaceKinds[i]))
            kinds << BusinessKind(i);
    return kinds;
}

} // namespace overview
