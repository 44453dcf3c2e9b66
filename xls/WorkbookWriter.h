#pragma once

// Building the BIFF8 substreams of a workbook written by this library.

#include "xls/Biff.h"
#include "xls/Buffer.h"
#include "xls/Workbook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xls::detail {

// A worksheet substream built on its own. Its INDEX record holds positions
// relative to the substream's start until rebase() learns where it lands.
struct SheetStream
{
    Buffer bytes;
    std::size_t indexData = 0; // where the INDEX record's data starts

    void rebase(std::size_t streamPosition);
};

// The cell format index new cells use in a workbook written from scratch.
inline constexpr std::uint16_t kDefaultCellXf = 15;

SheetStream writeWorksheet(const Sheet& sheet, biff::StringTable& strings, std::uint16_t cellXf,
                           bool selected);

// Globals substream of a new workbook. BOUNDSHEET positions are filled in
// from `sheetSizes`, the sheets following the globals in order.
Buffer writeNewGlobals(const std::vector<std::u16string>& sheetNames,
                       const biff::StringTable& strings,
                       const std::vector<std::size_t>& sheetSizes);

// A BOUNDSHEET record for a worksheet, position to be set later at
// `positionAt` (returned).
std::size_t writeBoundSheet(Buffer& out, std::u16string_view name);

// A plain cell XF record using font 0 and the General number format.
void writeCellXf(Buffer& out, std::uint16_t parentStyle);

} // namespace xls::detail
