/*
 * Plans and applies the periodic samples behind the three quick figures. start_sample decides
 * whether this sample reads the battery, and sample_parts turns that into the request.
 * sample_result keeps from the shared readings only what this sample asked for, and
 * apply_sample_result folds the result into QuickFigures.
 */
#include "pages/devices/quick_figures.h"

#include "state/device_sampler.h"

namespace tarvintel_ui::pages::devices {

bool QuickFigures::start_sample() {
    // The count before the increment is tested, so counts 0 and 5 read the battery and 1 to 4 do
    // not.
    const uint64_t n = sample_count++;
    return n % kBatteryEvery == 0;
}

tarvintel_core::SampleRequest sample_parts(bool read_battery) {
    return {.memory = true, .temperature = true, .battery = read_battery, .temperature_file = std::nullopt};
}

SampleResult sample_result(const tarvintel_core::SampleReadings& read, bool read_battery) {
    return {*read.memory, *read.temperature, part_if_asked(read.battery, read_battery)};
}

float memory_percent(const tarvintel_core::processes::MemInfo& info) {
    if (info.mem_total == 0) return 0.0F;
    // Used is total minus available, or 0 when available exceeds total: a total of 8000 with 2000
    // available gives 6000 used, 75%.
    const uint64_t used = info.mem_available > info.mem_total ? 0 : info.mem_total - info.mem_available;
    return static_cast<float>(static_cast<double>(used) / static_cast<double>(info.mem_total) * 100.0);
}

void apply_sample_result(QuickFigures& figures, const SampleResult& result) {
    if (result.memory.ok()) figures.memory_percent = memory_percent(result.memory.value());
    // A read that succeeded but found no value also keeps the old figure.
    if (result.temperature.ok() && result.temperature->has_value()) figures.temperature = *result.temperature.value();
    if (result.battery.ok() && result.battery->has_value()) figures.battery_percent = *result.battery.value();
}

}  // namespace tarvintel_ui::pages::devices
