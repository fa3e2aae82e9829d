#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "base/unique_fd.h"

namespace tarvintel_core {

// A blocking reader of a terminal session's output, movable to another
// thread. read() waits for at least one byte and returns how many were
// copied; 0 means the output has ended (and stays so).
class OutputReader {
public:
    virtual ~OutputReader() = default;
    virtual size_t read(char* buffer, size_t size) = 0;
};

namespace terminal {

// The unbounded channel between the pump threads and the reader.
struct ChunkChannel {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> chunks;
    int senders = 0;
    bool receiver_gone = false;
};

// One sending end; the channel counts it until it is destroyed.
class ChunkSender {
public:
    explicit ChunkSender(std::shared_ptr<ChunkChannel> channel);
    ChunkSender(ChunkSender&& other) noexcept = default;
    ChunkSender(const ChunkSender&) = delete;
    ChunkSender& operator=(const ChunkSender&) = delete;
    ~ChunkSender();

    // False once the reader has been destroyed.
    bool send(std::string chunk);

private:
    std::shared_ptr<ChunkChannel> channel_;
};

// The body of a pump thread: moves what the pipe delivers, in chunks of at
// most 4096 bytes, into the channel until end of file, a read error or the
// reader's end; then closes the pipe.
void pump_output(UniqueFd pipe, ChunkSender sender);

inline constexpr size_t kPumpChunkSize = 4096;

}  // namespace terminal

// The pipe-mode reader: chunks from both output pipes, in arrival order.
class ChannelReader : public OutputReader {
public:
    explicit ChannelReader(std::shared_ptr<terminal::ChunkChannel> channel);
    ~ChannelReader() override;
    size_t read(char* buffer, size_t size) override;

private:
    std::shared_ptr<terminal::ChunkChannel> channel_;
    std::string chunk_;
    size_t position_ = 0;
    bool ended_ = false;
};

}  // namespace tarvintel_core
