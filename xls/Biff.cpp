/*
 * Reads and writes BIFF8 records: RecordReader walks four-byte record headers, beginRecord and
 * endRecord back-fill a length, and the short-string helpers read and write 8-bit-length names.
 * SharedStrings loads an existing SST through SegmentReader, which hides the CONTINUE boundaries.
 * begin() then rewrites those strings onto a Sink, add() appends new ones and breaks into CONTINUE
 * records at kMaxRecordData, and finish() patches the counts and writes EXTSST; these run in that
 * order, with nothing else written to the Sink in between. Index remembers plain texts within a
 * fixed budget so add() can return an earlier id, and replay() with indexOf() gives the same ids
 * again without writing.
 */
#include "xls/Biff.h"

#include "xls/Error.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

namespace xls::detail::biff {

namespace {

[[noreturn]] void damaged(const std::string& detail)
{
    throw Error("The file is damaged (" + detail + ").");
}

// The high form stores each code unit as two little-endian bytes and the compressed form only its
// low byte, so callers choose high whenever fitsCompressed fails; p needs count or 2 × count
// bytes.
void writeChars(std::uint8_t* p, const char16_t* chars, std::size_t count, bool high)
{
    if (high) {
        for (std::size_t i = 0; i < count; ++i)
            Buffer::put16(p + 2 * i, chars[i]);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            p[i] = static_cast<std::uint8_t>(chars[i]);
    }
}

// Reads across an SST record and its CONTINUE records. Character data that
// crosses into the next record restarts with a byte telling its width.
class SegmentReader
{
public:
    // Keeps a reference to the segment list, so the vector must outlive the reader; remaining_
    // starts as the byte total of all segments.
    explicit SegmentReader(const std::vector<std::span<const std::uint8_t>>& segments)
        : segments_(segments)
    {
        for (const auto& s : segments)
            remaining_ += s.size();
    }

    std::size_t remaining() const { return remaining_; }

    std::uint8_t u8()
    {
        // Stepping over finished or empty segments first means a read past the last byte throws
        // Error instead of indexing out of range.
        skipExhausted();
        --remaining_;
        return segments_[segment_][pos_++];
    }
    std::uint16_t u16()
    {
        // The two reads are separate statements so the low byte is surely consumed first; inside
        // one expression their order would be unspecified.
        const std::uint8_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint16_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::vector<std::uint8_t> bytes(std::size_t n)
    {
        // The whole length is checked before copying, so a cut-short table fails early; unlike
        // chars(), this copies straight across segment boundaries with no width byte in between.
        if (n > remaining_)
            damaged("the shared string table is cut short");
        std::vector<std::uint8_t> out;
        out.reserve(n);
        while (out.size() < n) {
            skipExhausted();
            const auto& s = segments_[segment_];
            const std::size_t take = std::min(n - out.size(), s.size() - pos_);
            out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(pos_),
                       s.begin() + static_cast<std::ptrdiff_t>(pos_ + take));
            pos_ += take;
            remaining_ -= take;
        }
        return out;
    }
    // Whenever a segment runs out mid-text, the next starts with a flags byte whose bit 0 sets the
    // width for the rest: 5 compressed characters with 3 bytes left take 3 here, then a flag of
    // 0x01 and 2 characters as 4 bytes.
    std::u16string chars(std::size_t count, bool high)
    {
        std::u16string text;
        // Capped by remaining_, so a count from a damaged header cannot reserve more than the
        // bytes that exist.
        text.reserve(std::min(count, remaining_));
        while (text.size() < count) {
            // A segment is only crossed here while characters are still owed, so a string ending
            // exactly at a segment's end reads no width byte.
            if (segment_ < segments_.size() && pos_ == segments_[segment_].size()) {
                advance();
                high = (u8() & 0x01) != 0;
            }
            if (segment_ >= segments_.size())
                damaged("the shared string table is cut short");
            const auto& s = segments_[segment_];
            const std::size_t width = high ? 2 : 1;
            // One byte left with 16-bit width gives 0, meaning a character would straddle two
            // segments.
            const std::size_t available = (s.size() - pos_) / width;
            if (available == 0)
                damaged("a shared string is split inside a character");
            const std::size_t take = std::min(count - text.size(), available);
            for (std::size_t i = 0; i < take; ++i) {
                const std::uint8_t* p = s.data() + pos_ + i * width;
                text.push_back(high ? static_cast<char16_t>(p[0] | (p[1] << 8)) : p[0]);
            }
            pos_ += take * width;
            remaining_ -= take * width;
        }
        return text;
    }

private:
    void advance()
    {
        ++segment_;
        pos_ = 0;
    }
    void skipExhausted()
    {
        while (segment_ < segments_.size() && pos_ == segments_[segment_].size())
            advance();
        if (segment_ >= segments_.size())
            damaged("the shared string table is cut short");
    }

    const std::vector<std::span<const std::uint8_t>>& segments_;
    std::size_t segment_ = 0;
    std::size_t pos_ = 0;
    std::size_t remaining_ = 0;
};

} // namespace

bool RecordReader::next(Record& record)
{
    // Stopping only when the offset is exactly the stream's size tells a clean end from a trailing
    // fragment, which counts as damage.
    if (offset_ == stream_.size())
        return false;
    if (!tryNext(record))
        damaged("a record runs past the end of the workbook");
    return true;
}

bool RecordReader::tryNext(Record& record)
{
    // A record is a 16-bit type, a 16-bit data length, then the data. offset_ moves only on
    // success, so after a false return position() still points at the incomplete record; 10 bytes
    // left with a length of 8 need 12 and fail.
    if (stream_.size() - offset_ < 4)
        return false;
    const std::uint8_t* p = stream_.data() + offset_;
    const std::size_t length = Buffer::read16(p + 2);
    // Written as a subtraction so a large length cannot overflow the sum; the check above
    // guarantees at least 4 bytes remain.
    if (stream_.size() - offset_ - 4 < length)
        return false;
    record.type = Buffer::read16(p);
    record.offset = offset_;
    record.data = stream_.subspan(offset_ + 4, length);
    offset_ += 4 + length;
    return true;
}

std::size_t beginRecord(Buffer& out, std::uint16_t type)
{
    // The returned header offset is what endRecord() needs; the length stays a zero placeholder
    // until then.
    const std::size_t start = out.size();
    out.u16(type);
    out.u16(0);
    return start;
}

void endRecord(Buffer& out, std::size_t start)
{
    // The length counts only the data after the 4-byte header and is cast to 16 bits;
    // SharedStrings keeps its records within kMaxRecordData before ending them.
    out.set16(start + 2, static_cast<std::uint16_t>(out.size() - start - 4));
}

bool fitsCompressed(std::u16string_view text)
{
    // Empty text counts as compressible.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

void writeShortString(Buffer& out, std::u16string_view text)
{
    // Layout: an 8-bit character count, a flags byte with bit 0 set for 16-bit characters, then
    // the characters.
    const bool high = !fitsCompressed(text);
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.u8(high ? 1 : 0);
    writeChars(out.grow(text.size() * (high ? 2 : 1)), text.data(), text.size(), high);
}

bool readShortString(std::span<const std::uint8_t> data, std::size_t at, std::u16string& text)
{
    // Every check returns false before `text` is touched, so on failure it keeps its old contents.
    if (data.size() < at + 2)
        return false;
    const std::size_t count = data[at];
    const bool high = (data[at + 1] & 0x01) != 0;
    const std::size_t width = high ? 2 : 1;
    // Cannot underflow, since the first check ensured two bytes at `at`.
    if (data.size() - at - 2 < count * width)
        return false;
    text.clear();
    const std::uint8_t* p = data.data() + at + 2;
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(high ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)) : p[i]);
    return true;
}

// The texts seen, so that a cell with the same text shares its string: each
// kept once in chunks of UTF-16 (which never move), found through an open-
// addressing table. Once its budget is spent it is closed for good, so that
// a replay meets exactly the texts that were indexed the first time.
class SharedStrings::Index
{
public:
    // Marks a text not found; also the initial firstUnindexed_, meaning every text so far was
    // indexed.
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // Folds std::hash's bits into the 32 that a slot keeps beside the item number.
    static std::uint32_t hashOf(std::u16string_view text)
    {
        const std::uint64_t h = std::hash<std::u16string_view>{}(text);
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    // Linear probing over a power-of-two table. A slot holds the text's hash in its high half and
    // item + 1 in its low half, so 0 is empty and the first empty slot ends the search. Comparing
    // hashes first spares most text comparisons, and the table is kept at most half full, so an
    // empty slot always exists.
    std::uint32_t find(std::u16string_view text, std::uint32_t hash) const
    {
        if (slots_.empty())
            return kNone;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0)
                return kNone;
            if (static_cast<std::uint32_t>(slot >> 32) == hash) {
                const Item& item = items_[(slot & 0xFFFFFFFF) - 1];
                if (textAt(item.start) == text)
                    return item.id;
            }
        }
    }

    // False, from the first time the budget does not allow it on.
    bool insert(std::u16string_view text, std::uint32_t hash, std::uint32_t id)
    {
        const std::size_t need = text.size() + 1; // the length goes first
        const bool newChunk = chunks_.empty() || used_ + need > kChunkChars;
        // closed_ latches: once an item or chunk limit is met it stays closed even if a later,
        // shorter text would fit, which keeps the indexed set fixed for replay().
        closed_ =
            closed_ || items_.size() == kMaxItems || (newChunk && chunks_.size() == kMaxChunks);
        if (closed_)
            return false;
        if (newChunk) {
            chunks_.emplace_back(new char16_t[kChunkChars]);
            used_ = 0;
        }
        char16_t* p = chunks_.back().get() + used_;
        p[0] = static_cast<char16_t>(text.size());
        std::copy(text.begin(), text.end(), p + 1);
        // The start counts over all chunks: the third chunk with 100 chars used gives 2 × 65,536 +
        // 100.
        items_.push_back(
            {static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkChars + used_), id});
        used_ += need;
        // The table doubles when items would exceed half the slots, from 4,096 up: the 2,049th
        // item grows it to 8,192. rehash() places every item, the new one included, so place() is
        // only needed otherwise.
        if (items_.size() * 2 > slots_.size())
            rehash(std::max<std::size_t>(slots_.size() * 2, 4096));
        else
            place(items_.size() - 1, hash);
        return true;
    }

private:
    struct Item
    {
        std::uint32_t start; // of the text, counted in chars over all chunks
        std::uint32_t id;
    };

    // At most 8 MiB of items, 16 MiB of table and 16 MiB of texts.
    static constexpr std::size_t kMaxItems = std::size_t{1} << 20;
    static constexpr std::size_t kChunkChars = std::size_t{1} << 16;
    static constexpr std::size_t kMaxChunks = 128;

    std::u16string_view textAt(std::uint32_t start) const
    {
        const char16_t* p = chunks_[start / kChunkChars].get() + start % kChunkChars;
        // The first char16_t holds the text's length; the text follows.
        return {p + 1, p[0]};
    }

    void place(std::size_t item, std::uint32_t hash)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        // Storing item + 1 keeps a slot for item 0 distinct from an empty one.
        slots_[i] = (std::uint64_t{hash} << 32) | (item + 1);
    }

    void rehash(std::size_t size)
    {
        // Items keep no hash, so each is recomputed from its stored text; after the swap `old`
        // holds the previous table, freed on return.
        std::vector<std::uint64_t> old(size, 0);
        slots_.swap(old);
        for (std::size_t item = 0; item < items_.size(); ++item)
            place(item, hashOf(textAt(items_[item].start)));
    }

    // Chunks are fixed arrays that are never resized, so item starts stay valid as more are added.
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    std::size_t used_ = 0; // chars used in the last chunk
    std::vector<Item> items_;
    std::vector<std::uint64_t> slots_; // hash << 32 | item + 1, 0 when free
    bool closed_ = false;
};

namespace {

// EXTSST lists where every dsst-th string starts. Its record holds 1,024
// such places at the most; Excel's own files have up to 128.
constexpr std::size_t kMaxBuckets = 1024;
// finish() widens dsst until no more buckets than this are listed.
constexpr std::size_t kWantedBuckets = 128;
// The largest power of two in EXTSST's 16-bit dsst field.
constexpr std::uint32_t kMaxStep = 32768; // dsst is 16 bits

} // namespace

// Index is incomplete in the header, so construction, destruction and moves are defined here,
// where it is complete.
SharedStrings::SharedStrings() : index_(std::make_unique<Index>()) {}
SharedStrings::~SharedStrings() = default;
SharedStrings::SharedStrings(SharedStrings&&) noexcept = default;
SharedStrings& SharedStrings::operator=(SharedStrings&&) noexcept = default;

void SharedStrings::load(const std::vector<std::span<const std::uint8_t>>& segments)
{
    SegmentReader in(segments);
    // The data opens with the total reference count and the number of unique strings. Each string
    // has a 16-bit character count and a flags byte; bit 3 adds a 16-bit run count and bit 2 a
    // 32-bit phonetic size, and the characters, 4-byte runs and phonetic block follow in that
    // order. A string's id is its position, count_.
    references_ = in.u32();
    const std::uint32_t unique = in.u32();
    for (std::uint32_t i = 0; i < unique; ++i) {
        // Gives a specific message before u16() would fail with a generic one.
        if (in.remaining() == 0)
            damaged("the shared string table has fewer strings than it announces");
        const std::uint16_t count = in.u16();
        const std::uint8_t flags = in.u8();
        const std::uint16_t runCount = (flags & 0x08) ? in.u16() : 0;
        const std::uint32_t phoneticSize = (flags & 0x04) ? in.u32() : 0;
        Loaded item;
        item.text = in.chars(count, (flags & 0x01) != 0);
        item.runs = in.bytes(std::size_t{runCount} * 4);
        item.phonetic = in.bytes(phoneticSize);
        // Plain strings can be shared by new cells with the same text.
        const std::uint32_t hash = Index::hashOf(item.text);
        // Only plain strings are indexed, and a duplicate keeps the first id, so new cells share
        // the earliest copy.
        if (item.runs.empty() && item.phonetic.empty() &&
            index_->find(item.text, hash) == Index::kNone)
            index_->insert(item.text, hash, count_);
        loaded_.push_back(std::move(item));
        ++count_;
    }
}

void SharedStrings::begin(Sink& out)
{
    out_ = &out;
    record_.clear();
    beginRecord(record_, kSst);
    // The Sink position of the SST's two counts, just past the record header; it holds only if
    // record_ is the next thing written to `out`.
    headerAt_ = out.size() + 4;
    record_.zeros(8); // the counts, known at the end
    // Loaded strings keep their ids and formatting; loaded_ is then freed.
    for (std::size_t i = 0; i < loaded_.size(); ++i)
        writeString(loaded_[i].text, &loaded_[i], static_cast<std::uint32_t>(i));
    loaded_ = {};
}

std::uint32_t SharedStrings::add(std::u16string_view text)
{
    // Every call counts, repeats included, toward the SST's reference total.
    ++references_;
    const std::uint32_t hash = Index::hashOf(text);
    const std::uint32_t found = index_->find(text, hash);
    if (found != Index::kNone)
        return found;
    const std::uint32_t id = count_++;
    // insert() fails from the closing on, so the first failing id is recorded for replay(). Every
    // later add() either finds an indexed text or takes the next count_, so unindexed ids run on
    // without gaps.
    if (!index_->insert(text, hash, id) && firstUnindexed_ == Index::kNone)
        firstUnindexed_ = id;
    writeString(text, nullptr, id);
    return id;
}

void SharedStrings::replay()
{
    nextUnindexed_ = firstUnindexed_;
}

std::uint32_t SharedStrings::indexOf(std::u16string_view text)
{
    const std::uint32_t found = index_->find(text, Index::hashOf(text));
    // If the index closed at id 1,000, the first text not found on replay gets 1,000 and the next
    // 1,001, matching add() when the texts come in the same order.
    return found != Index::kNone ? found : nextUnindexed_++;
}

void SharedStrings::nextRecord()
{
    // record_ holds only the record being filled, so its header is at offset 0.
    endRecord(record_, 0);
    out_->write(record_);
    record_.clear();
    beginRecord(record_, kContinue);
}

void SharedStrings::writeString(std::u16string_view text, const Loaded* format, std::uint32_t id)
{
    const bool high = !fitsCompressed(text);
    const std::size_t width = high ? 2 : 1;
    const bool rich = format && !format->runs.empty();
    const bool phonetic = format && !format->phonetic.empty();
    // The header is the 16-bit count and the flags byte, plus 2 bytes of run count and 4 of
    // phonetic size when present.
    const std::size_t headerSize = 3 + (rich ? 2 : 0) + (phonetic ? 4 : 0);
    // Data bytes left in the current record; record_.size() includes the 4-byte header, so a fresh
    // SST after its 8 count bytes has 8,216.
    auto room = [&] { return kMaxRecordData - (record_.size() - 4); };
    // A string's header must not be split, and readers cope best when at
    // least its first character comes along with it.
    if (room() < headerSize + (text.empty() ? 0 : width))
        nextRecord();
    // Runs after any move to a new record, so the bucket points where the header really lands.
    // When 1,024 buckets are full, every other one is dropped and the step doubles: at step 8, id
    // 8,192 finds ids 0 to 8,184 stored, keeps 0, 16, … 8,176, and at step 16 adds itself.
    if (id % step_ == 0) {
        if (buckets_.size() == kMaxBuckets && step_ < kMaxStep) {
            for (std::size_t k = 0; k < kMaxBuckets / 2; ++k)
                buckets_[k] = buckets_[2 * k];
            buckets_.resize(kMaxBuckets / 2);
            step_ *= 2;
        }
        // Rechecked since after doubling the id may no longer be a multiple; once step_ reaches
        // kMaxStep with the buckets full, none are added.
        if (id % step_ == 0 && buckets_.size() < kMaxBuckets)
            buckets_.push_back(
                {out_->size() + record_.size(), static_cast<std::uint16_t>(record_.size())});
    }
    // h is used only before the next grow(), which may move record_'s bytes.
    std::uint8_t* h = record_.grow(headerSize);
    Buffer::put16(h, static_cast<std::uint16_t>(text.size()));
    h[2] = static_cast<std::uint8_t>((high ? 0x01 : 0) | (phonetic ? 0x04 : 0) | (rich ? 0x08 : 0));
    std::size_t at = 3;
    if (rich) {
        Buffer::put16(h + at, static_cast<std::uint16_t>(format->runs.size() / 4));
        at += 2;
    }
    if (phonetic)
        Buffer::put32(h + at, static_cast<std::uint32_t>(format->phonetic.size()));

    std::size_t done = 0;
    while (done < text.size()) {
        // A continued character block restarts with the width byte SegmentReader::chars() expects;
        // the header check above lets the first character fit without one.
        if (room() < width) {
            nextRecord();
            record_.u8(high ? 1 : 0);
        }
        // After a break with 16-bit characters, the new record has 8,223 bytes left, room for
        // 4,111 characters.
        const std::size_t n = std::min(text.size() - done, room() / width);
        writeChars(record_.grow(n * width), text.data() + done, n, high);
        done += n;
    }
    if (rich) {
        for (std::size_t r = 0; r < format->runs.size(); r += 4) {
            // Each 4-byte run stays whole within one record.
            if (room() < 4)
                nextRecord();
            record_.bytes({format->runs.data() + r, 4});
        }
    }
    if (phonetic) {
        std::size_t written = 0;
        while (written < format->phonetic.size()) {
            // The phonetic block may break anywhere, with no width byte.
            if (room() == 0)
                nextRecord();
            const std::size_t n = std::min(format->phonetic.size() - written, room());
            record_.bytes({format->phonetic.data() + written, n});
            written += n;
        }
    }
}

void SharedStrings::finish()
{
    endRecord(record_, 0);
    out_->write(record_);
    record_.clear();
    // references_ is 64-bit and is clamped here to the 32-bit field.
    out_->patch32(headerAt_,
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(references_, 0xFFFFFFFF)));
    out_->patch32(headerAt_ + 4, count_);

    std::uint32_t dsst = step_;
    // dsst starts at the bucket step and doubles until at most 128 buckets are needed: 3,000
    // strings need 375 at step 8, 188 at 16 and 94 at 32, so dsst becomes 32.
    while (dsst < kMaxStep && (count_ + dsst - 1) / dsst > kWantedBuckets)
        dsst *= 2;
    Buffer ext;
    beginRecord(ext, kExtSst);
    ext.u16(static_cast<std::uint16_t>(dsst));
    // Bucket k holds id k × step_, so a stride of dsst / step_ picks the multiples of dsst; 1,024
    // entries of 8 bytes plus the 2-byte dsst fit in one record.
    for (std::size_t k = 0; k < buckets_.size(); k += dsst / step_) {
        ext.u32(static_cast<std::uint32_t>(buckets_[k].position));
        ext.u16(buckets_[k].offsetInRecord);
        ext.u16(0);
    }
    endRecord(ext, 0);
    out_->write(ext);
    buckets_.clear();
    // begin() must run again before more strings are added.
    out_ = nullptr;
}

} // namespace xls::detail::biff
