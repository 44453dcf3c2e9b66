#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <span>

namespace xls::detail {

// A file written beside its target under a temporary name and renamed over
// the target by commit(). Until then the target is untouched; an OutputFile
// destroyed without commit() removes its temporary file.
class OutputFile
{
public:
    explicit OutputFile(const std::filesystem::path& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }
    void writeZeros(std::size_t size);
    // Flushes to disk and renames over the target.
    void commit();

    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    void fail(const char* what);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
};

} // namespace xls::detail
