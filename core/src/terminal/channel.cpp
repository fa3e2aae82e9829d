/*
 * Joins the pump threads and one reader through a shared ChunkChannel. Each ChunkSender counts
 * itself in senders and queues chunks under the mutex. ChannelReader hands the chunks out and
 * reports the end only when the queue is empty and no sender is left.
 */
#include "terminal/channel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarvintel_core {
namespace terminal {

ChunkSender::ChunkSender(std::shared_ptr<ChunkChannel> channel) : channel_(std::move(channel)) {
    std::lock_guard lock(channel_->mutex);
    ++channel_->senders;
}

ChunkSender::~ChunkSender() {
    // A moved-from sender holds no channel and must not lower the count.
    if (!channel_) return;
    {
        std::lock_guard lock(channel_->mutex);
        --channel_->senders;
    }
    // The wake-up lets a waiting reader see senders reach zero and end.
    channel_->ready.notify_all();
}

bool ChunkSender::send(std::string chunk) {
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->receiver_gone) return false;
        channel_->chunks.push_back(std::move(chunk));
    }
    channel_->ready.notify_one();
    return true;
}

void pump_output(UniqueFd pipe, ChunkSender sender) {
    char buffer[kPumpChunkSize];
    for (;;) {
        const ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!sender.send(std::string(buffer, static_cast<size_t>(n)))) break;
    }
}

}  // namespace terminal

ChannelReader::ChannelReader(std::shared_ptr<terminal::ChunkChannel> channel) : channel_(std::move(channel)) {}

ChannelReader::~ChannelReader() {
    std::lock_guard lock(channel_->mutex);
    // Queued chunks are discarded, and every later send returns false, which stops the pumps.
    channel_->receiver_gone = true;
    channel_->chunks.clear();
}

size_t ChannelReader::read(char* buffer, size_t size) {
    while (position_ >= chunk_.size()) {
        if (ended_) return 0;
        std::unique_lock lock(channel_->mutex);
        // Chunks still queued after the last sender has gone are delivered first. Only an empty
        // queue with no senders ends the stream, and ended_ keeps it ended.
        channel_->ready.wait(lock, [&] { return !channel_->chunks.empty() || channel_->senders == 0; });
        if (channel_->chunks.empty()) {
            ended_ = true;
            return 0;
        }
        chunk_ = std::move(channel_->chunks.front());
        channel_->chunks.pop_front();
        position_ = 0;
    }
    // A read never crosses into the next chunk: a 4096-byte chunk read with size 1000 gives 1000,
    // 1000, 1000, 1000 and 96.
    const size_t count = std::min(size, chunk_.size() - position_);
    std::memcpy(buffer, chunk_.data() + position_, count);
    position_ += count;
    return count;
}

}  // namespace tarvintel_core
