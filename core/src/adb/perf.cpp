#include "adb/perf.h"

#include <array>

#include "adb/op.h"
#include "base/numbers.h"
#include "base/text.h"

namespace tarvintel_core {
namespace {

constexpr std::array<const char*, 3> kTemperatureFiles{
    "/sys/class/thermal/thermal_zone0/temp",
    "/sys/class/thermal/thermal_zone1/temp",
    "/sys/devices/system/cpu/cpu0/cpufreq/cpu_temp",
};

// Thermal files hold millidegrees on most devices, degrees on a few.
float to_celsius(float reading) { return reading > 1000.0f ? reading / 1000.0f : reading; }

Result<AdbOutput> run_ps(const std::string& adb_path, const std::string& serial, std::vector<std::string> words) {
    words.insert(words.begin(), "ps");
    return adb_op::device_shell(adb_path, serial, std::move(words), adb_op::kListingLimit);
}

}  // namespace

Result<std::vector<process::ProcessEntry>> adb_list_processes(const std::string& adb_path, const std::string& serial) {
    auto with_columns = run_ps(adb_path, serial, {"-A", "-o", "PID,USER,RSS,VSZ,NAME"});
    if (!with_columns) return with_columns.error();
    if (with_columns->exit_code == 0) {
        auto entries = process::parse_ps_output(with_columns->out);
        if (!entries.empty()) return entries;
    }
    auto plain = adb_op::judged(run_ps(adb_path, serial, {"-A"}));
    if (!plain) return plain.error();
    return process::parse_ps_output(plain->out);
}

Result<AdbOutput> adb_kill_process(const std::string& adb_path, const std::string& serial, uint32_t pid) {
    return adb_op::device_shell(adb_path, serial, {"kill", "-9", std::to_string(pid)}, adb_op::kQuickLimit);
}

Result<process::MemInfo> adb_meminfo(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::judged(adb_op::device_shell(adb_path, serial, {"cat", "/proc/meminfo"}, adb_op::kListingLimit));
    if (!run) return run.error();
    return process::parse_meminfo(run->out);
}

Result<CpuTimes> adb_cpu_times(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::judged(adb_op::device_shell(adb_path, serial, {"cat", "/proc/stat"}, adb_op::kQuickLimit));
    if (!run) return run.error();
    return parse_cpu_times(run->out);
}

Result<std::optional<uint32_t>> adb_battery_level(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::device_shell(adb_path, serial, {"dumpsys", "battery"}, adb_op::kQuickLimit);
    if (!run) return run.error();
    if (run->exit_code != 0) return std::optional<uint32_t>();
    return parse_battery_level(run->out);
}

Result<std::optional<float>> adb_temperature(const std::string& adb_path, const std::string& serial) {
    for (const char* file : kTemperatureFiles) {
        auto run = adb_op::device_shell(adb_path, serial, {"cat", file}, adb_op::kQuickLimit);
        if (!run) return run.error();
        if (run->exit_code != 0) continue;
        if (const auto reading = numbers::parse_f32(text::trim_ascii(run->out))) {
            return std::optional<float>(to_celsius(*reading));
        }
    }
    return std::optional<float>();
}

}  // namespace tarvintel_core
