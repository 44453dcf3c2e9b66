#pragma once

// BIFF8 records: the numbering, reading a stream record by record, and the
// shared string table that both new and extended workbooks write.

#include "xls/Buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace xls::detail::biff {

enum RecordType : std::uint16_t
{
    kEof = 0x000A,
    kCalcCount = 0x000C,
    kCalcMode = 0x000D,
    kPrecision = 0x000E,
    kRefMode = 0x000F,
    kDelta = 0x0010,
    kIteration = 0x0011,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kWindowProtect = 0x0019,
    kDate1904 = 0x0022,
    kPrintHeaders = 0x002A,
    kPrintGridlines = 0x002B,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kCodePage = 0x0042,
    kDefColWidth = 0x0055,
    kWriteAccess = 0x005C,
    kSaveRecalc = 0x005F,
    kGuts = 0x0080,
    kWsBool = 0x0081,
    kGridSet = 0x0082,
    kHCenter = 0x0083,
    kVCenter = 0x0084,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kHideObj = 0x008D,
    kFnGroupCount = 0x009C,
    kMulRk = 0x00BD,
    kMms = 0x00C1,
    kDbCell = 0x00D7,
    kBookBool = 0x00DA,
    kXf = 0x00E0,
    kInterfaceHdr = 0x00E1,
    kInterfaceEnd = 0x00E2,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kTabId = 0x013D,
    kUsesElfs = 0x0160,
    kDsf = 0x0161,
    kProt4Rev = 0x01AF,
    kRefreshAll = 0x01B7,
    kProt4RevPass = 0x01BC,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kRow = 0x0208,
    kIndex = 0x020B,
    kDefaultRowHeight = 0x0225,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

// A record's type and the length of its data, before the data.
inline constexpr std::size_t kRecordHeaderSize = 4;
// Largest data part of one record; longer content continues in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kGlobalsSubstream = 0x0005;
inline constexpr std::uint16_t kWorksheetSubstream = 0x0010;

// Fields of the records that are read or changed in place, as offsets into
// the record's data.
inline constexpr std::size_t kBofVersion = 0;
inline constexpr std::size_t kBofSubstream = 2;
inline constexpr std::size_t kBoundSheetPosition = 0; // of the sheet's BOF in the stream
inline constexpr std::size_t kBoundSheetState = 4;    // visibility in bits 0-1
inline constexpr std::size_t kBoundSheetName = 6;
inline constexpr std::size_t kXfTypeAndProtection = 4;
inline constexpr std::size_t kWindow1ActiveTab = 10;
inline constexpr std::size_t kWindow1FirstTabShown = 12;
inline constexpr std::size_t kWindow1SelectedTabs = 14;
inline constexpr std::size_t kWindow2Flags = 0;
// INDEX holds stream positions from here on: DEFCOLWIDTH's, then those of
// the DBCELL records from kIndexDbCells on.
inline constexpr std::size_t kIndexDefColWidth = 12;
inline constexpr std::size_t kIndexDbCells = 16;
// SST data starts with the counts of references and of strings.
inline constexpr std::size_t kSstCountsSize = 8;

// The XF flag of a style format, as opposed to a cell format.
inline constexpr std::uint16_t kXfStyle = 0x0004;
// BOUNDSHEET's visibility bits.
inline constexpr std::uint8_t kBoundSheetVisibility = 0x03;

// WINDOW2 flags marking a sheet as selected and as the one shown.
inline constexpr std::uint16_t kWindow2Selected = 0x0200;
inline constexpr std::uint16_t kWindow2Active = 0x0400;

struct Record
{
    std::uint16_t type = 0;
    std::size_t offset = 0; // stream position of the record header
    std::span<const std::uint8_t> data;
    std::size_t end() const { return offset + 4 + data.size(); }
};

// Reads records one after another, checking each against the stream's end.
class RecordReader
{
public:
    explicit RecordReader(std::span<const std::uint8_t> stream, std::size_t offset = 0)
        : stream_(stream), offset_(offset)
    {
    }
    // False at the end of the stream; throws Error if a record runs past it.
    bool next(Record& record);
    // Like next(), but false instead of throwing when the rest is not a record.
    bool tryNext(Record& record);
    std::size_t position() const { return offset_; }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t offset_;
};

// Writes a record whose length is filled in by endRecord().
std::size_t beginRecord(Buffer& out, std::uint16_t type);
void endRecord(Buffer& out, std::size_t start);

bool fitsCompressed(std::u16string_view text);
// The 8-bit length form used in BOUNDSHEET and FONT records.
void writeShortString(Buffer& out, std::u16string_view text);
// Reads that form back; nullopt-like failure is reported by returning false.
bool readShortString(std::span<const std::uint8_t> data, std::size_t at, std::u16string& text);

// The workbook's shared string table (SST), written into the stream while
// the sheets' texts are gathered, so that the texts of a long list are never
// all held. Strings already in an existing file keep their index and
// formatting. A new text is added once and shared by every cell that has it
// as long as the index of texts seen stays within its memory budget; after
// that, a text not yet indexed is added again for each cell, which readers
// accept, so memory stays bounded whatever the list's length.
class SharedStrings
{
public:
    SharedStrings();
    ~SharedStrings();
    SharedStrings(SharedStrings&&) noexcept;
    SharedStrings& operator=(SharedStrings&&) noexcept;

    // Loads the strings of an existing SST record and its CONTINUE records.
    void load(const std::vector<std::span<const std::uint8_t>>& segments);

    // Starts the SST at the end of `out` with the strings loaded.
    void begin(Sink& out);
    // The index of `text` for a cell, adding the text when it is new.
    std::uint32_t add(std::u16string_view text);
    // Ends the SST and writes its EXTSST.
    void finish();

    // Asked for the same texts in the same order as add() was, gives the
    // same indexes again, without writing anything.
    void replay();
    std::uint32_t indexOf(std::u16string_view text);

private:
    struct Loaded
    {
        std::u16string text;
        std::vector<std::uint8_t> runs;     // formatting runs as stored
        std::vector<std::uint8_t> phonetic; // phonetic block as stored
    };
    struct Bucket
    {
        std::uint64_t position;
        std::uint16_t offsetInRecord;
    };
    class Index;

    // `id` is the string's index in the table.
    void writeString(std::u16string_view text, const Loaded* format, std::uint32_t id);
    void nextRecord();

    std::unique_ptr<Index> index_;
    std::vector<Loaded> loaded_;
    std::uint64_t references_ = 0; // cells referring to the table
    std::uint32_t count_ = 0;      // strings in the table
    std::uint32_t firstUnindexed_ = 0xFFFFFFFF;
    std::uint32_t nextUnindexed_ = 0;

    Sink* out_ = nullptr;
    Buffer record_; // the SST or CONTINUE record being filled
    std::uint64_t headerAt_ = 0;
    std::vector<Bucket> buckets_; // every step_-th string's start, for EXTSST
    std::uint32_t step_ = 8;
};

} // namespace xls::detail::biff
