#pragma once

// BIFF8 records: the numbering, reading a stream record by record, and the
// shared string table that both new and extended workbooks write.

#include "xls/Buffer.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>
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

// Largest data part of one record; longer content continues in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kGlobalsSubstream = 0x0005;
inline constexpr std::uint16_t kWorksheetSubstream = 0x0010;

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

// The workbook's shared string table. Strings already in an existing file
// keep their index and formatting; new cell text is appended once each.
class StringTable
{
public:
    // Appends a string read from an existing table. `runs` and `phonetic`
    // are its formatting runs and phonetic block exactly as stored.
    void addExisting(std::u16string text, std::vector<std::uint8_t> runs,
                     std::vector<std::uint8_t> phonetic);
    // Index of `text`, adding it if new; counts one more cell referring to it.
    std::uint32_t use(const std::u16string& text);

    std::uint32_t uniqueCount() const { return static_cast<std::uint32_t>(items_.size()); }
    // Cells referring to the table, as stored in its header.
    std::uint64_t references = 0;

    // Writes SST, its CONTINUE records and EXTSST at the end of `out`, whose
    // byte 0 is at stream position `streamBase`.
    void write(Buffer& out, std::size_t streamBase) const;

    // Loads the strings of an SST record and its CONTINUE records.
    void load(const std::vector<std::span<const std::uint8_t>>& segments);

private:
    struct Item
    {
        const std::u16string* text;
        std::int32_t formatting; // index into formatting_, or -1
    };
    struct Formatting
    {
        std::vector<std::uint8_t> runs;
        std::vector<std::uint8_t> phonetic;
    };

    std::unordered_map<std::u16string, std::uint32_t> index_;
    std::deque<std::u16string> unindexed_;
    std::vector<Item> items_;
    std::vector<Formatting> formatting_;
};

} // namespace xls::detail::biff
