#include "pages/perf/perf_readings.h"

#include "adb/perf.h"

namespace tarvintel_ui::pages::perf {

PerfReadings read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature) {
    auto cpu = tarvintel_core::adb_cpu_times(adb_path, serial);
    auto mem = tarvintel_core::adb_meminfo(adb_path, serial);
    auto temperature = read_temperature ? tarvintel_core::adb_temperature(adb_path, serial)
                                        : tarvintel_core::Result<std::optional<float>>(std::nullopt);
    return {std::move(cpu), std::move(mem), std::move(temperature)};
}

}  // namespace tarvintel_ui::pages::perf
