/*
 * Builds the perf page's sample request and unpacks a finished run into its readings.
 */
#include "pages/perf/perf_readings.h"

#include "state/device_sampler.h"

namespace tarvintel_ui::pages::perf {

tarvintel_core::SampleRequest sample_parts(bool read_temperature) {
    return {.cpu = true, .memory = true, .temperature = read_temperature, .temperature_file = std::nullopt};
}

PerfReadings sample_readings(const tarvintel_core::SampleReadings& read, bool read_temperature) {
    // CPU and memory are dereferenced without a check, so the run must have asked for both, as
    // sample_parts does.
    return {*read.cpu, *read.memory, part_if_asked(read.temperature, read_temperature)};
}

}  // namespace tarvintel_ui::pages::perf
