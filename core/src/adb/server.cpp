/*
 * Wraps single adb server and connection commands, each a run through adb_op::run with the default
 * limit. The server commands only pass the run's own error on and ignore output and exit code,
 * apart from version, which returns trimmed standard output, and devices, whose output goes to
 * parse_device_list. device_listed builds on adb_devices, and the forward commands alone address
 * one device through adb_op::on_device.
 */
#include "adb/server.h"

#include <algorithm>

#include "adb/op.h"
#include "base/text.h"

namespace tarvintel_core {

Result<std::string> adb_version(const std::string& adb_path) {
    auto run = adb_op::run(adb_path, {"version"}, adb_op::kDefaultLimit);
    if (!run) return run.error();
    // Only standard output is returned; text adb writes to standard error is dropped.
    return std::string(text::trim_ascii(run->out));
}

Result<void> adb_kill_server(const std::string& adb_path) {
    auto run = adb_op::run(adb_path, {"kill-server"}, adb_op::kDefaultLimit);
    if (!run) return run.error();
    return {};
}

Result<void> adb_start_server(const std::string& adb_path) {
    auto run = adb_op::run(adb_path, {"start-server"}, adb_op::kDefaultLimit);
    if (!run) return run.error();
    return {};
}

Result<std::vector<AdbDeviceEntry>> adb_devices(const std::string& adb_path) {
    auto run = adb_op::run(adb_path, {"devices", "-l"}, adb_op::kDefaultLimit);
    if (!run) return run.error();
    return parse_device_list(run->out);
}

Result<bool> device_listed(const std::string& adb_path, const std::string& serial) {
    auto listed = adb_devices(adb_path);
    if (!listed) return listed.error();
    // A serial that is listed but not in a connected state, such as unauthorized, counts as not
    // listed.
    return std::any_of(listed->begin(), listed->end(), [&](const AdbDeviceEntry& entry) {
        return entry.serial == serial && entry.state.is_connected();
    });
}

Result<AdbOutput> adb_connect(const std::string& adb_path, const std::string& address) {
    return adb_op::run(adb_path, {"connect", address}, adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_disconnect(const std::string& adb_path, const std::optional<std::string>& address) {
    std::vector<std::string> args{"disconnect"};
    // Leaving the address out sends a bare "disconnect".
    if (address) args.push_back(*address);
    return adb_op::run(adb_path, args, adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_forward(const std::string& adb_path, const std::string& serial, const std::string& local,
                              const std::string& remote) {
    // on_device puts "-s" and the serial before the forward arguments.
    return adb_op::run(adb_path, adb_op::on_device(serial, {"forward", local, remote}), adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_forward_remove(const std::string& adb_path, const std::string& serial, const std::string& spec) {
    return adb_op::run(adb_path, adb_op::on_device(serial, {"forward", "--remove", spec}), adb_op::kDefaultLimit);
}

}  // namespace tarvintel_core
