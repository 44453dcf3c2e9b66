#include "xls/WorkbookWriter.h"

#include "xls/Error.h"
#include "xls/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xls::detail {

using namespace biff;

namespace {

constexpr std::size_t kRowsPerBlock = 32;
constexpr std::uint16_t kRowHeight = 330; // twips; fits the 11-point Korean font
constexpr std::size_t kRowRecordSize = kRecordHeaderSize + 16;
// WRITEACCESS data: the user's name padded with spaces.
constexpr std::size_t kWriteAccessSize = 112;
// XF type and protection: a locked cell, and a style format without parent.
constexpr std::uint16_t kXfLocked = 0x0001;
constexpr std::uint16_t kXfNoParent = 0xFFF0;

void simpleRecord(Buffer& out, std::uint16_t type, std::uint16_t value)
{
    out.u16(type);
    out.u16(2);
    out.u16(value);
}

void writeBof(Buffer& out, std::uint16_t substream)
{
    const std::size_t r = beginRecord(out, kBof);
    out.u16(kBiff8);
    out.u16(substream);
    out.u16(0x0DBB); // build and year of the Excel version the layout follows
    out.u16(0x07CC);
    out.u32(0x00000009); // written on Windows
    out.u32(0x00000006); // readable by BIFF8 readers and later
    endRecord(out, r);
}

// RK is the compact 30-bit number form. It is used only when the value reads
// back bit for bit; everything else goes into a NUMBER record.
bool toRk(double value, std::uint32_t& rk)
{
    const bool negativeZero = value == 0.0 && std::signbit(value);
    if (value >= -536870912.0 && value <= 536870911.0 && !negativeZero) {
        const auto whole = static_cast<std::int32_t>(value);
        if (static_cast<double>(whole) == value) {
            rk = (static_cast<std::uint32_t>(whole) << 2) | 0x2;
            return true;
        }
        const double hundredfold = value * 100.0;
        if (hundredfold >= -536870912.0 && hundredfold <= 536870911.0) {
            const auto cents = static_cast<std::int32_t>(hundredfold);
            if (static_cast<double>(cents) == hundredfold &&
                static_cast<double>(cents) / 100.0 == value) {
                rk = (static_cast<std::uint32_t>(cents) << 2) | 0x3;
                return true;
            }
        }
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = static_cast<std::uint32_t>(bits >> 32);
        return true;
    }
    return false;
}

void cellHeader(std::uint8_t* p, std::uint16_t type, std::uint16_t length, std::uint16_t row,
                std::uint16_t col, std::uint16_t xf)
{
    Buffer::put16(p, type);
    Buffer::put16(p + 2, length);
    Buffer::put16(p + 4, row);
    Buffer::put16(p + 6, col);
    Buffer::put16(p + 8, xf);
}

struct RowSpan
{
    std::uint16_t row;
    std::uint16_t first;
    std::uint16_t last; // one past the last cell with content
};

bool hasContent(const Cell& cell)
{
    return cell.type() == Cell::Type::Number ||
           (cell.type() == Cell::Type::Text && !cell.text().empty());
}

template <typename IndexOf>
void writeCells(Buffer& out, const std::vector<Cell>& cells, const RowSpan& span, IndexOf& indexOf,
                std::uint16_t xf)
{
    const std::uint16_t row = span.row;
    std::size_t c = span.first;
    while (c < span.last) {
        const Cell& cell = cells[c];
        const auto col = static_cast<std::uint16_t>(c);
        if (cell.type() == Cell::Type::Text && !cell.text().empty()) {
            std::uint32_t id;
            if (cell.text().size() > kMaxTextLength) {
                std::u16string cut = cell.text();
                truncateUtf16(cut, kMaxTextLength);
                id = indexOf(cut);
            } else {
                id = indexOf(cell.text());
            }
            std::uint8_t* p = out.grow(14);
            cellHeader(p, kLabelSst, 10, row, col, xf);
            Buffer::put32(p + 10, id);
            ++c;
        } else if (cell.type() == Cell::Type::Number) {
            const double value = cell.number();
            std::uint32_t rk;
            if (!std::isfinite(value)) {
                // Excel has no NaN or infinity; #NUM! says what happened
                // instead of showing a made-up number.
                std::uint8_t* p = out.grow(12);
                cellHeader(p, kBoolErr, 8, row, col, xf);
                p[10] = 0x24;
                p[11] = 1;
                ++c;
            } else if (toRk(value, rk)) {
                std::size_t end = c + 1;
                std::uint32_t next;
                while (end < span.last && cells[end].type() == Cell::Type::Number &&
                       std::isfinite(cells[end].number()) && toRk(cells[end].number(), next))
                    ++end;
                const std::size_t count = end - c;
                if (count == 1) {
                    std::uint8_t* p = out.grow(14);
                    cellHeader(p, kRk, 10, row, col, xf);
                    Buffer::put32(p + 10, rk);
                } else {
                    const std::size_t length = 6 + 6 * count;
                    std::uint8_t* p = out.grow(4 + length);
                    Buffer::put16(p, kMulRk);
                    Buffer::put16(p + 2, static_cast<std::uint16_t>(length));
                    Buffer::put16(p + 4, row);
                    Buffer::put16(p + 6, col);
                    std::uint8_t* q = p + 8;
                    for (std::size_t k = c; k < end; ++k, q += 6) {
                        toRk(cells[k].number(), rk);
                        Buffer::put16(q, xf);
                        Buffer::put32(q + 2, rk);
                    }
                    Buffer::put16(q, static_cast<std::uint16_t>(end - 1));
                }
                c = end;
            } else {
                std::uint8_t* p = out.grow(18);
                cellHeader(p, kNumber, 14, row, col, xf);
                std::uint64_t bits;
                std::memcpy(&bits, &value, 8);
                Buffer::put64(p + 10, bits);
                ++c;
            }
        } else {
            ++c;
        }
    }
}

[[noreturn]] void rowsChanged()
{
    throw Error("The rows changed while the workbook was being written.");
}

// Goes through a sheet's rows, handing each block of up to 32 rows (ROW
// records, cells, DBCELL) to `onBlock` with the DBCELL's offset in it, and
// sets the layout's row and column bounds.
template <typename IndexOf, typename OnBlock>
void walkSheet(const SheetPart& part, std::uint16_t xf, IndexOf&& indexOf, OnBlock&& onBlock,
               SheetLayout& layout)
{
    Buffer rows;
    Buffer cells;
    Buffer block;
    std::vector<std::size_t> firstCells; // where each row's cells start in `cells`
    auto flush = [&] {
        if (firstCells.empty())
            return;
        block.clear();
        block.bytes(rows.span());
        block.bytes(cells.span());
        const std::size_t dbCell = block.size();
        const std::size_t r = beginRecord(block, kDbCell);
        block.u32(static_cast<std::uint32_t>(dbCell));
        // Each offset counts from the previous row's first cell, the first
        // one from the second ROW record.
        std::size_t previous = kRowRecordSize;
        for (std::size_t at : firstCells) {
            block.u16(static_cast<std::uint16_t>(rows.size() + at - previous));
            previous = rows.size() + at;
        }
        endRecord(block, r);
        onBlock(block, dbCell);
        rows.clear();
        cells.clear();
        firstCells.clear();
    };

    std::size_t blockNumber = static_cast<std::size_t>(-1);
    std::uint16_t firstCol = 0xFFFF;
    std::uint16_t lastCol = 0;
    for (std::size_t r = 0; r < part.rowCount(); ++r) {
        const std::vector<Cell>& row = part.row(r);
        std::size_t first = 0;
        while (first < row.size() && !hasContent(row[first]))
            ++first;
        if (first == row.size())
            continue;
        std::size_t last = row.size();
        while (!hasContent(row[last - 1]))
            --last;
        if (last > kMaxColumns)
            throw Error("The sheet \"" + part.name +
                        "\" has more than 256 columns; a sheet holds at most 256.");
        if (r / kRowsPerBlock != blockNumber) {
            flush();
            blockNumber = r / kRowsPerBlock;
        }
        const RowSpan span{static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(first),
                           static_cast<std::uint16_t>(last)};
        std::uint8_t* p = rows.grow(kRowRecordSize);
        Buffer::put16(p, kRow);
        Buffer::put16(p + 2, 16);
        Buffer::put16(p + 4, span.row);
        Buffer::put16(p + 6, span.first);
        Buffer::put16(p + 8, span.last);
        Buffer::put16(p + 10, kRowHeight);
        Buffer::put32(p + 12, 0);
        Buffer::put16(p + 16, 0x0100);
        Buffer::put16(p + 18, xf);
        firstCells.push_back(cells.size());
        writeCells(cells, row, span, indexOf, xf);

        if (firstCol == 0xFFFF)
            layout.rowMic = static_cast<std::uint32_t>(r);
        layout.rowMac = static_cast<std::uint32_t>(r + 1);
        firstCol = std::min(firstCol, span.first);
        lastCol = std::max(lastCol, span.last);
    }
    flush();
    layout.firstCol = firstCol == 0xFFFF ? 0 : firstCol;
    layout.lastCol = lastCol;
}

// BOF through DIMENSIONS of a sheet whose substream starts at `position`.
Buffer sheetStart(const SheetLayout& layout, std::uint64_t position)
{
    Buffer out;
    writeBof(out, kWorksheetSubstream);
    const std::size_t index = beginRecord(out, kIndex);
    const std::size_t indexData = index + kRecordHeaderSize;
    out.u32(0);
    out.u32(layout.rowMic);
    out.u32(layout.rowMac);
    out.u32(0);
    out.zeros(4 * layout.dbCells.size());
    endRecord(out, index);

    simpleRecord(out, kCalcMode, 1);
    simpleRecord(out, kCalcCount, 100);
    simpleRecord(out, kRefMode, 1);
    simpleRecord(out, kIteration, 0);
    out.u16(kDelta);
    out.u16(8);
    out.f64(0.001);
    simpleRecord(out, kSaveRecalc, 1);
    simpleRecord(out, kPrintHeaders, 0);
    simpleRecord(out, kPrintGridlines, 0);
    simpleRecord(out, kGridSet, 1);
    out.u16(kGuts);
    out.u16(8);
    out.zeros(8);
    out.u16(kDefaultRowHeight);
    out.u16(4);
    out.u16(0);
    out.u16(kRowHeight);
    simpleRecord(out, kWsBool, 0x04C1);
    simpleRecord(out, kHCenter, 0);
    simpleRecord(out, kVCenter, 0);

    out.set32(indexData + kIndexDefColWidth, static_cast<std::uint32_t>(position + out.size()));
    simpleRecord(out, kDefColWidth, 8);

    out.u16(kDimensions);
    out.u16(14);
    out.u32(layout.rowMic);
    out.u32(layout.rowMac);
    out.u16(layout.firstCol);
    out.u16(layout.lastCol);
    out.u16(0);

    for (std::size_t b = 0; b < layout.dbCells.size(); ++b)
        out.set32(indexData + kIndexDbCells + 4 * b,
                  static_cast<std::uint32_t>(position + out.size() + layout.dbCells[b]));
    return out;
}

Buffer sheetEnd(bool selected)
{
    Buffer out;
    const std::size_t w = beginRecord(out, kWindow2);
    out.u16(
        static_cast<std::uint16_t>(0x00B6 | (selected ? kWindow2Selected | kWindow2Active : 0)));
    out.u16(0);  // top row shown
    out.u16(0);  // left column shown
    out.u16(64); // grid line colour: automatic
    out.u16(0);
    out.u16(0);
    out.u16(0);
    out.u32(0);
    endRecord(out, w);
    emptyRecord(out, kEof);
    return out;
}

void writeWriteAccess(Buffer& out)
{
    const std::size_t r = beginRecord(out, kWriteAccess);
    const std::u16string_view user = u"TELU ERP";
    out.u16(static_cast<std::uint16_t>(user.size()));
    out.u8(0);
    for (char16_t c : user)
        out.u8(static_cast<std::uint8_t>(c));
    const std::size_t used = out.size() - r - kRecordHeaderSize;
    std::memset(out.grow(kWriteAccessSize - used), ' ', kWriteAccessSize - used);
    endRecord(out, r);
}

void writeTabIds(Buffer& out, std::size_t sheetCount)
{
    const std::size_t r = beginRecord(out, kTabId);
    for (std::size_t i = 0; i < sheetCount; ++i)
        out.u16(static_cast<std::uint16_t>(i + 1));
    endRecord(out, r);
}

void writeWindow1(Buffer& out)
{
    const std::size_t r = beginRecord(out, kWindow1);
    out.u16(360);
    out.u16(270);
    out.u16(14940);
    out.u16(9150);
    out.u16(0x0038); // scroll bars and sheet tabs shown
    out.u16(0);      // first sheet active
    out.u16(0);      // first tab shown
    out.u16(1);      // one sheet selected
    out.u16(600);
    endRecord(out, r);
}

// The globals' settings from the interface records to BOOKBOOL.
void writeSettings(Buffer& out, std::size_t sheetCount)
{
    simpleRecord(out, kInterfaceHdr, 1200);
    simpleRecord(out, kMms, 0);
    emptyRecord(out, kInterfaceEnd);
    writeWriteAccess(out);
    simpleRecord(out, kCodePage, 1200);
    simpleRecord(out, kDsf, 0);
    writeTabIds(out, sheetCount);
    simpleRecord(out, kFnGroupCount, 14);
    simpleRecord(out, kWindowProtect, 0);
    simpleRecord(out, kProtect, 0);
    simpleRecord(out, kPassword, 0);
    simpleRecord(out, kProt4Rev, 0);
    simpleRecord(out, kProt4RevPass, 0);
    writeWindow1(out);
    simpleRecord(out, kBackup, 0);
    simpleRecord(out, kHideObj, 0);
    simpleRecord(out, kDate1904, 0);
    simpleRecord(out, kPrecision, 1);
    simpleRecord(out, kRefreshAll, 0);
    simpleRecord(out, kBookBool, 0);
}

void writeFont(Buffer& out)
{
    const std::size_t r = beginRecord(out, kFont);
    out.u16(220); // 11 points
    out.u16(0);
    out.u16(0x7FFF); // automatic colour
    out.u16(400);    // normal weight
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(0x81); // Hangul character set
    out.u8(0);
    writeShortString(out, u"맑은 고딕");
    endRecord(out, r);
}

// An XF record using font 0 and the General number format.
void writeXf(Buffer& out, std::uint16_t typeAndProtection, std::uint8_t usedAttributes)
{
    const std::size_t r = beginRecord(out, kXf);
    out.u16(0); // font
    out.u16(0); // General
    out.u16(typeAndProtection);
    out.u8(0x20); // bottom-aligned
    out.u8(0);
    out.u8(0);
    out.u8(usedAttributes);
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0); // automatic pattern colours
    endRecord(out, r);
}

// The fonts, cell formats and styles.
void writeFontsAndFormats(Buffer& out)
{
    // Font index 4 does not exist in BIFF, so five records make fonts 0-3 and 5.
    for (int f = 0; f < 5; ++f)
        writeFont(out);
    // Excel expects the 15 built-in style formats before the first cell
    // format, which makes that one kDefaultCellXf.
    for (std::uint16_t x = 0; x < kDefaultCellXf; ++x)
        writeXf(out, kXfLocked | kXfStyle | kXfNoParent, x == 0 ? 0x00 : 0xF4);
    writeCellXf(out, 0);
    const std::size_t r = beginRecord(out, kStyle);
    out.u16(0x8000); // built-in style bound to format 0
    out.u8(0);       // "Normal"
    out.u8(0xFF);
    endRecord(out, r);
    simpleRecord(out, kUsesElfs, 0);
}

void writeCountry(Buffer& out)
{
    const std::size_t r = beginRecord(out, kCountry);
    out.u16(82);
    out.u16(82);
    endRecord(out, r);
}

} // namespace

void emptyRecord(Buffer& out, std::uint16_t type)
{
    out.u16(type);
    out.u16(0);
}

std::vector<SheetLayout> measureSheets(const std::vector<SheetPart>& parts, SharedStrings& strings,
                                       std::uint16_t xf)
{
    std::vector<SheetLayout> layouts;
    const std::size_t endSize = sheetEnd(false).size();
    for (const SheetPart& part : parts) {
        SheetLayout layout;
        walkSheet(
            part, xf, [&](std::u16string_view text) { return strings.add(text); },
            [&](const Buffer& block, std::size_t dbCell) {
                layout.dbCells.push_back(static_cast<std::uint32_t>(layout.blocksSize + dbCell));
                layout.blocksSize += block.size();
            },
            layout);
        layout.size = sheetStart(layout, 0).size() + layout.blocksSize + endSize;
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

std::vector<std::uint32_t> placeSheets(std::uint64_t start, const std::vector<SheetLayout>& layouts)
{
    std::vector<std::uint32_t> positions;
    for (const SheetLayout& layout : layouts) {
        positions.push_back(static_cast<std::uint32_t>(start));
        start += layout.size;
    }
    if (start > 0xFFFFFFFFu)
        throw Error("The workbook would be too large for the Excel 97-2003 format.");
    return positions;
}

void writeSheets(Sink& out, const std::vector<SheetPart>& parts,
                 const std::vector<SheetLayout>& layouts, SharedStrings& strings, std::uint16_t xf,
                 std::size_t shown)
{
    strings.replay();
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const SheetLayout& layout = layouts[k];
        out.write(sheetStart(layout, out.size()));
        // The same rows must make the same blocks; anything else would
        // leave the positions written before wrong.
        SheetLayout again;
        std::size_t block = 0;
        std::uint64_t written = 0;
        walkSheet(
            parts[k], xf, [&](std::u16string_view text) { return strings.indexOf(text); },
            [&](const Buffer& bytes, std::size_t dbCell) {
                if (block >= layout.dbCells.size() || layout.dbCells[block] != written + dbCell)
                    rowsChanged();
                out.write(bytes);
                written += bytes.size();
                ++block;
            },
            again);
        if (block != layout.dbCells.size() || again.rowMic != layout.rowMic ||
            again.rowMac != layout.rowMac || again.firstCol != layout.firstCol ||
            again.lastCol != layout.lastCol)
            rowsChanged();
        out.write(sheetEnd(k == shown));
    }
}

std::size_t writeBoundSheet(Buffer& out, std::u16string_view name)
{
    const std::size_t r = beginRecord(out, kBoundSheet);
    const std::size_t position = out.size();
    out.u32(0);
    out.u8(0); // visible
    out.u8(0); // worksheet
    writeShortString(out, name);
    endRecord(out, r);
    return position;
}

void writeCellXf(Buffer& out, std::uint16_t parentStyle)
{
    writeXf(out, static_cast<std::uint16_t>(kXfLocked | (parentStyle << 4)), 0);
}

void writeNewWorkbook(Sink& stream, const std::vector<SheetPart>& parts)
{
    Buffer out;
    writeBof(out, kGlobalsSubstream);
    writeSettings(out, parts.size());
    writeFontsAndFormats(out);
    std::vector<std::size_t> positions;
    for (const SheetPart& part : parts)
        positions.push_back(writeBoundSheet(out, utf8ToUtf16(part.name)));
    writeCountry(out);
    const std::uint64_t base = stream.size();
    stream.write(out);

    SharedStrings strings;
    strings.begin(stream);
    const std::vector<SheetLayout> layouts = measureSheets(parts, strings, kDefaultCellXf);
    strings.finish();
    out.clear();
    emptyRecord(out, kEof);
    stream.write(out);

    const std::vector<std::uint32_t> at = placeSheets(stream.size(), layouts);
    for (std::size_t i = 0; i < positions.size(); ++i)
        stream.patch32(base + positions[i], at[i]);
    writeSheets(stream, parts, layouts, strings, kDefaultCellXf, 0);
}

} // namespace xls::detail
