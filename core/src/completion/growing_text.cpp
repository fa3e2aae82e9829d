/*
 * Lets one thread inflate a gzip text into a preallocated mapping while readers wait on a mutex
 * and condition variable for the written length and state to change. The writer publishes the
 * length about every 256 KiB, and once more at the end with Done or Failed. Readers use
 * wait_beyond to block until more bytes are written or the writer has stopped.
 */
#include "completion/growing_text.h"

#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace tarvintel_core {
namespace {

constexpr size_t kChunk = 32 * 1024;
constexpr size_t kPublishEvery = 256 * 1024;

}  // namespace

MappedBuffer::MappedBuffer(size_t size) : size_(size) {
    void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping throws like a failed new; the madvise hints are best effort and their
    // results are not checked.
    if (data == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(data);
    madvise(data_, size_, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(data_, size_, MADV_POPULATE_WRITE);  // older kernels refuse it and nothing happens
#endif
}

MappedBuffer::~MappedBuffer() { munmap(data_, size_); }

void GrowingText::publish(size_t written, State state) {
    {
        std::lock_guard lock(mutex_);
        written_ = written;
        state_ = state;
    }
    changed_.notify_all();
}

std::pair<size_t, GrowingText::State> GrowingText::wait_beyond(size_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ > seen || state_ != State::Running; });
    return {written_, state_};
}

void inflate_into(std::string_view compressed, size_t announced, GrowingText& text) {
    z_stream stream{};
    // A window value of 16 + MAX_WBITS accepts only a gzip wrapper, and the size check is needed
    // because avail_in is a uInt.
    if (compressed.size() > std::numeric_limits<uInt>::max() || inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return text.publish(0, GrowingText::State::Failed);
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    size_t written = 0;
    size_t published = 0;
    int rc = Z_OK;
    // The loop stops at the stream end, an error, a full buffer or cancellation. Only a stream end
    // after exactly `announced` bytes publishes Done; every other stop publishes Failed.
    while (rc == Z_OK && written < text.capacity() && !text.cancelled()) {
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + written);
        stream.avail_out = static_cast<uInt>(std::min(kChunk, text.capacity() - written));
        const uInt offered = stream.avail_out;
        rc = inflate(&stream, Z_NO_FLUSH);
        written += offered - stream.avail_out;
        if (rc == Z_OK && written - published >= kPublishEvery) {
            text.publish(written, GrowingText::State::Running);
            published = written;
        }
    }
    inflateEnd(&stream);
    const bool whole = rc == Z_STREAM_END && written == announced;
    text.publish(written, whole ? GrowingText::State::Done : GrowingText::State::Failed);
}

}  // namespace tarvintel_core
