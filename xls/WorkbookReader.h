#pragma once

// Reading an existing .xls workbook and writing it back with sheets added.

#include "xls/Biff.h"
#include "xls/CompoundFile.h"
#include "xls/Workbook.h"
#include "xls/WorkbookWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace xls::detail {

struct ExistingSheet
{
    std::u16string name;
    std::uint32_t position; // stream position of the sheet's BOF record
    bool visible = true;
};

// An existing workbook, checked far enough that adding sheets cannot produce
// a damaged file: the container, the globals substream and where every sheet
// substream starts and ends.
struct ExistingWorkbook
{
    CompoundFile container;
    std::size_t workbookEntry = 0;
    std::span<const std::uint8_t> stream;
    std::vector<biff::Record> globals; // BOF through EOF
    std::vector<ExistingSheet> sheets;
    std::size_t globalsEnd = 0;
    std::size_t sheetsEnd = 0; // end of the last complete substream
    bool hasSst = false;
    biff::SharedStrings strings; // the shared strings, new ones to be added
};

// Throws Error for anything that is not an unencrypted BIFF8 workbook in good
// order.
ExistingWorkbook readWorkbook(std::span<const std::uint8_t> file);

// Writes the Workbook stream of `book` with the sheets of `parts` added
// after its own, into `out` as it goes.
void writeExtendedWorkbook(Sink& out, ExistingWorkbook& book, const std::vector<SheetPart>& parts);

} // namespace xls::detail
