#include "pages/perf/perf_readings.h"

#include "adb/sample.h"

namespace tarvintel_ui::pages::perf {

DeviceSample read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature,
                         std::optional<size_t> temperature_file) {
    tarvintel_core::SampleRequest request;
    request.cpu = true;
    request.memory = true;
    request.temperature = read_temperature;
    request.temperature_file = temperature_file;
    return read_device_sample(adb_path, serial, request);
}

}  // namespace tarvintel_ui::pages::perf
