#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "adb/runner.h"
#include "base/result.h"

// Operations on the adb server and on connections; none names a device
// except the forward operations.
namespace tarvintel_core {

// "version": the trimmed standard output, exit code ignored.
Result<std::string> adb_version(const std::string& adb_path);
// "kill-server" / "start-server": output and exit code ignored.
Result<void> adb_kill_server(const std::string& adb_path);
Result<void> adb_start_server(const std::string& adb_path);
// "devices -l": the entries found in whatever it printed.
Result<std::vector<AdbDeviceEntry>> adb_devices(const std::string& adb_path);
// Whether "devices -l" lists the serial as a connected device.
Result<bool> device_listed(const std::string& adb_path, const std::string& serial);

Result<AdbOutput> adb_connect(const std::string& adb_path, const std::string& address);
// Without an address every network device is disconnected.
Result<AdbOutput> adb_disconnect(const std::string& adb_path, const std::optional<std::string>& address);

// "-s S forward LOCAL REMOTE", such as "tcp:27183" on both ends.
Result<AdbOutput> adb_forward(const std::string& adb_path, const std::string& serial, const std::string& local,
                              const std::string& remote);
Result<AdbOutput> adb_forward_remove(const std::string& adb_path, const std::string& serial, const std::string& spec);

}  // namespace tarvintel_core
