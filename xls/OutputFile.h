#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <vector>

namespace xls::detail {

// The file an export writes, which takes the target's place only on
// commit(). Until then the target is untouched, and the file has no name
// where the filesystem allows it (Linux O_TMPFILE): an export that fails, or
// is killed, leaves nothing behind. Elsewhere it is a hidden file beside the
// target, removed on failure; the ones killed exports leave are removed by a
// later export into the same folder once nobody has written them for an hour.
class OutputFile
{
public:
    // Refuses, before anything is written, a target that exists and that
    // this user may not write, or that has other names (hard links), which
    // replacing it would cut off from the new content. `unnamed` false makes
    // the hidden file even where an unnamed one would do.
    explicit OutputFile(const std::filesystem::path& target, bool unnamed = true);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }
    void writeZeros(std::size_t size);
    // Overwrites bytes written before, `offset` bytes from the file's start.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    std::uint64_t size() const { return flushed_ + buffer_.size(); }
    // Flushes to disk and puts the file in the target's place.
    void commit();

private:
    [[noreturn]] void fail(const char* what, int error) const;
    void flush();
    void writeFully(const std::uint8_t* data, std::size_t size, std::uint64_t offset);
    void createHidden();
    void keepOwnerAndMode();

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path hidden_; // the hidden file's name, empty for an unnamed file
    int fd_ = -1;
    bool replacing_ = false;
    struct stat old_ = {};
    std::vector<std::uint8_t> buffer_;
    std::uint64_t flushed_ = 0;
};

} // namespace xls::detail
