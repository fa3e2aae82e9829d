#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "device/perf.h"
#include "device/processes.h"

// One sample of a device's figures read through a single adb shell: every
// file of the sample is read by one script, each part followed by a line
// with its exit code, and each part is judged and parsed as its own read
// would be.
namespace tarvintel_core {

// The thermal files tried for the temperature, in order.
inline constexpr size_t kTemperatureFileCount = 3;
const char* temperature_file(size_t index);
// Degrees Celsius from a thermal file's text, none when it is not a number.
std::optional<float> parse_thermal_reading(std::string_view text);

struct SampleRequest {
    bool cpu = false;          // /proc/stat, exit judged
    bool memory = false;       // /proc/meminfo, exit judged
    bool temperature = false;  // the thermal files; the first that reads as a number wins
    bool battery = false;      // "dumpsys battery"; a non-zero exit gives no value
    // The thermal file that gave the last temperature: only it is read. None
    // reads every file in order.
    std::optional<size_t> temperature_file;

    // Asks for every part that `other` asks for as well; the thermal file
    // stays. Merges with the same table the sample writes and reads its
    // parts from, so no part asked for is lost when two requests share a run.
    void add_parts(const SampleRequest& other);
};

struct SampleReadings {
    std::optional<Result<CpuTimes>> cpu;  // each part only when asked
    std::optional<Result<processes::MemInfo>> memory;
    std::optional<Result<std::optional<float>>> temperature;
    std::optional<Result<std::optional<uint32_t>>> battery;
    // The file that gave the temperature now; unchanged from the request when
    // the temperature was not asked for, none when no file gave a number.
    std::optional<size_t> temperature_file;
};

// One adb process, 20-second limit. When adb itself fails, or its blank
// answer meets a device that is gone, every asked part carries that failure.
SampleReadings adb_sample(const std::string& adb_path, const std::string& serial, const SampleRequest& request);

}  // namespace tarvintel_core
