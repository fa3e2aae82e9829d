#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "state/device_sample.h"

namespace tarvintel_ui::pages::perf {

// Blocking, one adb process: the CPU counters, the memory figures and, when
// asked, the temperature (from `temperature_file` alone when one answered before).
// A failure of one read does not stop the others.
DeviceSample read_sample(const std::string& adb_path, const std::string& serial, bool read_temperature,
                         std::optional<size_t> temperature_file);

}  // namespace tarvintel_ui::pages::perf
