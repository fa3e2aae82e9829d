/*
 * Turns /proc/stat, "dumpsys battery" and meminfo readings into the chart values of the
 * performance page. parse_cpu_times sums the counters of the aggregate "cpu" line, and
 * cpu_usage_percent compares two such readings given oldest first. PerfHistory::push derives a
 * sample's memory share from a MemInfo and keeps the newest samples in a deque up to its capacity,
 * numbering each sample with a counter that clear leaves alone. Counter sums saturate at
 * UINT64_MAX instead of wrapping.
 */
#include "device/perf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tarvintel_core {
namespace {

// Clamps at UINT64_MAX, so an oversized counter stops the total growing rather than wrapping below
// an earlier reading.
uint64_t saturating_add(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// The counters after "cpu" on the aggregate line, if it starts this line.
std::optional<std::string_view> aggregate_counters(std::string_view line) {
    const std::string_view rest = unicode::trim_start(line);
    if (!text::starts_with(rest, "cpu")) return std::nullopt;
    const std::string_view after = rest.substr(3);
    // Requires white space right after "cpu". For example, "cpu  10 20" yields "  10 20", while a
    // per-core line such as "cpu0 5 6" is rejected because trimming "0 5 6" removes nothing. A
    // bare "cpu" is rejected too.
    if (after.empty() || unicode::trim_start(after).size() == after.size()) return std::nullopt;
    return after;
}

// The trimmed value after `key` read as a number; none when it does not read.
std::optional<float> keyed_value(std::string_view line, std::string_view key) {
    // Callers have already matched `key` at the start of the line, so the substr never runs past
    // its end.
    return numbers::parse_f32(unicode::trim(line.substr(key.size())));
}

}  // namespace

// Only the first aggregate line is read. A word that does not parse is skipped but keeps its
// index, so positions 3 and 4 still pick the fourth and fifth counters. For example, "cpu 1 2 3 4
// 5" gives total 15 and idle 4 + 5 = 9. A line with no numeric word gives zeros.
CpuTimes parse_cpu_times(std::string_view proc_stat) {
    for (std::string_view line : text::split_lines(proc_stat)) {
        const std::optional<std::string_view> counters = aggregate_counters(line);
        if (!counters) continue;
        CpuTimes times;
        bool any = false;
        const std::vector<std::string_view> words = unicode::split_white_space(*counters);
        for (size_t i = 0; i < words.size(); ++i) {
            const std::optional<uint64_t> value = numbers::parse_u64(words[i]);
            if (!value) continue;
            any = true;
            times.total = saturating_add(times.total, *value);
            if (i == 3 || i == 4) times.idle = saturating_add(times.idle, *value);
        }
        return any ? times : CpuTimes{};
    }
    return {};
}

float cpu_usage_percent(const CpuTimes& previous, const CpuTimes& current) {
    // A total that did not grow, from the same reading or after a reset, gives 0 instead of
    // underflowing or dividing by zero.
    if (current.total <= previous.total) return 0.0f;
    const uint64_t total = current.total - previous.total;
    const uint64_t idle = current.idle > previous.idle ? current.idle - previous.idle : 0;
    const uint64_t busy = total > idle ? total - idle : 0;
    // For example, previous {100, 60} and current {200, 110} give total 100, idle 50 and busy 50,
    // which is 50%.
    const double percent = static_cast<double>(busy) / static_cast<double>(total) * 100.0;
    return static_cast<float>(std::min(percent, 100.0));
}

std::optional<uint32_t> parse_battery_level(std::string_view dumpsys_battery) {
    std::optional<float> level;
    std::optional<float> scale;
    for (std::string_view raw : text::split_lines(dumpsys_battery)) {
        const std::string_view line = unicode::trim(raw);
        // A line shorter than "level:" or "scale:" cannot hold either key.
        if (line.size() < 6) continue;
        if (text::starts_with(line, "level:")) level = keyed_value(line, "level:");
        else if (text::starts_with(line, "scale:")) scale = keyed_value(line, "scale:");
    }
    // Without a scale line, the level is taken as a percentage already.
    const float divisor = scale.value_or(100.0f);
    // A zero, negative or NaN scale fails this comparison and gives none.
    if (!level || !(divisor > 0.0f)) return std::nullopt;
    // For example, level 45 with scale 50 gives 90.
    const float percent = std::round(*level / divisor * 100.0f);
    // A NaN result is returned as 0, because std::clamp cannot order NaN.
    if (std::isnan(percent)) return 0u;
    return static_cast<uint32_t>(std::clamp(percent, 0.0f, 100.0f));
}

uint64_t available_memory_kb(const processes::MemInfo& mem) {
    // A MemAvailable of 0 counts as absent.
    if (mem.mem_available > 0) return mem.mem_available;
    return saturating_add(saturating_add(mem.mem_free, mem.buffers), mem.cached);
}

PerfSample PerfHistory::push(float cpu_percent, const processes::MemInfo& mem, std::optional<float> temperature) {
    PerfSample sample;
    sample.seq = next_seq_++;
    sample.cpu_percent = cpu_percent;
    // A zero MemTotal leaves mem_percent at 0 instead of dividing by it.
    if (mem.mem_total > 0) {
        const uint64_t available = available_memory_kb(mem);
        // For example, a total of 8000000 kB with 2000000 kB available gives 6000000 kB used,
        // which is 75%.
        const uint64_t used = mem.mem_total > available ? mem.mem_total - available : 0;
        sample.mem_percent = static_cast<float>(static_cast<double>(used) / static_cast<double>(mem.mem_total) * 100.0);
    }
    sample.mem_total_kb = mem.mem_total;
    sample.temperature = temperature;
    // With capacity 0 the sample still takes a sequence number but is not stored.
    if (capacity_ == 0) return sample;
    samples_.push_back(sample);
    while (samples_.size() > capacity_) samples_.pop_front();
    return sample;
}

void PerfHistory::clear() { samples_.clear(); }

std::vector<PerfSample> PerfHistory::samples() const { return {samples_.begin(), samples_.end()}; }

}  // namespace tarvintel_core
