/*
 * Reads a store file whole with POSIX calls and renames an unusable one out of the way.
 * load_store_file calls read_store_text first and set_aside_corrupt only after the read or the
 * parse has failed, so the file is closed before it is moved.
 */
#include "store_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clock_utc8.h"
#include "text.h"

namespace tarvintel_core {
namespace fs = std::filesystem;

Result<std::optional<std::string>> read_store_text(const fs::path& file) {
    // O_CLOEXEC keeps the descriptor out of any program started by exec while it is open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the normal first-run case and gives an empty optional, not an error;
        // any other open failure keeps its errno.
        if (errno == ENOENT) return std::optional<std::string>();
        return CoreError::io_errno(errno);
    }
    std::string bytes;
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved here because the close below may overwrite it.
            error = errno;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (error != 0) return CoreError::io_errno(error);
    if (!text::is_valid_utf8(bytes)) return CoreError::io("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::move(bytes));
}

std::optional<fs::path> set_aside_corrupt(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + stamp_utc8(now_unix_seconds());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path aside = attempt == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(attempt));
        struct stat st {};
        // lstat rather than stat, so even a dangling symbolic link makes a name taken; base,
        // base-1 up to base-99 are tried.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        // Only an existing name moves on to the next suffix; any rename failure gives none at
        // once.
        if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tarvintel_core
