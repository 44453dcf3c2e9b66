#include "xls/WorkbookReader.h"

#include "xls/Error.h"
#include "xls/Unicode.h"
#include "xls/WorkbookWriter.h"

#include <algorithm>
#include <unordered_map>

namespace xls::detail {

using namespace biff;

namespace {

[[noreturn]] void damaged(const std::string& detail)
{
    throw Error("The file is damaged (" + detail + ").");
}

// Deepest BOF nesting a sheet may have (a chart inside a worksheet is two).
constexpr int kMaxNesting = 8;
// The most cell formats Excel takes in a workbook.
constexpr std::size_t kMaxXfs = 4050;

// Finds the workbook stream; true when it goes by its Excel 5.0/95 name.
bool findWorkbookStream(ExistingWorkbook& book)
{
    book.workbookEntry = book.container.findInRoot(u"Workbook");
    // Excel 5.0/95 named the stream "Book"; some writers store a BIFF8
    // workbook under that name too, and it is extended like any other.
    const bool oldName = book.workbookEntry == CompoundFile::npos;
    if (oldName)
        book.workbookEntry = book.container.findInRoot(u"Book");
    if (book.workbookEntry == CompoundFile::npos)
        throw Error("The file is not an Excel 97-2003 workbook (.xls).");
    const Entry& entry = book.container.entries[book.workbookEntry];
    if (entry.kind != EntryKind::Stream || entry.pieces.empty())
        damaged("the workbook stream is empty");
    book.stream = entry.pieces.front();
    return oldName;
}

void checkFirstBof(RecordReader& reader, Record& record, bool oldName)
{
    if (!reader.next(record) || record.type != kBof || record.data.size() < kBofSubstream + 2)
        damaged("the workbook does not start with a BOF record");
    const std::uint16_t version = Buffer::read16(record.data.data() + kBofVersion);
    const std::uint16_t substream = Buffer::read16(record.data.data() + kBofSubstream);
    if (version != kBiff8 && oldName)
        throw Error("The file is an Excel 5.0/95 workbook; only Excel 97-2003 workbooks "
                    "can be extended. Save it in Excel 97-2003 format first.");
    if (version != kBiff8)
        throw Error("The file was written by an Excel version older than 97; only Excel 97-2003 "
                    "workbooks can be extended.");
    if (substream != kGlobalsSubstream)
        damaged("the workbook does not start with its global settings");
}

ExistingSheet readBoundSheet(const Record& record)
{
    ExistingSheet sheet;
    if (record.data.size() < kBoundSheetName ||
        !readShortString(record.data, kBoundSheetName, sheet.name))
        damaged("a sheet entry is malformed");
    sheet.position = Buffer::read32(record.data.data() + kBoundSheetPosition);
    sheet.visible = (record.data[kBoundSheetState] & kBoundSheetVisibility) == 0;
    return sheet;
}

// The globals substream, BOF through EOF, and the sheets it lists.
void readGlobals(RecordReader& reader, ExistingWorkbook& book, bool oldName)
{
    Record record;
    checkFirstBof(reader, record, oldName);
    book.globals.push_back(record);
    for (;;) {
        if (!reader.next(record))
            damaged("the workbook's global settings are cut short");
        if (record.type == kFilePass)
            throw Error("The workbook is protected with a password (encrypted); it cannot be "
                        "extended. Remove the password in Excel first.");
        if (record.type == kBof)
            damaged("the workbook's global settings are not terminated");
        if (record.type == kBoundSheet)
            book.sheets.push_back(readBoundSheet(record));
        book.globals.push_back(record);
        if (record.type == kEof)
            break;
    }
    book.globalsEnd = reader.position();
    if (book.sheets.empty())
        damaged("the workbook has no sheets");
}

// Loads the first SST with its CONTINUE records.
void loadSharedStrings(ExistingWorkbook& book)
{
    for (std::size_t i = 0; i < book.globals.size() && !book.hasSst; ++i) {
        const Record& r = book.globals[i];
        if (r.type != kSst)
            continue;
        if (r.data.size() < kSstCountsSize)
            damaged("the shared string table is malformed");
        book.hasSst = true;
        std::vector<std::span<const std::uint8_t>> segments{r.data};
        for (std::size_t j = i + 1; j < book.globals.size() && book.globals[j].type == kContinue;
             ++j)
            segments.push_back(book.globals[j].data);
        book.strings.load(segments);
    }
}

// Walks the sheet substreams, checking that every sheet listed starts one
// that is complete. Anything after the last complete one (such as padding
// some writers leave) is not part of the workbook.
void readSheetSubstreams(RecordReader& reader, ExistingWorkbook& book)
{
    std::vector<std::size_t> starts;
    int depth = 0;
    std::size_t open = 0;
    Record record;
    book.sheetsEnd = book.globalsEnd;
    while (reader.tryNext(record)) {
        if (record.type == kBof) {
            if (depth == 0)
                open = record.offset;
            if (++depth > kMaxNesting)
                damaged("sheets are nested too deeply");
        } else if (record.type == kEof && depth > 0) {
            if (--depth == 0) {
                starts.push_back(open);
                book.sheetsEnd = record.end();
            }
        }
    }
    for (const ExistingSheet& sheet : book.sheets)
        if (!std::binary_search(starts.begin(), starts.end(), sheet.position))
            damaged("a sheet is missing or cut short");
}

// What the copy of the globals needs to know of them beforehand.
struct GlobalsSurvey
{
    std::uint16_t cellXf = 0; // the format of the new cells
    bool addXf = false;       // cellXf is to be added after the last XF
    std::size_t lastXf = 0;   // indexes into the globals
    std::size_t lastBoundSheet = 0;
    std::uint16_t maxTabId = 0;
};

GlobalsSurvey surveyGlobals(const ExistingWorkbook& book)
{
    GlobalsSurvey survey;
    std::size_t xfCount = 0;
    std::int64_t cellXf = -1;
    for (std::size_t i = 0; i < book.globals.size(); ++i) {
        const Record& r = book.globals[i];
        if (r.type == kXf) {
            if (r.data.size() < kXfTypeAndProtection + 2)
                damaged("a cell format is malformed");
            const bool style =
                (Buffer::read16(r.data.data() + kXfTypeAndProtection) & kXfStyle) != 0;
            // Format 15 is the one Excel gives plain cells; otherwise take
            // the first cell format there is.
            if (!style && (cellXf < 0 || xfCount == kDefaultCellXf))
                cellXf = static_cast<std::int64_t>(xfCount);
            ++xfCount;
            survey.lastXf = i;
        } else if (r.type == kBoundSheet) {
            survey.lastBoundSheet = i;
        } else if (r.type == kTabId) {
            for (std::size_t at = 0; at + 2 <= r.data.size(); at += 2)
                survey.maxTabId = std::max(survey.maxTabId, Buffer::read16(r.data.data() + at));
        }
    }
    if (xfCount == 0)
        damaged("the workbook has no cell formats");
    survey.addXf = cellXf < 0;
    if (survey.addXf) {
        if (xfCount >= kMaxXfs)
            throw Error("The workbook has too many cell formats to add a sheet.");
        cellXf = static_cast<std::int64_t>(xfCount);
    }
    survey.cellXf = static_cast<std::uint16_t>(cellXf);
    return survey;
}

// The sheet shown on opening must be one the user can see: the first
// visible one, or the first new one when every existing sheet is hidden.
std::size_t firstVisibleSheet(const ExistingWorkbook& book)
{
    std::size_t shown = 0;
    while (shown < book.sheets.size() && !book.sheets[shown].visible)
        ++shown;
    return shown;
}

// What copying the globals leaves to be done once the sheets' places are
// known.
struct CopiedGlobals
{
    std::vector<SheetLayout> layouts;                                    // of the new sheets
    std::vector<std::pair<std::uint64_t, std::uint32_t>> movedPositions; // field, old position
    std::vector<std::uint64_t> newPositions;                             // fields
};

// Makes `shown` the active tab, the first tab shown (so every tab before it
// is hidden) and the only one selected, in the WINDOW1 record at `at`.
void showTab(Buffer& g, std::size_t at, const Record& r, std::size_t shown)
{
    if (r.data.size() < kWindow1SelectedTabs + 2)
        return;
    const std::size_t data = at + kRecordHeaderSize;
    g.set16(data + kWindow1ActiveTab, static_cast<std::uint16_t>(shown));
    g.set16(data + kWindow1FirstTabShown, static_cast<std::uint16_t>(shown));
    g.set16(data + kWindow1SelectedTabs, 1);
}

// Gives the new sheets tab IDs after the largest one, in the TABID record
// at `at`, when the record has room for them.
void addTabIds(Buffer& g, std::size_t at, const Record& r, std::uint16_t maxTabId,
               std::size_t added)
{
    if (r.data.size() + 2 * added > kMaxRecordData)
        return;
    std::uint16_t id = maxTabId;
    for (std::size_t k = 0; k < added; ++k)
        g.u16(++id);
    endRecord(g, at);
}

// Copies the globals record by record. The shared strings, new ones
// included, are written where the old table stood (or before EOF), and the
// new sheets are measured while their texts are gathered.
CopiedGlobals copyGlobals(Sink& out, ExistingWorkbook& book, const std::vector<SheetPart>& parts,
                          const GlobalsSurvey& survey, std::size_t shown)
{
    CopiedGlobals copied;
    Buffer g;
    std::uint64_t gAt = out.size(); // stream position of g's first byte
    auto writeStrings = [&] {
        out.write(g);
        g.clear();
        book.strings.begin(out);
        copied.layouts = measureSheets(parts, book.strings, survey.cellXf);
        book.strings.finish();
        gAt = out.size();
    };
    bool inSst = false;
    for (std::size_t i = 0; i < book.globals.size(); ++i) {
        const Record& r = book.globals[i];
        if (inSst && r.type == kContinue)
            continue;
        inSst = false;
        if (r.type == kSst) {
            writeStrings();
            inSst = true;
            continue;
        }
        if (r.type == kExtSst)
            continue;
        if (r.type == kEof && !book.hasSst)
            writeStrings();
        const std::size_t at = g.size();
        g.u16(r.type);
        g.u16(static_cast<std::uint16_t>(r.data.size()));
        g.bytes(r.data);
        if (r.type == kWindow1) {
            showTab(g, at, r, shown);
        } else if (r.type == kTabId) {
            addTabIds(g, at, r, survey.maxTabId, parts.size());
        } else if (r.type == kXf && survey.addXf && i == survey.lastXf) {
            writeCellXf(g, 0);
        } else if (r.type == kBoundSheet) {
            copied.movedPositions.emplace_back(gAt + at + kRecordHeaderSize + kBoundSheetPosition,
                                               Buffer::read32(r.data.data() + kBoundSheetPosition));
            if (i == survey.lastBoundSheet)
                for (const SheetPart& part : parts)
                    copied.newPositions.push_back(gAt + writeBoundSheet(g, utf8ToUtf16(part.name)));
        }
    }
    out.write(g);
    return copied;
}

// Where a position after the globals moves when their size changes.
struct Shift
{
    std::size_t oldStart;
    std::uint64_t newStart;

    std::uint32_t operator()(std::uint32_t position) const
    {
        return static_cast<std::uint32_t>(position - oldStart + newStart);
    }
};

void patchSheetPositions(Sink& out, const CopiedGlobals& copied, const Shift& moved,
                         const std::vector<std::uint32_t>& newSheetsAt)
{
    for (const auto& [field, old] : copied.movedPositions)
        out.patch32(field, moved(old));
    for (std::size_t k = 0; k < copied.newPositions.size(); ++k)
        out.patch32(copied.newPositions[k], newSheetsAt[k]);
}

// Moves the stream positions in the data of an INDEX record.
void moveIndexPositions(std::uint8_t* data, std::size_t size, const ExistingWorkbook& book,
                        const Shift& moved)
{
    for (std::size_t p = kIndexDefColWidth; p + 4 <= size; p += 4) {
        const std::uint32_t position = Buffer::read32(data + p);
        if (position >= book.globalsEnd && position < book.sheetsEnd)
            Buffer::put32(data + p, moved(position));
    }
}

// Sets the selection flags in the data of a WINDOW2 record.
void selectWindow(std::uint8_t* data, bool selected)
{
    std::uint16_t flags = Buffer::read16(data + kWindow2Flags);
    flags &= static_cast<std::uint16_t>(~(kWindow2Selected | kWindow2Active));
    if (selected)
        flags |= kWindow2Selected | kWindow2Active;
    Buffer::put16(data + kWindow2Flags, flags);
}

// Copies the existing sheets as they are but for two things: their INDEX
// records hold stream positions, which moved, and only the shown sheet may
// stay selected.
void copyExistingSheets(Sink& out, const ExistingWorkbook& book, std::size_t shown,
                        const Shift& moved)
{
    const std::span<const std::uint8_t> region =
        book.stream.subspan(book.globalsEnd, book.sheetsEnd - book.globalsEnd);
    std::unordered_map<std::uint32_t, std::size_t> sheetAt;
    for (std::size_t k = 0; k < book.sheets.size(); ++k)
        sheetAt.try_emplace(book.sheets[k].position, k);
    RecordReader reader(region);
    Record record;
    int depth = 0;
    bool isShown = false;
    std::size_t copied = 0;
    Buffer changed;
    while (reader.tryNext(record)) {
        if (record.type == kBof) {
            if (depth++ == 0) {
                const auto found =
                    sheetAt.find(static_cast<std::uint32_t>(record.offset + book.globalsEnd));
                isShown = found != sheetAt.end() && found->second == shown;
            }
            continue;
        }
        if (record.type == kEof) {
            depth = std::max(depth - 1, 0);
            continue;
        }
        const bool index = depth == 1 && record.type == kIndex;
        const bool window =
            depth == 1 && record.type == kWindow2 && record.data.size() >= kWindow2Flags + 2;
        if (!index && !window)
            continue;
        out.write(region.subspan(copied, record.offset - copied));
        changed.clear();
        changed.bytes(region.subspan(record.offset, record.end() - record.offset));
        std::uint8_t* data = changed.data() + kRecordHeaderSize;
        if (index)
            moveIndexPositions(data, record.data.size(), book, moved);
        else
            selectWindow(data, isShown);
        out.write(changed);
        copied = record.end();
    }
    out.write(region.subspan(copied));
}

} // namespace

ExistingWorkbook readWorkbook(std::span<const std::uint8_t> file)
{
    ExistingWorkbook book;
    book.container = readCompoundFile(file);
    const bool oldName = findWorkbookStream(book);
    RecordReader reader(book.stream);
    readGlobals(reader, book, oldName);
    loadSharedStrings(book);
    readSheetSubstreams(reader, book);
    return book;
}

void writeExtendedWorkbook(Sink& out, ExistingWorkbook& book, const std::vector<SheetPart>& parts)
{
    const GlobalsSurvey survey = surveyGlobals(book);
    const std::size_t shown = firstVisibleSheet(book);
    const CopiedGlobals copied = copyGlobals(out, book, parts, survey, shown);

    // Everything after the globals moves by the change in their size.
    const Shift moved{book.globalsEnd, out.size()};
    const std::uint64_t existingSize = book.sheetsEnd - book.globalsEnd;
    const std::vector<std::uint32_t> at = placeSheets(out.size() + existingSize, copied.layouts);
    patchSheetPositions(out, copied, moved, at);
    copyExistingSheets(out, book, shown, moved);

    writeSheets(out, parts, copied.layouts, book.strings, survey.cellXf,
                shown >= book.sheets.size() ? shown - book.sheets.size() : parts.size());
}

} // namespace xls::detail
