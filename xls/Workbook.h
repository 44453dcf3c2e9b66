#pragma once

// Excel 97-2003 (.xls, BIFF8) export.
//
// Usage:
//     std::vector<xls::Sheet> sheets(1);
//     sheets[0].name = "매출";
//     sheets[0].rows = {{xls::Cell(u"거래처"), xls::Cell(u"금액")},
//                       {xls::Cell(u"본사"), xls::Cell(125000.0)}};
//     xls::exportSheets("/home/me/매출.xls", sheets);
//
// Every function reports failure by throwing xls::Error (see Error.h).

#include "xls/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// Limits of the file format itself.
inline constexpr std::size_t kMaxRows = 65536;
inline constexpr std::size_t kMaxColumns = 256;
// Longer text is cut to this many UTF-16 code units when written.
inline constexpr std::size_t kMaxTextLength = 32767;
// Counted in UTF-16 code units, as Excel counts them.
inline constexpr std::size_t kMaxSheetNameLength = 31;

// One cell: empty, text or number. Text is kept as UTF-16, the form the file
// stores, so a QString converts with toStdU16String() at no loss.
class Cell
{
public:
    enum class Type : std::uint8_t
    {
        Empty,
        Text,
        Number,
    };

    Cell() = default;
    Cell(double number) : type_(Type::Number), number_(number) {}
    Cell(std::u16string text) : type_(Type::Text), text_(std::move(text)) {}
    Cell(const char16_t* text) : Cell(std::u16string(text)) {}
    // Malformed UTF-8 sequences become U+FFFD.
    static Cell fromUtf8(std::string_view text);

    Type type() const { return type_; }
    double number() const { return number_; }
    const std::u16string& text() const { return text_; }

private:
    Type type_ = Type::Empty;
    double number_ = 0.0;
    std::u16string text_;
};

// A worksheet. rows[0] is the sheet's row 1, rows[r][0] its column A.
// Rows may be ragged; cells past the end of a row are empty.
struct Sheet
{
    std::string name; // UTF-8, see sheetNameError()
    std::vector<std::vector<Cell>> rows;
};

// Rows handed out one at a time, for lists too long to be held a second
// time as Cells. The export reads every row twice (it measures the sheets
// before it writes them), in order but for the top rows repeated on each
// sheet of a long list, and both times a row must be the same.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual std::size_t rowCount() const = 0;
    // Row `index`'s cells; the reference may be dropped at the next call.
    virtual const std::vector<Cell>& row(std::size_t index) = 0;
};

// Writes `sheets` as a new workbook at `path` (UTF-8), or, when `path` already
// exists, reads it and adds the sheets after its own ones, keeping those as
// they were. The first sheet of the result is the selected one (in an
// existing workbook, its first visible sheet).
//
// The sheets go to the file as they are made, into a file that takes the
// place of `path` only once complete, so on failure `path` is untouched and
// nothing is left behind. An existing `path` that this user may not write,
// or that has other hard links, is refused.
//
// Throws xls::Error when: no sheets are given; a sheet name is not allowed or
// clashes (case-insensitively) with another; a sheet has more than kMaxRows
// rows or kMaxColumns columns; the existing file is not an Excel 97-2003
// workbook, is encrypted or damaged; or the file cannot be written.
//
// Numbers that are NaN or infinite are written as the error value #NUM!.
void exportSheets(const std::string& path, const std::vector<Sheet>& sheets);

// Writes a list as exportSheets() does, split as splitIntoSheets() splits
// it, with names made unique against the sheets of an existing workbook at
// `path`. The rows are read from `rows` while the file is written, so the
// memory the export takes does not grow with the list's length.
void exportList(const std::string& path, std::string_view sheetName, RowSource& rows,
                std::size_t repeatedTopRows);

// The sheet names (UTF-8) of the Excel 97-2003 workbook at `path`, in tab
// order. Throws xls::Error for anything exportSheets() would refuse to extend.
std::vector<std::string> sheetNames(const std::string& path);

// Empty when `name` is an allowed sheet name, otherwise why it is not: empty,
// longer than kMaxSheetNameLength, containing one of [ ] : * ? / \ or a
// control character, starting or ending with an apostrophe, or "History".
std::string sheetNameError(std::string_view name);

// An allowed sheet name close to `wanted` that differs, ignoring case, from
// every name in `taken`: forbidden characters become '_', an over-long name is
// cut, and a clash is resolved by counting up a trailing number
// ("Sheet1" -> "Sheet2") or appending one ("매출" -> "매출2").
std::string uniqueSheetName(std::string_view wanted, const std::vector<std::string>& taken);

// Splits a list too long for one sheet into sheets of at most kMaxRows rows,
// each starting with the first `repeatedTopRows` rows of `sheet` (the
// headings). The first part keeps the sheet's name when it is free; later
// parts are named with uniqueSheetName() against `taken` and the parts before.
// A sheet that fits is returned unchanged (its name made unique all the same).
// Throws xls::Error if repeatedTopRows leaves no room for data rows.
std::vector<Sheet> splitIntoSheets(Sheet sheet, std::size_t repeatedTopRows,
                                   const std::vector<std::string>& taken);

} // namespace xls
