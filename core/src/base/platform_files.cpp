/*
 * Wraps POSIX open, read, write and mkdtemp, turning errno into CoreErrors. write_new_file creates
 * a file exclusively, and read_file_bytes reads to end of file. PrivateTempDir owns a fresh
 * directory path, hands it over on move and removes the tree when destroyed.
 */
#include "base/platform_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/fd_write.h"

namespace tarvintel_core::platform {
Result<bool> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // O_EXCL makes creation fail when anything exists at path, so an existing file is never opened
    // for writing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return CoreError::io_errno(errno);
    }
    const bool written = write_all(fd, bytes);
    // errno is saved before close, which may overwrite it. When the write succeeded but close
    // failed, close's errno is reported, and either way the partial file is unlinked.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    const int error = written ? errno : write_errno;
    ::unlink(path.c_str());
    return CoreError::io_errno(error);
}

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CoreError::io_errno(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; a read of 0 bytes is end of file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return CoreError::io_errno(error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

Result<PrivateTempDir> PrivateTempDir::create(const std::string& prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return CoreError::io_errno(error.value());
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return CoreError::io_errno(errno);
    return PrivateTempDir(std::filesystem::path(buffer.data()));
}

// The source's path is cleared so that its destructor removes nothing.
PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept {
    if (this != &other) {
        // The directory this object already owns is removed before it takes over the other's.
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

PrivateTempDir::~PrivateTempDir() { remove(); }

void PrivateTempDir::remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Removal errors are dropped, and clearing path_ makes later calls do nothing.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace tarvintel_core::platform
