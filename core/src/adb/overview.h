#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "device/overview.h"

// The runs behind the device card: getprop, then a few shell commands whose
// output device/overview reads.
namespace tarvintel_core {

// Only "getprop" must succeed (a blank one is checked against the device's
// state); every later command may fail silently.
Result<DeviceOverview> adb_device_overview(const std::string& adb_path, const std::string& serial);

// Standard output of adb_shell with COMMAND when it ran and exited 0.
std::optional<std::string> adb_shell_text(const std::string& adb_path, const std::string& serial,
                                          const std::string& command);

}  // namespace tarvintel_core
