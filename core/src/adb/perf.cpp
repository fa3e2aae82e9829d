/*
 * Reads process lists and counters from a device's shell, then hands each output to the matching
 * parser. Listing runs use the 20 s listing limit and quick reads use 10 s. The process list,
 * meminfo and cpu reads judge the exit code and check a blank answer against the device's state.
 * Battery and temperature instead treat a failed command as "no value".
 */
#include "adb/perf.h"

#include "adb/op.h"
#include "adb/sample.h"

namespace tarvintel_core {
namespace {

Result<AdbOutput> run_ps(const std::string& adb_path, const std::string& serial, std::vector<std::string> words) {
    words.insert(words.begin(), "ps");
    return adb_op::device_shell(adb_path, serial, std::move(words), adb_op::kListingLimit);
}

}  // namespace

Result<std::vector<processes::ProcessEntry>> adb_list_processes(const std::string& adb_path,
                                                                const std::string& serial) {
    auto with_columns = run_ps(adb_path, serial, {"-A", "-o", "PID,USER,RSS,VSZ,NAME"});
    if (!with_columns) return with_columns.error();
    // A run error returns at once, but a non-zero exit or a column list that parses to nothing
    // falls through to plain "ps -A".
    if (with_columns->exit_code == 0) {
        auto entries = processes::parse_ps_output(with_columns->out);
        if (!entries.empty()) return entries;
    }
    // Only the plain run is judged, so its failure, not the first one's, becomes the error.
    auto plain = adb_op::ask_state_if_blank(adb_path, serial, adb_op::judged(run_ps(adb_path, serial, {"-A"})));
    if (!plain) return plain.error();
    // A plain listing that parses to nothing is returned as an empty list, not as an error.
    return processes::parse_ps_output(plain->out);
}

Result<AdbOutput> adb_kill_process(const std::string& adb_path, const std::string& serial, uint32_t pid) {
    return adb_op::device_shell(adb_path, serial, {"kill", "-9", std::to_string(pid)}, adb_op::kQuickLimit);
}

Result<processes::MemInfo> adb_meminfo(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::ask_state_if_blank(
        adb_path, serial,
        adb_op::judged(adb_op::device_shell(adb_path, serial, {"cat", "/proc/meminfo"}, adb_op::kListingLimit)));
    if (!run) return run.error();
    return processes::parse_meminfo(run->out);
}

Result<CpuTimes> adb_cpu_times(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::ask_state_if_blank(
        adb_path, serial,
        adb_op::judged(adb_op::device_shell(adb_path, serial, {"cat", "/proc/stat"}, adb_op::kQuickLimit)));
    if (!run) return run.error();
    return parse_cpu_times(run->out);
}

Result<std::optional<uint32_t>> adb_battery_level(const std::string& adb_path, const std::string& serial) {
    auto run = adb_op::device_shell(adb_path, serial, {"dumpsys", "battery"}, adb_op::kQuickLimit);
    if (!run) return run.error();
    // A non-zero exit gives an empty optional rather than an error. Only a run that could not
    // complete is an error.
    if (run->exit_code != 0) return std::optional<uint32_t>();
    return parse_battery_level(run->out);
}

Result<std::optional<float>> adb_temperature(const std::string& adb_path, const std::string& serial) {
    // The files are tried in index order. A run error stops the loop with that error, and a file
    // that fails or holds no number moves on to the next. If none is read, the result is empty.
    for (size_t file = 0; file < kTemperatureFileCount; ++file) {
        auto run = adb_op::device_shell(adb_path, serial, {"cat", temperature_file(file)}, adb_op::kQuickLimit);
        if (!run) return run.error();
        if (run->exit_code != 0) continue;
        if (const auto degrees = parse_thermal_reading(run->out)) return degrees;
    }
    return std::optional<float>();
}

}  // namespace tarvintel_core
