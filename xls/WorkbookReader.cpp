#include "xls/WorkbookReader.h"

#include "xls/Error.h"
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

} // namespace

ExistingWorkbook readWorkbook(std::span<const std::uint8_t> file)
{
    ExistingWorkbook book;
    book.container = readCompoundFile(file);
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

    RecordReader reader(book.stream);
    Record record;
    if (!reader.next(record) || record.type != kBof || record.data.size() < 4)
        damaged("the workbook does not start with a BOF record");
    const std::uint16_t version = Buffer::read16(record.data.data());
    const std::uint16_t substream = Buffer::read16(record.data.data() + 2);
    if (version != kBiff8 && oldName)
        throw Error("The file is an Excel 5.0/95 workbook; only Excel 97-2003 workbooks "
                    "can be extended. Save it in Excel 97-2003 format first.");
    if (version != kBiff8)
        throw Error("The file was written by an Excel version older than 97; only Excel 97-2003 "
                    "workbooks can be extended.");
    if (substream != kGlobalsSubstream)
        damaged("the workbook does not start with its global settings");
    book.globals.push_back(record);

    for (;;) {
        if (!reader.next(record))
            damaged("the workbook's global settings are cut short");
        if (record.type == kFilePass)
            throw Error("The workbook is protected with a password (encrypted); it cannot be "
                        "extended. Remove the password in Excel first.");
        if (record.type == kBof)
            damaged("the workbook's global settings are not terminated");
        if (record.type == kBoundSheet) {
            ExistingSheet sheet;
            if (record.data.size() < 6 || !readShortString(record.data, 6, sheet.name))
                damaged("a sheet entry is malformed");
            sheet.position = Buffer::read32(record.data.data());
            sheet.visible = (record.data[4] & 0x03) == 0;
            book.sheets.push_back(std::move(sheet));
        }
        book.globals.push_back(record);
        if (record.type == kEof)
            break;
    }
    book.globalsEnd = reader.position();
    if (book.sheets.empty())
        damaged("the workbook has no sheets");

    for (std::size_t i = 0; i < book.globals.size() && !book.hasSst; ++i) {
        const Record& r = book.globals[i];
        if (r.type != kSst)
            continue;
        if (r.data.size() < 8)
            damaged("the shared string table is malformed");
        book.hasSst = true;
        std::vector<std::span<const std::uint8_t>> segments{r.data};
        for (std::size_t j = i + 1; j < book.globals.size() && book.globals[j].type == kContinue;
             ++j)
            segments.push_back(book.globals[j].data);
        book.strings.load(segments);
    }

    // Walk the sheet substreams. Anything after the last complete one (such
    // as padding some writers leave) is not part of the workbook.
    std::vector<std::size_t> starts;
    int depth = 0;
    std::size_t open = 0;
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
    return book;
}

ExtendedWorkbook extendWorkbook(ExistingWorkbook& book, const std::vector<Sheet>& sheets,
                                const std::vector<std::u16string>& names)
{
    ExtendedWorkbook result;

    StringTable& strings = book.strings;
    const bool hasSst = book.hasSst;
    std::size_t xfCount = 0;
    std::size_t lastXf = 0;
    std::size_t lastBoundSheet = 0;
    std::int64_t cellXf = -1;
    std::uint16_t maxTabId = 0;
    for (std::size_t i = 0; i < book.globals.size(); ++i) {
        const Record& r = book.globals[i];
        if (r.type == kXf) {
            if (r.data.size() < 6)
                damaged("a cell format is malformed");
            const bool style = (Buffer::read16(r.data.data() + 4) & 0x0004) != 0;
            // Format 15 is the one Excel gives plain cells; otherwise take
            // the first cell format there is.
            if (!style && (cellXf < 0 || xfCount == kDefaultCellXf))
                cellXf = static_cast<std::int64_t>(xfCount);
            ++xfCount;
            lastXf = i;
        } else if (r.type == kBoundSheet) {
            lastBoundSheet = i;
        } else if (r.type == kTabId) {
            for (std::size_t at = 0; at + 2 <= r.data.size(); at += 2)
                maxTabId = std::max(maxTabId, Buffer::read16(r.data.data() + at));
        }
    }
    if (xfCount == 0)
        damaged("the workbook has no cell formats");
    const bool addXf = cellXf < 0;
    if (addXf) {
        if (xfCount >= 4050)
            throw Error("The workbook has too many cell formats to add a sheet.");
        cellXf = static_cast<std::int64_t>(xfCount);
    }

    // The sheet shown on opening must be one the user can see: the first
    // visible one, or the first new one when every existing sheet is hidden.
    std::size_t shown = 0;
    while (shown < book.sheets.size() && !book.sheets[shown].visible)
        ++shown;

    std::size_t newSheetsSize = 0;
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        result.newSheets.push_back(writeWorksheet(sheets[k], strings,
                                                  static_cast<std::uint16_t>(cellXf),
                                                  book.sheets.size() + k == shown));
        newSheetsSize += result.newSheets.back().bytes.size();
    }

    Buffer& g = result.globals;
    std::vector<std::pair<std::size_t, std::uint32_t>> movedPositions; // field, old position
    std::vector<std::size_t> newPositions;
    bool inSst = false;
    for (std::size_t i = 0; i < book.globals.size(); ++i) {
        const Record& r = book.globals[i];
        if (inSst && r.type == kContinue)
            continue;
        inSst = false;
        const std::size_t at = g.size();
        switch (r.type) {
        case kSst:
            strings.write(g, 0);
            inSst = true;
            continue;
        case kExtSst:
            continue;
        case kEof:
            if (!hasSst)
                strings.write(g, 0);
            break;
        default:
            break;
        }
        g.u16(r.type);
        g.u16(static_cast<std::uint16_t>(r.data.size()));
        g.bytes(r.data);
        switch (r.type) {
        case kWindow1:
            if (r.data.size() >= 16) {
                g.set16(at + 4 + 10, static_cast<std::uint16_t>(shown)); // active sheet
                // Every tab before the active one is hidden.
                g.set16(at + 4 + 12, static_cast<std::uint16_t>(shown)); // first tab shown
                g.set16(at + 4 + 14, 1);                                 // sheets selected
            }
            break;
        case kTabId:
            if (r.data.size() + 2 * sheets.size() <= kMaxRecordData) {
                std::uint16_t id = maxTabId;
                for (std::size_t k = 0; k < sheets.size(); ++k)
                    g.u16(++id);
                endRecord(g, at);
            }
            break;
        case kXf:
            if (addXf && i == lastXf)
                writeCellXf(g, 0);
            break;
        case kBoundSheet:
            movedPositions.emplace_back(at + 4, Buffer::read32(r.data.data()));
            if (i == lastBoundSheet)
                for (const auto& name : names)
                    newPositions.push_back(writeBoundSheet(g, name));
            break;
        default:
            break;
        }
    }

    // Everything after the globals moves by the change in their size.
    const std::size_t globalsSize = g.size();
    const std::size_t existingSize = book.sheetsEnd - book.globalsEnd;
    if (globalsSize + existingSize + newSheetsSize > 0xFFFFFFFFu)
        throw Error("The workbook would become too large for the Excel 97-2003 format.");
    const auto moved = [&](std::uint32_t position) {
        return static_cast<std::uint32_t>(position - book.globalsEnd + globalsSize);
    };
    for (const auto& [field, old] : movedPositions)
        g.set32(field, moved(old));
    std::size_t next = globalsSize + existingSize;
    for (std::size_t k = 0; k < newPositions.size(); ++k) {
        g.set32(newPositions[k], static_cast<std::uint32_t>(next));
        result.newSheets[k].rebase(next);
        next += result.newSheets[k].bytes.size();
    }

    // The existing sheets are kept as they are but for two things: their
    // INDEX records hold stream positions, which moved, and only the shown
    // sheet may stay selected.
    result.existingSheets.assign(book.stream.begin() + static_cast<std::ptrdiff_t>(book.globalsEnd),
                                 book.stream.begin() + static_cast<std::ptrdiff_t>(book.sheetsEnd));
    std::unordered_map<std::uint32_t, std::size_t> sheetAt;
    for (std::size_t k = 0; k < book.sheets.size(); ++k)
        sheetAt.try_emplace(book.sheets[k].position, k);
    const std::span<std::uint8_t> region(result.existingSheets);
    RecordReader reader(region);
    Record record;
    int depth = 0;
    bool isShown = false;
    while (reader.tryNext(record)) {
        std::uint8_t* data = region.data() + record.offset + 4;
        if (record.type == kBof) {
            if (depth++ == 0) {
                const auto found =
                    sheetAt.find(static_cast<std::uint32_t>(record.offset + book.globalsEnd));
                isShown = found != sheetAt.end() && found->second == shown;
            }
        } else if (record.type == kEof) {
            depth = std::max(depth - 1, 0);
        } else if (depth == 1 && record.type == kIndex) {
            for (std::size_t at = 12; at + 4 <= record.data.size(); at += 4) {
                const std::uint32_t position = Buffer::read32(data + at);
                if (position >= book.globalsEnd && position < book.sheetsEnd)
                    Buffer::put32(data + at, moved(position));
            }
        } else if (depth == 1 && record.type == kWindow2 && record.data.size() >= 2) {
            std::uint16_t flags = Buffer::read16(data);
            flags &= static_cast<std::uint16_t>(~(kWindow2Selected | kWindow2Active));
            if (isShown)
                flags |= kWindow2Selected | kWindow2Active;
            Buffer::put16(data, flags);
        }
    }

    result.entries = book.container.entries;
    auto& pieces = result.entries[book.workbookEntry].pieces;
    pieces.clear();
    pieces.push_back(result.globals.span());
    pieces.emplace_back(result.existingSheets);
    for (const SheetStream& s : result.newSheets)
        pieces.push_back(s.bytes.span());
    return result;
}

} // namespace xls::detail
