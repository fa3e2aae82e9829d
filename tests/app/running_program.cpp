/*
 * Starts external processes for the app tests, each leading a process group of its own.
 * RunningProgram spawns the program with both stdout and stderr going to one truncated log file.
 * It lets the test send a signal and poll for the wait status, and its destructor kills the whole
 * group when no status was collected. PrivateDisplay starts Xvfb with -displayfd aimed at a pipe,
 * reads the display number the server prints there, and keeps the pid so that end() can terminate
 * and reap it. When a start fails, pid_ stays -1.
 */
#include "running_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "base/unique_fd.h"
#include "process/child_env.h"
#include "process/child_registry.h"
#include "process/spawn.h"
#include "test_env.h"

namespace tarvintel_app_test {
namespace {

using tarvintel_core::UniqueFd;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kDisplayStartLimit = 30s;

// The first line the descriptor gives within the limit, without its end.
std::string first_line(int fd, std::chrono::milliseconds limit) {
    // Reading stops at the first newline, at end of file, or at the deadline, whichever comes
    // first.
    const auto deadline = Clock::now() + limit;
    std::string text;
    while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The timeout is the time left plus 1 ms, so it is never zero or negative; a negative
        // timeout would make poll block with no limit. A timeout or an interrupted poll goes back
        // to the deadline check.
        if (::poll(&ready, 1, static_cast<int>(std::max<long>(left, 0)) + 1) <= 0) continue;
        char chunk[64];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // End of file, which happens once every writer has closed, or a read error stops the loop
        // with what was read so far. For example, "12" arriving without a newline is returned as
        // "12".
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    // With no newline, find gives npos and the whole text is returned.
    return text.substr(0, text.find('\n'));
}

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        // The cast keeps bytes above 127 from reaching isdigit as negative values, which it does
        // not accept.
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const Variables& variables, std::filesystem::path log)
    : log_(std::move(log)) {
    // If the log cannot be opened, the constructor returns with pid_ still -1, so started()
    // reports false and the destructor does nothing.
    UniqueFd out(::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid()) return;
    tarvintel_core::ChildEnvironment environment(variables);
    tarvintel_core::SpawnPlan plan;
    plan.program = program;
    plan.envp = environment.envp();
    plan.output_fd = out.get();
    plan.error_fd = out.get();
    plan.empty_input = true;
    plan.group = tarvintel_core::ChildGroup::Own;
    pid_ = tarvintel_core::spawn_process(plan).pid;
}

RunningProgram::~RunningProgram() {
    // There is nothing to kill when the start failed, or when wait_for_end has already reaped the
    // child.
    if (pid_ <= 0 || status_) return;
    ::kill(-pid_, SIGKILL);
    (void)tarvintel_core::reap_child(pid_, nullptr, 0);
}

void RunningProgram::signal(int number) const {
    // Only the group leader gets the signal, not the group. After reaping, the pid could belong to
    // an unrelated process, hence the status check.
    if (pid_ > 0 && !status_) ::kill(pid_, number);
}

std::optional<int> RunningProgram::wait_for_end(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (pid_ > 0 && !status_) {
        int status = 0;
        // WNOHANG keeps each poll from blocking. The stored status makes later calls return at
        // once, even with a zero limit.
        if (tarvintel_core::reap_child(pid_, &status, WNOHANG) == pid_) status_ = status;
        else if (Clock::now() >= deadline) break;
        else std::this_thread::sleep_for(10ms);
    }
    // Empty if the program never started or is still running at the deadline.
    return status_;
}

std::string RunningProgram::output() const { return tarvintel_test::read_file(log_); }

PrivateDisplay::PrivateDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = std::strerror(errno);
        return;
    }
    UniqueFd read_end(fds[0]), write_end(fds[1]);
    UniqueFd quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    tarvintel_core::SpawnPlan plan;
    plan.program = "Xvfb";
    plan.search_path = true;
    // The server writes the number of the display it found free to fd 1.
    plan.args = {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    plan.output_fd = write_end.get();
    plan.error_fd = quiet.get();
    plan.empty_input = true;
    plan.group = tarvintel_core::ChildGroup::Own;
    const tarvintel_core::SpawnOutcome started = tarvintel_core::spawn_process(plan);
    if (!started.ok()) {
        failure_ =
            std::string("Xvfb did not start (") + std::strerror(started.error) + "): install the Debian package xvfb";
        return;
    }
    pid_ = started.pid;
    // Closing the parent's write end matters here. If Xvfb dies without writing, the read sees end
    // of file and first_line returns early instead of waiting the full 30 s.
    write_end.reset();
    const std::string number = first_line(read_end.get(), kDisplayStartLimit);
    if (!all_digits(number)) {
        failure_ = "Xvfb gave no display number";
        // The server is stopped and reaped here because the display cannot be used without its
        // number.
        end();
        return;
    }
    name_ = ":" + number;
}

void PrivateDisplay::end() {
    // Setting pid_ to -1 after reaping makes a second call do nothing, so the destructor's call
    // after an explicit end() is harmless.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    (void)tarvintel_core::reap_child(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace tarvintel_app_test
