/*
 * Reads and writes the compound file container that holds a workbook's streams. Reading checks the
 * header, loads the FAT through the header's and DIFAT's sector lists, reads the directory chain
 * and walks its sibling trees with an explicit stack, taking each stream from regular sectors or,
 * below 4,096 bytes, from the lazily read mini stream. Writing reserves a 512-byte version 3
 * header, lets a caller produce one stream through a Sink that moves to the file once large, lays
 * out and writes the other streams, mini stream, mini FAT, directory, FAT and DIFAT, and writes
 * the header last. Damage throws Error.
 */
#include "xls/CompoundFile.h"

#include "xls/Buffer.h"
#include "xls/Error.h"
#include "xls/OutputFile.h"
#include "xls/Unicode.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace xls::detail {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Values from here up are markers, not sector numbers; the writer refuses any layout whose last
// sector reaches this.
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
// Equal to a free sector's marker; used where a tree link or child is absent.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
// Streams shorter than this live in the mini stream in 64-byte mini sectors; a file declaring any
// other cutoff is rejected.
constexpr std::uint64_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSectorSize = 64;

// The header takes the first 512 bytes of the file (in version 4 files, the
// rest of its 4,096-byte sector is zeros). Its fields, as offsets:
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderMinorVersion = 0x18;
constexpr std::size_t kHeaderMajorVersion = 0x1A;
constexpr std::size_t kHeaderByteOrder = 0x1C;
constexpr std::size_t kHeaderSectorShift = 0x1E;
constexpr std::size_t kHeaderMiniSectorShift = 0x20;
constexpr std::size_t kHeaderFatSectors = 0x2C;
constexpr std::size_t kHeaderFirstDirSector = 0x30;
constexpr std::size_t kHeaderMiniCutoff = 0x38;
constexpr std::size_t kHeaderFirstMiniFatSector = 0x3C;
constexpr std::size_t kHeaderMiniFatSectors = 0x40;
constexpr std::size_t kHeaderFirstDifatSector = 0x44;
constexpr std::size_t kHeaderDifatSectors = 0x48;
constexpr std::size_t kHeaderDifat = 0x4C; // the first 109 FAT sector numbers

// Version 3 has 512-byte sectors, version 4 4,096-byte ones; both are read,
// version 3 is written.
constexpr std::uint16_t kVersion3 = 3;
constexpr std::uint16_t kVersion3SectorShift = 9;
constexpr std::uint16_t kVersion4 = 4;
constexpr std::uint16_t kVersion4SectorShift = 12;
constexpr std::uint16_t kMinorVersion = 0x003E;
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr std::uint16_t kMiniSectorShift = 6;

// The fields of a directory entry, as offsets from its start.
constexpr std::size_t kEntryName = 0x00;       // UTF-16, null-terminated
constexpr std::size_t kEntryNameLength = 0x40; // in bytes, with the null
constexpr std::size_t kEntryType = 0x42;
constexpr std::size_t kEntryColour = 0x43;
constexpr std::size_t kEntryLeft = 0x44;
constexpr std::size_t kEntryRight = 0x48;
constexpr std::size_t kEntryChild = 0x4C;
constexpr std::size_t kEntryClsid = 0x50;
constexpr std::size_t kEntryStateBits = 0x60;
constexpr std::size_t kEntryCreated = 0x64;
constexpr std::size_t kEntryModified = 0x6C;
constexpr std::size_t kEntryStart = 0x74;
constexpr std::size_t kEntryStreamSize = 0x78;
// The longest name, in code units before the terminating null.
constexpr std::size_t kMaxNameLength = 31;
// 64 bytes: 31 code units and the null.
constexpr std::size_t kNameFieldBytes = 2 * (kMaxNameLength + 1);

[[noreturn]] void damaged(const std::string& detail)
{
    throw Error("The file is damaged (" + detail + ").");
}

// The header fields the reader goes by.
struct Header
{
    std::uint16_t major = 0;
    // 512 or 4,096, from the sector shift.
    std::size_t sectorSize = 0;
    std::uint32_t fatCount = 0;
    std::uint32_t firstDir = 0;
    std::uint32_t firstMiniFat = 0;
    std::uint32_t miniFatCount = 0;
    std::uint32_t firstDifat = 0;
    std::uint32_t difatCount = 0;
};

// Sector access over the file as read, tolerating a last sector that was
// stored shorter than a full sector (some writers do not pad it).
class Sectors
{
public:
    Sectors(std::span<const std::uint8_t> file, std::size_t sectorSize)
        : file_(file), sectorSize_(sectorSize)
    {
        // Sector i starts at (i + 1) × sectorSize, right after the header, and a short tail still
        // counts: 512 + 1,000 bytes give 2 sectors, the second 24 bytes short. This relies on
        // readHeader() having checked the file is at least 512 bytes.
        count_ = (file.size() - kHeaderSize + sectorSize - 1) / sectorSize;
        // In version 4 files the header occupies a whole 4,096-byte sector.
        if (sectorSize > kHeaderSize)
            count_ = file.size() <= sectorSize ? 0 : (file.size() - 1) / sectorSize;
    }

    std::size_t count() const { return count_; }
    std::size_t size() const { return sectorSize_; }
    std::size_t fileSize() const { return file_.size(); }

    // Copies sector `index` into `out`. Only the first `used` bytes need to
    // be in the file (the rest is zero-filled): a last sector stored short is
    // fine, but bytes in use that are missing mean the file was cut, and
    // reading them as zeros would write a damaged copy back.
    void read(std::uint32_t index, std::uint8_t* out, std::size_t used) const
    {
        // index < count_ keeps start within the file, so the subtraction below cannot underflow.
        if (index >= count_)
            damaged("a sector number points past the end of the file");
        const std::size_t start = (static_cast<std::size_t>(index) + 1) * sectorSize_;
        const std::size_t available = std::min(sectorSize_, file_.size() - start);
        if (available < used)
            damaged("the file ends inside data that is in use");
        std::memcpy(out, file_.data() + start, available);
        std::memset(out + available, 0, sectorSize_ - available);
    }
    // Tables and the directory need whole sectors, so a short one throws.
    void read(std::uint32_t index, std::uint8_t* out) const { read(index, out, sectorSize_); }

private:
    std::span<const std::uint8_t> file_;
    std::size_t sectorSize_;
    std::size_t count_;
};

// Follows a chain through `table`, refusing loops and out-of-range links.
// Stops after `limit` links, which callers set from the size they expect.
std::vector<std::uint32_t> followChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                       std::size_t limit, std::size_t targetCount, const char* what)
{
    std::vector<std::uint32_t> chain;
    // seen is indexed only after the range check, so its size bounds every lookup; markers such as
    // a free sector are at least targetCount and count as pointing outside. The result may be a
    // prefix cut at `limit`, so callers compare its length with what they need.
    std::vector<bool> seen(targetCount, false);
    std::uint32_t current = start;
    while (current != kEndOfChain && chain.size() < limit) {
        if (current >= targetCount || current >= table.size())
            damaged(std::string("a ") + what + " chain points outside the file");
        if (seen[current])
            damaged(std::string("a ") + what + " chain loops");
        seen[current] = true;
        chain.push_back(current);
        current = table[current];
    }
    return chain;
}

std::u16string readEntryName(const std::uint8_t* entry)
{
    // The length must be even and at most 64 bytes: "Workbook" is stored as 18, eight code units
    // and the null.
    const std::uint16_t byteLength = Buffer::read16(entry + kEntryNameLength);
    if (byteLength > kNameFieldBytes || byteLength % 2 != 0)
        damaged("a directory entry has an invalid name");
    std::u16string name;
    for (std::size_t i = 0; i + 2 <= byteLength; i += 2)
        name.push_back(static_cast<char16_t>(Buffer::read16(entry + kEntryName + i)));
    // The stored length counts the terminating null.
    if (!name.empty() && name.back() == 0)
        name.pop_back();
    // Rejects a full 32-unit name that had no terminating null.
    if (name.size() > kMaxNameLength)
        damaged("a directory entry has an invalid name");
    return name;
}

// Checks the header's format fields and reads where its tables are.
Header readHeader(std::span<const std::uint8_t> bytes)
{
    // A missing signature means some other kind of file rather than a damaged one, hence the
    // different message.
    if (bytes.size() < kHeaderSize || !hasCompoundSignature(bytes))
        throw Error("The file is not an Excel 97-2003 workbook (.xls).");
    const std::uint8_t* h = bytes.data();
    Header header;
    header.major = Buffer::read16(h + kHeaderMajorVersion);
    const std::uint16_t byteOrder = Buffer::read16(h + kHeaderByteOrder);
    const std::uint16_t sectorShift = Buffer::read16(h + kHeaderSectorShift);
    const std::uint16_t miniShift = Buffer::read16(h + kHeaderMiniSectorShift);
    if (byteOrder != kByteOrderMark ||
        !((header.major == kVersion3 && sectorShift == kVersion3SectorShift) ||
          (header.major == kVersion4 && sectorShift == kVersion4SectorShift)))
        damaged("unknown container version");
    if (miniShift != kMiniSectorShift)
        damaged("unknown mini sector size");
    if (Buffer::read32(h + kHeaderMiniCutoff) != kMiniCutoff)
        damaged("unknown mini stream cutoff");
    header.sectorSize = std::size_t{1} << sectorShift;
    // A version 4 header sector alone is 4,096 bytes.
    if (bytes.size() < header.sectorSize)
        damaged("the file is shorter than its header");
    header.fatCount = Buffer::read32(h + kHeaderFatSectors);
    header.firstDir = Buffer::read32(h + kHeaderFirstDirSector);
    header.firstMiniFat = Buffer::read32(h + kHeaderFirstMiniFatSector);
    header.miniFatCount = Buffer::read32(h + kHeaderMiniFatSectors);
    header.firstDifat = Buffer::read32(h + kHeaderFirstDifatSector);
    header.difatCount = Buffer::read32(h + kHeaderDifatSectors);
    return header;
}

void checkTableSizes(const Header& header, const Sectors& sectors)
{
    // No table can have more sectors than the file, which bounds the allocations sized from these
    // counts; a FAT of zero sectors is refused.
    if (header.fatCount == 0 || header.fatCount > sectors.count())
        damaged("the allocation table size does not fit the file");
    if (header.difatCount > sectors.count() || header.miniFatCount > sectors.count())
        damaged("a table size does not fit the file");
}

// The list of FAT sectors: 109 in the header, the rest in DIFAT sectors.
std::vector<std::uint32_t> readFatSectorList(std::span<const std::uint8_t> bytes,
                                             const Header& header, const Sectors& sectors)
{
    // Each DIFAT sector holds perSector − 1 FAT sector numbers and links to the next DIFAT sector
    // in its last 4 bytes: with 512-byte sectors and 300 FAT sectors, 109 come from the header,
    // 127 from the first DIFAT sector and 64 from the second.
    const std::size_t perSector = header.sectorSize / 4;
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(header.fatCount);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < header.fatCount; ++i)
        fatSectors.push_back(Buffer::read32(bytes.data() + kHeaderDifat + 4 * i));
    std::vector<std::uint8_t> sector(header.sectorSize);
    std::vector<bool> seen(sectors.count(), false);
    std::uint32_t next = header.firstDifat;
    std::size_t visited = 0;
    while (fatSectors.size() < header.fatCount) {
        // visited is bounded by the declared DIFAT count and seen catches loops, so a damaged list
        // ends in Error.
        if (next >= sectors.count() || visited >= header.difatCount)
            damaged("the allocation table list is cut short");
        if (seen[next])
            damaged("the allocation table list loops");
        seen[next] = true;
        ++visited;
        sectors.read(next, sector.data());
        for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < header.fatCount; ++i)
            fatSectors.push_back(Buffer::read32(sector.data() + 4 * i));
        next = Buffer::read32(sector.data() + header.sectorSize - 4);
    }
    return fatSectors;
}

std::vector<std::uint32_t> readFat(std::span<const std::uint8_t> bytes, const Header& header,
                                   const Sectors& sectors)
{
    const std::vector<std::uint32_t> fatSectors = readFatSectorList(bytes, header, sectors);
    const std::size_t perSector = header.sectorSize / 4;
    // FAT entry s holds the sector after s in its chain, one entry per sector the table can
    // describe.
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(header.fatCount) * perSector);
    std::vector<std::uint8_t> sector(header.sectorSize);
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        // Checked here to give a message naming the table; read() would reject it too.
        if (fatSectors[i] >= sectors.count())
            damaged("an allocation table sector lies outside the file");
        sectors.read(fatSectors[i], sector.data());
        for (std::size_t j = 0; j < perSector; ++j)
            fat[i * perSector + j] = Buffer::read32(sector.data() + 4 * j);
    }
    return fat;
}

// The directory has no stored size: its chain runs to the end marker.
std::vector<std::uint8_t> readDirectorySectors(const std::vector<std::uint32_t>& fat,
                                               const Header& header, const Sectors& sectors)
{
    // With no stored size, the chain may be as long as the file has sectors; loops are caught by
    // followChain.
    const auto chain =
        followChain(fat, header.firstDir, sectors.count(), sectors.count(), "directory");
    if (chain.empty())
        damaged("the directory is missing");
    std::vector<std::uint8_t> dir(chain.size() * header.sectorSize);
    for (std::size_t i = 0; i < chain.size(); ++i)
        sectors.read(chain[i], dir.data() + i * header.sectorSize);
    return dir;
}

// The fields of a directory entry that place it in the tree and the file.
struct RawEntry
{
    std::uint8_t type;
    std::uint32_t left, right, child, start;
    std::uint64_t size;
};

class Directory
{
public:
    Directory(std::vector<std::uint8_t> bytes, std::uint16_t major)
        : bytes_(std::move(bytes)), major_(major)
    {
    }

    // Includes the unused entries that fill the last directory sector.
    std::size_t count() const { return bytes_.size() / kDirEntrySize; }

    // i must be below count().
    RawEntry raw(std::size_t i) const
    {
        const std::uint8_t* e = at(i);
        RawEntry r{e[kEntryType],
                   Buffer::read32(e + kEntryLeft),
                   Buffer::read32(e + kEntryRight),
                   Buffer::read32(e + kEntryChild),
                   Buffer::read32(e + kEntryStart),
                   Buffer::read64(e + kEntryStreamSize)};
        // Version 3 writers may leave garbage in the high half of the size.
        if (major_ == kVersion3)
            r.size &= 0xFFFFFFFFu;
        return r;
    }

    // The fields every kind of entry has.
    void readCommon(Entry& entry, std::size_t i) const
    {
        const std::uint8_t* e = at(i);
        entry.name = readEntryName(e);
        std::memcpy(entry.clsid.data(), e + kEntryClsid, entry.clsid.size());
        entry.stateBits = Buffer::read32(e + kEntryStateBits);
        std::memcpy(entry.created.data(), e + kEntryCreated, entry.created.size());
        std::memcpy(entry.modified.data(), e + kEntryModified, entry.modified.size());
    }

private:
    const std::uint8_t* at(std::size_t i) const { return bytes_.data() + i * kDirEntrySize; }

    std::vector<std::uint8_t> bytes_;
    std::uint16_t major_;
};

// Reads the streams' bytes: large streams from their sector chains, small
// ones from the mini stream, which is read when the first one is asked for.
class StreamReader
{
public:
    // Keeps references to sectors and header, which must outlive it; readCompoundFile holds all
    // three in one scope.
    StreamReader(const Sectors& sectors, const Header& header, std::vector<std::uint32_t> fat,
                 const RawEntry& root)
        : sectors_(sectors), header_(header), fat_(std::move(fat)), root_(root)
    {
    }

    std::vector<std::uint8_t> read(const RawEntry& e)
    {
        // An empty stream needs no start sector, so its start is not checked.
        if (e.size == 0)
            return {};
        if (e.size >= kMiniCutoff)
            return readChain(e.start, e.size, "stream");
        loadMini();
        // Mini sectors actually loaded; links past them are rejected by followChain.
        const std::size_t miniCount = miniStream_.size() / kMiniSectorSize;
        // A 100-byte stream needs 2 mini sectors; the copy below takes 64 bytes, then 36.
        const std::size_t needed =
            static_cast<std::size_t>((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
        const auto chain = followChain(miniFat_, e.start, needed, miniCount, "mini stream");
        if (chain.size() < needed)
            damaged("a small stream is cut short");
        std::vector<std::uint8_t> data(static_cast<std::size_t>(e.size));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::size_t n = std::min(kMiniSectorSize, data.size() - i * kMiniSectorSize);
            std::memcpy(data.data() + i * kMiniSectorSize,
                        miniStream_.data() + chain[i] * kMiniSectorSize, n);
        }
        return data;
    }

private:
    std::vector<std::uint8_t> readChain(std::uint32_t start, std::uint64_t size,
                                        const char* what) const
    {
        const std::size_t sectorSize = sectors_.size();
        // Compared with the file size first so a damaged size cannot cause a huge allocation.
        if (size > sectors_.fileSize())
            damaged(std::string("a ") + what + " is larger than the file");
        const std::size_t needed = static_cast<std::size_t>((size + sectorSize - 1) / sectorSize);
        if (needed > sectors_.count())
            damaged(std::string("a ") + what + " is larger than the file");
        const auto chain = followChain(fat_, start, needed, sectors_.count(), what);
        if (chain.size() < needed)
            damaged(std::string("a ") + what + " is cut short");
        std::vector<std::uint8_t> data(chain.size() * sectorSize);
        // Only the bytes of the last sector that the stream uses must exist: 1,000 bytes in
        // 512-byte sectors need all of the first and 488 of the second.
        for (std::size_t i = 0; i < chain.size(); ++i)
            sectors_.read(
                chain[i], data.data() + i * sectorSize,
                std::min<std::size_t>(sectorSize, static_cast<std::size_t>(size) - i * sectorSize));
        // Drops the last sector's padding.
        data.resize(static_cast<std::size_t>(size));
        return data;
    }

    void loadMini()
    {
        if (miniLoaded_)
            return;
        // Set first, so later small streams reuse what is read here.
        miniLoaded_ = true;
        // The mini stream is the root entry's own chain, with the root's start and size.
        miniStream_ = readChain(root_.start, root_.size, "mini stream");
        const std::uint64_t miniFatBytes =
            static_cast<std::uint64_t>(header_.miniFatCount) * header_.sectorSize;
        // The mini FAT has no stored byte size; it is miniFatCount whole sectors followed from
        // firstMiniFat.
        const auto table = readChain(header_.firstMiniFat, miniFatBytes, "mini allocation table");
        miniFat_.resize(table.size() / 4);
        for (std::size_t i = 0; i < miniFat_.size(); ++i)
            miniFat_[i] = Buffer::read32(table.data() + 4 * i);
    }

    const Sectors& sectors_;
    const Header& header_;
    std::vector<std::uint32_t> fat_;
    RawEntry root_;
    std::vector<std::uint8_t> miniStream_;
    std::vector<std::uint32_t> miniFat_;
    bool miniLoaded_ = false;
};

EntryKind childKind(std::uint8_t type)
{
    // Below the root only streams and storages are accepted; another root or any other type
    // throws.
    if (type == static_cast<std::uint8_t>(EntryKind::Stream))
        return EntryKind::Stream;
    if (type != static_cast<std::uint8_t>(EntryKind::Storage))
        damaged("a directory entry has an unknown type");
    return EntryKind::Storage;
}

// Walks the directory tree from the root, reading each stream's bytes. The
// walk keeps its own stack: a crafted file may nest arbitrarily.
CompoundFile readTree(const Directory& dir, const RawEntry& root, StreamReader& streams)
{
    CompoundFile result;
    std::vector<bool> seen(dir.count(), false);
    // Marking the root seen makes any link back to it a loop error.
    seen[0] = true;
    result.entries.emplace_back();
    result.entries[0].kind = EntryKind::Root;
    dir.readCommon(result.entries[0], 0);

    struct Pending
    {
        std::uint32_t dirIndex;
        // An index into result.entries, not into the directory.
        std::size_t parent;
    };
    std::vector<Pending> stack;
    if (root.child != kNoStream)
        stack.push_back({root.child, 0});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (p.dirIndex >= dir.count())
            damaged("a directory link points outside the directory");
        if (seen[p.dirIndex])
            damaged("the directory tree loops");
        seen[p.dirIndex] = true;
        const RawEntry r = dir.raw(p.dirIndex);
        // Left and right siblings share the parent; the tree's shape is not kept, so children end
        // up in stack order rather than name order.
        if (r.left != kNoStream)
            stack.push_back({r.left, p.parent});
        if (r.right != kNoStream)
            stack.push_back({r.right, p.parent});
        Entry entry;
        entry.kind = childKind(r.type);
        dir.readCommon(entry, p.dirIndex);
        // Two siblings that compareEntryNames rates equal are rejected.
        for (std::size_t sibling : result.entries[p.parent].children)
            if (compareEntryNames(result.entries[sibling].name, entry.name) == 0)
                damaged("two directory entries share a name");
        if (entry.kind == EntryKind::Stream) {
            result.storage.push_back(streams.read(r));
            // An empty stream gets no piece.
            if (!result.storage.back().empty())
                entry.pieces.emplace_back(result.storage.back());
        } else if (r.child != kNoStream) {
            // The storage's own index, since it is pushed below.
            stack.push_back({r.child, result.entries.size()});
        }
        result.entries[p.parent].children.push_back(result.entries.size());
        result.entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace

int compareEntryNames(std::u16string_view a, std::u16string_view b)
{
    // Length decides first, so "Ab" sorts before "aaa"; equal lengths compare code unit by code
    // unit after foldCase.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = foldCase(a[i]);
        const char16_t y = foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::size_t CompoundFile::findInRoot(std::u16string_view name) const
{
    // npos when nothing has been read in or no child of the root matches.
    if (entries.empty())
        return npos;
    for (std::size_t child : entries[0].children)
        if (compareEntryNames(entries[child].name, name) == 0)
            return child;
    return npos;
}

bool hasCompoundSignature(std::span<const std::uint8_t> bytes)
{
    // Looks at the first 8 bytes only.
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes)
{
    // Order matters: Sectors needs the header's sector size, the table sizes are checked before
    // the FAT is allocated from them, and entry 0 must be the root before any stream is read.
    const Header header = readHeader(bytes);
    const Sectors sectors(bytes, header.sectorSize);
    checkTableSizes(header, sectors);
    std::vector<std::uint32_t> fat = readFat(bytes, header, sectors);
    const Directory dir(readDirectorySectors(fat, header, sectors), header.major);
    const RawEntry root = dir.raw(0);
    if (root.type != static_cast<std::uint8_t>(EntryKind::Root))
        damaged("the root directory entry is missing");
    StreamReader streams(sectors, header, std::move(fat), root);
    return readTree(dir, root, streams);
}

namespace {

// Version 3 sectors, the only ones written.
constexpr std::size_t kSectorSize = 512;
// 128 32-bit sector numbers fit a 512-byte sector.
constexpr std::size_t kIndexesPerSector = kSectorSize / 4;
// A DIFAT sector's last index links to the next DIFAT sector.
constexpr std::size_t kDifatPerSector = kIndexesPerSector - 1;

std::size_t ceilDiv(std::size_t a, std::size_t b)
{
    // Rounds up: ceilDiv(1000, 512) is 2.
    return (a + b - 1) / b;
}

void padTo(OutputFile& out, std::uint64_t written, std::size_t unit)
{
    // written is the item's own length: after 1,000 bytes, 24 zeros reach the next 512-byte
    // boundary; an exact multiple adds nothing.
    const std::size_t rest = static_cast<std::size_t>(written % unit);
    if (rest)
        out.writeZeros(unit - rest);
}

// The stream written while it is produced. Its first bytes are held until
// it is clear that it is too large for the mini stream; from then on they go
// straight to the file, where the stream takes the sectors from 0 on.
class StreamWriter : public Sink
{
public:
    explicit StreamWriter(OutputFile& out) : out_(out) {}

    void write(std::span<const std::uint8_t> bytes) override
    {
        // Counts every byte, held or written.
        size_ += bytes.size();
        if (direct_) {
            out_.write(bytes);
            return;
        }
        // Bytes stay in memory until 4,096 have arrived, the same threshold at which
        // Layout::isSmall() stops holding, so a stream that stays small is written later into the
        // mini stream and a large one sits right after the 512-byte header, at sector 0.
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        if (held_.size() >= kMiniCutoff) {
            out_.write(held_);
            held_ = {};
            direct_ = true;
        }
    }
    void patch(std::uint64_t position, std::span<const std::uint8_t> bytes) override
    {
        // Positions count within the stream; once direct, they are shifted past the header. Either
        // way they must lie inside bytes already written.
        if (direct_)
            out_.writeAt(kHeaderSize + position, bytes);
        else
            std::copy(bytes.begin(), bytes.end(), held_.begin() + static_cast<long>(position));
    }
    std::uint64_t size() const override { return size_; }
    // The stream's bytes while it is small enough for the mini stream.
    std::span<const std::uint8_t> held() const { return held_; }

private:
    OutputFile& out_;
    std::vector<std::uint8_t> held_;
    std::uint64_t size_ = 0;
    bool direct_ = false;
};

// Consecutive sectors (or mini sectors).
struct Run
{
    std::size_t first = 0;
    std::size_t count = 0;

    std::size_t end() const { return first + count; }
    // The value a header or directory field holds for the run.
    std::uint32_t startOrEnd() const
    {
        // An empty run gives the end-of-chain marker, as for a file with no mini FAT.
        return count ? static_cast<std::uint32_t>(first) : kEndOfChain;
    }
};

// Where everything goes in the file: the streams first (the produced one,
// when large, at sector 0), then the mini stream, the mini FAT, the
// directory, the FAT and the DIFAT.
struct Layout
{
    std::vector<std::uint64_t> sizes; // of each entry's stream
    std::vector<std::uint32_t> start; // sector or mini sector, kEndOfChain for none
    std::size_t streamSectors = 0;    // taken by the large streams
    std::size_t miniSectors = 0;      // taken by the small streams
    Run miniContainer;
    Run miniFat;
    Run dir;
    Run fat;
    Run difat;

    // Entries that are not streams, and empty streams, keep kEndOfChain and are in neither.
    bool inSectors(std::size_t i) const { return start[i] != kEndOfChain && !isSmall(i); }
    bool inMiniStream(std::size_t i) const { return start[i] != kEndOfChain && isSmall(i); }
    // The same 4,096 threshold StreamWriter uses.
    bool isSmall(std::size_t i) const { return sizes[i] < kMiniCutoff; }
    // Whole mini sectors, so a 100-byte stream takes 128.
    std::size_t miniStreamBytes() const { return miniSectors * kMiniSectorSize; }
};

std::vector<std::uint64_t> streamSizes(const std::vector<Entry>& entries, std::size_t streamed,
                                       std::uint64_t streamedSize)
{
    // The produced stream's size replaces its pieces' sum; sizes beyond 32 bits are refused, since
    // the directory stores each in a 32-bit field.
    std::vector<std::uint64_t> sizes(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const auto& piece : entries[i].pieces)
            sizes[i] += piece.size();
        if (i == streamed)
            sizes[i] = streamedSize;
        if (sizes[i] > 0xFFFFFFFFu)
            throw Error("The workbook is too large to be written.");
    }
    return sizes;
}

// Large streams go to regular sectors, small ones to the mini stream.
void placeStreams(Layout& layout, const std::vector<Entry>& entries, std::size_t streamed,
                  bool producedInSectors)
{
    layout.start.assign(entries.size(), kEndOfChain);
    // Numbers are handed out in call order, each stream right after the previous one of its kind.
    auto place = [&](std::size_t i) {
        if (entries[i].kind != EntryKind::Stream || layout.sizes[i] == 0)
            return;
        if (!layout.isSmall(i)) {
            layout.start[i] = static_cast<std::uint32_t>(layout.streamSectors);
            layout.streamSectors += ceilDiv(layout.sizes[i], kSectorSize);
        } else {
            layout.start[i] = static_cast<std::uint32_t>(layout.miniSectors);
            layout.miniSectors += ceilDiv(layout.sizes[i], kMiniSectorSize);
        }
    };
    // The large produced stream takes sector 0 first, where StreamWriter put it; the loop then
    // skips it, but places it among the small ones when it stayed small.
    if (producedInSectors)
        place(streamed);
    // Starts at 1: entry 0 is the root, whose data is the mini stream itself.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (i != streamed || layout.isSmall(i))
            place(i);
}

// The mini stream, the tables and the directory follow the streams.
void placeTables(Layout& layout, std::size_t entryCount)
{
    // The mini stream is stored in whole sectors: 20 mini sectors, 1,280 bytes, take 3.
    layout.miniContainer = {layout.streamSectors, ceilDiv(layout.miniStreamBytes(), kSectorSize)};
    // 4 bytes per mini sector, so 128 mini sectors per mini FAT sector.
    layout.miniFat = {layout.miniContainer.end(), ceilDiv(layout.miniSectors * 4, kSectorSize)};
    // 4 entries per 512-byte sector.
    layout.dir = {layout.miniFat.end(), ceilDiv(entryCount * kDirEntrySize, kSectorSize)};

    // FAT and DIFAT sectors describe themselves too, so grow them together
    // until they cover everything.
    std::size_t fatSectors = 0;
    std::size_t difatSectors = 0;
    // If the directory ends at sector 200, the first pass wants 2 FAT sectors, the second counts
    // them too, 202 sectors, still 2, and stops. Past 109 FAT sectors, DIFAT sectors of 127
    // numbers each are added and counted as well.
    for (;;) {
        const std::size_t total = layout.dir.end() + fatSectors + difatSectors;
        const std::size_t needFat = ceilDiv(total, kIndexesPerSector);
        const std::size_t needDifat = needFat > kHeaderDifatEntries
                                          ? ceilDiv(needFat - kHeaderDifatEntries, kDifatPerSector)
                                          : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    layout.fat = {layout.dir.end(), fatSectors};
    layout.difat = {layout.fat.end(), difatSectors};
    // Every sector number must stay below the marker values.
    if (layout.difat.end() >= kMaxRegSect)
        throw Error("The workbook is too large to be written.");
}

void linkChain(std::vector<std::uint32_t>& table, std::size_t first, std::size_t count)
{
    // The last sector gets the end-of-chain marker; a count of 0 writes nothing.
    for (std::size_t s = first; s < first + count; ++s)
        table[s] = static_cast<std::uint32_t>(s + 1 < first + count ? s + 1 : kEndOfChain);
}

std::vector<std::uint32_t> fatTable(const Layout& layout)
{
    // Sized to whole FAT sectors; entries past the last used sector stay free.
    std::vector<std::uint32_t> fat(layout.fat.count * kIndexesPerSector, kFreeSect);
    // Entry 0 is the root, whose sectors are the mini container linked below.
    for (std::size_t i = 1; i < layout.sizes.size(); ++i)
        if (layout.inSectors(i))
            linkChain(fat, layout.start[i], ceilDiv(layout.sizes[i], kSectorSize));
    for (const Run& run : {layout.miniContainer, layout.miniFat, layout.dir})
        linkChain(fat, run.first, run.count);
    // FAT and DIFAT sectors are marked by kind rather than chained.
    for (std::size_t s = layout.fat.first; s < layout.fat.end(); ++s)
        fat[s] = kFatSect;
    for (std::size_t s = layout.difat.first; s < layout.difat.end(); ++s)
        fat[s] = kDifSect;
    return fat;
}

std::vector<std::uint32_t> miniFatTable(const Layout& layout)
{
    // Each entry gives the next mini sector of a small stream's chain.
    std::vector<std::uint32_t> miniFat(layout.miniFat.count * kIndexesPerSector, kFreeSect);
    for (std::size_t i = 1; i < layout.sizes.size(); ++i)
        if (layout.inMiniStream(i))
            linkChain(miniFat, layout.start[i], ceilDiv(layout.sizes[i], kMiniSectorSize));
    return miniFat;
}

void writeTable(OutputFile& out, const std::vector<std::uint32_t>& table)
{
    // Written little-endian, 4 bytes per entry, in one write.
    Buffer bytes;
    bytes.reserve(table.size() * 4);
    for (std::uint32_t v : table)
        bytes.u32(v);
    out.write(bytes.span());
}

struct TreeLinks
{
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    // Unused entries keep these values: no links, black.
    bool black = true;
};

// Builds a balanced search tree over `sorted` siblings. Colouring the nodes
// of the deepest level red when it is not full keeps every path's count of
// black nodes equal, which makes it a valid red-black tree.
std::uint32_t buildTree(const std::vector<std::size_t>& sorted, std::size_t lo, std::size_t hi,
                        std::size_t depth, std::size_t redDepth, std::vector<TreeLinks>& links)
{
    if (lo >= hi)
        return kNoStream;
    // The middle element becomes the subtree's root, so the halves differ by at most one and the
    // depth is the least possible.
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t node = sorted[mid];
    // With 5 siblings, levels is 3 and not full, so redDepth is 2: sorted position 2 is the black
    // root, 1 and 4 are black at depth 1, and 0 and 3 are red leaves. Every path meets two black
    // nodes, and red nodes have no children, so no red has a red child.
    links[node].black = depth != redDepth;
    links[node].left = buildTree(sorted, lo, mid, depth + 1, redDepth, links);
    links[node].right = buildTree(sorted, mid + 1, hi, depth + 1, redDepth, links);
    return static_cast<std::uint32_t>(node);
}

// Each storage's children form a red-black tree.
std::vector<TreeLinks> linkSiblings(const std::vector<Entry>& entries)
{
    std::vector<TreeLinks> links(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Streams have no children; a storage or root with none keeps child as none.
        if (entries[i].kind == EntryKind::Stream || entries[i].children.empty())
            continue;
        std::vector<std::size_t> sorted = entries[i].children;
        // Sorted by the same comparison the reader uses for names.
        std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return compareEntryNames(entries[a].name, entries[b].name) < 0;
        });
        std::size_t levels = 0;
        // The least levels with 2^levels − 1 at or above the sibling count; children are not
        // empty, so levels is at least 1 and levels − 1 cannot underflow.
        while ((std::size_t{1} << levels) - 1 < sorted.size())
            ++levels;
        const bool full = (std::size_t{1} << levels) - 1 == sorted.size();
        // A full tree has no node at depth levels, so all its nodes are black.
        const std::size_t redDepth = full ? levels : levels - 1;
        links[i].child = buildTree(sorted, 0, sorted.size(), 0, redDepth, links);
    }
    return links;
}

// The large streams, each from a sector boundary, then the mini stream with
// the small ones, each from a mini sector boundary. The produced stream,
// when large, is in the file already.
void writeStreams(OutputFile& out, const std::vector<Entry>& entries, const Layout& layout,
                  std::size_t streamed, std::span<const std::uint8_t> held)
{
    auto writePieces = [&](std::size_t i) {
        // The produced stream's held bytes come before its pieces.
        if (i == streamed)
            out.write(held);
        for (const auto& piece : entries[i].pieces)
            out.write(piece);
    };
    // Same index order as placeStreams(), so each large stream lands on its assigned sectors; the
    // produced one, when large, is skipped because it is in the file already.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (i != streamed && layout.inSectors(i)) {
            writePieces(i);
            padTo(out, layout.sizes[i], kSectorSize);
        }
    }
    // Small streams written back to back form the mini stream; padding each to 64 bytes keeps them
    // on their assigned mini sectors.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (layout.inMiniStream(i)) {
            writePieces(i);
            padTo(out, layout.sizes[i], kMiniSectorSize);
        }
    }
    // Fills the mini stream's last sector so the mini FAT starts on a sector of its own.
    padTo(out, layout.miniStreamBytes(), kSectorSize);
}

void storeLinks(std::uint8_t* e, const TreeLinks& links)
{
    Buffer::put32(e + kEntryLeft, links.left);
    Buffer::put32(e + kEntryRight, links.right);
    Buffer::put32(e + kEntryChild, links.child);
}

void storeEntry(std::uint8_t* e, const Entry& entry, const TreeLinks& links, std::uint32_t start,
                std::uint32_t size)
{
    // Longer names are cut to 31 code units; the null is already there because the entry was
    // zeroed.
    const std::size_t nameLength = std::min(entry.name.size(), kMaxNameLength);
    for (std::size_t c = 0; c < nameLength; ++c)
        Buffer::put16(e + kEntryName + 2 * c, entry.name[c]);
    // Counts the null: 8 units give 18.
    Buffer::put16(e + kEntryNameLength, static_cast<std::uint16_t>((nameLength + 1) * 2));
    e[kEntryType] = static_cast<std::uint8_t>(entry.kind);
    // 1 is black, 0 red.
    e[kEntryColour] = links.black ? 1 : 0;
    storeLinks(e, links);
    std::memcpy(e + kEntryClsid, entry.clsid.data(), entry.clsid.size());
    Buffer::put32(e + kEntryStateBits, entry.stateBits);
    std::memcpy(e + kEntryCreated, entry.created.data(), entry.created.size());
    std::memcpy(e + kEntryModified, entry.modified.data(), entry.modified.size());
    Buffer::put32(e + kEntryStart, start);
    Buffer::put32(e + kEntryStreamSize, size);
}

// The directory sectors: the entries, then unused ones to fill the last
// sector.
void writeDirectory(OutputFile& out, const std::vector<Entry>& entries, const Layout& layout)
{
    const std::vector<TreeLinks> links = linkSiblings(entries);
    Buffer dir;
    // Entries fill whole sectors, 4 per sector.
    for (std::size_t i = 0; i < layout.dir.count * kSectorSize / kDirEntrySize; ++i) {
        dir.zeros(kDirEntrySize);
        // Taken after zeros(), since grow() may move the buffer's bytes; nothing else is appended
        // before the entry is filled.
        std::uint8_t* e = dir.data() + dir.size() - kDirEntrySize;
        if (i >= entries.size()) {
            storeLinks(e, TreeLinks{}); // an unused entry links nowhere
            continue;
        }
        const Entry& entry = entries[i];
        // The root's start and size describe the mini stream's container; storages get zeros.
        if (entry.kind == EntryKind::Root)
            storeEntry(e, entry, links[i], layout.miniContainer.startOrEnd(),
                       static_cast<std::uint32_t>(layout.miniStreamBytes()));
        else if (entry.kind == EntryKind::Stream)
            storeEntry(e, entry, links[i], layout.start[i],
                       static_cast<std::uint32_t>(layout.sizes[i]));
        else
            storeEntry(e, entry, links[i], 0, 0);
    }
    out.write(dir.span());
}

// The FAT sector numbers the header has no room for.
void writeDifat(OutputFile& out, const Layout& layout)
{
    Buffer table;
    for (std::size_t d = 0; d < layout.difat.count; ++d) {
        for (std::size_t j = 0; j < kDifatPerSector; ++j) {
            // DIFAT sector d lists FAT sectors from 109 + 127 × d on, free after the last: with
            // 300 FAT sectors the second lists the 236th to 299th, counting from 0.
            const std::size_t fatIndex = kHeaderDifatEntries + d * kDifatPerSector + j;
            table.u32(fatIndex < layout.fat.count
                          ? static_cast<std::uint32_t>(layout.fat.first + fatIndex)
                          : kFreeSect);
        }
        // The last 4 bytes chain to the next DIFAT sector.
        table.u32(d + 1 < layout.difat.count
                      ? static_cast<std::uint32_t>(layout.difat.first + d + 1)
                      : kEndOfChain);
    }
    out.write(table.span());
}

void writeHeader(OutputFile& out, const Layout& layout)
{
    Buffer header;
    header.zeros(kHeaderSize);
    std::memcpy(header.data(), kSignature, sizeof kSignature);
    header.set16(kHeaderMinorVersion, kMinorVersion);
    header.set16(kHeaderMajorVersion, kVersion3);
    header.set16(kHeaderByteOrder, kByteOrderMark);
    header.set16(kHeaderSectorShift, kVersion3SectorShift);
    header.set16(kHeaderMiniSectorShift, kMiniSectorShift);
    header.set32(kHeaderFatSectors, static_cast<std::uint32_t>(layout.fat.count));
    header.set32(kHeaderFirstDirSector, static_cast<std::uint32_t>(layout.dir.first));
    header.set32(kHeaderMiniCutoff, static_cast<std::uint32_t>(kMiniCutoff));
    header.set32(kHeaderFirstMiniFatSector, layout.miniFat.startOrEnd());
    header.set32(kHeaderMiniFatSectors, static_cast<std::uint32_t>(layout.miniFat.count));
    header.set32(kHeaderFirstDifatSector, layout.difat.startOrEnd());
    header.set32(kHeaderDifatSectors, static_cast<std::uint32_t>(layout.difat.count));
    // The header lists the first 109 FAT sectors; unused places are free.
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        header.set32(kHeaderDifat + 4 * i, i < layout.fat.count
                                               ? static_cast<std::uint32_t>(layout.fat.first + i)
                                               : kFreeSect);
    // Overwrites the 512 zero bytes reserved at the start.
    out.writeAt(0, header.span());
}

} // namespace

void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries)
{
    // No produced stream: npos and an empty function.
    writeCompoundFile(out, entries, CompoundFile::npos, {});
}

void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries, std::size_t streamed,
                       const std::function<void(Sink&)>& produce)
{
    // The header comes last, when the tables' places are known.
    out.writeZeros(kHeaderSize);
    StreamWriter stream(out);
    // produce writes the stream through the Sink and may patch bytes it already wrote; it must
    // finish before sizes are known.
    if (produce)
        produce(stream);

    Layout layout;
    layout.sizes = streamSizes(entries, streamed, stream.size());
    // A large produced stream already lies in the sectors from 0 on.
    const bool producedInSectors = streamed != CompoundFile::npos && !layout.isSmall(streamed);
    // Pads the produced stream to a whole sector so the next large stream starts on a boundary.
    if (producedInSectors)
        padTo(out, layout.sizes[streamed], kSectorSize);
    placeStreams(layout, entries, streamed, producedInSectors);
    placeTables(layout, entries.size());

    // The writes follow the layout's order exactly: streams, mini stream, mini FAT, directory,
    // FAT, DIFAT, each assuming the earlier parts took exactly their planned sectors; entries[0]
    // must be the root, since every loop starts at 1.
    writeStreams(out, entries, layout, streamed, stream.held());
    writeTable(out, miniFatTable(layout));
    writeDirectory(out, entries, layout);
    writeTable(out, fatTable(layout));
    writeDifat(out, layout);
    writeHeader(out, layout);
}

} // namespace xls::detail
