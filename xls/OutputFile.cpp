#include "xls/OutputFile.h"

#include "xls/Error.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace xls::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr auto kStaleAfter = std::chrono::hours(1);
constexpr std::string_view kHiddenSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;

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

// ".<target>.<16 hex digits>.tmp": the leading dot keeps a half-written
// export out of file pickers. The target's part is cut so that the name
// stays within the 255 bytes filesystems allow.
fs::path hiddenName(const fs::path& target, std::mt19937_64& random)
{
    std::string base = target.filename().string();
    std::size_t keep = std::min<std::size_t>(base.size(), 200);
    while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 sequence
    base.resize(keep);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    return target.parent_path() / ("." + base + suffix + std::string(kHiddenSuffix));
}

bool isHiddenName(const std::string& name)
{
    const std::size_t tail = 1 + kRandomDigits + kHiddenSuffix.size();
    if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(kHiddenSuffix))
        return false;
    const std::size_t dot = name.size() - tail;
    if (name[dot] != '.')
        return false;
    for (std::size_t i = dot + 1; i < dot + 1 + kRandomDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) ||
            std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Hidden files that killed exports left behind. A live export writes its
// file every few seconds at the most, so one untouched for an hour is dead.
void removeStaleHiddenFiles(const fs::path& folder)
{
    std::error_code error;
    const auto oldest = fs::file_time_type::clock::now() - kStaleAfter;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isHiddenName(it->path().filename().string()))
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored) &&
            fs::last_write_time(it->path(), ignored) < oldest && !ignored)
            fs::remove(it->path(), ignored);
    }
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

OutputFile::OutputFile(const fs::path& target, bool unnamed)
    : target_(target), folder_(target.has_parent_path() ? target.parent_path() : fs::path("."))
{
    struct stat entry;
    replacing_ = ::lstat(target.c_str(), &entry) == 0;
    if (replacing_ && ::stat(target.c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) {
        old_ = entry;
        // What a direct write would meet: permissions, ACLs, the immutable
        // flag, a read-only mount.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            fail("write", errno);
        ::close(probe);
        if (old_.st_nlink > 1)
            throw Error("\"" + shown(target) +
                        "\" has other names (hard links), which would keep the old content. "
                        "Save under another name, or remove the other links first.");
    }
    removeStaleHiddenFiles(folder_);
#ifdef O_TMPFILE
    if (unnamed) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Filesystems without unnamed files say so in one of these ways.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw Error("Cannot create a file in the folder \"" + shown(folder_) +
                            "\": " + describe(errno) + ".",
                        errno);
    }
#endif
    if (fd_ < 0)
        createHidden();
    buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!hidden_.empty())
        ::unlink(hidden_.c_str());
}

void OutputFile::createHidden()
{
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = hiddenName(target_, random);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            hidden_ = candidate;
            return;
        }
        if (errno != EEXIST)
            throw Error("Cannot create a file in the folder \"" + shown(folder_) +
                            "\": " + describe(errno) + ".",
                        errno);
    }
    throw Error("Cannot create a temporary file in the folder \"" + shown(folder_) + "\".");
}

void OutputFile::fail(const char* what, int error) const
{
    throw Error(std::string("Cannot ") + what + " \"" + shown(target_) + "\": " + describe(error) +
                    ".",
                error);
}

void OutputFile::writeFully(const std::uint8_t* data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void OutputFile::flush()
{
    writeFully(buffer_.data(), buffer_.size(), flushed_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void OutputFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (buffer_.size() + size > kBufferSize)
        flush();
    if (size >= kBufferSize) {
        writeFully(bytes, size, flushed_);
        flushed_ += size;
    } else {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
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

void OutputFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (offset + bytes.size() > size())
        throw std::logic_error("OutputFile::writeAt past the end");
    if (offset >= flushed_) {
        std::memcpy(buffer_.data() + (offset - flushed_), bytes.data(), bytes.size());
        return;
    }
    flush();
    writeFully(bytes.data(), bytes.size(), offset);
}

void OutputFile::keepOwnerAndMode()
{
    if (!S_ISREG(old_.st_mode))
        return;
    // Owner first: changing it clears the set-id bits the mode may restore.
    // Only root may give a file away; others may keep at most the group.
    if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0 &&
        ::fchown(fd_, static_cast<uid_t>(-1), old_.st_gid) != 0) {
        // The new file stays this user's, in this user's group.
    }
    ::fchmod(fd_, old_.st_mode & 07777);
}

void OutputFile::commit()
{
    flush();
    if (::fsync(fd_) != 0)
        fail("write", errno);
    if (replacing_)
        keepOwnerAndMode();
    if (hidden_.empty()) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
        if (!replacing_) {
            // Unlike a rename, a link never replaces a file someone made
            // at the target meanwhile.
            if (::linkat(AT_FDCWD, self, AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0)
                fail("create", errno);
        } else {
            // A link cannot replace a file: the complete file gets a hidden
            // name for as long as the rename takes.
            std::mt19937_64 random(std::random_device{}());
            for (int attempt = 0; hidden_.empty(); ++attempt) {
                const fs::path candidate = hiddenName(target_, random);
                if (::linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    hidden_ = candidate;
                else if (errno != EEXIST || attempt == 100)
                    fail("replace", errno);
            }
        }
    }
    if (!hidden_.empty()) {
        if (::rename(hidden_.c_str(), target_.c_str()) != 0)
            fail("replace", errno);
        hidden_.clear();
    }
    // The data reached the disk with fsync(); the rename needs the folder.
    ::close(fd_);
    fd_ = -1;
    syncFolder(folder_);
}

} // namespace xls::detail
