#pragma once

// Writing the BIFF8 substreams of a workbook: the globals of a new one, and
// worksheets in two passes over their rows. The first pass gathers the
// texts into the shared string table, which the globals hold before any
// sheet, and measures each sheet; the second writes the sheets, whose
// positions are known by then. Neither holds more than 32 rows at a time.

#include "xls/Biff.h"
#include "xls/Buffer.h"
#include "xls/Workbook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xls::detail {

// One sheet of an export: its first `top` rows are the source's first ones
// (the headings that every part of a long list repeats), the others source
// rows first .. first + count - 1.
struct SheetPart
{
    std::string name; // UTF-8
    RowSource* source = nullptr;
    std::size_t top = 0;
    std::size_t first = 0;
    std::size_t count = 0;

    std::size_t rowCount() const { return top + count; }
    const std::vector<Cell>& row(std::size_t r) const
    {
        return source->row(r < top ? r : first + (r - top));
    }
};

// The parts a list of `rowCount` rows is split into, with their names, but
// no source yet (see splitIntoSheets()).
std::vector<SheetPart> planParts(std::string_view wanted, std::size_t rowCount,
                                 std::size_t repeatedTopRows,
                                 const std::vector<std::string>& taken);

// What the first pass learns of a sheet.
struct SheetLayout
{
    std::uint32_t rowMic = 0;
    std::uint32_t rowMac = 0;
    std::uint16_t firstCol = 0;
    std::uint16_t lastCol = 0;
    std::vector<std::uint32_t> dbCells; // DBCELL offsets from the first row block
    std::uint64_t blocksSize = 0;
    std::uint64_t size = 0; // of the whole substream
};

// The cell format index new cells use in a workbook written from scratch.
inline constexpr std::uint16_t kDefaultCellXf = 15;

// First pass: adds every text of `parts` to `strings` and measures each sheet.
std::vector<SheetLayout> measureSheets(const std::vector<SheetPart>& parts,
                                       biff::SharedStrings& strings, std::uint16_t cellXf);

// Where each measured sheet starts when they follow one another from
// `start`. Throws when the stream would outgrow the format.
std::vector<std::uint32_t> placeSheets(std::uint64_t start,
                                       const std::vector<SheetLayout>& layouts);

// Second pass: writes the sheets as measured at the end of `out`. Part
// `shown` is the selected and active sheet (none when out of range).
void writeSheets(Sink& out, const std::vector<SheetPart>& parts,
                 const std::vector<SheetLayout>& layouts, biff::SharedStrings& strings,
                 std::uint16_t cellXf, std::size_t shown);

// The whole Workbook stream of a new workbook.
void writeNewWorkbook(Sink& out, const std::vector<SheetPart>& parts);

// A BOUNDSHEET record for a worksheet, position to be set later at
// `positionAt` (returned).
std::size_t writeBoundSheet(Buffer& out, std::u16string_view name);

// A plain cell XF record using font 0 and the General number format.
void writeCellXf(Buffer& out, std::uint16_t parentStyle);

void emptyRecord(Buffer& out, std::uint16_t type);

} // namespace xls::detail
