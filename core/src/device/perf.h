#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "device/processes.h"

// CPU, memory and battery samples of the performance and devices pages.
namespace tarvintel_core {

// The aggregate "cpu" counters of /proc/stat.
struct CpuTimes {
    uint64_t total = 0;  // sum of every counter of the line
    uint64_t idle = 0;   // idle + iowait

    bool operator==(const CpuTimes&) const = default;
};

CpuTimes parse_cpu_times(std::string_view proc_stat);

// CPU use between two readings, 0 to 100.
float cpu_usage_percent(const CpuTimes& previous, const CpuTimes& current);

// The battery percentage from "dumpsys battery", none when unreadable.
std::optional<uint32_t> parse_battery_level(std::string_view dumpsys_battery);

// One point of the charts.
struct PerfSample {
    uint64_t seq = 0;
    float cpu_percent = 0;
    float mem_percent = 0;
    uint64_t mem_total_kb = 0;
    std::optional<float> temperature;  // degrees Celsius

    bool operator==(const PerfSample&) const = default;
};

// The bounded sample history of the performance page, oldest first.
class PerfHistory {
public:
    explicit PerfHistory(uint64_t capacity = 120) : capacity_(capacity) {}

    // Stores a sample (unless the capacity is 0) and returns it. A device
    // without MemAvailable counts MemFree + Buffers + Cached as available.
    PerfSample push(float cpu_percent, const processes::MemInfo& mem, std::optional<float> temperature);
    // Drops every sample; sequence numbers keep counting.
    void clear();
    std::vector<PerfSample> samples() const;

    uint64_t capacity() const { return capacity_; }
    uint64_t next_seq() const { return next_seq_; }

private:
    std::deque<PerfSample> samples_;
    uint64_t capacity_;
    uint64_t next_seq_ = 0;
};

// The available memory of a reading in kB: MemAvailable, or on kernels that
// do not print it MemFree + Buffers + Cached.
uint64_t available_memory_kb(const processes::MemInfo& mem);

}  // namespace tarvintel_core
