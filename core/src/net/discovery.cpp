/*
 * Converts mDNS browser events about adb wireless-debugging services into discovery events, along
 * with the IpAddress helpers those events use. from_service_event maps a resolved event to a
 * DiscoveredService built by from_resolved and a removal to the bare instance name; it ignores
 * every other kind. IpAddress holds the address bytes most significant first, plus an IPv6 scope
 * id, and is parsed and printed with inet_pton and inet_ntop.
 */
#include "net/discovery.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>

#include "net/mdns_browser.h"

namespace tarvintel_core {

// For example, 0xC0A80001 becomes the bytes 192, 168, 0, 1.
IpAddress IpAddress::v4(uint32_t host_order) {
    IpAddress address;
    address.bytes[0] = static_cast<uint8_t>(host_order >> 24);
    address.bytes[1] = static_cast<uint8_t>(host_order >> 16);
    address.bytes[2] = static_cast<uint8_t>(host_order >> 8);
    address.bytes[3] = static_cast<uint8_t>(host_order);
    return address;
}

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    std::string value(text);
    IpAddress address;
    // The whole text is tried as IPv4 first; the scope is split off only for IPv6.
    if (inet_pton(AF_INET, value.c_str(), address.bytes.data()) == 1) return address;
    const auto percent = value.find('%');
    if (percent != std::string::npos) {
        const std::string scope = value.substr(percent + 1);
        value.resize(percent);
        // The scope after '%' must be all digits, so a scope written as an interface name does not
        // parse.
        if (scope.empty() || scope.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        address.scope_id = static_cast<uint32_t>(std::stoul(scope));
    }
    address.family = Family::V6;
    if (inet_pton(AF_INET6, value.c_str(), address.bytes.data()) != 1) return std::nullopt;
    return address;
}

std::string IpAddress::text() const {
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(family == Family::V4 ? AF_INET : AF_INET6, bytes.data(), buffer, sizeof buffer);
    return buffer;
}

std::string IpAddress::scoped_text() const {
    // Appends the interface name when the index resolves to one, and the bare number otherwise.
    if (family != Family::V6 || scope_id == 0) return text();
    char name[IF_NAMESIZE] = {};
    if (if_indextoname(scope_id, name) != nullptr) return text() + "%" + name;
    return text() + "%" + std::to_string(scope_id);
}

std::string instance_name(std::string_view fullname, std::string_view full_type) {
    // For example, the fullname "tv._adb-tls-connect._tcp.local." with the type
    // "_adb-tls-connect._tcp.local." gives "tv". Without the dot separator in front of the type,
    // the whole fullname is returned.
    if (fullname.size() > full_type.size() && fullname.ends_with(full_type) &&
        fullname[fullname.size() - full_type.size() - 1] == '.') {
        return std::string(fullname.substr(0, fullname.size() - full_type.size() - 1));
    }
    return std::string(fullname);
}

ServiceKind service_kind(std::string_view full_type) {
    // Both known types are exactly 21 characters long, so only the first 21 are compared and a
    // domain suffix such as ".local." may follow. Any type of 20 characters or fewer is Other.
    if (full_type.size() <= 20) return ServiceKind::Other;
    const std::string_view start = full_type.substr(0, 21);
    if (start == "_adb-tls-connect._tcp") return ServiceKind::Connect;
    if (start == "_adb-tls-pairing._tcp") return ServiceKind::Pairing;
    return ServiceKind::Other;
}

DiscoveredService DiscoveredService::from_resolved(std::string_view full_type, std::string_view fullname,
                                                   std::string_view host_name, std::vector<IpAddress> addresses,
                                                   uint16_t port) {
    // Only the lowest address after sorting is reported; the rest are dropped.
    std::sort(addresses.begin(), addresses.end());
    std::optional<std::string> address;
    if (!addresses.empty()) address = addresses.front().scoped_text();  // IPv4 sorts first

    std::string_view host = host_name;
    while (host.ends_with('.')) host.remove_suffix(1);

    return {instance_name(fullname, full_type), std::string(host), std::move(address), port, service_kind(full_type)};
}

std::optional<DiscoveryEvent> DiscoveryEvent::from_service_event(ServiceEvent event) {
    switch (event.kind) {
    case ServiceEvent::Kind::ServiceResolved:
        return DiscoveryEvent{Resolved{DiscoveredService::from_resolved(event.service_type, event.fullname, event.host,
                                                                        std::move(event.addresses), event.port)}};
    case ServiceEvent::Kind::ServiceRemoved:
        return DiscoveryEvent{Removed{instance_name(event.fullname, event.service_type)}};
    default: return std::nullopt;
    }
}

void shutdown_mdns(mdns::ServiceDaemon& daemon) { daemon.shutdown(); }

}  // namespace tarvintel_core
