#include "process/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

#include <system_error>

namespace tarvintel_core {

Result<std::optional<InstanceLock>> InstanceLock::acquire(const std::filesystem::path& data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return CoreError::io(ec.message());
    const std::filesystem::path file = data_dir / "instance.lock";
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!fd.valid()) return CoreError::io_errno(errno);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return std::optional<InstanceLock>();
        return CoreError::io_errno(errno);
    }
    return std::optional<InstanceLock>(InstanceLock(std::move(fd)));
}

}  // namespace tarvintel_core
