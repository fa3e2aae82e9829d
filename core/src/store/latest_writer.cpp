#include "store/latest_writer.h"

namespace tarvintel_core {

LatestWriter::LatestWriter() = default;

LatestWriter::~LatestWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

// The thread starts with the first write: a file that is never written costs
// no thread.
void LatestWriter::submit(Write write) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(write);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void LatestWriter::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !writing_ && !waiting_.has_value(); });
}

bool LatestWriter::idle() {
    std::lock_guard lock(mutex_);
    return !writing_ && !waiting_.has_value();
}

void LatestWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (!waiting_.has_value()) return;  // stopping with nothing left to write
        Write write = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        try {
            write();
        } catch (...) {
            // The write's own business; the thread must stay for the next one.
        }
        write = nullptr;  // what the write held goes before the idle notice
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

}  // namespace tarvintel_core
