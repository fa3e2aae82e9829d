/*
 * Tests LAN scan planning and scanning. The first part checks how /24 subnets turn into sorted
 * host lists and which interface addresses count as usable. The second part runs scan_plan against
 * real loopback listeners and against fake probes set through ScanPlan::probe. The fakes prove
 * three things: the worker count is capped, each candidate is probed exactly once, and hits come
 * back in numeric order with the done and total counters filled in. Listener and ConcurrencyProbe
 * are the test's helpers for the real and fake cases.
 */
#include "net/lan_scan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace tarvintel_core::lan_scan;
using namespace std::chrono_literals;

// Dereferences the parse result without a check, so callers pass only text that parses.
Ipv4Address ip(const char* text) { return *Ipv4Address::parse(text); }
// Every test interface is a /24 on "eth0", so host counts below derive from 254 usable hosts per
// network.
LocalInterface interface(const char* address) { return {"eth0", ip(address), 24}; }

TEST(LanScanHosts, SubnetHostsLeaveOutTheOwnAddress) {
    struct Case {
        const char* address;
        size_t count;
        const char* first;
        const char* last;
    };
    // A /24 holds hosts .1 to .254. When the interface address is one of them it is removed,
    // leaving 253. For .0 and .255, which are not in that range, all 254 remain.
    const Case cases[] = {
        {"192.168.1.10", 253, "192.168.1.1", "192.168.1.254"},  {"192.168.1.1", 253, "192.168.1.2", "192.168.1.254"},
        {"192.168.1.254", 253, "192.168.1.1", "192.168.1.253"}, {"10.0.0.0", 254, "10.0.0.1", "10.0.0.254"},
        {"10.0.0.255", 254, "10.0.0.1", "10.0.0.254"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto hosts = subnet_hosts(interface(c.address));
        ASSERT_EQ(hosts.size(), c.count);
        EXPECT_EQ(hosts.front(), ip(c.first));
        EXPECT_EQ(hosts.back(), ip(c.last));
        EXPECT_TRUE(std::is_sorted(hosts.begin(), hosts.end()));
    }
    // With the own address at .10, indices 0 to 8 hold .1 to .9, and .10 is skipped, so index 9
    // jumps to .11.
    const auto hosts = subnet_hosts(interface("192.168.1.10"));
    EXPECT_EQ(hosts[8], ip("192.168.1.9"));
    EXPECT_EQ(hosts[9], ip("192.168.1.11"));
}

TEST(LanScanHosts, CandidatesSkipEveryOwnAddressAndRepeats) {
    struct Case {
        const char* name;
        std::vector<LocalInterface> interfaces;
        size_t count;
    };
    // Counts follow from 254 per /24 minus own addresses. One network with two own addresses gives
    // 254 - 2 = 252. Two networks give 253 + 253 = 506. The same address listed twice is removed
    // once, giving 253.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {interface("192.168.1.10")}, 253},
        {"two on one network", {interface("192.168.1.10"), interface("192.168.1.20")}, 252},
        {"two networks", {interface("192.168.1.10"), interface("10.0.0.5")}, 506},
        {"same address twice", {interface("192.168.1.10"), interface("192.168.1.10")}, 253},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto candidates = candidate_hosts(c.interfaces);
        EXPECT_EQ(candidates.size(), c.count);
        const std::set<Ipv4Address> unique(candidates.begin(), candidates.end());
        EXPECT_EQ(unique.size(), candidates.size());
        for (const auto& own : c.interfaces) EXPECT_EQ(unique.count(own.address), 0u);
    }
    // The 10.0.0.x block contributes 253 hosts at indices 0 to 252, so the 192.168.1.x block
    // begins at index 253.
    const auto mixed = candidate_hosts({interface("10.0.0.5"), interface("192.168.1.10")});
    EXPECT_EQ(mixed.front(), ip("10.0.0.1"));
    EXPECT_EQ(mixed[253], ip("192.168.1.1"));
}

TEST(LanScanInterfaces, LoopbackUnspecifiedAndLinkLocalAreIgnored) {
    struct Case {
        const char* address;
        bool usable;
    };
    for (const Case c :
         {Case{"127.0.0.1", false}, Case{"127.5.5.5", false}, Case{"0.0.0.0", false}, Case{"169.254.3.4", false},
          Case{"0.1.2.3", true}, Case{"169.253.1.1", true}, Case{"192.168.1.10", true}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(is_usable_interface_address(ip(c.address)), c.usable);
    }
}

// Reads the host's real interfaces, so this passes trivially on a machine with no usable IPv4
// address.
TEST(LanScanInterfaces, SystemListHoldsOnlyUsableAddresses) {
    for (const auto& entry : local_ipv4_interfaces()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(is_usable_interface_address(entry.address)) << entry.address.text();
        EXPECT_LE(entry.prefix_len, 32);
    }
}

// Listens on addr:port (port 0 picks one) until destroyed.
class Listener {
public:
    // Binding to port 0 lets the kernel choose a port, and getsockname reads that choice back into
    // port_.
    Listener(const char* address, uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        inet_pton(AF_INET, address, &bound.sin_addr);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
        EXPECT_EQ(listen(fd_, 8), 0);
        socklen_t length = sizeof bound;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.sin_port);
    }
    ~Listener() { close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

TEST(LanScan, FindsLoopbackListenersSortedWithFullCounters) {
    Listener high("127.0.0.33", 0);
    // Reuses the first listener's port on a different loopback address; binding is per address, so
    // both listeners can hold it.
    Listener low("127.0.0.7", high.port());
    ScanPlan plan;
    for (uint32_t host = 40; host >= 1; --host) plan.candidates.push_back({(127u << 24) | host});
    plan.port = high.port();
    std::atomic<size_t> done{0}, total{0};
    const auto hits = scan_plan(plan, 200ms, done, total);
    EXPECT_EQ(hits, (std::vector<Ipv4Address>{ip("127.0.0.7"), ip("127.0.0.33")}));
    EXPECT_EQ(done.load(), 40u);
    EXPECT_EQ(total.load(), 40u);
}

TEST(LanScan, ProbeClosedPortIsUnreachable) {
    uint16_t port;
    {
        // The listener is destroyed at the end of this block, leaving a port that was just free
        // and now has nothing listening.
        Listener gone("127.0.0.1", 0);
        port = gone.port();
    }
    EXPECT_FALSE(probe(ip("127.0.0.1"), port, 200ms));
}

TEST(LanScan, NoCandidatesStartsNothingAndLeavesCountersAlone) {
    ScanPlan plan;
    std::atomic<int> calls{0};
    plan.probe = [&](Ipv4Address, uint16_t, std::chrono::milliseconds) {
        ++calls;
        return true;
    };
    // The counters start at nonzero values to show that an empty plan neither resets nor adds to
    // them.
    std::atomic<size_t> done{99}, total{77};
    EXPECT_TRUE(scan_plan(plan, 200ms, done, total).empty());
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(done.load(), 99u);
    EXPECT_EQ(total.load(), 77u);
}

// A probe that holds every call until `target` calls run at once (or a
// deadline passes), so the peak shows how many workers the scan started.
class ConcurrencyProbe {
public:
    explicit ConcurrencyProbe(size_t target) : target_(target) {}

    // Each call records its address, raises in_flight_ and peak_, then blocks until peak_ reaches
    // target_ or 5 seconds pass. If the scan runs fewer workers at once than target_, every call
    // waits out the full timeout and peak_ stays below target_. The result is a hit for addresses
    // divisible by 7.
    bool operator()(Ipv4Address address) {
        std::unique_lock lock(mutex_);
        ++calls_[address.value];
        ++in_flight_;
        peak_ = std::max(peak_, in_flight_);
        changed_.notify_all();
        changed_.wait_for(lock, 5s, [&] { return peak_ >= target_; });
        --in_flight_;
        return address.value % 7 == 0;
    }
    size_t peak() const { return peak_; }
    const std::map<uint32_t, int>& calls() const { return calls_; }

private:
    size_t target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t in_flight_ = 0;
    size_t peak_ = 0;
    std::map<uint32_t, int> calls_;
};

TEST(LanScan, StartsAtMostOneWorkerPerCandidateAndAtMost128) {
    // The counts cover one, a few, exactly the 128 cap, and more than the cap. The expected peak
    // is min(count, 128); for 300 that is 128.
    for (const size_t count : {size_t{1}, size_t{3}, size_t{128}, size_t{300}}) {
        SCOPED_TRACE(count);
        ConcurrencyProbe counter(worker_count(count));
        ScanPlan plan;
        // Addresses 1000 + count - i are distinct and descending. This lets calls() detect repeats
        // and makes the sortedness check meaningful.
        for (size_t i = 0; i < count; ++i) plan.candidates.push_back({static_cast<uint32_t>(1000 + count - i)});
        plan.probe = [&](Ipv4Address address, uint16_t, std::chrono::milliseconds) { return counter(address); };
        std::atomic<size_t> done{0}, total{0};
        const auto hits = scan_plan(plan, 1ms, done, total);
        EXPECT_EQ(counter.peak(), std::min(count, size_t{128}));
        ASSERT_EQ(counter.calls().size(), count);
        for (const auto& [address, calls] : counter.calls()) EXPECT_EQ(calls, 1) << address;
        EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));
        for (const auto hit : hits) EXPECT_EQ(hit.value % 7, 0u);
        EXPECT_EQ(done.load(), count);
        EXPECT_EQ(total.load(), count);
    }
}

TEST(LanScan, HitsComeBackInNumericOrder) {
    ScanPlan plan;
    plan.candidates = {ip("192.168.1.40"), ip("192.168.1.5"), ip("10.0.0.9"), ip("192.168.1.100")};
    plan.probe = [](Ipv4Address, uint16_t, std::chrono::milliseconds) { return true; };
    std::atomic<size_t> done{0}, total{0};
    EXPECT_EQ(scan_plan(plan, 1ms, done, total),
              (std::vector<Ipv4Address>{ip("10.0.0.9"), ip("192.168.1.5"), ip("192.168.1.40"), ip("192.168.1.100")}));
}

// A three-part dotted address and an IPv6 address are both rejected by parse.
TEST(LanScan, AddressText) {
    EXPECT_EQ(ip("192.168.1.5").text(), "192.168.1.5");
    EXPECT_FALSE(Ipv4Address::parse("192.168.1").has_value());
    EXPECT_FALSE(Ipv4Address::parse("fe80::1").has_value());
}

}  // namespace
