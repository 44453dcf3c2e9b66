#include "overview/MonthOverview.h"

namespace overview {

QString kindCaption(BusinessKind kind)
{
    switch (kind) {
    case BusinessKind::All:
        return QStringLiteral("전체");
    case BusinessKind::PcRoom:
        return QStringLiteral("PC방");
    case BusinessKind::Multiroom:
        return QStringLiteral("멀티방");
    case BusinessKind::CoffeeShop:
        return QStringLiteral("커피숍");
    case BusinessKind::Mart:
        return QStringLiteral("마트");
    case BusinessKind::RentPc:
        return QStringLiteral("PC렌탈");
    }
    return {};
}

QString kindCode(BusinessKind kind)
{
    switch (kind) {
    case BusinessKind::PcRoom:
        return QStringLiteral("PC");
    case BusinessKind::Multiroom:
        return QStringLiteral("MU");
    case BusinessKind::CoffeeShop:
        return QStringLiteral("CO");
    case BusinessKind::Mart:
        return QStringLiteral("MA");
    case BusinessKind::All:
    case BusinessKind::RentPc:
        break;
    }
    return {};
}

} // namespace overview
