/*
 * Finds hosts accepting TCP connections on a port across the computer's /24 networks.
 * local_ipv4_interfaces lists the usable interface addresses, and candidate_hosts expands each one
 * to its 254 neighbours without repeats. scan_plan spreads the candidates over worker threads that
 * claim indices from a shared atomic counter, call the plan's probe and collect hits under a
 * mutex. Progress goes to the caller's done and total counters while the scan runs, and the hits
 * come back sorted and unique once all workers are joined. probe is a non-blocking connect bounded
 * by a poll deadline.
 */
#include "net/lan_scan.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace tarvintel_core::lan_scan {
namespace {

// State shared by all workers of one scan. It lives on scan_plan's stack and refers to the
// caller's plan and counters, so it must outlive every worker thread.
struct SharedScan {
    SharedScan(const ScanPlan& plan_in, std::chrono::milliseconds timeout_in, std::atomic<size_t>& done_in,
               std::atomic<size_t>& total_in)
        : plan(plan_in), timeout(timeout_in), done(done_in), total(total_in) {}

    const ScanPlan& plan;
    std::chrono::milliseconds timeout;
    std::atomic<size_t>& done;
    std::atomic<size_t>& total;
    std::atomic<size_t> next_index{0};
    std::atomic<size_t> finished{0};
    std::mutex hits_mutex;
    std::vector<Ipv4Address> hits;
};

void probe_worker(SharedScan& shared) {
    const size_t count = shared.plan.candidates.size();
    while (true) {
        // fetch_add hands each index to exactly one worker; once indices pass count, every later
        // claim does too, so all workers stop.
        const size_t index = shared.next_index.fetch_add(1);
        if (index >= count) return;
        const Ipv4Address candidate = shared.plan.candidates[index];
        if (shared.plan.probe(candidate, shared.plan.port, shared.timeout)) {
            std::lock_guard lock(shared.hits_mutex);
            shared.hits.push_back(candidate);
        }
        // finished counts completed probes across all workers. done receives it after each probe,
        // and total the candidate count, so a caller polling both sees progress such as 37 of 253.
        const size_t finished = shared.finished.fetch_add(1) + 1;
        shared.done.store(finished);
        shared.total.store(count);
    }
}

bool wait_connected(int fd, std::chrono::milliseconds timeout) {
    // A non-blocking connect turns writable when it completes either way; SO_ERROR then tells
    // success (0) from refusal.
    pollfd watch{fd, POLLOUT, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The time left is recomputed on each pass, so an interrupted poll does not restart the
        // full time-out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means the deadline passed; any other poll error also counts as unreachable.
        if (ready <= 0) return false;
        int error = 0;
        socklen_t length = sizeof error;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

}  // namespace

std::optional<Ipv4Address> Ipv4Address::parse(std::string_view dotted) {
    const std::string text(dotted);
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    // inet_pton writes network order; ntohl turns it into a host-order integer, so comparisons
    // follow numeric order.
    return Ipv4Address{ntohl(address.s_addr)};
}

std::string Ipv4Address::text() const {
    return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

bool is_usable_interface_address(Ipv4Address address) {
    const uint32_t first_octet = address.value >> 24;
    // Comparing the top 16 bits with (169 << 8) | 254 matches every 169.254.x.x address.
    const bool link_local = (address.value >> 16) == ((169u << 8) | 254u);
    return first_octet != 127 && address.value != 0 && !link_local;
}

std::vector<LocalInterface> local_ipv4_interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<LocalInterface> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const Ipv4Address ip{ntohl(address->sin_addr.s_addr)};
        if (!is_usable_interface_address(ip)) continue;
        uint8_t prefix = 0;
        if (entry->ifa_netmask != nullptr) {
            const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
            prefix = static_cast<uint8_t>(std::popcount(mask->sin_addr.s_addr));
        }
        // An interface with several IPv4 addresses appears once per address.
        interfaces.push_back({entry->ifa_name != nullptr ? entry->ifa_name : "", ip, prefix});
    }
    freeifaddrs(list);
    return interfaces;
}

std::vector<Ipv4Address> subnet_hosts(const LocalInterface& interface) {
    const uint32_t network = interface.address.value & 0xFFFFFF00u;
    std::vector<Ipv4Address> hosts;
    hosts.reserve(254);
    for (uint32_t host = 1; host <= 254; ++host) {
        const Ipv4Address candidate{network | host};
        if (candidate != interface.address) hosts.push_back(candidate);
    }
    return hosts;
}

std::vector<Ipv4Address> candidate_hosts(const std::vector<LocalInterface>& interfaces) {
    // taken starts with every interface's own address, so no local address is ever probed, and two
    // interfaces on the same /24 add its hosts only once.
    std::unordered_set<uint32_t> taken;
    for (const auto& interface : interfaces) taken.insert(interface.address.value);
    std::vector<Ipv4Address> candidates;
    for (const auto& interface : interfaces) {
        for (const Ipv4Address host : subnet_hosts(interface)) {
            if (taken.insert(host.value).second) candidates.push_back(host);
        }
    }
    return candidates;
}

bool probe(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address.value);
    bool reachable = false;
    // connect may succeed at once; otherwise only EINPROGRESS leads to a wait, and any other error
    // counts as unreachable.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        reachable = true;
    } else if (errno == EINPROGRESS) {
        reachable = wait_connected(fd, timeout);
    }
    close(fd);
    return reachable;
}

std::vector<Ipv4Address> scan_plan(const ScanPlan& plan, std::chrono::milliseconds timeout, std::atomic<size_t>& done,
                                   std::atomic<size_t>& total) {
    // With no candidates no thread starts, and done and total are left untouched.
    if (plan.candidates.empty()) return {};
    SharedScan shared(plan, timeout, done, total);
    std::vector<std::thread> workers;
    // One thread per candidate, up to kMaxWorkers: 300 candidates start 128 threads.
    const size_t count = worker_count(plan.candidates.size());
    workers.reserve(count);
    for (size_t i = 0; i < count; ++i) workers.emplace_back(probe_worker, std::ref(shared));
    for (auto& worker : workers) worker.join();
    // Workers finish in any order, and a plan's candidate list may repeat an address, so the hits
    // are sorted and deduplicated here.
    std::sort(shared.hits.begin(), shared.hits.end());
    shared.hits.erase(std::unique(shared.hits.begin(), shared.hits.end()), shared.hits.end());
    return std::move(shared.hits);
}

std::vector<Ipv4Address> scan(std::chrono::milliseconds timeout, std::atomic<size_t>& done,
                              std::atomic<size_t>& total) {
    ScanPlan plan;
    plan.candidates = candidate_hosts(local_ipv4_interfaces());
    return scan_plan(plan, timeout, done, total);
}

}  // namespace tarvintel_core::lan_scan
