#pragma once

#include <cstddef>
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
    tarvintel_core::Result<tarvintel_core::processes::MemInfo> mem;
    // No value when it was not asked for or no source gave one.
    tarvintel_core::Result<std::optional<float>> temperature;
    std::optional<size_t> temperature_file;  // the thermal file that answered, as the core reports it
};

// Blocking, one adb process: the CPU counters, the memory figures and, when
// asked, the temperature (from `temperature_file` alone when one answered before).
PerfReadings read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature,
                         std::optional<size_t> temperature_file);

}  // namespace tarvintel_ui::pages::perf
