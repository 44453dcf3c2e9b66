/*
 * Checks sheet names, repairs them into unused ones, and splits a list too long for one sheet into
 * several. Every comparison folds case with foldCase, and "History" always counts as taken.
 * sheetNameError refuses a name as it stands, while uniqueSheetName rewrites one until it passes.
 * planParts names continuation sheets through uniqueSheetName and adds each new name to its taken
 * list. splitIntoSheets applies such a plan to a sheet held in memory.
 */
#include "xls/Unicode.h"
#include "xls/Workbook.h"
#include "xls/WorkbookWriter.h"

#include <algorithm>
#include <unordered_set>

namespace xls {

using detail::foldCase;
using detail::utf16ToUtf8;
using detail::utf8ToUtf16;

namespace {

bool forbidden(char16_t c)
{
    return c < 0x20 || c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' ||
           c == u'\\';
}

std::u16string folded(std::u16string_view name)
{
    std::u16string out(name);
    for (char16_t& c : out)
        c = foldCase(c);
    return out;
}

const std::u16string& reservedName()
{
    // Built once and folded like every compared name, so "HISTORY" or "history" match it too.
    static const std::u16string name = folded(u"History");
    return name;
}

} // namespace

std::string sheetNameError(std::string_view name)
{
    const std::u16string text = utf8ToUtf16(name);
    // Malformed UTF-8 decodes to U+FFFD, so the round trip differs from the input; a lone 0xFF
    // byte comes back as three bytes.
    if (utf16ToUtf8(text) != name)
        return "A sheet name must be valid UTF-8 text.";
    if (text.empty())
        return "A sheet name cannot be empty.";
    // Counted in UTF-16 code units, so a character outside the BMP counts as two.
    if (text.size() > kMaxSheetNameLength)
        return "A sheet name can have at most 31 characters.";
    for (char16_t c : text) {
        // Tested before forbidden(), which also covers control characters, so they get their own
        // message.
        if (c < 0x20)
            return "A sheet name cannot contain control characters.";
        if (forbidden(c))
            return "A sheet name cannot contain any of [ ] : * ? / \\.";
    }
    // text is not empty here; the check above returned first.
    if (text.front() == u'\'' || text.back() == u'\'')
        return "A sheet name cannot start or end with an apostrophe.";
    if (folded(text) == reservedName())
        return "Excel reserves the sheet name \"History\".";
    return {};
}

std::string uniqueSheetName(std::string_view wanted, const std::vector<std::string>& taken)
{
    std::u16string name = utf8ToUtf16(wanted);
    for (char16_t& c : name)
        if (forbidden(c))
            c = u'_';
    // Apostrophes are stripped again after truncation, because the cut can leave one at the end.
    while (!name.empty() && name.front() == u'\'')
        name.erase(name.begin());
    while (!name.empty() && name.back() == u'\'')
        name.pop_back();
    detail::truncateUtf16(name, kMaxSheetNameLength);
    while (!name.empty() && name.back() == u'\'')
        name.pop_back();
    if (name.empty())
        name = u"Sheet";

    std::unordered_set<std::u16string> used;
    for (const std::string& t : taken)
        used.insert(folded(utf8ToUtf16(t)));
    // Always taken, so a wanted "history" gets a number.
    used.insert(reservedName());
    if (!used.count(folded(name)))
        return utf16ToUtf8(name);

    // Count up a trailing number, keeping the stem short enough to fit it.
    std::size_t digits = 0;
    // At most 9 digits are read, so the number cannot overflow. A name made only of digits is kept
    // whole: a taken "2019" becomes "20192".
    while (digits < name.size() && digits < 9 && name[name.size() - 1 - digits] >= u'0' &&
           name[name.size() - 1 - digits] <= u'9')
        ++digits;
    std::uint64_t number = 1;
    // A taken "Data 3" continues as "Data 4"; a taken "Report" with no number becomes "Report2".
    if (digits > 0 && digits < name.size()) {
        number = 0;
        for (std::size_t i = name.size() - digits; i < name.size(); ++i)
            number = number * 10 + (name[i] - u'0');
        name.resize(name.size() - digits);
    }
    for (;;) {
        ++number;
        std::u16string suffix;
        for (char c : std::to_string(number))
            suffix.push_back(static_cast<char16_t>(c));
        std::u16string candidate = name;
        // The stem is cut to leave room for the suffix, without splitting a surrogate pair.
        detail::truncateUtf16(candidate, kMaxSheetNameLength - suffix.size());
        candidate += suffix;
        if (!used.count(folded(candidate)))
            return utf16ToUtf8(candidate);
    }
}

namespace detail {

std::vector<SheetPart> planParts(std::string_view wanted, std::size_t rowCount,
                                 std::size_t repeatedTopRows, const std::vector<std::string>& taken)
{
    // A copy, because each continuation sheet's name is added so that later parts avoid it.
    std::vector<std::string> names = taken;
    const std::string name = uniqueSheetName(wanted, names);
    // Fits on one sheet: a single part with no repeated rows that covers every row from row 0.
    if (rowCount <= kMaxRows)
        return {SheetPart{name, nullptr, 0, 0, rowCount}};
    // perSheet would be 0 here and the loop below would never advance.
    if (repeatedTopRows >= kMaxRows)
        throw Error("The repeated top rows leave no room for data on a sheet.");

    // Input row r (r >= repeatedTopRows) goes to part (r - repeatedTopRows) / perSheet. Each part
    // repeats rows 0 to repeatedTopRows-1 above its share, so no part exceeds kMaxRows.
    const std::size_t perSheet = kMaxRows - repeatedTopRows;
    std::vector<SheetPart> parts;
    for (std::size_t first = repeatedTopRows; first < rowCount; first += perSheet) {
        // The first part keeps the name already made unique; later ones follow it, e.g. "Data",
        // "Data2", "Data3".
        SheetPart part{parts.empty() ? name : uniqueSheetName(name, names), nullptr,
                       repeatedTopRows, first, std::min(perSheet, rowCount - first)};
        names.push_back(part.name);
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace detail

std::vector<Sheet> splitIntoSheets(Sheet sheet, std::size_t repeatedTopRows,
                                   const std::vector<std::string>& taken)
{
    const std::vector<detail::SheetPart> plan =
        detail::planParts(sheet.name, sheet.rows.size(), repeatedTopRows, taken);
    std::vector<Sheet> parts;
    // Single part: the sheet is moved whole and only renamed.
    if (plan.size() == 1) {
        sheet.name = plan.front().name;
        parts.push_back(std::move(sheet));
        return parts;
    }
    const auto row = [&](std::size_t r) {
        return sheet.rows.begin() + static_cast<std::ptrdiff_t>(r);
    };
    for (const detail::SheetPart& p : plan) {
        Sheet part;
        part.name = p.name;
        part.rows.reserve(p.rowCount());
        // Repeated rows are copied, since every part needs them; data rows are moved, since each
        // belongs to exactly one part.
        part.rows.insert(part.rows.end(), row(0), row(p.top));
        part.rows.insert(part.rows.end(), std::make_move_iterator(row(p.first)),
                         std::make_move_iterator(row(p.first + p.count)));
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace xls
