#include "xls/Biff.h"

#include "xls/Error.h"

#include <algorithm>

namespace xls::detail::biff {

namespace {

[[noreturn]] void damaged(const std::string& detail)
{
    throw Error("The file is damaged (" + detail + ").");
}

// A record split by CONTINUE records, written in pieces: callers ask how much
// room the current record has left and start the next one when it is full.
class ContinuedRecord
{
public:
    ContinuedRecord(Buffer& out, std::uint16_t type) : out_(out), start_(beginRecord(out, type)) {}

    std::size_t room() const { return kMaxRecordData - used_; }
    std::size_t recordStart() const { return start_; }
    std::size_t offsetInRecord() const { return out_.size() - start_; }
    std::uint8_t* take(std::size_t n)
    {
        used_ += n;
        return out_.grow(n);
    }
    void next()
    {
        endRecord(out_, start_);
        start_ = beginRecord(out_, kContinue);
        used_ = 0;
    }
    void finish() { endRecord(out_, start_); }

private:
    Buffer& out_;
    std::size_t start_;
    std::size_t used_ = 0;
};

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
    explicit SegmentReader(const std::vector<std::span<const std::uint8_t>>& segments)
        : segments_(segments)
    {
        for (const auto& s : segments)
            remaining_ += s.size();
    }

    std::size_t remaining() const { return remaining_; }

    std::uint8_t u8()
    {
        skipExhausted();
        --remaining_;
        return segments_[segment_][pos_++];
    }
    std::uint16_t u16()
    {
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
    std::u16string chars(std::size_t count, bool high)
    {
        std::u16string text;
        text.reserve(std::min(count, remaining_));
        while (text.size() < count) {
            if (segment_ < segments_.size() && pos_ == segments_[segment_].size()) {
                advance();
                high = (u8() & 0x01) != 0;
            }
            if (segment_ >= segments_.size())
                damaged("the shared string table is cut short");
            const auto& s = segments_[segment_];
            const std::size_t width = high ? 2 : 1;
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
    if (offset_ == stream_.size())
        return false;
    if (!tryNext(record))
        damaged("a record runs past the end of the workbook");
    return true;
}

bool RecordReader::tryNext(Record& record)
{
    if (stream_.size() - offset_ < 4)
        return false;
    const std::uint8_t* p = stream_.data() + offset_;
    const std::size_t length = Buffer::read16(p + 2);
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
    const std::size_t start = out.size();
    out.u16(type);
    out.u16(0);
    return start;
}

void endRecord(Buffer& out, std::size_t start)
{
    out.set16(start + 2, static_cast<std::uint16_t>(out.size() - start - 4));
}

bool fitsCompressed(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

void writeShortString(Buffer& out, std::u16string_view text)
{
    const bool high = !fitsCompressed(text);
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.u8(high ? 1 : 0);
    writeChars(out.grow(text.size() * (high ? 2 : 1)), text.data(), text.size(), high);
}

bool readShortString(std::span<const std::uint8_t> data, std::size_t at, std::u16string& text)
{
    if (data.size() < at + 2)
        return false;
    const std::size_t count = data[at];
    const bool high = (data[at + 1] & 0x01) != 0;
    const std::size_t width = high ? 2 : 1;
    if (data.size() - at - 2 < count * width)
        return false;
    text.clear();
    const std::uint8_t* p = data.data() + at + 2;
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(high ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)) : p[i]);
    return true;
}

void StringTable::addExisting(std::u16string text, std::vector<std::uint8_t> runs,
                              std::vector<std::uint8_t> phonetic)
{
    if (runs.empty() && phonetic.empty()) {
        // Plain strings can be shared by new cells with the same text.
        auto [it, inserted] = index_.try_emplace(std::move(text), uniqueCount());
        if (inserted) {
            items_.push_back({&it->first, -1});
            return;
        }
        unindexed_.push_back(it->first);
    } else {
        unindexed_.push_back(std::move(text));
    }
    std::int32_t formatting = -1;
    if (!runs.empty() || !phonetic.empty()) {
        formatting = static_cast<std::int32_t>(formatting_.size());
        formatting_.push_back({std::move(runs), std::move(phonetic)});
    }
    items_.push_back({&unindexed_.back(), formatting});
}

std::uint32_t StringTable::use(const std::u16string& text)
{
    ++references;
    auto it = index_.find(text);
    if (it != index_.end())
        return it->second;
    const std::uint32_t id = uniqueCount();
    it = index_.emplace(text, id).first;
    items_.push_back({&it->first, -1});
    return id;
}

void StringTable::write(Buffer& out, std::size_t streamBase) const
{
    const std::size_t perBucket = std::max<std::size_t>(items_.size() / 128 + 1, 8);
    struct Bucket
    {
        std::uint32_t position;
        std::uint16_t offsetInRecord;
    };
    std::vector<Bucket> buckets;

    ContinuedRecord sst(out, kSst);
    std::uint8_t* head = sst.take(8);
    Buffer::put32(head,
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(references, 0xFFFFFFFF)));
    Buffer::put32(head + 4, uniqueCount());

    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::u16string& text = *items_[i].text;
        const Formatting* format =
            items_[i].formatting >= 0 ? &formatting_[static_cast<std::size_t>(items_[i].formatting)]
                                      : nullptr;
        const bool high = !fitsCompressed(text);
        const std::size_t width = high ? 2 : 1;
        const bool rich = format && !format->runs.empty();
        const bool phonetic = format && !format->phonetic.empty();
        const std::size_t headerSize = 3 + (rich ? 2 : 0) + (phonetic ? 4 : 0);
        // A string's header must not be split, and readers cope best when at
        // least its first character comes along with it.
        if (sst.room() < headerSize + (text.empty() ? 0 : width))
            sst.next();
        if (i % perBucket == 0)
            buckets.push_back({static_cast<std::uint32_t>(streamBase + out.size()),
                               static_cast<std::uint16_t>(sst.offsetInRecord())});
        std::uint8_t* h = sst.take(headerSize);
        Buffer::put16(h, static_cast<std::uint16_t>(text.size()));
        h[2] = static_cast<std::uint8_t>((high ? 0x01 : 0) | (phonetic ? 0x04 : 0) |
                                         (rich ? 0x08 : 0));
        std::size_t at = 3;
        if (rich) {
            Buffer::put16(h + at, static_cast<std::uint16_t>(format->runs.size() / 4));
            at += 2;
        }
        if (phonetic)
            Buffer::put32(h + at, static_cast<std::uint32_t>(format->phonetic.size()));

        std::size_t done = 0;
        while (done < text.size()) {
            if (sst.room() < width) {
                sst.next();
                *sst.take(1) = high ? 1 : 0;
            }
            const std::size_t n = std::min(text.size() - done, sst.room() / width);
            writeChars(sst.take(n * width), text.data() + done, n, high);
            done += n;
        }
        if (rich) {
            for (std::size_t r = 0; r < format->runs.size(); r += 4) {
                if (sst.room() < 4)
                    sst.next();
                std::copy_n(format->runs.begin() + static_cast<std::ptrdiff_t>(r), 4, sst.take(4));
            }
        }
        if (phonetic) {
            std::size_t written = 0;
            while (written < format->phonetic.size()) {
                if (sst.room() == 0)
                    sst.next();
                const std::size_t n = std::min(format->phonetic.size() - written, sst.room());
                std::copy_n(format->phonetic.begin() + static_cast<std::ptrdiff_t>(written), n,
                            sst.take(n));
                written += n;
            }
        }
    }
    sst.finish();

    const std::size_t ext = beginRecord(out, kExtSst);
    out.u16(static_cast<std::uint16_t>(perBucket));
    for (const Bucket& b : buckets) {
        out.u32(b.position);
        out.u16(b.offsetInRecord);
        out.u16(0);
    }
    endRecord(out, ext);
}

void StringTable::load(const std::vector<std::span<const std::uint8_t>>& segments)
{
    SegmentReader in(segments);
    references = in.u32();
    const std::uint32_t unique = in.u32();
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (in.remaining() == 0)
            damaged("the shared string table has fewer strings than it announces");
        const std::uint16_t count = in.u16();
        const std::uint8_t flags = in.u8();
        const std::uint16_t runCount = (flags & 0x08) ? in.u16() : 0;
        const std::uint32_t phoneticSize = (flags & 0x04) ? in.u32() : 0;
        std::u16string text = in.chars(count, (flags & 0x01) != 0);
        std::vector<std::uint8_t> runs = in.bytes(std::size_t{runCount} * 4);
        std::vector<std::uint8_t> phonetic = in.bytes(phoneticSize);
        addExisting(std::move(text), std::move(runs), std::move(phonetic));
    }
}

} // namespace xls::detail::biff
