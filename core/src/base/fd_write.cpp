/*
 * Writes whole buffers to a descriptor and disables SIGPIPE's process-ending default once per
 * process.
 */
#include "base/fd_write.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace tarvintel_core {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void ignore_sigpipe_once() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace tarvintel_core
