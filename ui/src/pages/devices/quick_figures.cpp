#include "pages/devices/quick_figures.h"

namespace tarvintel_ui::pages::devices {

bool QuickFigures::start_sample() {
    const uint64_t n = sample_count++;
    return n % kBatteryEvery == 0;
}

tarvintel_core::SampleRequest sample_parts(bool read_battery) {
    tarvintel_core::SampleRequest parts;
    parts.memory = true;
    parts.temperature = true;
    parts.battery = read_battery;
    return parts;
}

SampleResult sample_result(const tarvintel_core::SampleReadings& read, bool read_battery) {
    tarvintel_core::Result<std::optional<uint32_t>> battery = std::optional<uint32_t>();
    if (read_battery && read.battery) battery = *read.battery;
    return {*read.memory, *read.temperature, std::move(battery)};
}

float memory_percent(const tarvintel_core::processes::MemInfo& info) {
    if (info.mem_total == 0) return 0.0F;
    const uint64_t used = info.mem_available > info.mem_total ? 0 : info.mem_total - info.mem_available;
    return static_cast<float>(static_cast<double>(used) / static_cast<double>(info.mem_total) * 100.0);
}

void apply_sample_result(QuickFigures& figures, const SampleResult& result) {
    if (result.memory.ok()) figures.memory_percent = memory_percent(result.memory.value());
    if (result.temperature.ok() && result.temperature->has_value()) figures.temperature = *result.temperature.value();
    if (result.battery.ok() && result.battery->has_value()) figures.battery_percent = *result.battery.value();
}

}  // namespace tarvintel_ui::pages::devices
