// Runs the real subnet scan or the mDNS browser inside a network namespace
// for the integration tests, printing what it finds one per line.
//   netns_tool scan TIMEOUT_MS
//   netns_tool browse SECONDS INTERFACE

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "net/discovery.h"
#include "net/lan_scan.h"
#include "net/mdns_browser.h"

namespace {

using namespace tarvintel_core;

int scan(int timeout_ms) {
    std::atomic<size_t> done{0}, total{0};
    const auto hits = lan_scan::scan(std::chrono::milliseconds(timeout_ms), done, total);
    std::printf("progress %zu/%zu\n", done.load(), total.load());
    for (const auto& hit : hits) std::printf("hit %s\n", hit.text().c_str());
    return 0;
}

const char* kind_word(ServiceKind kind) {
    switch (kind) {
    case ServiceKind::Connect: return "connect";
    case ServiceKind::Pairing: return "pairing";
    case ServiceKind::Other: return "other";
    }
    return "other";
}

int browse(int seconds, const std::string& interface_name) {
    auto daemon = mdns::ServiceDaemon::create({interface_name});
    if (!daemon) {
        std::printf("error %s\n", daemon.error().fmt().c_str());
        return 1;
    }
    auto connect = (*daemon)->browse(mdns::kConnectServiceType);
    auto pairing = (*daemon)->browse(mdns::kPairingServiceType);
    if (!connect || !pairing) return 1;
    std::set<ServiceKind> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        for (auto* stream : {&*connect, &*pairing}) {
            auto event = (*stream)->next_for(std::chrono::milliseconds(50));
            if (!event) continue;
            auto converted = DiscoveryEvent::from_service_event(std::move(*event));
            if (!converted) continue;
            if (const auto* resolved = std::get_if<DiscoveryEvent::Resolved>(&converted->value)) {
                const auto& service = resolved->service;
                std::printf("resolved %s %s %s %u\n", kind_word(service.kind), service.name.c_str(),
                            service.address.value_or("-").c_str(), service.port);
                std::fflush(stdout);
                seen.insert(service.kind);
            }
        }
    }
    shutdown_mdns(**daemon);
    // Both streams end once the daemon has stopped.
    for (auto* stream : {&*connect, &*pairing}) {
        while ((*stream)->next_for(std::chrono::seconds(3))) {
        }
        if (!(*stream)->closed()) {
            std::printf("error stream still open\n");
            return 1;
        }
    }
    std::printf("stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "scan" && argc == 3) return scan(std::atoi(argv[2]));
    if (command == "browse" && argc == 4) return browse(std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: netns_tool scan TIMEOUT_MS | browse SECONDS INTERFACE\n");
    return 2;
}
