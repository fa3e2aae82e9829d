#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/http_client.h"

namespace tarvintel_core {

// One device of a site's own LAN device-list service.
struct LanApiDevice {
    std::string label;
    std::string address;  // as the service gave it, trimmed

    // True when the address is a plain IPv4 or IPv6 address (no port, no
    // brackets, no host name) other than an unspecified or loopback one.
    bool has_usable_address() const;

    bool operator==(const LanApiDevice&) const = default;
};

// Fetches the list from the endpoint; every failure is a parse error.
Result<std::vector<LanApiDevice>> fetch_lan_devices(const std::string& url);

// The address with ":5555" appended unless it already holds a ":".
std::string with_default_port(std::string_view address);

CoreError map_lan_http_error(const http::HttpError& error);

// Reads a top-level array of items, or an object whose `data` is that array.
Result<std::vector<LanApiDevice>> parse_lan_devices(std::string_view text);

}  // namespace tarvintel_core
