#pragma once

#include <atomic>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding adb daemons that listen on TCP port 5555 in the computer's own
// /24 networks.
namespace tarvintel_core::lan_scan {

inline constexpr uint16_t kAdbPort = 5555;
inline constexpr size_t kMaxWorkers = 128;

// An IPv4 address; ordered by numeric value.
struct Ipv4Address {
    uint32_t value = 0;  // host byte order

    static std::optional<Ipv4Address> parse(std::string_view dotted);
    std::string text() const;
    auto operator<=>(const Ipv4Address&) const = default;
};

// One usable IPv4 address of a local interface.
struct LocalInterface {
    std::string name;
    Ipv4Address address;
    uint8_t prefix_len = 0;  // carried along; the scan always works on /24

    bool operator==(const LocalInterface&) const = default;
};

// Whether an interface address takes part in the scan: not loopback
// (127/8), not 0.0.0.0, not link-local (169.254/16).
bool is_usable_interface_address(Ipv4Address address);

// The computer's usable IPv4 interface addresses in the system's order;
// empty when the system cannot list them.
std::vector<LocalInterface> local_ipv4_interfaces();

// a.b.c.1 to a.b.c.254 without the interface's own address.
std::vector<Ipv4Address> subnet_hosts(const LocalInterface& interface);

// The hosts of every interface, without any interface's own address and
// without repeats, in the order of generation.
std::vector<Ipv4Address> candidate_hosts(const std::vector<LocalInterface>& interfaces);

// One TCP connection attempt; true when it connected within the time-out.
bool probe(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout);

using ProbeFunction = std::function<bool(Ipv4Address, uint16_t, std::chrono::milliseconds)>;

// What one scan probes and how.
struct ScanPlan {
    std::vector<Ipv4Address> candidates;
    uint16_t port = kAdbPort;
    ProbeFunction probe = lan_scan::probe;
};

// The number of worker threads a scan of `candidates` addresses starts.
inline size_t worker_count(size_t candidates) { return candidates < kMaxWorkers ? candidates : kMaxWorkers; }

// Probes every candidate once with up to 128 threads; after each probe the
// finished count goes to `done` and the number of candidates to `total`.
// Returns the reachable addresses, ascending and unique.
std::vector<Ipv4Address> scan_plan(const ScanPlan& plan, std::chrono::milliseconds timeout, std::atomic<size_t>& done,
                                   std::atomic<size_t>& total);

// Scans port 5555 on the candidates of the local interfaces.
std::vector<Ipv4Address> scan(std::chrono::milliseconds timeout, std::atomic<size_t>& done, std::atomic<size_t>& total);

}  // namespace tarvintel_core::lan_scan
