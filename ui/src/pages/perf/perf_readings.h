#pragma once

#include <optional>

#include "adb/sample.h"
#include "base/result.h"
#include "device/perf.h"
#include "device/processes.h"

namespace tarvintel_ui::pages::perf {

// One background read of the performance figures, the three results side
// by side: a failure of one read does not stop the others.
struct PerfReadings {
    tarvintel_core::Result<tarvintel_core::CpuTimes> cpu;
    tarvintel_core::Result<tarvintel_core::processes::MemInfo> mem;
    // No value when it was not asked for or no source gave one.
    tarvintel_core::Result<std::optional<float>> temperature;
};

// What one sample reads: the CPU counters, the memory figures and, when
// asked, the temperature.
tarvintel_core::SampleRequest sample_parts(bool read_temperature);
// A sample's readings from the run that served it, which may have read
// more: the temperature counts only when this sample asked for it.
PerfReadings sample_readings(const tarvintel_core::SampleReadings& read, bool read_temperature);

}  // namespace tarvintel_ui::pages::perf
