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
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
constexpr std::uint64_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSectorSize = 64;

[[noreturn]] void damaged(const std::string& detail)
{
    throw Error("The file is damaged (" + detail + ").");
}

// Sector access over the file as read, tolerating a last sector that was
// stored shorter than a full sector (some writers do not pad it).
class Sectors
{
public:
    Sectors(std::span<const std::uint8_t> file, std::size_t sectorSize)
        : file_(file), sectorSize_(sectorSize)
    {
        count_ = (file.size() - 512 + sectorSize - 1) / sectorSize;
        // In version 4 files the header occupies a whole 4,096-byte sector.
        if (sectorSize > 512)
            count_ = file.size() <= sectorSize ? 0 : (file.size() - 1) / sectorSize;
    }

    std::size_t count() const { return count_; }
    std::size_t size() const { return sectorSize_; }

    // Copies sector `index` into `out`. Only the first `used` bytes need to
    // be in the file (the rest is zero-filled): a last sector stored short is
    // fine, but bytes in use that are missing mean the file was cut, and
    // reading them as zeros would write a damaged copy back.
    void read(std::uint32_t index, std::uint8_t* out, std::size_t used) const
    {
        if (index >= count_)
            damaged("a sector number points past the end of the file");
        const std::size_t start = (static_cast<std::size_t>(index) + 1) * sectorSize_;
        const std::size_t available = std::min(sectorSize_, file_.size() - start);
        if (available < used)
            damaged("the file ends inside data that is in use");
        std::memcpy(out, file_.data() + start, available);
        std::memset(out + available, 0, sectorSize_ - available);
    }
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
    const std::uint16_t byteLength = Buffer::read16(entry + 64);
    if (byteLength > 64 || byteLength % 2 != 0)
        damaged("a directory entry has an invalid name");
    std::u16string name;
    for (std::size_t i = 0; i + 2 <= byteLength; i += 2)
        name.push_back(static_cast<char16_t>(Buffer::read16(entry + i)));
    // The stored length counts the terminating null.
    if (!name.empty() && name.back() == 0)
        name.pop_back();
    if (name.size() > 31)
        damaged("a directory entry has an invalid name");
    return name;
}

} // namespace

int compareEntryNames(std::u16string_view a, std::u16string_view b)
{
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
    if (entries.empty())
        return npos;
    for (std::size_t child : entries[0].children)
        if (compareEntryNames(entries[child].name, name) == 0)
            return child;
    return npos;
}

bool hasCompoundSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 512 || !hasCompoundSignature(bytes))
        throw Error("The file is not an Excel 97-2003 workbook (.xls).");
    const std::uint8_t* h = bytes.data();
    const std::uint16_t major = Buffer::read16(h + 26);
    const std::uint16_t byteOrder = Buffer::read16(h + 28);
    const std::uint16_t sectorShift = Buffer::read16(h + 30);
    const std::uint16_t miniShift = Buffer::read16(h + 32);
    if (byteOrder != 0xFFFE ||
        !((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)))
        damaged("unknown container version");
    if (miniShift != 6)
        damaged("unknown mini sector size");
    if (Buffer::read32(h + 56) != kMiniCutoff)
        damaged("unknown mini stream cutoff");
    const std::size_t sectorSize = std::size_t{1} << sectorShift;
    if (bytes.size() < sectorSize)
        damaged("the file is shorter than its header");
    const Sectors sectors(bytes, sectorSize);
    const std::size_t perSector = sectorSize / 4;

    const std::uint32_t fatCount = Buffer::read32(h + 44);
    const std::uint32_t firstDir = Buffer::read32(h + 48);
    const std::uint32_t firstMiniFat = Buffer::read32(h + 60);
    const std::uint32_t miniFatCount = Buffer::read32(h + 64);
    const std::uint32_t firstDifat = Buffer::read32(h + 68);
    const std::uint32_t difatCount = Buffer::read32(h + 72);
    if (fatCount == 0 || fatCount > sectors.count())
        damaged("the allocation table size does not fit the file");
    if (difatCount > sectors.count() || miniFatCount > sectors.count())
        damaged("a table size does not fit the file");

    // The list of FAT sectors: 109 in the header, the rest in DIFAT sectors.
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Buffer::read32(h + 76 + 4 * i));
    {
        std::vector<std::uint8_t> sector(sectorSize);
        std::vector<bool> seen(sectors.count(), false);
        std::uint32_t next = firstDifat;
        std::size_t visited = 0;
        while (fatSectors.size() < fatCount) {
            if (next >= sectors.count() || visited >= difatCount)
                damaged("the allocation table list is cut short");
            if (seen[next])
                damaged("the allocation table list loops");
            seen[next] = true;
            ++visited;
            sectors.read(next, sector.data());
            for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(Buffer::read32(sector.data() + 4 * i));
            next = Buffer::read32(sector.data() + sectorSize - 4);
        }
    }

    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatCount) * perSector);
    {
        std::vector<std::uint8_t> sector(sectorSize);
        for (std::size_t i = 0; i < fatSectors.size(); ++i) {
            if (fatSectors[i] >= sectors.count())
                damaged("an allocation table sector lies outside the file");
            sectors.read(fatSectors[i], sector.data());
            for (std::size_t j = 0; j < perSector; ++j)
                fat[i * perSector + j] = Buffer::read32(sector.data() + 4 * j);
        }
    }

    auto readChain = [&](std::uint32_t start, std::uint64_t size, const char* what) {
        if (size > bytes.size())
            damaged(std::string("a ") + what + " is larger than the file");
        const std::size_t needed = static_cast<std::size_t>((size + sectorSize - 1) / sectorSize);
        if (needed > sectors.count())
            damaged(std::string("a ") + what + " is larger than the file");
        const auto chain = followChain(fat, start, needed, sectors.count(), what);
        if (chain.size() < needed)
            damaged(std::string("a ") + what + " is cut short");
        std::vector<std::uint8_t> data(chain.size() * sectorSize);
        for (std::size_t i = 0; i < chain.size(); ++i)
            sectors.read(
                chain[i], data.data() + i * sectorSize,
                std::min<std::size_t>(sectorSize, static_cast<std::size_t>(size) - i * sectorSize));
        data.resize(static_cast<std::size_t>(size));
        return data;
    };

    // The directory has no stored size: its chain runs to the end marker.
    const auto dirChain = followChain(fat, firstDir, sectors.count(), sectors.count(), "directory");
    if (dirChain.empty())
        damaged("the directory is missing");
    std::vector<std::uint8_t> dir(dirChain.size() * sectorSize);
    for (std::size_t i = 0; i < dirChain.size(); ++i)
        sectors.read(dirChain[i], dir.data() + i * sectorSize);
    const std::size_t dirCount = dir.size() / kDirEntrySize;

    struct RawEntry
    {
        std::uint8_t type;
        std::uint32_t left, right, child, start;
        std::uint64_t size;
    };
    auto raw = [&](std::size_t i) {
        const std::uint8_t* e = dir.data() + i * kDirEntrySize;
        RawEntry r{e[66],
                   Buffer::read32(e + 68),
                   Buffer::read32(e + 72),
                   Buffer::read32(e + 76),
                   Buffer::read32(e + 116),
                   Buffer::read64(e + 120)};
        // Version 3 writers may leave garbage in the high half of the size.
        if (major == 3)
            r.size &= 0xFFFFFFFFu;
        return r;
    };

    const RawEntry rootRaw = raw(0);
    if (rootRaw.type != static_cast<std::uint8_t>(EntryKind::Root))
        damaged("the root directory entry is missing");

    CompoundFile result;
    std::vector<std::uint8_t> miniStream;
    std::vector<std::uint32_t> miniFat;
    bool miniLoaded = false;
    auto loadMini = [&] {
        if (miniLoaded)
            return;
        miniLoaded = true;
        miniStream = readChain(rootRaw.start, rootRaw.size, "mini stream");
        const std::uint64_t miniFatBytes = static_cast<std::uint64_t>(miniFatCount) * sectorSize;
        const auto table = readChain(firstMiniFat, miniFatBytes, "mini allocation table");
        miniFat.resize(table.size() / 4);
        for (std::size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = Buffer::read32(table.data() + 4 * i);
    };
    auto readStream = [&](const RawEntry& e) -> std::vector<std::uint8_t> {
        if (e.size == 0)
            return {};
        if (e.size >= kMiniCutoff)
            return readChain(e.start, e.size, "stream");
        loadMini();
        const std::size_t miniCount = miniStream.size() / kMiniSectorSize;
        const std::size_t needed =
            static_cast<std::size_t>((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
        const auto chain = followChain(miniFat, e.start, needed, miniCount, "mini stream");
        if (chain.size() < needed)
            damaged("a small stream is cut short");
        std::vector<std::uint8_t> data(static_cast<std::size_t>(e.size));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::size_t n = std::min(kMiniSectorSize, data.size() - i * kMiniSectorSize);
            std::memcpy(data.data() + i * kMiniSectorSize,
                        miniStream.data() + chain[i] * kMiniSectorSize, n);
        }
        return data;
    };

    // Walk the tree without recursion: a crafted file may nest arbitrarily.
    std::vector<bool> seen(dirCount, false);
    seen[0] = true;
    result.entries.emplace_back();
    result.entries[0].kind = EntryKind::Root;
    struct Pending
    {
        std::uint32_t dirIndex;
        std::size_t parent;
    };
    auto fillCommon = [&](Entry& entry, std::size_t i) {
        const std::uint8_t* e = dir.data() + i * kDirEntrySize;
        entry.name = readEntryName(e);
        std::memcpy(entry.clsid.data(), e + 80, 16);
        entry.stateBits = Buffer::read32(e + 96);
        std::memcpy(entry.created.data(), e + 100, 8);
        std::memcpy(entry.modified.data(), e + 108, 8);
    };
    fillCommon(result.entries[0], 0);

    std::vector<Pending> stack;
    if (rootRaw.child != kNoStream)
        stack.push_back({rootRaw.child, 0});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (p.dirIndex >= dirCount)
            damaged("a directory link points outside the directory");
        if (seen[p.dirIndex])
            damaged("the directory tree loops");
        seen[p.dirIndex] = true;
        const RawEntry r = raw(p.dirIndex);
        if (r.left != kNoStream)
            stack.push_back({r.left, p.parent});
        if (r.right != kNoStream)
            stack.push_back({r.right, p.parent});
        Entry entry;
        if (r.type == static_cast<std::uint8_t>(EntryKind::Stream))
            entry.kind = EntryKind::Stream;
        else if (r.type == static_cast<std::uint8_t>(EntryKind::Storage))
            entry.kind = EntryKind::Storage;
        else
            damaged("a directory entry has an unknown type");
        fillCommon(entry, p.dirIndex);
        for (std::size_t sibling : result.entries[p.parent].children)
            if (compareEntryNames(result.entries[sibling].name, entry.name) == 0)
                damaged("two directory entries share a name");
        if (entry.kind == EntryKind::Stream) {
            result.storage.push_back(readStream(r));
            if (!result.storage.back().empty())
                entry.pieces.emplace_back(result.storage.back());
        } else if (r.child != kNoStream) {
            stack.push_back({r.child, result.entries.size()});
        }
        result.entries[p.parent].children.push_back(result.entries.size());
        result.entries.push_back(std::move(entry));
    }
    return result;
}

namespace {

struct TreeLinks
{
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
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
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t node = sorted[mid];
    links[node].black = depth != redDepth;
    links[node].left = buildTree(sorted, lo, mid, depth + 1, redDepth, links);
    links[node].right = buildTree(sorted, mid + 1, hi, depth + 1, redDepth, links);
    return static_cast<std::uint32_t>(node);
}

std::size_t ceilDiv(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

constexpr std::size_t kSector = 512;

// The stream written while it is produced. Its first bytes are held until
// it is clear that it is too large for the mini stream; from then on they go
// straight to the file, where the stream takes the sectors from 0 on.
class StreamWriter : public Sink
{
public:
    explicit StreamWriter(OutputFile& out) : out_(out) {}

    void write(std::span<const std::uint8_t> bytes) override
    {
        size_ += bytes.size();
        if (direct_) {
            out_.write(bytes);
            return;
        }
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        if (held_.size() >= kMiniCutoff) {
            out_.write(held_);
            held_ = {};
            direct_ = true;
        }
    }
    void patch(std::uint64_t position, std::span<const std::uint8_t> bytes) override
    {
        if (direct_)
            out_.writeAt(kSector + position, bytes);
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

} // namespace

void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries)
{
    writeCompoundFile(out, entries, CompoundFile::npos, {});
}

void writeCompoundFile(OutputFile& out, const std::vector<Entry>& entries, std::size_t streamed,
                       const std::function<void(Sink&)>& produce)
{
    constexpr std::size_t kPerSector = kSector / 4;
    constexpr std::size_t kDifatPerSector = kPerSector - 1;

    auto padTo = [&](std::uint64_t written, std::size_t unit) {
        const std::size_t rest = static_cast<std::size_t>(written % unit);
        if (rest)
            out.writeZeros(unit - rest);
    };

    // The header comes last, when the tables' places are known.
    out.writeZeros(kSector);
    StreamWriter stream(out);
    if (produce)
        produce(stream);

    std::vector<std::uint64_t> sizes(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const auto& piece : entries[i].pieces)
            sizes[i] += piece.size();
        if (i == streamed)
            sizes[i] = stream.size();
        if (sizes[i] > 0xFFFFFFFFu)
            throw Error("The workbook is too large to be written.");
    }

    // Place streams: large ones in regular sectors, small ones in the mini
    // stream. The produced stream already lies in the sectors from 0 on.
    std::vector<std::uint32_t> start(entries.size(), kEndOfChain);
    std::size_t nextSector = 0;
    std::size_t miniSectors = 0;
    auto place = [&](std::size_t i) {
        if (entries[i].kind != EntryKind::Stream || sizes[i] == 0)
            return;
        if (sizes[i] >= kMiniCutoff) {
            start[i] = static_cast<std::uint32_t>(nextSector);
            nextSector += ceilDiv(sizes[i], kSector);
        } else {
            start[i] = static_cast<std::uint32_t>(miniSectors);
            miniSectors += ceilDiv(sizes[i], kMiniSectorSize);
        }
    };
    if (streamed != CompoundFile::npos && sizes[streamed] >= kMiniCutoff) {
        place(streamed);
        padTo(sizes[streamed], kSector);
    }
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (i != streamed || sizes[i] < kMiniCutoff)
            place(i);
    const std::size_t miniStreamBytes = miniSectors * kMiniSectorSize;
    const std::size_t miniContainerStart = nextSector;
    const std::size_t miniContainerSectors = ceilDiv(miniStreamBytes, kSector);
    nextSector += miniContainerSectors;
    const std::size_t miniFatStart = nextSector;
    const std::size_t miniFatSectors = ceilDiv(miniSectors * 4, kSector);
    nextSector += miniFatSectors;
    const std::size_t dirStart = nextSector;
    const std::size_t dirSectors = ceilDiv(entries.size() * kDirEntrySize, kSector);
    nextSector += dirSectors;

    // FAT and DIFAT sectors describe themselves too, so grow them together
    // until they cover everything.
    std::size_t fatSectors = 0;
    std::size_t difatSectors = 0;
    for (;;) {
        const std::size_t total = nextSector + fatSectors + difatSectors;
        const std::size_t needFat = ceilDiv(total, kPerSector);
        const std::size_t needDifat = needFat > kHeaderDifatEntries
                                          ? ceilDiv(needFat - kHeaderDifatEntries, kDifatPerSector)
                                          : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const std::size_t fatStart = nextSector;
    const std::size_t difatStart = fatStart + fatSectors;
    const std::size_t totalSectors = difatStart + difatSectors;
    if (totalSectors >= kMaxRegSect)
        throw Error("The workbook is too large to be written.");

    std::vector<std::uint32_t> fat(fatSectors * kPerSector, kFreeSect);
    auto chain = [&](std::size_t first, std::size_t count) {
        for (std::size_t s = first; s < first + count; ++s)
            fat[s] = static_cast<std::uint32_t>(s + 1 < first + count ? s + 1 : kEndOfChain);
    };
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (start[i] != kEndOfChain && sizes[i] >= kMiniCutoff)
            chain(start[i], ceilDiv(sizes[i], kSector));
    chain(miniContainerStart, miniContainerSectors);
    chain(miniFatStart, miniFatSectors);
    chain(dirStart, dirSectors);
    for (std::size_t s = fatStart; s < difatStart; ++s)
        fat[s] = kFatSect;
    for (std::size_t s = difatStart; s < totalSectors; ++s)
        fat[s] = kDifSect;

    std::vector<std::uint32_t> miniFat(miniFatSectors * kPerSector, kFreeSect);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (start[i] == kEndOfChain || sizes[i] >= kMiniCutoff)
            continue;
        const std::size_t count = ceilDiv(sizes[i], kMiniSectorSize);
        for (std::size_t s = start[i]; s < start[i] + count; ++s)
            miniFat[s] = static_cast<std::uint32_t>(s + 1 < start[i] + count ? s + 1 : kEndOfChain);
    }

    // Directory: each storage's children form a red-black tree.
    std::vector<TreeLinks> links(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == EntryKind::Stream || entries[i].children.empty())
            continue;
        std::vector<std::size_t> sorted = entries[i].children;
        std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return compareEntryNames(entries[a].name, entries[b].name) < 0;
        });
        std::size_t levels = 0;
        while ((std::size_t{1} << levels) - 1 < sorted.size())
            ++levels;
        const bool full = (std::size_t{1} << levels) - 1 == sorted.size();
        const std::size_t redDepth = full ? levels : levels - 1;
        links[i].child = buildTree(sorted, 0, sorted.size(), 0, redDepth, links);
    }

    auto writePieces = [&](std::size_t i) {
        if (i == streamed)
            out.write(stream.held());
        for (const auto& piece : entries[i].pieces)
            out.write(piece);
    };
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (i != streamed && start[i] != kEndOfChain && sizes[i] >= kMiniCutoff) {
            writePieces(i);
            padTo(sizes[i], kSector);
        }
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (start[i] != kEndOfChain && sizes[i] < kMiniCutoff) {
            writePieces(i);
            padTo(sizes[i], kMiniSectorSize);
        }
    }
    padTo(miniStreamBytes, kSector);

    Buffer table;
    for (std::uint32_t v : miniFat)
        table.u32(v);
    out.write(table.span());

    Buffer dir;
    for (std::size_t i = 0; i < dirSectors * kSector / kDirEntrySize; ++i) {
        if (i >= entries.size()) {
            dir.zeros(64 + 2 + 2);
            dir.u32(kNoStream);
            dir.u32(kNoStream);
            dir.u32(kNoStream);
            dir.zeros(kDirEntrySize - 80);
            continue;
        }
        const Entry& e = entries[i];
        const std::size_t nameLength = std::min<std::size_t>(e.name.size(), 31);
        for (std::size_t c = 0; c < 32; ++c)
            dir.u16(c < nameLength ? e.name[c] : 0);
        dir.u16(static_cast<std::uint16_t>((nameLength + 1) * 2));
        dir.u8(static_cast<std::uint8_t>(e.kind));
        dir.u8(links[i].black ? 1 : 0);
        dir.u32(links[i].left);
        dir.u32(links[i].right);
        dir.u32(links[i].child);
        dir.bytes(e.clsid);
        dir.u32(e.stateBits);
        dir.bytes(e.created);
        dir.bytes(e.modified);
        if (e.kind == EntryKind::Root) {
            dir.u32(miniSectors ? static_cast<std::uint32_t>(miniContainerStart) : kEndOfChain);
            dir.u32(static_cast<std::uint32_t>(miniStreamBytes));
        } else if (e.kind == EntryKind::Stream) {
            dir.u32(start[i]);
            dir.u32(static_cast<std::uint32_t>(sizes[i]));
        } else {
            dir.u32(0);
            dir.u32(0);
        }
        dir.u32(0);
    }
    out.write(dir.span());

    table = Buffer();
    table.reserve(fat.size() * 4);
    for (std::uint32_t v : fat)
        table.u32(v);
    out.write(table.span());

    table = Buffer();
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t j = 0; j < kDifatPerSector; ++j) {
            const std::size_t fatIndex = kHeaderDifatEntries + d * kDifatPerSector + j;
            table.u32(fatIndex < fatSectors ? static_cast<std::uint32_t>(fatStart + fatIndex)
                                            : kFreeSect);
        }
        table.u32(d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1)
                                       : kEndOfChain);
    }
    out.write(table.span());

    Buffer header;
    header.bytes(kSignature);
    header.zeros(16);
    header.u16(0x003E);
    header.u16(3);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    header.zeros(6);
    header.u32(0);
    header.u32(static_cast<std::uint32_t>(fatSectors));
    header.u32(static_cast<std::uint32_t>(dirStart));
    header.u32(0);
    header.u32(static_cast<std::uint32_t>(kMiniCutoff));
    header.u32(miniFatSectors ? static_cast<std::uint32_t>(miniFatStart) : kEndOfChain);
    header.u32(static_cast<std::uint32_t>(miniFatSectors));
    header.u32(difatSectors ? static_cast<std::uint32_t>(difatStart) : kEndOfChain);
    header.u32(static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        header.u32(i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : kFreeSect);
    out.writeAt(0, header.span());
}

} // namespace xls::detail
