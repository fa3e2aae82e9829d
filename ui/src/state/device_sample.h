#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "adb/sample.h"
#include "base/result.h"
#include "device/perf.h"
#include "device/processes.h"

namespace tarvintel_ui {

// One sample of a device as the pages read it, every part in place and
// judged on its own: a part that was not asked for, like a temperature no
// thermal file gave, is a success without a value.
struct DeviceSample {
    template <class T>
    using Part = tarvintel_core::Result<std::optional<T>>;

    Part<tarvintel_core::CpuTimes> cpu = std::optional<tarvintel_core::CpuTimes>();
    Part<tarvintel_core::process::MemInfo> memory = std::optional<tarvintel_core::process::MemInfo>();
    Part<float> temperature = std::optional<float>();
    Part<uint32_t> battery = std::optional<uint32_t>();
    std::optional<size_t> temperature_file = std::nullopt;  // the thermal file that answered, as the core reports it
};

// Blocking, one adb process: the parts `request` asks for.
DeviceSample read_device_sample(const std::string& adb_path, const std::string& serial,
                                const tarvintel_core::SampleRequest& request);

}  // namespace tarvintel_ui
