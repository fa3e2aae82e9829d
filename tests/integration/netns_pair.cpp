/*
 * Sets up Linux network namespaces for the integration tests by running the ip tool through
 * run_with_timeout, and removes them again. netns_unavailable_reason probes once whether a
 * namespace can be both made and entered. NetnsPair joins two namespaces with a veth pair and
 * collects each failing ip command into its error text. Two helpers work inside a namespace:
 * BackgroundProcess runs a command in its own process group, and NetnsListener opens a socket
 * there. Names carry the process id, so test processes run side by side do not collide.
 */
#include "netns_pair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "process/runner.h"

namespace tarvintel_test {
namespace {

bool run_quietly(const std::vector<std::string>& argv, std::string* error = nullptr) {
    // argv must hold at least the program name, and each command gets 10 s. On failure the error
    // is the command's stderr if it ran and exited nonzero, or the runner's formatted error if it
    // could not run.
    auto result = tarvintel_core::run_with_timeout(argv[0], {argv.begin() + 1, argv.end()}, std::chrono::seconds(10));
    if (result.ok() && result->exit_code == 0) return true;
    if (error != nullptr) *error = result.ok() ? result->err : result.error().fmt();
    return false;
}

// Root is not always enough: in a chroot whose / is no mount point, for one,
// `ip netns add` works but every `ip netns exec` fails. So one namespace is
// made and entered for real.
std::string probe_netns() {
    if (geteuid() != 0) return "network namespace tests need root";
    if (!run_quietly({"ip", "-V"})) return "the ip tool (iproute2) is missing";
    const std::string probe = "tvnp" + std::to_string(getpid());
    std::string error;
    if (!run_quietly({"ip", "netns", "add", probe}, &error)) {
        return "network namespaces cannot be made here: ip netns add: " + error;
    }
    const bool entered = run_quietly({"ip", "netns", "exec", probe, "true"}, &error);
    run_quietly({"ip", "netns", "delete", probe});
    if (!entered) return "network namespaces cannot be entered here: ip netns exec: " + error;
    return {};
}

}  // namespace

std::string netns_unavailable_reason() {
    // The static is initialised only once, so the probe's ip commands run only on the first call.
    static const std::string reason = probe_netns();
    return reason;
}

NetnsPair::NetnsPair(const std::string& address_a, const std::string& address_b) {
    const std::string id = std::to_string(getpid());
    ns_a_ = "tvna" + id;
    ns_b_ = "tvnb" + id;
    link_a_ = "tva" + id;
    link_b_ = "tvb" + id;
    // The && chain stops at the first failing step, whose command and stderr ip() has appended to
    // error_. ready_ is true only when every step succeeded, loopback and both veth ends included.
    ready_ = ip({"netns", "add", ns_a_}) && ip({"netns", "add", ns_b_}) &&
             ip({"link", "add", link_a_, "type", "veth", "peer", "name", link_b_}) &&
             ip({"link", "set", link_a_, "netns", ns_a_}) && ip({"link", "set", link_b_, "netns", ns_b_}) &&
             ip({"-n", ns_a_, "addr", "add", address_a, "dev", link_a_}) &&
             ip({"-n", ns_b_, "addr", "add", address_b, "dev", link_b_}) &&
             ip({"-n", ns_a_, "link", "set", "lo", "up"}) && ip({"-n", ns_b_, "link", "set", "lo", "up"}) &&
             ip({"-n", ns_a_, "link", "set", link_a_, "up"}) && ip({"-n", ns_b_, "link", "set", link_b_, "up"});
}

NetnsPair::~NetnsPair() {
    // Deleting a namespace also removes the veth end inside it.
    run_quietly({"ip", "netns", "delete", ns_a_});
    run_quietly({"ip", "netns", "delete", ns_b_});
    // The veth end is also deleted from the host namespace, in case setup stopped before link_a_
    // was moved into ns_a_. Otherwise this call just fails quietly.
    run_quietly({"ip", "link", "delete", link_a_});
}

bool NetnsPair::add_address_b(const std::string& address) {
    return ip({"-n", ns_b_, "addr", "add", address, "dev", link_b_});
}

bool NetnsPair::ip(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string error;
    if (run_quietly(argv, &error)) return true;
    error_ += "ip";
    for (const auto& arg : args) error_ += " " + arg;
    error_ += ": " + error + "\n";
    return false;
}

std::vector<std::string> NetnsPair::in_ns(const std::string& ns, std::vector<std::string> argv) {
    std::vector<std::string> full{"ip", "netns", "exec", ns};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
    std::vector<char*> raw;
    for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group lets the destructor signal the child and anything it starts in one
        // call.
        setpgid(0, 0);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execvp(raw[0], raw.data());
        _exit(127);
    }
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ <= 0) return;
    // Both the group and the pid are signalled; the pid covers a child that has not yet called
    // setpgid. It then gets up to 50 × 20 ms, one second, to exit before SIGKILL.
    kill(-pid_, SIGTERM);
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

NetnsListener::NetnsListener(const std::string& ns, const std::string& address, unsigned short port) {
    // A socket belongs to the namespace of the thread that creates it, so
    // one short-lived thread enters the namespace and makes the listener.
    std::thread maker([&] {
        const int ns_fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (ns_fd < 0) return;
        // setns moves only this thread into the namespace, so the test's own thread keeps its
        // network.
        const bool entered = setns(ns_fd, CLONE_NEWNET) == 0;
        close(ns_fd);
        if (!entered) return;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
        // fd_ is set only when bind and listen both succeed. The socket stays in the namespace
        // after the thread ends.
        if (bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 && listen(fd, 16) == 0) {
            fd_ = fd;
        } else {
            close(fd);
        }
    });
    // Joining before returning keeps the captured references valid and lets listening() answer at
    // once.
    maker.join();
}

NetnsListener::~NetnsListener() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace tarvintel_test
