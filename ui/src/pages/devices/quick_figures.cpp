#include "pages/devices/quick_figures.h"

#include "adb/sample.h"

namespace tarvintel_ui::pages::devices {

bool QuickFigures::start_sample() {
    const uint64_t n = sample_count++;
    return n % kBatteryEvery == 0;
}

SampleResult sample_job(const std::string& adb_path, const std::string& serial, bool read_battery,
                        std::optional<size_t> temperature_file) {
    tarvintel_core::SampleRequest request;
    request.memory = true;
    request.temperature = true;
    request.battery = read_battery;
    request.temperature_file = temperature_file;
    tarvintel_core::SampleReadings read = tarvintel_core::adb_sample(adb_path, serial, request);
    tarvintel_core::Result<std::optional<uint32_t>> battery = std::optional<uint32_t>();
    if (read.battery) battery = std::move(*read.battery);
    return {std::move(*read.memory), std::move(*read.temperature), std::move(battery), read.temperature_file};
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
    figures.temperature_file = result.temperature_file;
}

}  // namespace tarvintel_ui::pages::devices
