#include "pages/perf/perf_readings.h"

#include "adb/sample.h"

namespace tarvintel_ui::pages::perf {

PerfReadings read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature,
                         std::optional<size_t> temperature_file) {
    tarvintel_core::SampleRequest request;
    request.cpu = true;
    request.memory = true;
    request.temperature = read_temperature;
    request.temperature_file = temperature_file;
    tarvintel_core::SampleReadings read = tarvintel_core::adb_sample(adb_path, serial, request);
    tarvintel_core::Result<std::optional<float>> temperature = std::optional<float>();
    if (read.temperature) temperature = std::move(*read.temperature);
    return {std::move(*read.cpu), std::move(*read.memory), std::move(temperature), read.temperature_file};
}

}  // namespace tarvintel_ui::pages::perf
