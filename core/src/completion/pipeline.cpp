#include "completion/pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "completion/growing_text.h"
#include "base/gzip.h"
#include "completion/json_events.h"
#include "completion/builder.h"

namespace tarvintel_core::specs {
namespace {

constexpr size_t kMaxDocument = size_t{1} << 30;
// Threads that read members besides the one inflating and the one cutting.
// Four even on fewer cores: much of their time goes to waiting for fresh
// pages, and on two cores four readers still finish sooner than one.
constexpr size_t kReaders = 4;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// What one `"key": value` member of the top-level object does to the
// library; applied in document order once every member is read.
struct MemberEffect {
    size_t index = 0;
    std::string key;
    SpecLibrary::node_type node;  // empty when the value is no object
};

// Reads one member on its own; none when it is not well-formed.
std::optional<MemberEffect> read_member(size_t index, std::string_view member, std::string& scratch) {
    const char* p = json_events::detail::skip_space(member.data(), member.data() + member.size());
    const char* const end = member.data() + member.size();
    if (p == end || *p != '"') return std::nullopt;
    std::string_view key;
    json_events::detail::Fault fault{};
    const char* fault_at = nullptr;
    p = json_events::detail::read_string(p, end, true, scratch, key, fault, fault_at);
    if (p == nullptr) return std::nullopt;
    MemberEffect effect{index, std::string(key), {}};
    p = json_events::detail::skip_space(p, end);
    if (p == end || *p != ':') return std::nullopt;
    ++p;
    SpecLibrary alone;
    LibraryBuilder builder(alone, effect.key);
    if (json_events::read(std::string_view(p, static_cast<size_t>(end - p)), builder)) return std::nullopt;
    effect.node = alone.extract(effect.key);
    return effect;
}

// Members waiting to be read, handed out to the reading threads.
class MemberQueue {
public:
    void push(std::string_view member) {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back({pushed_++, member});
        }
        changed_.notify_one();
    }

    // No more members will come.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // A member did not read: the whole library is given up.
    void fail() {
        failed_.store(true, std::memory_order_relaxed);
        close();
    }
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // Blocks for the next member; none once closed and drained, or failed.
    std::optional<std::pair<size_t, std::string_view>> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !waiting_.empty() || closed_; });
        if (waiting_.empty() || failed()) return std::nullopt;
        auto next = waiting_.front();
        waiting_.pop_front();
        return next;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<size_t, std::string_view>> waiting_;
    size_t pushed_ = 0;
    bool closed_ = false;
    std::atomic<bool> failed_{false};
};

// One reading thread: reads members until the queue runs dry.
void read_members(MemberQueue& queue, std::vector<MemberEffect>& effects) {
    std::string scratch;
    while (auto next = queue.pop()) {
        auto effect = read_member(next->first, next->second, scratch);
        if (!effect) return queue.fail();
        effects.push_back(std::move(*effect));
    }
}

// Applies the members in document order: a later member of the same name
// replaces the earlier, or drops it when its value is no object.
SpecLibrary apply_in_order(std::vector<std::vector<MemberEffect>>& per_thread) {
    std::vector<MemberEffect*> order;
    for (auto& effects : per_thread) {
        for (auto& effect : effects) order.push_back(&effect);
    }
    std::sort(order.begin(), order.end(), [](const MemberEffect* a, const MemberEffect* b) { return a->index < b->index; });
    SpecLibrary library;
    library.reserve(order.size());
    for (MemberEffect* effect : order) {
        if (!is_command_key(effect->key)) continue;
        library.erase(effect->key);
        if (!effect->node.empty()) library.insert(std::move(effect->node));
    }
    return library;
}

// Cuts the top-level object into its members as the text arrives. The
// cuts only need to be right for well-formed text: each member is then
// read strictly, and a wrong cut leaves a member that does not read.
class MemberCutter {
public:
    MemberCutter(const char* text, MemberQueue& queue) : text_(text), queue_(queue) {}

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
        if (blank) return last && members_ == 0;  // "{}" only
        ++members_;
        queue_.push(member);
        return true;
    }

    const char* text_;
    MemberQueue& queue_;
    size_t pos_ = 0;
    size_t depth_ = 0;
    size_t member_start_ = 0;
    size_t string_start_ = 0;
    size_t members_ = 0;
    bool in_string_ = false;
    bool closed_ = false;
};

// Follows the inflater and hands out members until the text is complete;
// false on any fault.
bool cut_members(GrowingText& text, MemberCutter& cutter, const MemberQueue& queue) {
    size_t seen = 0;
    for (;;) {
        const auto [written, state] = text.wait_beyond(seen);
        if (state == GrowingText::State::Failed || queue.failed() || !cutter.scan(written)) return false;
        seen = written;
        if (state == GrowingText::State::Done) return cutter.complete();
    }
}

// Lets the inflater and the readers end: the queue closes, and unless the
// text was cut whole, the inflater is cancelled and the readers give up.
struct StopWhenLeaving {
    GrowingText& text;
    MemberQueue& queue;
    const bool& cut;

    ~StopWhenLeaving() {
        if (!cut) {
            text.cancel();
            queue.fail();
        }
        queue.close();
    }
};

}  // namespace

std::optional<SpecLibrary> build_while_inflating(std::string_view compressed) {
    const size_t announced = gzip_announced_size(compressed);
    if (announced == 0 || announced > kMaxDocument) return std::nullopt;
    GrowingText text(announced + 1);
    MemberQueue queue;
    MemberCutter cutter(text.data(), queue);
    std::vector<std::vector<MemberEffect>> effects(kReaders);
    bool cut = false;
    {
        std::vector<std::jthread> readers;
        for (auto& mine : effects) readers.emplace_back(read_members, std::ref(queue), std::ref(mine));
        std::jthread inflater(inflate_into, compressed, announced, std::ref(text));
        // Runs before the threads are joined, also when cutting throws.
        const StopWhenLeaving stop{text, queue, cut};
        cut = cut_members(text, cutter, queue);
    }
    if (!cut || queue.failed()) return std::nullopt;
    return apply_in_order(effects);
}

}  // namespace tarvintel_core::specs
