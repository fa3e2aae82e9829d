#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace tarvintel_test {

// For one scope this process ignores SIGPIPE and SIGINT and the calling
// thread blocks SIGUSR2, as the program may run: it ignores SIGPIPE itself,
// and a launcher or a script that starts it in the background leaves SIGINT
// ignored. Children must not inherit any of it.
class HostileSignals {
public:
    HostileSignals();
    ~HostileSignals();
    HostileSignals(const HostileSignals&) = delete;
    HostileSignals& operator=(const HostileSignals&) = delete;

private:
    struct sigaction old_pipe_ {};
    struct sigaction old_interrupt_ {};
    sigset_t old_mask_{};
};

// The SigBlk and SigIgn lines of /proc/self/status as a child with a clean
// signal state shows them.
inline const std::string kCleanSignalLines = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";

// A shell command that prints those two lines of its own process.
inline const std::string kPrintSignalLines = "grep -E '^Sig(Blk|Ign)' /proc/self/status";

// Whether the pid names a process that still runs (a zombie waiting for
// whoever adopted it counts as gone).
bool process_running(pid_t pid);

}  // namespace tarvintel_test
