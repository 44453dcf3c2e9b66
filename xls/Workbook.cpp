#include "xls/Workbook.h"

#include "xls/CompoundFile.h"
#include "xls/OutputFile.h"
#include "xls/Unicode.h"
#include "xls/WorkbookReader.h"
#include "xls/WorkbookWriter.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <unordered_set>

namespace xls {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// Larger files cannot be Excel 97-2003 workbooks Excel itself would open.
constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{1} << 31;

fs::path toPath(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        throw Error("Cannot read the file: " + error.message() + ".");
    if (size > kMaxFileSize)
        throw Error("The file is too large to be an Excel 97-2003 workbook.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot open the file for reading.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        throw Error("Cannot read the whole file.");
    return bytes;
}

// The target of a symbolic link is replaced, not the link.
fs::path resolveTarget(const fs::path& path)
{
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path target = fs::canonical(path, error);
        if (!error)
            return target;
    }
    return path;
}

void checkSheets(const std::vector<Sheet>& sheets, const std::vector<std::u16string>& existing)
{
    if (sheets.empty())
        throw Error("There are no sheets to export.");
    std::unordered_set<std::u16string> names;
    auto fold = [](std::u16string name) {
        for (char16_t& c : name)
            c = foldCase(c);
        return name;
    };
    for (const auto& name : existing)
        names.insert(fold(name));
    if (existing.size() + sheets.size() > 0xFFFF)
        throw Error("A workbook cannot have that many sheets.");
    for (const Sheet& sheet : sheets) {
        const std::string problem = sheetNameError(sheet.name);
        if (!problem.empty())
            throw Error("The sheet name \"" + sheet.name + "\" cannot be used. " + problem);
        if (!names.insert(fold(utf8ToUtf16(sheet.name))).second)
            throw Error("The workbook already has a sheet named \"" + sheet.name + "\".");
        if (sheet.rows.size() > kMaxRows)
            throw Error("The sheet \"" + sheet.name + "\" has " +
                        std::to_string(sheet.rows.size()) + " rows; a sheet holds at most 65,536.");
        for (const auto& row : sheet.rows) {
            for (std::size_t c = kMaxColumns; c < row.size(); ++c) {
                if (row[c].type() != Cell::Type::Empty)
                    throw Error("The sheet \"" + sheet.name +
                                "\" has more than 256 columns; a sheet holds at most 256.");
            }
        }
    }
}

std::vector<std::u16string> names(const std::vector<Sheet>& sheets)
{
    std::vector<std::u16string> out;
    for (const Sheet& sheet : sheets)
        out.push_back(utf8ToUtf16(sheet.name));
    return out;
}

void writeNew(const fs::path& target, const std::vector<Sheet>& sheets)
{
    checkSheets(sheets, {});
    biff::StringTable strings;
    std::vector<SheetStream> streams;
    std::vector<std::size_t> sizes;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        streams.push_back(writeWorksheet(sheets[i], strings, kDefaultCellXf, i == 0));
        sizes.push_back(streams.back().bytes.size());
        total += sizes.back();
    }
    Buffer globals = writeNewGlobals(names(sheets), strings, sizes);
    if (total + globals.size() > 0xFFFFFFFFu)
        throw Error("The workbook would be too large for the Excel 97-2003 format.");
    std::size_t at = globals.size();
    for (SheetStream& s : streams) {
        s.rebase(at);
        at += s.bytes.size();
    }

    std::vector<Entry> entries(2);
    entries[0].name = u"Root Entry";
    entries[0].kind = EntryKind::Root;
    entries[0].children = {1};
    entries[1].name = u"Workbook";
    entries[1].kind = EntryKind::Stream;
    entries[1].pieces.push_back(globals.span());
    for (const SheetStream& s : streams)
        entries[1].pieces.push_back(s.bytes.span());

    OutputFile out(target);
    writeCompoundFile(out, entries);
    out.commit();
}

void writeExtended(const fs::path& target, const std::vector<Sheet>& sheets)
{
    const std::vector<std::uint8_t> bytes = readFile(target);
    ExistingWorkbook book = readWorkbook(bytes);
    std::vector<std::u16string> existing;
    for (const ExistingSheet& s : book.sheets)
        existing.push_back(s.name);
    checkSheets(sheets, existing);
    ExtendedWorkbook extended = extendWorkbook(book, sheets, names(sheets));

    OutputFile out(target);
    writeCompoundFile(out, extended.entries);
    out.commit();
}

template <typename F> auto reportingErrors(const std::string& what, F&& work)
{
    try {
        return work();
    } catch (const Error& e) {
        throw Error(what + " " + e.what());
    } catch (const std::bad_alloc&) {
        throw Error(what + " There is not enough memory.");
    } catch (const std::exception& e) {
        throw Error(what + " " + e.what());
    }
}

} // namespace

Cell Cell::fromUtf8(std::string_view text)
{
    return Cell(utf8ToUtf16(text));
}

void exportSheets(const std::string& path, const std::vector<Sheet>& sheets)
{
    reportingErrors("Could not export to \"" + path + "\".", [&] {
        const fs::path target = resolveTarget(toPath(path));
        std::error_code error;
        const auto status = fs::status(target, error);
        if (fs::exists(status)) {
            if (!fs::is_regular_file(status))
                throw Error("It is not a file.");
            writeExtended(target, sheets);
        } else {
            writeNew(target, sheets);
        }
    });
}

std::vector<std::string> sheetNames(const std::string& path)
{
    return reportingErrors("Could not read \"" + path + "\".", [&] {
        const std::vector<std::uint8_t> bytes = readFile(toPath(path));
        const ExistingWorkbook book = readWorkbook(bytes);
        std::vector<std::string> result;
        for (const ExistingSheet& s : book.sheets)
            result.push_back(utf16ToUtf8(s.name));
        return result;
    });
}

} // namespace xls
