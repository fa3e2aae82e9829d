#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adb/device_list.h"
#include "base/result.h"

namespace tarvintel_core {

enum class ConnectionKind { Usb, Tcp };

// One remembered device, identified by its serial.
struct Device {
    std::string serial;
    std::optional<std::string> name;
    std::optional<std::string> model;
    std::optional<std::string> product;
    std::optional<uint32_t> transport_id;
    ConnectionKind connection = ConnectionKind::Usb;
    bool favorite = false;
    std::optional<std::string> group;
    std::optional<int64_t> last_connected;  // seconds since the epoch

    // Takes what a fresh listing knows: the model only when it has one, the
    // product and transport id always, the connection from the serial's form.
    void update_from_entry(const AdbDeviceEntry& entry);

    bool operator==(const Device&) const = default;
};

// devices.json in `data_dir`. Never fails: a missing file is an empty list;
// an unreadable or malformed one is reported on standard error, moved aside
// to "devices.json.corrupt-<time>", logged, and read as an empty list; the
// sentence that tells the user so goes into `set_aside_notice` when given.
std::vector<Device> load_devices(const std::filesystem::path& data_dir,
                                 std::optional<std::string>* set_aside_notice = nullptr);

// Replaces devices.json in `data_dir` (created when missing).
Result<void> save_devices(const std::filesystem::path& data_dir, const std::vector<Device>& devices);

// The strict reading of devices.json text.
Result<std::vector<Device>> parse_devices_json(std::string_view text);

// The exact text of devices.json for `devices`.
std::string devices_to_json(const std::vector<Device>& devices);

}  // namespace tarvintel_core
