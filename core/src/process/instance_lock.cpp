#include "process/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>

#include <system_error>

namespace tarvintel_core {

Result<std::optional<InstanceLock>> InstanceLock::acquire(const std::filesystem::path& data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return CoreError::io(ec.message());
    // O_RDONLY is all flock needs, so a folder we may not write is locked too.
    UniqueFd fd(::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return CoreError::io_errno(errno);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return std::optional<InstanceLock>();
        return CoreError::io_errno(errno);
    }
    return std::optional<InstanceLock>(InstanceLock(std::move(fd)));
}

}  // namespace tarvintel_core
