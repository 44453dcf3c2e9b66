#include "xls/OutputFile.h"

#include "xls/Error.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace xls::detail {

namespace fs = std::filesystem;

namespace {

std::string describe(int error)
{
    return std::generic_category().message(error);
}

// Paths in messages are UTF-8 whatever the platform's narrow encoding is.
std::string shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* createExclusive(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

} // namespace

OutputFile::OutputFile(const fs::path& target) : target_(target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        // The leading dot keeps a half-written export out of file pickers.
        fs::path name(".");
        name += target.filename();
        name += suffix;
        fs::path candidate = folder / name;
        errno = 0;
        file_ = createExclusive(candidate);
        if (file_) {
            temp_ = std::move(candidate);
            break;
        }
        if (errno != EEXIST)
            throw Error("Cannot create a file in the folder \"" + shown(folder) +
                        "\": " + describe(errno) + ".");
    }
    if (!file_)
        throw Error("Cannot create a temporary file in the folder \"" + shown(folder) + "\".");
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile()
{
    if (file_)
        std::fclose(file_);
    if (!temp_.empty()) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
    }
}

void OutputFile::fail(const char* what)
{
    const int error = errno;
    throw Error(std::string("Cannot ") + what + " \"" + shown(target_) + "\": " + describe(error) +
                ".");
}

void OutputFile::write(const void* data, std::size_t size)
{
    errno = 0;
    if (size && std::fwrite(data, 1, size, file_) != size)
        fail("write");
}

void OutputFile::writeZeros(std::size_t size)
{
    static const std::uint8_t zeros[4096] = {};
    while (size) {
        const std::size_t n = size < sizeof zeros ? size : sizeof zeros;
        write(zeros, n);
        size -= n;
    }
}

void OutputFile::commit()
{
    errno = 0;
    if (std::fflush(file_) != 0)
        fail("write");
#ifdef _WIN32
    if (_commit(_fileno(file_)) != 0)
        fail("write");
#else
    if (::fsync(fileno(file_)) != 0)
        fail("write");
#endif
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0)
        fail("write");

    std::error_code error;
    const auto status = fs::status(target_, error);
    if (!error && fs::exists(status))
        fs::permissions(temp_, status.permissions(), error);
    fs::rename(temp_, target_, error);
    if (error)
        throw Error("Cannot replace \"" + shown(target_) + "\": " + error.message() + ".");
    temp_.clear();
}

} // namespace xls::detail
