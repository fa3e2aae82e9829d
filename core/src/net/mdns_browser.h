#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "net/discovery.h"

struct tv_mdns;
struct tv_mdns_answer;

// A multicast DNS service browser over libmdnsd.
namespace tarvintel_core::mdns {

inline constexpr const char* kConnectServiceType = "_adb-tls-connect._tcp.local.";
inline constexpr const char* kPairingServiceType = "_adb-tls-pairing._tcp.local.";

// The events of one browsed service type; a multi-producer channel.
class ServiceEventStream {
public:
    void push(ServiceEvent event);
    void close();
    // Blocks for the next event; nullopt once the stream is closed and empty.
    std::optional<ServiceEvent> next();
    // Like next(), giving up after `wait` (nullopt then too).
    std::optional<ServiceEvent> next_for(std::chrono::milliseconds wait);
    bool closed() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ServiceEvent> events_;
    bool closed_ = false;
};

// One datagram for the network.
struct OutgoingPacket {
    std::vector<unsigned char> bytes;
    uint32_t ip_be = 0;
    uint16_t port_be = 0;
};

// The record keeping of a browse, driven from one thread: it queries PTR
// for each type, SRV and TXT for each instance and A for each target, and
// turns the answers into events (found, resolved once per change, removed
// on a goodbye or when the records expire).
class BrowserEngine {
public:
    BrowserEngine();
    ~BrowserEngine();
    BrowserEngine(const BrowserEngine&) = delete;
    BrowserEngine& operator=(const BrowserEngine&) = delete;

    bool valid() const { return daemon_ != nullptr; }
    void browse(const std::string& service_type, std::shared_ptr<ServiceEventStream> stream);
    // Feeds one received datagram; false when it is not a DNS message.
    bool handle_packet(const unsigned char* bytes, size_t length, uint32_t from_ip_be, uint16_t from_port_be);
    std::optional<OutgoingPacket> next_outgoing();
    std::chrono::milliseconds sleep_time();
    // Forgets records whose expiry (seconds since the epoch) lies before now.
    void expire(std::time_t now);
    // Ends every stream with SearchStopped.
    void close_streams();

private:
    struct Answer {
        std::string name;
        int type = 0;
        unsigned long ttl = 0;
        std::string rdname;
        uint16_t port = 0;
        uint32_t ipv4_be = 0;
        std::vector<unsigned char> rdata;
    };
    struct Resolution {
        std::string host;
        uint16_t port = 0;
        std::vector<IpAddress> addresses;
        std::vector<std::string> txt;
        bool operator==(const Resolution&) const = default;
    };
    struct Instance {
        std::string service_type;
        std::time_t ptr_expiry = 0;
        std::optional<std::string> target;
        uint16_t port = 0;
        std::time_t srv_expiry = 0;
        std::vector<std::string> txt;
        std::optional<Resolution> last_resolved;
    };

    static void on_answer(const tv_mdns_answer* answer, void* context);
    void process_pending();
    void apply(const Answer& answer);
    void apply_ptr(const Answer& answer);
    void apply_srv(Instance& instance, const Answer& answer);
    void apply_a(const Answer& answer);
    void try_resolve(const std::string& fullname, Instance& instance);
    void remove_instance(const std::string& fullname);
    void query(const std::string& name, int type);
    // Not "emit": Qt code includes this header, and Qt defines that as a macro.
    void emit_event(const std::string& service_type, ServiceEvent event);

    tv_mdns* daemon_ = nullptr;
    std::vector<Answer> pending_;
    std::map<std::string, std::shared_ptr<ServiceEventStream>> streams_;
    std::map<std::string, Instance> instances_;                      // by full name
    std::map<std::string, std::map<IpAddress, std::time_t>> hosts_;  // target -> address -> expiry
    std::set<std::pair<std::string, int>> queries_;
};

struct BrowserOptions {
    // Join the group only on this interface; empty: on every IPv4 one.
    std::string interface_name;
};

// The browser: a UDP socket (bound to an ephemeral port, so responders
// answer by unicast) that has joined 224.0.0.251, and one thread running
// the query loop.
class ServiceDaemon {
public:
    static Result<std::unique_ptr<ServiceDaemon>> create(const BrowserOptions& options = {});
    ~ServiceDaemon();  // stops the loop and waits for it
    ServiceDaemon(const ServiceDaemon&) = delete;
    ServiceDaemon& operator=(const ServiceDaemon&) = delete;

    // Starts browsing one service type; its events arrive on the stream.
    Result<std::shared_ptr<ServiceEventStream>> browse(const std::string& service_type);
    // Asks the loop to stop; returns at once. The streams close when it has.
    void shutdown();

private:
    ServiceDaemon(int socket_fd, std::vector<uint32_t> interfaces);
    void run();
    void wake();
    void send_all();
    void receive_all();

    int socket_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::vector<uint32_t> interfaces_be_;
    BrowserEngine engine_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<ServiceEventStream>>> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarvintel_core::mdns
