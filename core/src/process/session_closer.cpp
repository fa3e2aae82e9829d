/*
 * Hangs up each session at once and hands its wait, kill and reap to a thread whose done flag lets
 * later close calls join and drop finished entries; the destructor joins every thread left.
 */
#include "process/session_closer.h"

#include <algorithm>
#include <system_error>

namespace tarvintel_core {

SessionCloser::~SessionCloser() {
    for (const auto& pending : pending_) pending->thread.join();
}

void SessionCloser::close(pid_t leader, std::chrono::milliseconds grace) {
    join_finished();
    (void)hang_up_session(leader);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    auto pending = std::make_unique<Pending>();
    Pending* raw = pending.get();
    // If no thread can be started, finish_session runs here and close blocks for the whole grace.
    try {
        pending->thread = std::thread([raw, leader, deadline] {
            (void)finish_session(leader, deadline);
            raw->done.store(true);
        });
    } catch (const std::system_error&) {
        // Without a thread of its own the session is finished here.
        (void)finish_session(leader, deadline);
        return;
    }
    pending_.push_back(std::move(pending));
}

void SessionCloser::join_finished() {
    // stable_partition moves unfinished entries to the front; those after the returned point have
    // set done, so joining them does not wait for their work, and they are erased.
    const auto finished = std::stable_partition(pending_.begin(), pending_.end(),
                                                [](const auto& pending) { return !pending->done.load(); });
    for (auto it = finished; it != pending_.end(); ++it) (*it)->thread.join();
    pending_.erase(finished, pending_.end());
}

}  // namespace tarvintel_core
