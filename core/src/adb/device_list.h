#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvintel_core {

// The state word of a listed device; only Device counts as connected.
struct DeviceState {
    enum class Kind { Device, Unauthorized, Offline, Bootloader, Other };
    Kind kind = Kind::Other;
    std::string word;  // the word itself, kept for Other

    static DeviceState from_word(std::string_view word);
    bool is_connected() const { return kind == Kind::Device; }
    bool operator==(const DeviceState&) const = default;
};

// One line of `adb devices -l`.
struct AdbDeviceEntry {
    std::string serial;
    DeviceState state;
    std::optional<std::string> model;
    std::optional<std::string> product;
    std::optional<std::string> device;
    std::optional<uint32_t> transport_id;
    bool is_tcp = false;

    bool operator==(const AdbDeviceEntry&) const = default;
};

std::vector<AdbDeviceEntry> parse_device_list(std::string_view text);
std::optional<AdbDeviceEntry> parse_device_line(std::string_view line);

// host:port with exactly one colon, a non-empty host and a port 1..65535,
// or "[v6]:port" with a non-empty bracketed host.
bool is_tcp_serial(std::string_view serial);

}  // namespace tarvintel_core
