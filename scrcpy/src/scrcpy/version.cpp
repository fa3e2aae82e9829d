/*
 * Runs scrcpy with "--version" and reads the version from its output within a time limit.
 * probe_version starts the child with empty input. drain_output then polls both pipes until both
 * close, keeping only standard output, and reap_by waits for the exit. If either step runs out of
 * time, the child's group is killed and reaped and a timeout failure is returned. Otherwise
 * parse_version takes the version from the decoded output.
 */
#include "scrcpy/version.h"

#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "base/core_error.h"
#include "base/text.h"
#include "base/unicode.h"
#include "process/child_registry.h"
#include "scrcpy/child.h"

namespace scrcpy::process {
namespace {

using tarvintel_core::UniqueFd;

void read_some(UniqueFd& fd, std::string* into) {
    char buffer[8192];
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
        if (into != nullptr) into->append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        fd.reset();
    }
}

using Clock = std::chrono::steady_clock;

int ms_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Rounds up by one millisecond so truncation does not wake poll just before the deadline. For
    // example, 2.4 ms left counts as 2 and waits 3. A past deadline gives 0, an immediate poll.
    return left <= 0 ? 0 : static_cast<int>(left + 1);
}

// Reads both pipes to their end, keeping only the standard output; false
// when the deadline passes first.
bool drain_output(StartedChild& child, Clock::time_point deadline, std::string& out) {
    while (child.out.valid() || child.err.valid()) {
        pollfd fds[2];
        nfds_t count = 0;
        if (child.out.valid()) fds[count++] = {child.out.get(), POLLIN, 0};
        if (child.err.valid()) fds[count++] = {child.err.get(), POLLIN, 0};
        const int ready = ::poll(fds, count, ms_until(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            // A poll failure other than EINTR ends the loop, and the drain counts as finished with
            // what it has read.
            break;
        }
        // A poll that returns nothing counts as a timeout only once the deadline has really
        // passed.
        if (ready == 0 && Clock::now() >= deadline) return false;
        for (nfds_t i = 0; i < count; ++i) {
            // revents also reports POLLHUP, so a closed pipe gets a read that returns 0 and resets
            // it.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == child.out.get()) read_some(child.out, &out);
            else read_some(child.err, nullptr);
        }
    }
    return true;
}

// Reaps the child once it ends; false when the deadline passes first.
bool reap_by(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t r = tarvintel_core::reap_child(pid, &status, WNOHANG);
        // A failed reap counts as done, so a child that can no longer be reaped does not hold the
        // probe until the deadline.
        if (r == pid || r < 0) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::optional<std::string> parse_version(std::string_view text) {
    for (std::string_view line : tarvintel_core::text::split_lines(text)) {
        const auto words = tarvintel_core::unicode::split_white_space(line);
        if (words.empty()) continue;
        // Only the first non-blank line decides. For example, "scrcpy v extra" gives "v", while a
        // lone "scrcpy" or any other first word gives none.
        if (words[0] == "scrcpy" && words.size() >= 2) return std::string(words[1]);
        return std::nullopt;
    }
    return std::nullopt;
}

ScrcpyResult<std::string> probe_version(const std::filesystem::path& executable, std::chrono::seconds limit) {
    auto started = start_child(executable, {"--version"}, std::nullopt, ChildInput::Empty);
    if (!started) return started.error();
    const auto deadline = Clock::now() + limit;
    std::string raw;
    if (!drain_output(started.value(), deadline, raw) || !reap_by(started->pid, deadline)) {
        // The tool leads its own group: what it started goes with it.
        ::kill(-started->pid, SIGKILL);
        (void)tarvintel_core::reap_child(started->pid, nullptr, 0);
        // The limit in seconds goes into the core timeout error, and its text becomes the spawn
        // failure's detail.
        return ScrcpyError::spawn(tarvintel_core::CoreError::timeout(static_cast<uint64_t>(limit.count())).fmt());
    }
    const std::string output = tarvintel_core::text::lenient_utf8(raw);
    if (auto version = parse_version(output)) return *version;
    // The trimmed output is included so the message shows what the tool actually printed.
    return ScrcpyError::spawn("无法解析 scrcpy 版本输出: " + std::string(tarvintel_core::unicode::trim(output)));
}

}  // namespace scrcpy::process
