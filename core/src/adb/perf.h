#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "device/perf.h"
#include "device/processes.h"

// Processes and the performance counters of a device.
namespace tarvintel_core {

// "ps -A -o PID,USER,RSS,VSZ,NAME", falling back to plain "ps -A" when that
// fails or lists nothing; a blank plain answer is checked against the
// device's state, as are the two reads below (adb_op::ask_state_if_blank).
Result<std::vector<processes::ProcessEntry>> adb_list_processes(const std::string& adb_path, const std::string& serial);
// "kill -9 PID", 10 s, unjudged.
Result<AdbOutput> adb_kill_process(const std::string& adb_path, const std::string& serial, uint32_t pid);
// /proc/meminfo, exit judged.
Result<processes::MemInfo> adb_meminfo(const std::string& adb_path, const std::string& serial);
// /proc/stat, exit judged.
Result<CpuTimes> adb_cpu_times(const std::string& adb_path, const std::string& serial);
// "dumpsys battery"; none when it fails or names no level.
Result<std::optional<uint32_t>> adb_battery_level(const std::string& adb_path, const std::string& serial);
// Degrees Celsius from the first thermal file that reads as a number.
Result<std::optional<float>> adb_temperature(const std::string& adb_path, const std::string& serial);

}  // namespace tarvintel_core
