#pragma once

#include <optional>
#include <string>

#include "device/perf.h"
#include "device/processes.h"
#include "base/result.h"

namespace tarvintel_ui::pages::perf {

// One background read of the performance figures, the three results side
// by side: a failure of one read does not stop the others.
struct PerfReadings {
    tarvintel_core::Result<tarvintel_core::CpuTimes> cpu;
    tarvintel_core::Result<tarvintel_core::process::MemInfo> mem;
    // No value when it was not asked for or no source gave one.
    tarvintel_core::Result<std::optional<float>> temperature;
};

// Blocking: the CPU counters, the memory figures and, when asked, the temperature.
PerfReadings read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature);

}  // namespace tarvintel_ui::pages::perf
