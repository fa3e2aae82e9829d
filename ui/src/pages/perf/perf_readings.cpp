#include "pages/perf/perf_readings.h"

namespace tarvintel_ui::pages::perf {

tarvintel_core::SampleRequest sample_parts(bool read_temperature) {
    tarvintel_core::SampleRequest parts;
    parts.cpu = true;
    parts.memory = true;
    parts.temperature = read_temperature;
    return parts;
}

PerfReadings sample_readings(const tarvintel_core::SampleReadings& read, bool read_temperature) {
    tarvintel_core::Result<std::optional<float>> temperature = std::optional<float>();
    if (read_temperature && read.temperature) temperature = *read.temperature;
    return {*read.cpu, *read.memory, std::move(temperature)};
}

}  // namespace tarvintel_ui::pages::perf
