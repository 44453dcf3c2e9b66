#include "xls/Unicode.h"
#include "xls/Workbook.h"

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
    static const std::u16string name = folded(u"History");
    return name;
}

} // namespace

std::string sheetNameError(std::string_view name)
{
    const std::u16string text = utf8ToUtf16(name);
    if (utf16ToUtf8(text) != name)
        return "A sheet name must be valid UTF-8 text.";
    if (text.empty())
        return "A sheet name cannot be empty.";
    if (text.size() > kMaxSheetNameLength)
        return "A sheet name can have at most 31 characters.";
    for (char16_t c : text) {
        if (c < 0x20)
            return "A sheet name cannot contain control characters.";
        if (forbidden(c))
            return "A sheet name cannot contain any of [ ] : * ? / \\.";
    }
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
    used.insert(reservedName());
    if (!used.count(folded(name)))
        return utf16ToUtf8(name);

    // Count up a trailing number, keeping the stem short enough to fit it.
    std::size_t digits = 0;
    while (digits < name.size() && digits < 9 && name[name.size() - 1 - digits] >= u'0' &&
           name[name.size() - 1 - digits] <= u'9')
        ++digits;
    std::uint64_t number = 1;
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
        detail::truncateUtf16(candidate, kMaxSheetNameLength - suffix.size());
        candidate += suffix;
        if (!used.count(folded(candidate)))
            return utf16ToUtf8(candidate);
    }
}

std::vector<Sheet> splitIntoSheets(Sheet sheet, std::size_t repeatedTopRows,
                                   const std::vector<std::string>& taken)
{
    std::vector<std::string> names = taken;
    sheet.name = uniqueSheetName(sheet.name, names);
    std::vector<Sheet> parts;
    if (sheet.rows.size() <= kMaxRows) {
        parts.push_back(std::move(sheet));
        return parts;
    }
    if (repeatedTopRows >= kMaxRows)
        throw Error("The repeated top rows leave no room for data on a sheet.");

    const std::size_t perSheet = kMaxRows - repeatedTopRows;
    const std::string wanted = sheet.name;
    for (std::size_t start = repeatedTopRows; start < sheet.rows.size(); start += perSheet) {
        Sheet part;
        part.name = parts.empty() ? wanted : uniqueSheetName(wanted, names);
        names.push_back(part.name);
        const std::size_t end = std::min(sheet.rows.size(), start + perSheet);
        part.rows.reserve(repeatedTopRows + end - start);
        part.rows.insert(part.rows.end(), sheet.rows.begin(),
                         sheet.rows.begin() + static_cast<std::ptrdiff_t>(repeatedTopRows));
        part.rows.insert(
            part.rows.end(),
            std::make_move_iterator(sheet.rows.begin() + static_cast<std::ptrdiff_t>(start)),
            std::make_move_iterator(sheet.rows.begin() + static_cast<std::ptrdiff_t>(end)));
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace xls
