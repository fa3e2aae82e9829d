#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "device/processes.h"
#include "base/result.h"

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
    std::optional<size_t> temperature_file;  // the thermal file that answered last

    // Counts one more sample; true when this one reads the battery.
    bool start_sample();

    bool operator==(const QuickFigures&) const = default;
};

struct SampleResult {
    tarvintel_core::Result<tarvintel_core::processes::MemInfo> memory;
    tarvintel_core::Result<std::optional<float>> temperature;
    tarvintel_core::Result<std::optional<uint32_t>> battery;  // no value when not asked for
    std::optional<size_t> temperature_file;
};

// Blocking, one adb process: meminfo, the temperature (from `temperature_file`
// alone when one answered before) and, when asked, the battery; each part is
// judged on its own.
SampleResult sample_job(const std::string& adb_path, const std::string& serial, bool read_battery,
                        std::optional<size_t> temperature_file);

// Used memory in percent of the total; 0 for a total of 0. A missing
// available figure counts as nothing available.
float memory_percent(const tarvintel_core::processes::MemInfo& info);

// Takes every figure that was read; a failed read keeps the old one.
void apply_sample_result(QuickFigures& figures, const SampleResult& result);

}  // namespace tarvintel_ui::pages::devices
