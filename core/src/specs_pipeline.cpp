#include "specs_pipeline.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "json_events.h"
#include "specs_builder.h"

namespace tarvintel_core::specs {
namespace {

constexpr size_t kChunk = 32 * 1024;
constexpr size_t kPublishEvery = 256 * 1024;
constexpr size_t kMaxDocument = size_t{1} << 30;

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14; older kernels refuse it and nothing happens
#endif

// Maps in the pages of [data, data + size) in one call. Taking them one
// fault at a time costs more than reading the document on virtual machines.
void populate(void* data, size_t size) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

// The nodes of the library are many small blocks. Has the heap grow once
// by `bytes`, maps that memory in at once and hands it back to malloc for
// those blocks; malloc's own settings are back to their defaults after.
class PreparedHeap {
public:
    static constexpr int kLargestHeapBlock = 32 * 1024 * 1024;  // malloc's upper limit

    explicit PreparedHeap(size_t bytes) {
        bytes = std::min<size_t>(bytes, kLargestHeapBlock - 1);
        const int size = static_cast<int>(bytes);
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);  // so that the block below comes from the heap
        mallopt(M_TRIM_THRESHOLD, 2 * size);
        mallopt(M_TOP_PAD, size);
        void* block = std::malloc(bytes);
        if (block != nullptr) populate(block, bytes);
        std::free(block);
    }
    ~PreparedHeap() {
        constexpr int kDefault = 128 * 1024;
        mallopt(M_TOP_PAD, kDefault);
        mallopt(M_TRIM_THRESHOLD, kDefault);
        mallopt(M_MMAP_THRESHOLD, kDefault);
    }
    PreparedHeap(const PreparedHeap&) = delete;
    PreparedHeap& operator=(const PreparedHeap&) = delete;
};

// The size the gzip trailer announces (modulo 4 GiB).
size_t announced_size(std::string_view compressed) {
    if (compressed.size() < 18) return 0;
    const auto* end = reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size());
    return static_cast<size_t>(end[-4]) | static_cast<size_t>(end[-3]) << 8 | static_cast<size_t>(end[-2]) << 16 |
           static_cast<size_t>(end[-1]) << 24;
}

// Text that one thread writes front to back while another reads what is
// already written.
class GrowingText {
public:
    enum class State { Running, Done, Failed };

    explicit GrowingText(size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

    char* data() { return data_.get(); }
    size_t capacity() const { return capacity_; }

    void publish(size_t written, State state) {
        {
            std::lock_guard lock(mutex_);
            written_ = written;
            state_ = state;
        }
        changed_.notify_one();
    }

    // Blocks until more than `seen` bytes are written or the writer stopped.
    std::pair<size_t, State> wait_beyond(size_t seen) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return written_ > seen || state_ != State::Running; });
        return {written_, state_};
    }

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<char[]> data_;
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t written_ = 0;
    State state_ = State::Running;
    std::atomic<bool> cancelled_{false};
};

// Inflates `compressed` into `text`, which has room for one byte more than
// announced so that a longer member is noticed.
void inflate_into(std::string_view compressed, size_t announced, GrowingText& text) {
    populate(text.data(), text.capacity());
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return text.publish(0, GrowingText::State::Failed);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    size_t written = 0;
    size_t published = 0;
    int rc = Z_OK;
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

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads one `"key": value` member of the top-level object into `library`.
bool read_member(std::string_view member, SpecLibrary& library, std::string& scratch) {
    const char* p = json_events::detail::skip_space(member.data(), member.data() + member.size());
    const char* const end = member.data() + member.size();
    if (p == end || *p != '"') return false;
    std::string_view key;
    json_events::detail::Fault fault{};
    const char* fault_at = nullptr;
    p = json_events::detail::read_string(p, end, true, scratch, key, fault, fault_at);
    if (p == nullptr) return false;
    LibraryBuilder builder(library, std::string(key));
    p = json_events::detail::skip_space(p, end);
    if (p == end || *p != ':') return false;
    ++p;
    return !json_events::read(std::string_view(p, static_cast<size_t>(end - p)), builder);
}

// Cuts the top-level object into its members as the text arrives. The
// cuts only need to be right for well-formed text: each member is then
// read strictly, and a wrong cut leaves a member that does not read.
class MemberCutter {
public:
    MemberCutter(const char* text, SpecLibrary& library) : text_(text), library_(library) {}

    // Scans the text up to `available`; false once it cannot be the library.
    bool scan(size_t available) {
        while (pos_ < available) {
            if (in_string_) {
                if (!finish_string(available)) return true;
                continue;
            }
            const char c = text_[pos_];
            if (!structural(c)) return false;
            ++pos_;
        }
        return true;
    }

    bool complete() const { return closed_; }

private:
    bool structural(char c) {
        if (closed_) return is_space(c);
        if (depth_ == 0) {
            if (is_space(c)) return true;
            if (c != '{') return false;
            depth_ = 1;
            member_start_ = pos_ + 1;
            return true;
        }
        if (c == '"') {
            in_string_ = true;
            string_start_ = pos_ + 1;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if (c == '}' || c == ']') {
            if (--depth_ == 0) return end_member(true);
        } else if (c == ',' && depth_ == 1) {
            return end_member(false);
        }
        return true;
    }

    // Moves past the closing quote when it has arrived.
    bool finish_string(size_t available) {
        const std::string_view rest(text_ + pos_, available - pos_);
        const size_t quote = rest.find('"');
        if (quote == std::string_view::npos) {
            pos_ = available;
            return false;
        }
        const size_t at = pos_ + quote;
        size_t backslashes = 0;
        while (at - backslashes > string_start_ && text_[at - backslashes - 1] == '\\') ++backslashes;
        pos_ = at + 1;
        if (backslashes % 2 == 0) in_string_ = false;
        return true;
    }

    // At the comma or closing brace after a member.
    bool end_member(bool last) {
        const std::string_view member(text_ + member_start_, pos_ - member_start_);
        member_start_ = pos_ + 1;
        if (last) closed_ = true;
        const bool blank = member.find_first_not_of(" \n\r\t") == std::string_view::npos;
        if (blank) {
            if (!(last && members_ == 0)) return false;  // "{}" only
            return true;
        }
        ++members_;
        return read_member(member, library_, scratch_);
    }

    const char* text_;
    SpecLibrary& library_;
    std::string scratch_;
    size_t pos_ = 0;
    size_t depth_ = 0;
    size_t member_start_ = 0;
    size_t string_start_ = 0;
    size_t members_ = 0;
    bool in_string_ = false;
    bool closed_ = false;
};

}  // namespace

std::optional<SpecLibrary> build_while_inflating(std::string_view compressed) {
    const size_t announced = announced_size(compressed);
    if (announced == 0 || announced > kMaxDocument || compressed.size() > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    // About what the nodes need: two to three times the text.
    const PreparedHeap heap(3 * announced);
    GrowingText text(announced + 1);
    SpecLibrary library;
    MemberCutter cutter(text.data(), library);
    bool good = true;
    {
        std::jthread inflater(inflate_into, compressed, announced, std::ref(text));
        size_t seen = 0;
        for (;;) {
            const auto [written, state] = text.wait_beyond(seen);
            if (state == GrowingText::State::Failed || !cutter.scan(written)) {
                good = false;
                text.cancel();
                break;
            }
            seen = written;
            if (state == GrowingText::State::Done) break;
        }
    }
    if (!good || !cutter.complete()) return std::nullopt;
    return library;
}

}  // namespace tarvintel_core::specs
