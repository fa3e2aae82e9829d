#include "free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace tarvintel_test {
namespace {

constexpr uint16_t kLowestChosen = 20000;

// The first port the kernel hands to outgoing connections.
uint16_t first_ephemeral_port() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned low = 0;
    if (!(range >> low) || low > 65535) return 0;
    return static_cast<uint16_t>(low);
}

// Binds 127.0.0.1:`port` (0: any) and releases it; the port bound, or 0.
uint16_t try_port(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);
    return bound ? ntohs(addr.sin_port) : 0;
}

}  // namespace

// Chosen below the kernel's range for outgoing connections: a port from that
// range can be taken by any loopback client between this call and the
// server's bind, which the many adb clients of a parallel run do.
uint16_t free_loopback_port() {
    const uint16_t ephemeral = first_ephemeral_port();
    if (ephemeral > kLowestChosen + 1000) {
        std::random_device seed;
        std::uniform_int_distribution<int> pick(kLowestChosen, ephemeral - 1);
        for (int attempt = 0; attempt < 64; ++attempt) {
            if (const uint16_t port = try_port(static_cast<uint16_t>(pick(seed)))) return port;
        }
    }
    if (const uint16_t port = try_port(0)) return port;
    throw std::runtime_error("bind failed");
}

}  // namespace tarvintel_test
