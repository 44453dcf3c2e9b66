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

void writeExtendedWorkbook(Sink& out, ExistingWorkbook& book, const std::vector<SheetPart>& parts)
{
    SharedStrings& strings = book.strings;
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
    const auto xf = static_cast<std::uint16_t>(cellXf);

    // The sheet shown on opening must be one the user can see: the first
    // visible one, or the first new one when every existing sheet is hidden.
    std::size_t shown = 0;
    while (shown < book.sheets.size() && !book.sheets[shown].visible)
        ++shown;

    // The globals are copied record by record; the shared strings, new ones
    // included, are written where the old table stood (or before EOF), and
    // the new sheets are measured while their texts are gathered.
    Buffer g;
    std::uint64_t gAt = out.size(); // stream position of g's first byte
    std::vector<std::pair<std::uint64_t, std::uint32_t>> movedPositions; // field, old position
    std::vector<std::uint64_t> newPositions;
    std::vector<SheetLayout> layouts;
    auto writeStrings = [&] {
        out.write(g);
        g.clear();
        strings.begin(out);
        layouts = measureSheets(parts, strings, xf);
        strings.finish();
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
            if (r.data.size() + 2 * parts.size() <= kMaxRecordData) {
                std::uint16_t id = maxTabId;
                for (std::size_t k = 0; k < parts.size(); ++k)
                    g.u16(++id);
                endRecord(g, at);
            }
            break;
        case kXf:
            if (addXf && i == lastXf)
                writeCellXf(g, 0);
            break;
        case kBoundSheet:
            movedPositions.emplace_back(gAt + at + 4, Buffer::read32(r.data.data()));
            if (i == lastBoundSheet)
                for (const SheetPart& part : parts)
                    newPositions.push_back(gAt + writeBoundSheet(g, utf8ToUtf16(part.name)));
            break;
        default:
            break;
        }
    }
    out.write(g);

    // Everything after the globals moves by the change in their size.
    const std::uint64_t globalsSize = out.size();
    const std::uint64_t existingSize = book.sheetsEnd - book.globalsEnd;
    const std::vector<std::uint32_t> at = placeSheets(globalsSize + existingSize, layouts);
    const auto moved = [&](std::uint32_t position) {
        return static_cast<std::uint32_t>(position - book.globalsEnd + globalsSize);
    };
    for (const auto& [field, old] : movedPositions)
        out.patch32(field, moved(old));
    for (std::size_t k = 0; k < newPositions.size(); ++k)
        out.patch32(newPositions[k], at[k]);

    // The existing sheets are kept as they are but for two things: their
    // INDEX records hold stream positions, which moved, and only the shown
    // sheet may stay selected.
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
        const bool window = depth == 1 && record.type == kWindow2 && record.data.size() >= 2;
        if (!index && !window)
            continue;
        out.write(region.subspan(copied, record.offset - copied));
        changed.clear();
        changed.bytes(region.subspan(record.offset, record.end() - record.offset));
        std::uint8_t* data = changed.data() + 4;
        if (index) {
            for (std::size_t p = 12; p + 4 <= record.data.size(); p += 4) {
                const std::uint32_t position = Buffer::read32(data + p);
                if (position >= book.globalsEnd && position < book.sheetsEnd)
                    Buffer::put32(data + p, moved(position));
            }
        } else {
            std::uint16_t flags = Buffer::read16(data);
            flags &= static_cast<std::uint16_t>(~(kWindow2Selected | kWindow2Active));
            if (isShown)
                flags |= kWindow2Selected | kWindow2Active;
            Buffer::put16(data, flags);
        }
        out.write(changed);
        copied = record.end();
    }
    out.write(region.subspan(copied));

    writeSheets(out, parts, layouts, strings, xf,
                shown >= book.sheets.size() ? shown - book.sheets.size() : parts.size());
}

} // namespace xls::detail
