/*
 * Reads a store file under a size limit and the UTF-8 rule, moves a broken file aside under a free
 * name, and words the report for the log and for the user. read_store_text tells a missing file
 * (empty) apart from one that fails (an error). set_aside_corrupt and report_set_aside come after
 * a read or parse fails, and moved_to carries the former's result into the latter.
 */
#include "store/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "base/clock_utc8.h"
#include "base/text.h"
#include "store/app_log.h"

namespace tarvintel_core {
namespace fs = std::filesystem;

Result<std::optional<std::string>> read_store_text(const fs::path& file) {
    // Non-blocking, so that a FIFO in the file's place cannot hold the open;
    // the kind and size are judged on the opened descriptor itself.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file is not an error: callers get an empty optional and use the defaults. Any
        // other open failure, such as a permission error, is reported.
        if (errno == ENOENT) return std::optional<std::string>();
        return CoreError::io_errno(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return CoreError::io_errno(error);
    }
    // Directories, FIFOs, devices and sockets are refused before any byte is read.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return CoreError::io("not a regular file");
    }
    std::string bytes;
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried rather than treated as a failure.
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        // Checked while reading too: the file may grow after fstat.
        if (bytes.size() > kStoreSizeLimit) break;
    }
    ::close(fd);
    if (error != 0) return CoreError::io_errno(error);
    // st_size catches a file that was already too large when opened, and bytes.size() catches one
    // that grew while being read. The message gives the limit in whole MiB.
    if (bytes.size() > kStoreSizeLimit || static_cast<uint64_t>(st.st_size) > kStoreSizeLimit) {
        return CoreError::io("file larger than " + std::to_string(kStoreSizeLimit / (1024 * 1024)) + " MiB");
    }
    // The size test comes first, so an oversized file is reported for its size, not its encoding.
    if (!text::is_valid_utf8(bytes)) return CoreError::io("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::move(bytes));
}

namespace {

// rename() that never replaces an existing file; 0 or an errno value.
int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS means the flag or the call is unsupported. Any other error, EEXIST
    // included, goes back to the caller as it is.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: check, then rename.
    struct stat st {};
    // lstat is used, so a symbolic link at the target, even a dangling one, counts as taken.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<fs::path> set_aside_corrupt(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + stamp_utc8(now_unix_seconds());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path aside = attempt == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(attempt));
        const int error = rename_no_replace(file, aside);
        if (error == 0) return aside;
        if (error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::string report_set_aside(const StoreWording& wording, const fs::path& file, const CoreError& error,
                             const std::optional<fs::path>& moved_to) {
    // The outcome names the new path, or says the move failed, and then adds wording.instead. The
    // log line also carries the file path and the error text; the returned sentence for the user
    // leaves both out.
    const std::string outcome =
        (moved_to ? "已另存为 " + moved_to->string() : std::string("且无法另存")) + "，" + std::string(wording.instead);
    const std::string what(wording.what);
    app_log(LogLevel::Warn, what + " " + file.string() + " 已损坏（" + error.fmt() + "），" + outcome);
    return what + "已损坏，" + outcome;
}

}  // namespace tarvintel_core
