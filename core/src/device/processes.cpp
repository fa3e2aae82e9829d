/*
 * Parses "ps" output, whose columns are found from its header line, and /proc/meminfo, then sorts
 * and filters the process rows for the process page. parse_ps_output hands the first nonblank line
 * to read_header, which builds a Layout of column kinds with column_kind. Each later line becomes
 * a ProcessEntry through read_row, and rows that do not read are dropped. A header lacking a PID
 * or name column yields no entries. One words buffer is reused across all rows. Every sort order
 * breaks ties by ascending pid.
 */
#include "device/processes.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <numeric>

#include "base/columns.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/unicode.h"
#include "device/meminfo_fields.h"

namespace tarvintel_core::processes {
namespace {

// Calls `on_line` for every line of `text` that holds more than white space.
template <class F>
void for_each_nonblank_line(std::string_view text, F&& on_line) {
    // Blank lines answer true without reaching on_line; for every other line, on_line's own result
    // is returned to for_each_line.
    text::for_each_line(text, 0, [&](std::string_view line) { return unicode::trim(line).empty() || on_line(line); });
}

// Collects up to `limit` words of the line into `words`.
void split_words(std::string_view line, size_t limit, std::vector<std::string_view>& words) {
    // Sizes the buffer so columns::split can write up to `limit` views into it, then shrinks it to
    // the count actually written.
    words.resize(limit);
    words.resize(columns::split(line, words.data(), limit));
}

// The header's column kinds and where the needed columns are.
struct Layout {
    std::vector<PsColumn> kinds;
    size_t pid = 0;
    size_t name = 0;
    // Index of the rightmost column that is not Other; rows only need splitting up to this column.
    size_t last_known = 0;
};

// For example, the header "USER PID PPID VSZ RSS WCHAN ADDR S NAME" gives pid 1, name 8 and
// last_known 8.
std::optional<Layout> read_header(std::string_view header) {
    Layout layout;
    for (std::string_view word : columns::split_all(header)) layout.kinds.push_back(column_kind(word));
    const auto find = [&](PsColumn kind) { return std::find(layout.kinds.begin(), layout.kinds.end(), kind); };
    const auto pid = find(PsColumn::Pid);
    const auto name = find(PsColumn::Name);
    if (pid == layout.kinds.end() || name == layout.kinds.end()) return std::nullopt;
    layout.pid = static_cast<size_t>(pid - layout.kinds.begin());
    layout.name = static_cast<size_t>(name - layout.kinds.begin());
    const auto last =
        std::find_if(layout.kinds.rbegin(), layout.kinds.rend(), [](PsColumn k) { return k != PsColumn::Other; });
    // Once PID and a name column have been found, a known column exists, so this search cannot
    // come up empty.
    assert(last != layout.kinds.rend() && "至少有一个已知列");
    // Converts the reverse iterator's distance back into a forward index.
    layout.last_known = layout.kinds.size() - 1 - static_cast<size_t>(last - layout.kinds.rbegin());
    return layout;
}

// Reads one row into `entry`; false when the line is no process.
bool read_row(std::string_view line, const Layout& layout, std::vector<std::string_view>& words, ProcessEntry& entry) {
    split_words(line, layout.last_known + 1, words);
    // A line with fewer words than last_known + 1 is not read as a process.
    if (words.size() <= layout.last_known) return false;
    const std::optional<uint32_t> pid = numbers::parse_u32(words[layout.pid]);
    if (!pid) return false;

    entry.pid = *pid;
    for (size_t i = 0; i <= layout.last_known; ++i) {
        // The name column is handled after the loop.
        if (i == layout.name) continue;
        switch (layout.kinds[i]) {
        // Numbers that do not parse leave their fields as none. user is set only when the header
        // has a USER column.
        case PsColumn::User: entry.user.emplace(words[i]); break;
        case PsColumn::Rss: entry.rss_kb = numbers::parse_u64(words[i]); break;
        case PsColumn::Vsz: entry.vsz_kb = numbers::parse_u64(words[i]); break;
        case PsColumn::Cpu: entry.cpu = numbers::parse_f32(words[i]); break;
        case PsColumn::Pid:
        case PsColumn::Name:
        case PsColumn::Other: break;
        }
    }
    const std::string_view name_word = words[layout.name];
    // When the name is the last known column, it runs from the name word's start to the end of the
    // line, so names with spaces are kept whole; for example "app --flag x" stays intact. The
    // offset arithmetic relies on the words being views into `line`.
    const std::string_view name = layout.name == layout.last_known
                                      ? unicode::trim(line.substr(static_cast<size_t>(name_word.data() - line.data())))
                                      : name_word;
    if (name.empty()) return false;
    entry.name.assign(name);
    return true;
}

// Missing and not-a-number CPU values sort as 0.
float cpu_sort_value(const ProcessEntry& e) {
    const float v = e.cpu.value_or(0.0f);
    // v != v holds only for NaN.
    return v != v ? 0.0f : v;
}

}  // namespace

// Leading '%' signs are dropped and ASCII letters upper-cased, so "%CPU", "cpu" and "CPU" all map
// to Cpu. "ARGS" and "CMD" also count as Name.
PsColumn column_kind(std::string_view header_word) {
    std::string_view word = unicode::trim(header_word);
    while (!word.empty() && word.front() == '%') word.remove_prefix(1);
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "PID") return PsColumn::Pid;
    if (upper == "USER") return PsColumn::User;
    if (upper == "NAME" || upper == "ARGS" || upper == "CMD") return PsColumn::Name;
    if (upper == "RSS") return PsColumn::Rss;
    if (upper == "VSZ") return PsColumn::Vsz;
    if (upper == "CPU") return PsColumn::Cpu;
    return PsColumn::Other;
}

std::vector<ProcessEntry> parse_ps_output(std::string_view text) {
    // A real row is rarely shorter than 32 bytes.
    std::vector<ProcessEntry> entries;
    // Reserves room for one entry per 32 bytes of input.
    entries.reserve(text.size() / 32 + 1);
    std::optional<Layout> layout;
    bool header_seen = false;
    std::vector<std::string_view> words;
    for_each_nonblank_line(text, [&](std::string_view line) {
        if (!header_seen) {
            header_seen = true;
            layout = read_header(line);
            // The words buffer is reserved once, for the widest split any row needs.
            if (layout) words.reserve(layout->last_known + 1);
            return layout.has_value();
        }
        // The entry is built in place and popped again if the row fails, including when read_row
        // has already filled some of its fields.
        if (!read_row(line, *layout, words, entries.emplace_back())) entries.pop_back();
        return true;
    });
    return entries;
}

MemInfo parse_meminfo(std::string_view text) {
    MemInfo info;
    // Names not listed here are ignored; a name that appears twice keeps its later value.
    for_each_meminfo_field(text, [&](std::string_view name, uint64_t value) {
        if (name == "MemTotal") info.mem_total = value;
        else if (name == "MemFree") info.mem_free = value;
        else if (name == "MemAvailable") info.mem_available = value;
        else if (name == "Buffers") info.buffers = value;
        else if (name == "Cached") info.cached = value;
        else if (name == "SwapTotal") info.swap_total = value;
        else if (name == "SwapFree") info.swap_free = value;
    });
    return info;
}

void sort_processes(std::vector<ProcessEntry>& entries, ProcessSortKey key) {
    const auto by_pid = [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; };
    switch (key) {
    case ProcessSortKey::Name: {
        // Lower-cased keys are built once per entry instead of once per comparison. The sort
        // permutes indices, and the entries are then moved into that order.
        std::vector<std::string> keys(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) unicode::append_lower(entries[i].name, keys[i]);
        std::vector<size_t> order(entries.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (const int c = keys[a].compare(keys[b]); c != 0) return c < 0;
            // Equal names fall back to ascending pid.
            return entries[a].pid < entries[b].pid;
        });
        std::vector<ProcessEntry> sorted;
        sorted.reserve(entries.size());
        for (size_t i : order) sorted.push_back(std::move(entries[i]));
        entries = std::move(sorted);
        return;
    }
    case ProcessSortKey::Rss:
        std::stable_sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
            const uint64_t ra = a.rss_kb.value_or(0), rb = b.rss_kb.value_or(0);
            // Largest RSS first; a missing RSS counts as 0.
            if (ra != rb) return ra > rb;
            return a.pid < b.pid;
        });
        return;
    case ProcessSortKey::Cpu:
        std::stable_sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
            const float ca = cpu_sort_value(a), cb = cpu_sort_value(b);
            // Busiest first; missing and NaN values rank as 0.
            if (ca != cb) return ca > cb;
            return a.pid < b.pid;
        });
        return;
    case ProcessSortKey::Pid:
    // Byte values outside the enum's members land here and sort by pid.
    default: std::stable_sort(entries.begin(), entries.end(), by_pid); return;
    }
}

std::vector<ProcessEntry> filter_processes(const std::vector<ProcessEntry>& entries, std::string_view filter) {
    const std::string needle = unicode::to_lower(unicode::trim(filter));
    // A blank filter returns a copy of every entry.
    if (needle.empty()) return entries;
    std::vector<ProcessEntry> matches;
    std::string name;
    for (const ProcessEntry& entry : entries) {
        name.clear();
        unicode::append_lower(entry.name, name);
        // The pid matches as a decimal substring. For example, the filter "12" keeps pid 3120 and
        // also a process named "app12".
        if (name.find(needle) != std::string::npos || std::to_string(entry.pid).find(needle) != std::string::npos)
            matches.push_back(entry);
    }
    return matches;
}

}  // namespace tarvintel_core::processes
