#include "net/mdns_browser.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/mdns_shim.h"

namespace tarvintel_core::mdns {
namespace {

// kGroup is in host order; comparisons apply ntohl and socket fields apply htonl.
constexpr uint32_t kGroup = (224u << 24) | 251u;  // 224.0.0.251
// Caps each poll, so expiry and new browse requests are handled at least twice a second even when
// the daemon would sleep longer.
constexpr std::chrono::milliseconds kMaxIdle{500};

// TXT data is a run of length-prefixed strings: the bytes 3, 'a', '=', '1', 0 give {"a=1"}. Empty
// strings are dropped, and a length running past the end stops parsing while keeping what came
// before.
std::vector<std::string> txt_strings(const std::vector<unsigned char>& rdata) {
    std::vector<std::string> strings;
    size_t at = 0;
    while (at < rdata.size()) {
        const size_t length = rdata[at++];
        if (at + length > rdata.size()) break;
        if (length > 0) strings.emplace_back(reinterpret_cast<const char*>(rdata.data() + at), length);
        at += length;
    }
    return strings;
}

// IPv4 addresses (network order) of the multicast-capable interfaces.
Result<std::vector<uint32_t>> multicast_interfaces(const std::string& only_name) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return CoreError::io_errno(errno);
    std::vector<uint32_t> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        // An empty only_name accepts every interface. A name that matches nothing usable is an
        // error below, while an empty name with no usable interfaces yields an empty list.
        if (!only_name.empty() && only_name != entry->ifa_name) continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_LOOPBACK) != 0 || (flags & IFF_MULTICAST) == 0) continue;
        // Addresses stay in network order, ready for ip_mreq and IP_MULTICAST_IF.
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    if (!only_name.empty() && addresses.empty()) {
        return CoreError::io("no multicast IPv4 interface named " + only_name);
    }
    return addresses;
}

Result<int> open_socket(const std::vector<uint32_t>& interfaces) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return CoreError::io_errno(errno);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // INADDR_ANY with port 0 lets the system pick the local port.
    local.sin_port = 0;
    const int ttl = 255;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
        const int error = errno;
        // errno is saved before close, which may overwrite it.
        close(fd);
        return CoreError::io_errno(error);
    }
    for (const uint32_t address : interfaces) {
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(kGroup);
        membership.imr_interface.s_addr = address;
        // A failed join on one interface does not stop the joins on the others.
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);  // best effort
    }
    return fd;
}

}  // namespace

// ---- ServiceEventStream ----

void ServiceEventStream::push(ServiceEvent event) {
    {
        std::lock_guard lock(mutex_);
        // Events pushed after close are dropped, so SearchStopped stays the last event a stream
        // delivers.
        if (closed_) return;
        events_.push_back(std::move(event));
    }
    // The notify comes after the lock is released, so a woken reader can take the lock at once.
    changed_.notify_all();
}

void ServiceEventStream::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::optional<ServiceEvent> ServiceEventStream::next() {
    std::unique_lock lock(mutex_);
    // Waits for an event or for close; after close, queued events are still handed out, and
    // nullopt comes only once the queue is empty.
    changed_.wait(lock, [&] { return closed_ || !events_.empty(); });
    if (events_.empty()) return std::nullopt;
    ServiceEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

std::optional<ServiceEvent> ServiceEventStream::next_for(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Gives nullopt both on time-out and on a closed, empty stream; closed() tells the two apart.
    changed_.wait_for(lock, wait, [&] { return closed_ || !events_.empty(); });
    if (events_.empty()) return std::nullopt;
    ServiceEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

bool ServiceEventStream::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

// ---- BrowserEngine ----

BrowserEngine::BrowserEngine() : daemon_(tv_mdns_new()) {}

BrowserEngine::~BrowserEngine() { tv_mdns_free(daemon_); }

void BrowserEngine::on_answer(const tv_mdns_answer* answer, void* context) {
    // Only copied here: changing queries inside libmdnsd's callback is unsafe.
    auto* engine = static_cast<BrowserEngine*>(context);
    // Strings and rdata are copied into owned storage, and a null name becomes an empty string.
    Answer copy;
    copy.name = answer->name != nullptr ? answer->name : "";
    copy.type = answer->type;
    copy.ttl = answer->ttl;
    copy.rdname = answer->rdname != nullptr ? answer->rdname : "";
    copy.port = answer->port;
    copy.ipv4_be = answer->ipv4;
    if (answer->rdata != nullptr) copy.rdata.assign(answer->rdata, answer->rdata + answer->rdlen);
    engine->pending_.push_back(std::move(copy));
}

void BrowserEngine::query(const std::string& name, int type) {
    // queries_ remembers every (name, type) ever asked, so asking again registers no second
    // callback.
    if (queries_.insert({name, type}).second)
        tv_mdns_query(daemon_, name.c_str(), type, &BrowserEngine::on_answer, this);
}

void BrowserEngine::emit_event(const std::string& service_type, ServiceEvent event) {
    const auto stream = streams_.find(service_type);
    // Events for a type that was never browsed are dropped.
    if (stream != streams_.end()) stream->second->push(std::move(event));
}

void BrowserEngine::browse(const std::string& service_type, std::shared_ptr<ServiceEventStream> stream) {
    // Browsing the same type again replaces its stream in streams_.
    streams_[service_type] = std::move(stream);
    ServiceEvent started;
    started.kind = ServiceEvent::Kind::SearchStarted;
    started.service_type = service_type;
    emit_event(service_type, started);
    query(service_type, TV_MDNS_PTR);
    // Any answers queued during the query call are applied before returning.
    process_pending();
}

bool BrowserEngine::handle_packet(const unsigned char* bytes, size_t length, uint32_t from_ip_be,
                                  uint16_t from_port_be) {
    const bool parsed = tv_mdns_in(daemon_, bytes, length, from_ip_be, from_port_be) == 0;
    process_pending();
    return parsed;
}

std::optional<OutgoingPacket> BrowserEngine::next_outgoing() {
    OutgoingPacket packet;
    packet.bytes.resize(TV_MDNS_MAX_PACKET);
    // As after every daemon call, pending_ is drained before the packet is handed back.
    const size_t length = tv_mdns_out(daemon_, packet.bytes.data(), &packet.ip_be, &packet.port_be);
    process_pending();
    if (length == 0) return std::nullopt;
    packet.bytes.resize(length);
    return packet;
}

std::chrono::milliseconds BrowserEngine::sleep_time() {
    const long wait = tv_mdns_sleep_ms(daemon_);
    process_pending();
    // Negative waits are clamped to zero, because a negative poll time-out would block without
    // limit.
    return std::chrono::milliseconds(std::max(0L, wait));
}

void BrowserEngine::process_pending() {
    // Each batch is swapped out before it is applied, so answers added meanwhile land in a fresh
    // pending_ and are handled in the next pass.
    while (!pending_.empty()) {
        std::vector<Answer> batch;
        batch.swap(pending_);
        for (const Answer& answer : batch) apply(answer);
    }
}

void BrowserEngine::apply(const Answer& answer) {
    switch (answer.type) {
    case TV_MDNS_PTR:
        // PTR answers count only for a browsed type; others are ignored.
        if (streams_.count(answer.name) > 0) apply_ptr(answer);
        return;
    case TV_MDNS_SRV:
    case TV_MDNS_TXT: {
        const auto found = instances_.find(answer.name);
        if (found == instances_.end()) return;
        if (answer.type == TV_MDNS_SRV) {
            apply_srv(found->second, answer);
        } else if (answer.ttl != 0) {
            found->second.txt = txt_strings(answer.rdata);
        }
        // found->first is the map's key, and try_resolve erases nothing, so the reference stays
        // valid.
        try_resolve(found->first, found->second);
        return;
    }
    case TV_MDNS_A: apply_a(answer); return;
    default: return;
    }
}

void BrowserEngine::apply_ptr(const Answer& answer) {
    const std::string& fullname = answer.rdname;
    if (fullname.empty()) return;
    // A PTR with ttl 0 removes the instance.
    if (answer.ttl == 0) {
        remove_instance(fullname);
        return;
    }
    auto [entry, inserted] = instances_.try_emplace(fullname);
    // A refresh of a known instance updates its type and expiry but emits nothing and starts no
    // queries.
    entry->second.service_type = answer.name;
    entry->second.ptr_expiry = static_cast<std::time_t>(answer.ttl);
    if (!inserted) return;
    ServiceEvent found;
    found.kind = ServiceEvent::Kind::ServiceFound;
    found.service_type = answer.name;
    found.fullname = fullname;
    emit_event(answer.name, found);
    // SRV and TXT lookups start once per new instance; resolution then waits for the SRV target's
    // A records.
    query(fullname, TV_MDNS_SRV);
    query(fullname, TV_MDNS_TXT);
}

void BrowserEngine::apply_srv(Instance& instance, const Answer& answer) {
    if (answer.ttl == 0) {
        // Clearing the target stops further resolved events for the instance until a new SRV
        // arrives.
        instance.target.reset();
        return;
    }
    instance.target = answer.rdname;
    instance.port = answer.port;
    instance.srv_expiry = static_cast<std::time_t>(answer.ttl);
    // query() skips names already asked, so instances that share a host start its A lookup only
    // once.
    query(answer.rdname, TV_MDNS_A);
}

void BrowserEngine::apply_a(const Answer& answer) {
    const IpAddress address = IpAddress::v4(ntohl(answer.ipv4_be));
    // operator[] creates an empty entry even for a ttl-0 answer about an unknown host; try_resolve
    // treats an empty entry as unresolved.
    auto& addresses = hosts_[answer.name];
    if (answer.ttl == 0) {
        addresses.erase(address);
    } else {
        addresses[address] = static_cast<std::time_t>(answer.ttl);
    }
    // Every instance whose target is this host is re-checked, so one address change can emit a
    // resolved event for each of them.
    for (auto& [fullname, instance] : instances_) {
        if (instance.target == answer.name) try_resolve(fullname, instance);
    }
}

void BrowserEngine::try_resolve(const std::string& fullname, Instance& instance) {
    if (!instance.target) return;
    const auto host = hosts_.find(*instance.target);
    if (host == hosts_.end() || host->second.empty()) return;
    Resolution resolution{*instance.target, instance.port, {}, instance.txt};
    for (const auto& [address, expiry] : host->second) resolution.addresses.push_back(address);
    // The list is rebuilt from the host's current entries each time; unchanged target, port,
    // addresses and TXT compare equal to last_resolved, and no event is emitted.
    if (instance.last_resolved == resolution) return;  // a retransmit
    instance.last_resolved = resolution;
    ServiceEvent resolved;
    resolved.kind = ServiceEvent::Kind::ServiceResolved;
    resolved.service_type = instance.service_type;
    resolved.fullname = fullname;
    resolved.host = resolution.host;
    resolved.addresses = resolution.addresses;
    resolved.port = resolution.port;
    resolved.txt = resolution.txt;
    emit_event(instance.service_type, std::move(resolved));
}

void BrowserEngine::remove_instance(const std::string& fullname) {
    const auto found = instances_.find(fullname);
    if (found == instances_.end()) return;
    ServiceEvent removed;
    removed.kind = ServiceEvent::Kind::ServiceRemoved;
    removed.service_type = found->second.service_type;
    removed.fullname = fullname;
    // service_type is copied before erase, because found->second is destroyed with the entry.
    const std::string service_type = found->second.service_type;
    instances_.erase(found);
    // The instance's SRV and TXT queries stay: ending a query that has
    // cached answers crashes libmdnsd 0.12, and a returning instance reuses them.
    emit_event(service_type, std::move(removed));
}

// libmdnsd refreshes its cache without calling back, so a record whose
// known expiry has passed is looked up there before it is dropped.
void BrowserEngine::expire(std::time_t now) {
    const auto still_cached = [&](const std::string& name, int type, const std::string& rdname, uint32_t ipv4,
                                  std::time_t& expiry) {
        // Records still inside their known expiry skip the daemon lookup.
        if (expiry >= now) return true;
        // Otherwise the stored expiry is refreshed from the daemon's cache, and the record stays
        // only if the new value has not passed.
        expiry = static_cast<std::time_t>(tv_mdns_cached_expiry(daemon_, name.c_str(), type, rdname.c_str(), ipv4));
        return expiry >= now;
    };
    for (auto& [host, addresses] : hosts_) {
        for (auto entry = addresses.begin(); entry != addresses.end();) {
            uint32_t ipv4_be = 0;
            std::memcpy(&ipv4_be, entry->first.bytes.data(), 4);
            // erase returns the following entry, so the walk goes on after dropping an expired
            // address.
            entry =
                still_cached(host, TV_MDNS_A, {}, ipv4_be, entry->second) ? std::next(entry) : addresses.erase(entry);
        }
    }
    // Names are collected first and removed after the loop, because remove_instance erases from
    // instances_, which the loop is walking.
    std::vector<std::string> gone;
    for (auto& [fullname, instance] : instances_) {
        if (!still_cached(instance.service_type, TV_MDNS_PTR, fullname, 0, instance.ptr_expiry)) {
            gone.push_back(fullname);
        } else if (instance.target && !still_cached(fullname, TV_MDNS_SRV, *instance.target, 0, instance.srv_expiry)) {
            instance.target.reset();
        }
    }
    for (const auto& fullname : gone) remove_instance(fullname);
}

void BrowserEngine::close_streams() {
    for (auto& [service_type, stream] : streams_) {
        ServiceEvent stopped;
        stopped.kind = ServiceEvent::Kind::SearchStopped;
        stopped.service_type = service_type;
        // SearchStopped is pushed before close, because push drops events on a closed stream.
        stream->push(std::move(stopped));
        stream->close();
    }
}

// ---- ServiceDaemon ----

Result<std::unique_ptr<ServiceDaemon>> ServiceDaemon::create(const BrowserOptions& options) {
    auto interfaces = multicast_interfaces(options.interface_name);
    if (!interfaces) return interfaces.error();
    auto fd = open_socket(*interfaces);
    if (!fd) return fd.error();
    std::unique_ptr<ServiceDaemon> daemon(new ServiceDaemon(*fd, std::move(*interfaces)));
    // When the engine or the pipe failed, the function returns before the thread starts, and the
    // daemon's destructor closes the socket.
    if (!daemon->engine_.valid() || daemon->wake_pipe_[0] < 0) return CoreError::io("cannot start the mDNS daemon");
    // The thread gets a raw pointer; the destructor joins the thread before any member is torn
    // down, so the pointer never outlives the object.
    daemon->thread_ = std::thread([raw = daemon.get()] { raw->run(); });
    return daemon;
}

ServiceDaemon::ServiceDaemon(int socket_fd, std::vector<uint32_t> interfaces)
    : socket_fd_(socket_fd), interfaces_be_(std::move(interfaces)) {
    // A failed pipe leaves both ends at -1, which create() reports and which wake() and the
    // destructor skip.
    if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

ServiceDaemon::~ServiceDaemon() {
    // shutdown wakes run(), which leaves its loop and closes every stream before join returns;
    // only then is the socket closed.
    shutdown();
    if (thread_.joinable()) thread_.join();
    close(socket_fd_);
    if (wake_pipe_[0] >= 0) close(wake_pipe_[0]);
    if (wake_pipe_[1] >= 0) close(wake_pipe_[1]);
}

Result<std::shared_ptr<ServiceEventStream>> ServiceDaemon::browse(const std::string& service_type) {
    auto stream = std::make_shared<ServiceEventStream>();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return CoreError::io("the mDNS daemon has shut down");
        // run() on the daemon thread picks the request up; events appear on the returned stream
        // from then on.
        requests_.emplace_back(service_type, stream);
    }
    wake();
    return stream;
}

void ServiceDaemon::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
}

void ServiceDaemon::wake() {
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe simply drops the byte; a byte already waiting wakes
    // poll anyway.
    if (wake_pipe_[1] >= 0) (void)!write(wake_pipe_[1], &byte, 1);
}

void ServiceDaemon::send_all() {
    while (auto packet = engine_.next_outgoing()) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = packet->ip_be;
        to.sin_port = packet->port_be;
        const auto send_once = [&] {
            sendto(socket_fd_, packet->bytes.data(), packet->bytes.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        };
        // Unicast packets, or any packet when no interface was found, are sent once with the
        // system's choice of interface. Multicast goes out once per interface, with
        // IP_MULTICAST_IF switched before each send.
        if (ntohl(packet->ip_be) != kGroup || interfaces_be_.empty()) {
            send_once();
            continue;
        }
        for (const uint32_t interface : interfaces_be_) {
            in_addr out{interface};
            setsockopt(socket_fd_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
            send_once();
        }
    }
}

void ServiceDaemon::receive_all() {
    std::vector<unsigned char> buffer(TV_MDNS_MAX_PACKET);
    while (true) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t received =
            recvfrom(socket_fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        // The socket is non-blocking, so an empty queue ends the loop, as does any receive error.
        if (received <= 0) return;
        engine_.handle_packet(buffer.data(), static_cast<size_t>(received), from.sin_addr.s_addr, from.sin_port);
    }
}

void ServiceDaemon::run() {
    while (true) {
        std::vector<std::pair<std::string, std::shared_ptr<ServiceEventStream>>> requests;
        {
            std::lock_guard lock(mutex_);
            // stopping_ is checked only at the top of a pass, which begins after a wake, a packet,
            // or at most kMaxIdle.
            if (stopping_) break;
            // Requests are swapped out under the lock and applied without it, so browse() never
            // waits on engine work.
            requests.swap(requests_);
        }
        for (auto& [service_type, stream] : requests) engine_.browse(service_type, std::move(stream));
        send_all();
        // Expiry runs on every pass, comparing the stored expiries with the current wall-clock
        // time.
        engine_.expire(std::time(nullptr));
        const auto wait = std::min(engine_.sleep_time(), kMaxIdle);
        pollfd watch[2] = {{socket_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        // An interrupted poll just starts another pass; any other poll error ends the loop.
        if (poll(watch, 2, static_cast<int>(wait.count())) < 0 && errno != EINTR) break;
        if (watch[1].revents != 0) {
            char drain[64];
            // The pipe is drained fully, so the next poll does not return at once for old wake
            // bytes.
            while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
            }
        }
        if (watch[0].revents != 0) receive_all();
    }
    // Both ways out of the loop reach here, so every browsed stream gets SearchStopped and is
    // closed.
    engine_.close_streams();
}

}  // namespace tarvintel_core::mdns
