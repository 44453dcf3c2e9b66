/*
 * Holds the public entry points: exportSheets and exportList write sheets, and sheetNames reads
 * them. Each runs inside reportingErrors, which prefixes every error with the path. writeWorkbook
 * either builds a new compound file holding one Workbook stream, or rebuilds an existing
 * workbook's stream with sheets added. Either way it writes through an OutputFile that replaces
 * the target only on commit(). The plan callback gets the existing sheet names before parts are
 * named, and checkParts vets the result before any byte is written.
 */
#include "xls/Workbook.h"

#include "xls/CompoundFile.h"
#include "xls/OutputFile.h"
#include "xls/Unicode.h"
#include "xls/WorkbookReader.h"
#include "xls/WorkbookWriter.h"

#include <filesystem>
#include <fstream>
#include <functional>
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
    // The bytes are taken as UTF-8, not in the platform's narrow encoding, so non-ASCII paths
    // survive.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        throw Error("Cannot read the file: " + error.message() + ".");
    // Checked before allocating, so an oversized file is refused without reserving its size in
    // memory.
    if (size > kMaxFileSize)
        throw Error("The file is too large to be an Excel 97-2003 workbook.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot open the file for reading.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, such as a file that shrank after its size was taken, is refused.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        throw Error("Cannot read the whole file.");
    return bytes;
}

// The target of a symbolic link is replaced, not the link.
fs::path resolveTarget(const fs::path& path)
{
    std::error_code error;
    // symlink_status looks at the link itself; canonical resolves the whole chain. If resolving
    // fails, e.g. for a dangling link, the path is used as given.
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path target = fs::canonical(path, error);
        if (!error)
            return target;
    }
    return path;
}

// Refuses what would make a workbook Excel cannot open, before anything is
// written. Columns are checked while the rows are read.
void checkParts(const std::vector<SheetPart>& parts, const std::vector<std::string>& existing)
{
    if (parts.empty())
        throw Error("There are no sheets to export.");
    // Folded so that names differing only in case clash, as in uniqueSheetName.
    std::unordered_set<std::u16string> names;
    auto fold = [](std::u16string name) {
        for (char16_t& c : name)
            c = foldCase(c);
        return name;
    };
    for (const auto& name : existing)
        names.insert(fold(utf8ToUtf16(name)));
    if (existing.size() + parts.size() > 0xFFFF)
        throw Error("A workbook cannot have that many sheets.");
    for (const SheetPart& part : parts) {
        const std::string problem = sheetNameError(part.name);
        if (!problem.empty())
            throw Error("The sheet name \"" + part.name + "\" cannot be used. " + problem);
        // insert fails on a duplicate, whether it matches an existing sheet or an earlier part.
        if (!names.insert(fold(utf8ToUtf16(part.name))).second)
            throw Error("The workbook already has a sheet named \"" + part.name + "\".");
        // exportSheets passes sheets unsplit, so an overlong held sheet is refused here.
        if (part.rowCount() > kMaxRows)
            throw Error("The sheet \"" + part.name + "\" has " + std::to_string(part.rowCount()) +
                        " rows; a sheet holds at most 65,536.");
    }
}

// Writes the parts that `plan` makes, given the names of the existing
// workbook's sheets (none for a new one), into the workbook at `path`.
void writeWorkbook(
    const std::string& path,
    const std::function<std::vector<SheetPart>(const std::vector<std::string>&)>& plan)
{
    const fs::path target = resolveTarget(toPath(path));
    std::error_code error;
    const auto status = fs::status(target, error);
    // A status that cannot be read also takes this branch.
    if (!fs::exists(status)) {
        const std::vector<SheetPart> parts = plan({});
        checkParts(parts, {});
        // A new file holds two entries: the root, whose only child is entry 1, and the Workbook
        // stream that writeCompoundFile fills.
        std::vector<Entry> entries(2);
        entries[0].name = u"Root Entry";
        entries[0].kind = EntryKind::Root;
        entries[0].children = {1};
        entries[1].name = u"Workbook";
        entries[1].kind = EntryKind::Stream;
        OutputFile out(target);
        writeCompoundFile(out, entries, 1, [&](Sink& stream) { writeNewWorkbook(stream, parts); });
        out.commit();
        return;
    }
    if (!fs::is_regular_file(status))
        throw Error("It is not a file.");
    // A file that cannot be replaced is refused before it is read.
    OutputFile out(target);
    // Until commit() the target stays as it was, so reading it after out exists sees the old
    // content.
    const std::vector<std::uint8_t> bytes = readFile(target);
    ExistingWorkbook book = readWorkbook(bytes);
    std::vector<std::string> existing;
    for (const ExistingSheet& s : book.sheets)
        existing.push_back(utf16ToUtf8(s.name));
    const std::vector<SheetPart> parts = plan(existing);
    checkParts(parts, existing);
    std::vector<Entry> entries = book.container.entries;
    // The Workbook stream's old pieces are dropped before its new content is written.
    entries[book.workbookEntry].pieces.clear();
    writeCompoundFile(out, entries, book.workbookEntry,
                      [&](Sink& stream) { writeExtendedWorkbook(stream, book, parts); });
    out.commit();
}

// A sheet held in memory, handed out row by row.
class HeldRows : public RowSource
{
public:
    // Keeps a reference, so the sheet must outlive this object.
    explicit HeldRows(const Sheet& sheet) : sheet_(sheet) {}
    std::size_t rowCount() const override { return sheet_.rows.size(); }
    const std::vector<Cell>& row(std::size_t index) override { return sheet_.rows[index]; }

private:
    const Sheet& sheet_;
};

// Rewraps every std exception with the context in `what`, keeping systemError so koreanMessage can
// still pick its sentence. bad_alloc gets its own wording rather than the library's text.
template <typename F> auto reportingErrors(const std::string& what, F&& work)
{
    try {
        return work();
    } catch (const Error& e) {
        throw Error(what + " " + e.what(), e.systemError());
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
        // One HeldRows per sheet, built before the parts point into this vector. The plan ignores
        // existing names, so a clash is refused by checkParts rather than renamed.
        std::vector<HeldRows> rows(sheets.begin(), sheets.end());
        writeWorkbook(path, [&](const std::vector<std::string>&) {
            std::vector<SheetPart> parts;
            for (std::size_t i = 0; i < sheets.size(); ++i)
                parts.push_back({sheets[i].name, &rows[i], 0, 0, sheets[i].rows.size()});
            return parts;
        });
    });
}

void exportList(const std::string& path, std::string_view sheetName, RowSource& rows,
                std::size_t repeatedTopRows)
{
    reportingErrors("Could not export to \"" + path + "\".", [&] {
        writeWorkbook(path, [&](const std::vector<std::string>& existing) {
            // Unlike exportSheets, this renames a clashing sheet and splits long lists. Every part
            // reads its own row range from the one shared RowSource.
            std::vector<SheetPart> parts =
                planParts(sheetName, rows.rowCount(), repeatedTopRows, existing);
            for (SheetPart& part : parts)
                part.source = &rows;
            return parts;
        });
    });
}

std::vector<std::string> sheetNames(const std::string& path)
{
    return reportingErrors("Could not read \"" + path + "\".", [&] {
        // Only reads the file; no OutputFile is made, so the file is left as it is.
        const std::vector<std::uint8_t> bytes = readFile(toPath(path));
        const ExistingWorkbook book = readWorkbook(bytes);
        std::vector<std::string> result;
        for (const ExistingSheet& s : book.sheets)
            result.push_back(utf16ToUtf8(s.name));
        return result;
    });
}

} // namespace xls
