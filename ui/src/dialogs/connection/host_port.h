#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarvintel_ui::dialogs {

struct HostPort {
    QString host;
    uint16_t port = 0;
    bool operator==(const HostPort&) const = default;
};

// Reads "host", "host:port", "[v6]" or "[v6]:port" typed into a form.
// Without a port the default is used; an address with two or more colons
// and no brackets (fe80::1) is taken whole as the host. A port is an
// optional "+" and decimal digits up to 65535. Nothing usable gives nullopt.
std::optional<HostPort> parse_host_port(const QString& text, uint16_t default_port);

// A form's address field and port field together. A port typed in the
// address field ("host:port", "[v6]:port") wins over the port field; else
// the port field gives the port, and an empty one the default (without a
// default, an empty port field gives nullopt). A bare IPv6 address
// ("fe80::1") names no port.
std::optional<HostPort> parse_address_fields(const QString& host_text, const QString& port_text,
                                             std::optional<uint16_t> default_port);

}  // namespace tarvintel_ui::dialogs
