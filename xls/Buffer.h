#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace xls::detail {

// Append-only little-endian byte buffer. Writing a sheet appends millions of
// small fields, so growth doubles the capacity instead of following each one.
class Buffer
{
public:
    std::size_t size() const { return bytes_.size(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    std::span<const std::uint8_t> span() const { return {bytes_.data(), bytes_.size()}; }
    void reserve(std::size_t n) { bytes_.reserve(n); }
    void clear() { bytes_.clear(); }

    std::uint8_t* grow(std::size_t n)
    {
        const std::size_t at = bytes_.size();
        if (bytes_.capacity() - at < n)
            bytes_.reserve(std::max(bytes_.capacity() * 2, at + n));
        bytes_.resize(at + n);
        return bytes_.data() + at;
    }

    void u8(std::uint8_t v) { *grow(1) = v; }
    void u16(std::uint16_t v) { put16(grow(2), v); }
    void u32(std::uint32_t v) { put32(grow(4), v); }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put64(grow(8), bits);
    }
    void bytes(std::span<const std::uint8_t> b)
    {
        if (!b.empty())
            std::memcpy(grow(b.size()), b.data(), b.size());
    }
    void zeros(std::size_t n) { std::memset(grow(n), 0, n); }

    void set16(std::size_t at, std::uint16_t v) { put16(bytes_.data() + at, v); }
    void set32(std::size_t at, std::uint32_t v) { put32(bytes_.data() + at, v); }
    std::uint32_t get32(std::size_t at) const { return read32(bytes_.data() + at); }
    std::uint16_t get16(std::size_t at) const { return read16(bytes_.data() + at); }

    static void put16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void put32(std::uint8_t* p, std::uint32_t v)
    {
        put16(p, static_cast<std::uint16_t>(v));
        put16(p + 2, static_cast<std::uint16_t>(v >> 16));
    }
    static void put64(std::uint8_t* p, std::uint64_t v)
    {
        put32(p, static_cast<std::uint32_t>(v));
        put32(p + 4, static_cast<std::uint32_t>(v >> 32));
    }
    static std::uint16_t read16(const std::uint8_t* p)
    {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    static std::uint32_t read32(const std::uint8_t* p)
    {
        return read16(p) | (static_cast<std::uint32_t>(read16(p + 2)) << 16);
    }
    static std::uint64_t read64(const std::uint8_t* p)
    {
        return read32(p) | (static_cast<std::uint64_t>(read32(p + 4)) << 32);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Where a stream's bytes go as they are made, so that a long one is never
// held whole: appended at the end, and overwritten later where a field
// could not be known when it was written (a position, a count).
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    virtual void patch(std::uint64_t position, std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint64_t size() const = 0;

    void write(const Buffer& buffer) { write(buffer.span()); }
    void patch32(std::uint64_t position, std::uint32_t value)
    {
        std::uint8_t bytes[4];
        Buffer::put32(bytes, value);
        patch(position, bytes);
    }
};

} // namespace xls::detail
