#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvintel_core {

namespace mdns {
class ServiceDaemon;
}

// An IPv4 or IPv6 address; IPv4 orders before IPv6, each by numeric value.
struct IpAddress {
    enum class Family { V4, V6 };

    Family family = Family::V4;
    std::array<uint8_t, 16> bytes{};  // IPv4 uses the first four
    uint32_t scope_id = 0;            // IPv6 only

    static IpAddress v4(uint32_t host_order);
    static std::optional<IpAddress> parse(std::string_view text);
    // Dotted decimal, or IPv6 text without brackets and without the scope.
    std::string text() const;
    // text(), and for an IPv6 address with a scope "%" and the interface's
    // name (its number when it has no name): what a link-local address needs
    // to be reachable.
    std::string scoped_text() const;

    auto operator<=>(const IpAddress&) const = default;
};

// What the mDNS browser reports for one browsed service type.
struct ServiceEvent {
    enum class Kind { SearchStarted, ServiceFound, ServiceResolved, ServiceRemoved, SearchStopped };

    Kind kind = Kind::SearchStarted;
    std::string service_type;  // "_adb-tls-connect._tcp.local."
    std::string fullname;      // instance, ".", service type
    std::string host;          // resolved only
    std::vector<IpAddress> addresses;
    uint16_t port = 0;
    std::vector<std::string> txt;  // the TXT strings, resolved only
};

enum class ServiceKind { Connect, Pairing, Other };

struct DiscoveredService {
    std::string name;
    std::optional<std::string> host;
    std::optional<std::string> address;
    uint16_t port = 0;
    ServiceKind kind = ServiceKind::Other;

    static DiscoveredService from_resolved(std::string_view full_type, std::string_view fullname,
                                           std::string_view host_name, std::vector<IpAddress> addresses, uint16_t port);

    bool operator==(const DiscoveredService&) const = default;
};

struct DiscoveryEvent {
    struct Resolved {
        DiscoveredService service;
        bool operator==(const Resolved&) const = default;
    };
    struct Removed {
        std::string name;
        bool operator==(const Removed&) const = default;
    };

    std::variant<Resolved, Removed> value;

    // Resolved and removed services; every other event gives nullopt.
    static std::optional<DiscoveryEvent> from_service_event(ServiceEvent event);

    bool operator==(const DiscoveryEvent&) const = default;
};

// The instance name: the full name without ".<full type>" when it ends so.
std::string instance_name(std::string_view fullname, std::string_view full_type);
ServiceKind service_kind(std::string_view full_type);

// Asks the browser to stop without waiting for it; failures are ignored.
void shutdown_mdns(mdns::ServiceDaemon& daemon);

}  // namespace tarvintel_core
