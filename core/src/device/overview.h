#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The device card of the devices page: facts read from the output of a few
// shell commands (run by adb/overview).
namespace tarvintel_core {

struct DeviceOverview {
    std::string model;
    std::string android_version;
    std::string sdk;
    std::string kernel;
    std::string cpu;
    std::string gpu;
    std::string serial;
    uint64_t mem_used = 0;  // bytes
    uint64_t mem_total = 0;
    uint64_t data_used = 0;
    uint64_t data_total = 0;

    bool operator==(const DeviceOverview&) const = default;
};

// "{used} / {total}" in the compact size form, e.g. "0B / 1G".
std::string format_used_total(uint64_t used, uint64_t total);
// "0B", "512B", "1.5K", "2K", "1024K", "3.2M", "8G".
std::string format_size_compact(uint64_t bytes);

using PropertyMap = std::map<std::string, std::string, std::less<>>;

struct MemoryBytes {
    uint64_t total = 0;
    uint64_t available = 0;
    bool operator==(const MemoryBytes&) const = default;
};

struct DiskUsage {
    uint64_t used = 0;
    uint64_t total = 0;
    bool operator==(const DiskUsage&) const = default;
};

struct CpuInfo {
    std::string hardware;
    uint64_t processors = 0;
    bool operator==(const CpuInfo&) const = default;
};

// What the overview's later commands printed; a command that failed leaves
// its text empty.
struct OverviewOutputs {
    std::string meminfo;         // cat /proc/meminfo
    std::string df;              // df /data
    std::string cpuinfo;         // cat /proc/cpuinfo
    std::string max_frequency;   // cpu0's cpuinfo_max_freq, in kHz
    std::string kernel_release;  // uname -r, asked only without ro.kernel.version
};

// The card's facts from getprop's properties and the later outputs; `serial`
// stands in for a missing ro.serialno.
DeviceOverview read_overview(const PropertyMap& properties, const OverviewOutputs& outputs, const std::string& serial);

PropertyMap parse_getprop(std::string_view text);
// The trimmed value; none when absent or blank.
std::optional<std::string> getprop_value(const PropertyMap& properties, std::string_view name);
MemoryBytes parse_meminfo_kb(std::string_view text);
DiskUsage parse_df(std::string_view text);
CpuInfo parse_cpuinfo(std::string_view text);

}  // namespace tarvintel_core
