#include "base/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "base/fd_write.h"

namespace tarvintel_core {
namespace fs = std::filesystem;
namespace {

// Clears the temporary's path of whatever a crash or a stranger left there: a
// stale file, a FIFO, a symbolic link (removed itself, never followed). A
// folder is left alone; the exclusive create below then fails on it.
void clear_temporary_path(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(file.c_str());
}

// A new regular file of our own: O_EXCL with O_NOFOLLOW refuses anything that
// stands at the path (even one put there since it was cleared), so nothing
// can block the open, redirect the bytes or be truncated by them.
Result<int> create_fresh(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return CoreError::io_errno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return CoreError::io_errno(error);
    }
    return fd;
}

Result<void> write_and_flush(int fd, std::string_view bytes) {
    Result<void> written;
    if (!write_all(fd, bytes)) written = CoreError::io_errno(errno);
    if (written && ::fsync(fd) != 0) written = CoreError::io_errno(errno);
    if (::close(fd) != 0 && written) written = CoreError::io_errno(errno);
    return written;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void flush_folder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<void> atomic_write(const fs::path& target, std::string_view bytes) {
    // Two saves of one file share its ".tmp" name; within the process they
    // take turns so that neither renames the other's half-written file.
    static std::mutex write_mutex;
    std::lock_guard<std::mutex> lock(write_mutex);

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return CoreError::io_errno(ec.value());

    fs::path temporary = target;
    temporary += ".tmp";
    clear_temporary_path(temporary);
    Result<int> fd = create_fresh(temporary);
    if (!fd) return fd.error();
    if (Result<void> written = write_and_flush(*fd, bytes); !written) {
        // A partial copy on a full disk only takes what is left; the target
        // has not been touched yet, so it is still the whole old content.
        ::unlink(temporary.c_str());
        return written;
    }

    // rename() replaces the target in one step here, so there is nothing to
    // delete and retry: on failure the old file stays and the error is reported.
    if (::rename(temporary.c_str(), target.c_str()) != 0) return CoreError::io_errno(errno);
    flush_folder(dir);
    return {};
}

}  // namespace tarvintel_core
