#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "process/session_end.h"

namespace tarvintel_core {

// Ends sessions as closing a terminal window does, without making its caller
// wait for the grace: each is hung up at once and finished on a thread of its
// own. Destroying the closer finishes every session still pending, waiting
// at most until the last grace is over. Used from one thread.
class SessionCloser {
public:
    SessionCloser() = default;
    ~SessionCloser();
    SessionCloser(const SessionCloser&) = delete;
    SessionCloser& operator=(const SessionCloser&) = delete;

    // `leader` as for hang_up_session; the closer reaps it.
    void close(pid_t leader, std::chrono::milliseconds grace = kHangupGrace);

private:
    struct Pending {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void join_finished();

    std::vector<std::unique_ptr<Pending>> pending_;
};

}  // namespace tarvintel_core
