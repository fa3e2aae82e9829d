#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvintel_core {

// Runs writes of one file on its own thread, one after the other. A write
// submitted while another waits replaces the waiting one, so the last state
// submitted is always the last one written and no stale state lands after
// it. The caller never waits for the disk. A write that throws ends, and
// the thread goes on with the next.
class LatestWriter {
public:
    using Write = std::function<void()>;

    LatestWriter();
    // Finishes the running and the waiting write, then ends the thread.
    ~LatestWriter();
    LatestWriter(const LatestWriter&) = delete;
    LatestWriter& operator=(const LatestWriter&) = delete;

    void submit(Write write);
    // Returns once every write submitted so far has ended.
    void wait_idle();
    // No write running or waiting.
    bool idle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Write> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarvintel_core
