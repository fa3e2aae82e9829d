#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The device's process list (any "ps" layout) and /proc/meminfo.
namespace tarvintel_core::processes {

struct ProcessEntry {
    uint32_t pid = 0;
    std::optional<std::string> user;  // none when the header has no USER column
    std::string name;
    std::optional<uint64_t> rss_kb;
    std::optional<uint64_t> vsz_kb;
    std::optional<float> cpu;

    bool operator==(const ProcessEntry&) const = default;
};

// The kind of one "ps" header column.
enum class PsColumn : uint8_t { Pid = 0, User = 1, Name = 2, Rss = 3, Vsz = 4, Cpu = 5, Other = 6 };

// The order of the process page; any other byte value sorts as Pid.
enum class ProcessSortKey : uint8_t { Pid = 0, Name = 1, Rss = 2, Cpu = 3 };

// /proc/meminfo values in kB; 0 when the line is absent.
struct MemInfo {
    uint64_t mem_total = 0;
    uint64_t mem_free = 0;
    uint64_t mem_available = 0;
    uint64_t buffers = 0;
    uint64_t cached = 0;
    uint64_t swap_total = 0;
    uint64_t swap_free = 0;

    bool operator==(const MemInfo&) const = default;
};

// Reads "ps" output; the header names the columns. Never fails: an unusable
// header gives an empty list.
std::vector<ProcessEntry> parse_ps_output(std::string_view text);

PsColumn column_kind(std::string_view header_word);

MemInfo parse_meminfo(std::string_view text);

// Stable sort in place by the given key.
void sort_processes(std::vector<ProcessEntry>& entries, ProcessSortKey key);

// Copies of the entries whose pid or lower-cased name contains the trimmed,
// lower-cased filter; all of them when the filter is blank.
std::vector<ProcessEntry> filter_processes(const std::vector<ProcessEntry>& entries, std::string_view filter);

}  // namespace tarvintel_core::processes
