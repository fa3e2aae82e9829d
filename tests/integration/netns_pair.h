#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarvintel_test {

// Why network-namespace tests cannot run here, or empty when they can
// (they need root, the `ip` tool and a system that lets them make and enter
// a namespace).
std::string netns_unavailable_reason();

// Two network namespaces joined by a veth pair, one address on each end.
// Everything is removed again on destruction.
class NetnsPair {
public:
    // Addresses with prefix, e.g. "198.51.100.1/24".
    NetnsPair(const std::string& address_a, const std::string& address_b);
    ~NetnsPair();
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    const std::string& ns_a() const { return ns_a_; }
    const std::string& ns_b() const { return ns_b_; }
    const std::string& link_a() const { return link_a_; }
    const std::string& link_b() const { return link_b_; }

    // Adds one more address on side B's link.
    bool add_address_b(const std::string& address);
    // argv run inside a namespace: "ip netns exec NS argv...".
    static std::vector<std::string> in_ns(const std::string& ns, std::vector<std::string> argv);

private:
    bool ip(const std::vector<std::string>& args);

    std::string ns_a_, ns_b_, link_a_, link_b_;
    bool ready_ = false;
    std::string error_;
};

// A child process started from an argument vector and killed on destruction.
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::vector<std::string>& argv);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Listens on address:port inside a namespace until destroyed.
class NetnsListener {
public:
    NetnsListener(const std::string& ns, const std::string& address, unsigned short port);
    ~NetnsListener();
    bool listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace tarvintel_test
