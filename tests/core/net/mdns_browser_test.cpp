/*
 * Tests the mDNS browsing engine without any network traffic. Response packets are built with the
 * shim's packet writer and passed to BrowserEngine::handle_packet. The resulting ServiceEvents are
 * then drained from a stream that browse registered in SetUp. The cases cover the first outgoing
 * query, one-time resolution from PTR, SRV, TXT and A records, re-resolution on an address change,
 * goodbye and TTL expiry, ignored input and stream closing. A final test checks that ServiceDaemon
 * refuses to start on an interface that does not exist.
 */
#include "net/mdns_browser.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "net/mdns_shim.h"

namespace {

using namespace tarvintel_core;
using namespace tarvintel_core::mdns;

constexpr const char* kType = "_adb-tls-connect._tcp.local.";
constexpr const char* kInstance = "TV._adb-tls-connect._tcp.local.";
constexpr const char* kHost = "android-1.local.";

// Returns the address in network byte order, the form both the packet writer and handle_packet
// take.
uint32_t be(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

// A response packet built with libmdnsd's own writer.
class Packet {
public:
    Packet() : packet_(tv_mdns_packet_new()) {}
    ~Packet() { tv_mdns_packet_free(packet_); }
    Packet& ptr(const char* name, unsigned long ttl, const char* target) {
        tv_mdns_packet_ptr(packet_, name, ttl, target);
        return *this;
    }
    Packet& srv(const char* name, unsigned long ttl, uint16_t port, const char* target) {
        tv_mdns_packet_srv(packet_, name, ttl, port, target);
        return *this;
    }
    Packet& txt(const char* name, unsigned long ttl, const std::string& rdata) {
        tv_mdns_packet_txt(packet_, name, ttl, reinterpret_cast<const unsigned char*>(rdata.data()),
                           static_cast<uint16_t>(rdata.size()));
        return *this;
    }
    Packet& a(const char* name, unsigned long ttl, const char* address) {
        tv_mdns_packet_a(packet_, name, ttl, be(address));
        return *this;
    }
    void feed(BrowserEngine& engine) {
        size_t length = 0;
        const unsigned char* bytes = tv_mdns_packet_bytes(packet_, &length);
        std::vector<unsigned char> copy(bytes, bytes + length);
        engine.handle_packet(copy.data(), copy.size(), be("169.254.7.2"), htons(5353));
    }

private:
    tv_mdns_packet* packet_;
};

class BrowserEngineTest : public ::testing::Test {
protected:
    // browse emits SearchStarted at once. Tests that don't check it call drain() first to discard
    // it.
    void SetUp() override {
        ASSERT_TRUE(engine_.valid());
        engine_.browse(kType, stream_);
    }
    // A zero timeout returns only events already queued and never blocks.
    std::vector<ServiceEvent> drain() {
        std::vector<ServiceEvent> events;
        while (auto event = stream_->next_for(std::chrono::milliseconds(0))) events.push_back(std::move(*event));
        return events;
    }
    std::vector<ServiceEvent::Kind> kinds() {
        std::vector<ServiceEvent::Kind> out;
        for (const auto& event : drain()) out.push_back(event.kind);
        return out;
    }
    // Sends the records in three packets: PTR, then SRV with TXT, then A. Resolution therefore
    // completes only on the last one. The TXT rdata is 6 bytes: one length byte of 5 followed by a
    // 5-character string.
    void announce(unsigned long ttl = 120) {
        Packet().ptr(kType, ttl, kInstance).feed(engine_);
        Packet().srv(kInstance, ttl, 41235, kHost).txt(kInstance, ttl, std::string("\x05v=1.0", 6)).feed(engine_);
        Packet().a(kHost, ttl, "169.254.7.2").feed(engine_);
    }

    BrowserEngine engine_;
    std::shared_ptr<ServiceEventStream> stream_ = std::make_shared<ServiceEventStream>();
};

TEST_F(BrowserEngineTest, FirstQueryAsksForThePointerRecords) {
    EXPECT_EQ(kinds(), (std::vector{ServiceEvent::Kind::SearchStarted}));
    const auto packet = engine_.next_outgoing();
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(ntohl(packet->ip_be), (224u << 24) | 251u);
    EXPECT_EQ(ntohs(packet->port_be), 5353);
    const std::string bytes(packet->bytes.begin(), packet->bytes.end());
    EXPECT_NE(bytes.find("_adb-tls-connect"), std::string::npos);
}

// The PTR record alone yields ServiceFound. ServiceResolved appears only once the SRV target's A
// record is known, and it carries host, port and that single address.
TEST_F(BrowserEngineTest, ResolvesPointerServiceTextAndAddressOnce) {
    drain();
    announce();
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ServiceEvent::Kind::ServiceFound);
    EXPECT_EQ(events[0].fullname, kInstance);
    const ServiceEvent& resolved = events[1];
    EXPECT_EQ(resolved.kind, ServiceEvent::Kind::ServiceResolved);
    EXPECT_EQ(resolved.service_type, kType);
    EXPECT_EQ(resolved.fullname, kInstance);
    EXPECT_EQ(resolved.host, kHost);
    EXPECT_EQ(resolved.port, 41235);
    ASSERT_EQ(resolved.addresses.size(), 1u);
    EXPECT_EQ(resolved.addresses[0].text(), "169.254.7.2");

    announce();  // a retransmit changes nothing
    EXPECT_TRUE(drain().empty());
}

// The TTL-0 A record withdraws the old address and the TTL-120 one adds the new address. Together
// they yield one fresh ServiceResolved rather than a removal.
TEST_F(BrowserEngineTest, AnAddressChangeResolvesAgain) {
    announce();
    drain();
    Packet().a(kHost, 0, "169.254.7.2").feed(engine_);
    Packet().a(kHost, 120, "169.254.7.9").feed(engine_);
    const auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].addresses.size(), 1u);
    EXPECT_EQ(events[0].addresses[0].text(), "169.254.7.9");
}

TEST_F(BrowserEngineTest, GoodbyeRemovesTheService) {
    announce();
    drain();
    // A PTR record with TTL 0 is a goodbye and removes the instance.
    Packet().ptr(kType, 0, kInstance).feed(engine_);
    const auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ServiceEvent::Kind::ServiceRemoved);
    EXPECT_EQ(events[0].fullname, kInstance);
}

TEST_F(BrowserEngineTest, SilentResponderExpires) {
    announce(120);
    drain();
    // At 60 seconds out the 120-second TTL still holds, so nothing happens. At 200 seconds it has
    // lapsed and the service is removed.
    engine_.expire(std::time(nullptr) + 60);
    EXPECT_TRUE(drain().empty());
    engine_.expire(std::time(nullptr) + 200);
    EXPECT_EQ(kinds(), (std::vector{ServiceEvent::Kind::ServiceRemoved}));
}

TEST_F(BrowserEngineTest, OtherTypesAndGarbageAreIgnored) {
    drain();
    // A PTR record of another service type, an SRV record for an instance never announced by PTR,
    // and a 3-byte packet that cannot parse all produce no event.
    Packet().ptr("_http._tcp.local.", 120, "W._http._tcp.local.").feed(engine_);
    Packet().srv("Unknown._adb-tls-connect._tcp.local.", 120, 1, kHost).feed(engine_);
    const unsigned char garbage[] = {1, 2, 3};
    engine_.handle_packet(garbage, sizeof garbage, be("169.254.7.2"), htons(5353));
    EXPECT_TRUE(drain().empty());
}

TEST_F(BrowserEngineTest, ClosingEndsTheStreamWithSearchStopped) {
    drain();
    engine_.close_streams();
    EXPECT_EQ(kinds(), (std::vector{ServiceEvent::Kind::SearchStopped}));
    // After close_streams, next() returns no value, so the stream is ended and not merely empty.
    EXPECT_FALSE(stream_->next().has_value());
}

TEST(ServiceDaemon, UnknownInterfaceFailsToStart) {
    auto daemon = ServiceDaemon::create({"no-such-interface0"});
    ASSERT_FALSE(daemon.ok());
    EXPECT_NE(daemon.error().fmt().find("no-such-interface0"), std::string::npos);
}

}  // namespace
