/*
 * Checks how mDNS events for adb's TLS connect and pairing services become DiscoveryEvent records.
 * For a resolved service, the instance name is cut from the full name, the host loses its trailing
 * dots and a single address is picked. A removed service yields only its name, and other event
 * kinds yield nothing. service_kind and the IpAddress ordering that drives the address pick are
 * checked separately.
 */
#include "net/discovery.h"

#include <gtest/gtest.h>

namespace {

using namespace tarvintel_core;

constexpr const char* kConnect = "_adb-tls-connect._tcp.local.";
constexpr const char* kPairing = "_adb-tls-pairing._tcp.local.";

std::vector<IpAddress> addresses(std::initializer_list<const char*> texts) {
    std::vector<IpAddress> out;
    // The parse result is dereferenced unchecked, so every text passed in must be a valid address.
    for (const char* text : texts) out.push_back(*IpAddress::parse(text));
    return out;
}

ServiceEvent resolved(const char* type, const char* fullname, const char* host, std::vector<IpAddress> list,
                      uint16_t port) {
    // Only the fields of a resolved service are set; the rest keep their defaults.
    ServiceEvent event;
    event.kind = ServiceEvent::Kind::ServiceResolved;
    event.service_type = type;
    event.fullname = fullname;
    event.host = host;
    event.addresses = std::move(list);
    event.port = port;
    return event;
}

TEST(DiscoveryEvent, ResolvedServicesBecomeRecords) {
    struct Case {
        const char* name;
        ServiceEvent event;
        DiscoveredService expected;
    };
    const Case cases[] = {
        {"lowest IPv4 wins over IPv6",
         resolved(kConnect, "Living-TV._adb-tls-connect._tcp.local.", "Android.local.",
                  addresses({"192.168.1.30", "192.168.1.7", "fe80::1"}), 41235),
         {"Living-TV", "Android.local", "192.168.1.7", 41235, ServiceKind::Connect}},
        {"only IPv6, scope kept by the interface's name (index 1 is loopback)",
         resolved(kPairing, "Box._adb-tls-pairing._tcp.local.", "box.local", addresses({"fe80::9%1", "fe80::2%1"}),
                  37000),
         {"Box", "box.local", "fe80::2%lo", 37000, ServiceKind::Pairing}},
        {"a scope of no interface stays a number",
         resolved(kPairing, "Box._adb-tls-pairing._tcp.local.", "box.local", addresses({"fe80::2%999999"}), 37000),
         {"Box", "box.local", "fe80::2%999999", 37000, ServiceKind::Pairing}},
        {"a global IPv6 address has no scope",
         resolved(kPairing, "Box._adb-tls-pairing._tcp.local.", "box.local", addresses({"2001:db8::5"}), 37000),
         {"Box", "box.local", "2001:db8::5", 37000, ServiceKind::Pairing}},
        {"no addresses",
         resolved(kConnect, "X._adb-tls-connect._tcp.local.", "x.local.", {}, 5555),
         {"X", "x.local", std::nullopt, 5555, ServiceKind::Connect}},
        {"host of dots only",
         resolved(kConnect, "X._adb-tls-connect._tcp.local.", "...", {}, 1),
         {"X", "", std::nullopt, 1, ServiceKind::Connect}},
        {"full name not ending with the type",
         resolved(kConnect, "odd-name", "h", {}, 1),
         {"odd-name", "h", std::nullopt, 1, ServiceKind::Connect}},
        {"type without the separating dot",
         resolved(kConnect, "X_adb-tls-connect._tcp.local.", "h", {}, 1),
         {"X_adb-tls-connect._tcp.local.", "h", std::nullopt, 1, ServiceKind::Connect}},
        {"full name equal to the type",
         resolved(kConnect, kConnect, "h", {}, 1),
         {kConnect, "h", std::nullopt, 1, ServiceKind::Connect}},
        {"other type",
         resolved("_http._tcp.local.", "W._http._tcp.local.", "h", {}, 80),
         {"W", "h", std::nullopt, 80, ServiceKind::Other}},
        {"type without domain is still long enough",
         resolved("_adb-tls-pairing._tcp", "P._adb-tls-pairing._tcp", "h", {}, 2),
         {"P", "h", std::nullopt, 2, ServiceKind::Pairing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto event = DiscoveryEvent::from_service_event(c.event);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(*event, (DiscoveryEvent{DiscoveryEvent::Resolved{c.expected}}));
    }
}

TEST(DiscoveryEvent, KindNeedsTheWholePrefix) {
    struct Case {
        const char* type;
        ServiceKind kind;
    };
    // Only the leading "_adb-tls-connect._tcp" or "_adb-tls-pairing._tcp" is compared. Text after
    // it is not checked, so "_tcpx" counts, while a cut-short "_tc" or "_udp" does not.
    for (const Case c :
         {Case{"_adb-tls-connect._tcp.local.", ServiceKind::Connect}, Case{"_adb-tls-connect._tc", ServiceKind::Other},
          Case{"_adb-tls-connect._udp.local.", ServiceKind::Other},
          Case{"_adb-tls-pairing._tcpx", ServiceKind::Pairing}, Case{"", ServiceKind::Other}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(service_kind(c.type), c.kind);
    }
}

TEST(DiscoveryEvent, RemovedAndOtherEvents) {
    ServiceEvent removed;
    removed.kind = ServiceEvent::Kind::ServiceRemoved;
    removed.service_type = kPairing;
    removed.fullname = "Living-TV._adb-tls-pairing._tcp.local.";
    // A removed service carries only its instance name, cut from the full name the same way.
    EXPECT_EQ(DiscoveryEvent::from_service_event(removed), (DiscoveryEvent{DiscoveryEvent::Removed{"Living-TV"}}));

    for (const auto kind :
         {ServiceEvent::Kind::ServiceFound, ServiceEvent::Kind::SearchStarted, ServiceEvent::Kind::SearchStopped}) {
        ServiceEvent other = removed;
        other.kind = kind;
        // Found, SearchStarted and SearchStopped events all give nullopt.
        EXPECT_FALSE(DiscoveryEvent::from_service_event(other).has_value());
    }
}

TEST(IpAddressOrder, Ipv4BeforeIpv6NumericWithinEach) {
    auto list = addresses({"fe80::1", "10.0.0.10", "::2", "10.0.0.9", "9.255.255.255"});
    std::sort(list.begin(), list.end());
    std::vector<std::string> texts;
    for (const auto& a : list) texts.push_back(a.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"9.255.255.255", "10.0.0.9", "10.0.0.10", "::2", "fe80::1"}));
}

}  // namespace
