#pragma once

#include <cstdint>
#include <optional>

#include "adb/sample.h"
#include "base/result.h"
#include "device/processes.h"

// The three quick figures of the selected device: temperature, memory use
// and battery level.
namespace tarvintel_ui::pages::devices {

// The battery is read on the first sample of a selection and on every fifth
// after it.
inline constexpr uint64_t kBatteryEvery = 5;

struct QuickFigures {
    std::optional<float> temperature;
    std::optional<float> memory_percent;
    std::optional<uint32_t> battery_percent;
    uint64_t sample_count = 0;  // samples started for the current selection

    // Counts one more sample; true when this one reads the battery.
    bool start_sample();

    bool operator==(const QuickFigures&) const = default;
};

struct SampleResult {
    tarvintel_core::Result<tarvintel_core::processes::MemInfo> memory;
    tarvintel_core::Result<std::optional<float>> temperature;
    tarvintel_core::Result<std::optional<uint32_t>> battery;  // no value when not asked for
};

// What one sample reads: meminfo, the temperature and, when asked, the battery.
tarvintel_core::SampleRequest sample_parts(bool read_battery);
// A sample's result from the readings of the run that served it, which may
// have read more: the battery counts only when this sample asked for it.
SampleResult sample_result(const tarvintel_core::SampleReadings& read, bool read_battery);

// Used memory in percent of the total; 0 for a total of 0. A missing
// available figure counts as nothing available.
float memory_percent(const tarvintel_core::processes::MemInfo& info);

// Takes every figure that was read; a failed read keeps the old one.
void apply_sample_result(QuickFigures& figures, const SampleResult& result);

}  // namespace tarvintel_ui::pages::devices
