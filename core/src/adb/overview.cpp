/*
 * Builds the device card from one required "getprop" and a handful of optional shell reads. The
 * getprop run is checked twice: a blank success is verified against the device's state, and a
 * non-zero exit becomes CommandFailed. Every later command goes through adb_shell_text, and a
 * failed one becomes an empty string that read_overview receives like any other output.
 */
#include "adb/overview.h"

#include "adb/op.h"

namespace tarvintel_core {

std::optional<std::string> adb_shell_text(const std::string& adb_path, const std::string& serial,
                                          const std::string& command) {
    auto run = adb_shell(adb_path, serial, command);
    // A run error and a non-zero exit both become nullopt, so callers cannot tell them apart.
    if (!run || run->exit_code != 0) return std::nullopt;
    return std::move(run->out);
}

Result<DeviceOverview> adb_device_overview(const std::string& adb_path, const std::string& serial) {
    auto getprop = adb_op::ask_state_if_blank(adb_path, serial, adb_shell(adb_path, serial, "getprop"));
    if (!getprop) return getprop.error();
    if (getprop->exit_code != 0) return CoreError::command_failed(getprop->exit_code, adb_op::failure_detail(*getprop));
    const PropertyMap properties = parse_getprop(getprop->out);

    const auto shell_text = [&](const std::string& command) {
        return adb_shell_text(adb_path, serial, command).value_or("");
    };
    OverviewOutputs outputs;
    outputs.meminfo = shell_text("cat /proc/meminfo");
    outputs.df = shell_text("df /data");
    outputs.cpuinfo = shell_text("cat /proc/cpuinfo");
    outputs.max_frequency = shell_text("cat /sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    // uname is asked only when getprop has no "ro.kernel.version". Otherwise kernel_release keeps
    // its default.
    if (!getprop_value(properties, "ro.kernel.version")) outputs.kernel_release = shell_text("uname -r");
    return read_overview(properties, outputs, serial);
}

}  // namespace tarvintel_core
