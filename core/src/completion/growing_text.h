#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>

// Text that one thread inflates front to back while others read what is
// already there.
namespace tarvintel_core {

// Fresh memory for a whole text, mapped in at once and in large pages where
// the kernel allows: on virtual machines, taking it one small page at a time
// costs as much as inflating the text.
class MappedBuffer {
public:
    explicit MappedBuffer(size_t size);
    ~MappedBuffer();
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_;
};

class GrowingText {
public:
    enum class State { Running, Done, Failed };

    explicit GrowingText(size_t capacity) : buffer_(capacity) {}

    char* data() { return buffer_.data(); }
    size_t capacity() const { return buffer_.size(); }

    void publish(size_t written, State state);

    // Blocks until more than `seen` bytes are written or the writer stopped.
    std::pair<size_t, State> wait_beyond(size_t seen);

    // Asks the writer to stop early.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    MappedBuffer buffer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t written_ = 0;
    State state_ = State::Running;
    std::atomic<bool> cancelled_{false};
};

// Inflates the gzip member `compressed` into `text`, publishing progress as
// it goes. Done only when the member ends with exactly `announced` bytes:
// give `text` room for one byte more so that a longer member is noticed.
void inflate_into(std::string_view compressed, size_t announced, GrowingText& text);

}  // namespace tarvintel_core
