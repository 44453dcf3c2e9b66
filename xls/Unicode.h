#pragma once

#include <string>
#include <string_view>

namespace xls::detail {

// Malformed input never fails a conversion: it becomes U+FFFD, so a stray
// byte in a database field cannot stop an export.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Simple case folding for the letters Excel treats as cased in sheet names
// (Latin, Greek, Cyrillic, full-width Latin); Hangul and CJK have no case.
char16_t foldCase(char16_t c);

// Cuts `text` to at most `limit` code units without splitting a surrogate pair.
void truncateUtf16(std::u16string& text, std::size_t limit);

} // namespace xls::detail
