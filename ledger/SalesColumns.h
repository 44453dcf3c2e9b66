#pragma once

#include <algorithm>
#include <array>

// The columns of a sales list in grid order: column 0 holds the check boxes,
// columns 1 to 13 the record as the search returns it.
namespace ledger {

struct SalesColumn
{
    const char* header; // caption in the header row (UTF-8)
    const char* field;  // the result column shown; none for the check boxes
    int designWidth;    // width until the columns are sized to their text
    bool amount;        // summed in the total row, a number in the export
};

inline constexpr std::array<SalesColumn, 14> salesColumns = {{
    {"", nullptr, 12, false},
    {"No.", "ID", 29, false},
    {"사업장", "WORK_NAME", 51, false},
    {"매출일", "SALE_DATE", 51, false},
    {"시작시간", "BEGIN_TIME", 64, false},
    {"종료시간", "END_TIME", 64, false},
    {"담당직원", "NAME", 64, false},
    {"매출금액", "SALE_AMT", 64, true},
    {"카드", "CARD_AMT", 38, true},
    {"현금", "CASH_AMT", 38, true},
    {"기타", "ETC_AMT", 38, true},
    {"지출내역", "SPEND_HIST", 64, false},
    {"지출금액", "SPEND_AMT", 64, true},
    {"마감금액", "CLOSING_AMT", 64, true},
}};

inline constexpr int salesColumnCount = int(salesColumns.size());

// The grid columns of the amounts, left to right.
inline constexpr auto amountColumns = [] {
    constexpr auto count = std::count_if(salesColumns.begin(), salesColumns.end(),
                                         [](const SalesColumn& c) { return c.amount; });
    std::array<int, count> columns{};
    std::size_t n = 0;
    for (int col = 0; col < salesColumnCount; ++col)
        if (salesColumns[std::size_t(col)].amount)
            columns[n++] = col;
    return columns;
}();

inline constexpr bool isAmountColumn(int col)
{
    return col >= 0 && col < salesColumnCount && salesColumns[std::size_t(col)].amount;
}

} // namespace ledger
