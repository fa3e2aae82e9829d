/*
 * Runs a child with stdout and stderr on two pipes and a poll loop that reads both while watching
 * for the child's exit, through a pidfd when one opens, else by calling waitpid at least every 10
 * ms. Past the deadline the child is killed and reaped and a timeout returned; after its exit the
 * loop reads on until both pipes close or stay idle for kIdleAfterExitMs. Every pipe or spawn
 * failure is reported as adb_not_found with the OS error text.
 */
#include "process/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

#include "base/fd_write.h"
#include "base/text.h"
#include "base/unique_fd.h"
#include "process/spawn.h"

namespace tarvintel_core {
namespace {

using Clock = std::chrono::steady_clock;

// After the child has exited, remaining output is already in the pipes; a
// pipe that stays open longer is held by a grandchild (a forked server) and
// is no longer waited for once it has been idle this long.
constexpr int kIdleAfterExitMs = 100;

std::mutex spawned_hook_mutex;
std::function<void()> spawned_hook;

void run_spawned_hook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(spawned_hook_mutex);
        // The hook is copied under the lock and called outside it, so a running hook holds up no
        // call to set_spawned_hook_for_tests.
        hook = spawned_hook;
    }
    if (hook) hook();
}

int32_t decode_wait_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137; a status that is neither an exit nor a signal gives
    // -1.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct Spawned {
    pid_t pid = -1;
    UniqueFd out;
    UniqueFd err;
};

Result<Spawned> spawn_child(const std::string& program, const std::vector<std::string>& args) {
    int out_pipe[2];
    int err_pipe[2];
    // Both pipes are close-on-exec; the write ends reach the child only as the copies placed on
    // its standard streams.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return CoreError::adb_not_found(os_error_description(errno));
    UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return CoreError::adb_not_found(os_error_description(errno));
    UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

    SpawnPlan plan;
    plan.program = program;
    plan.args = args;
    plan.search_path = program.find('/') == std::string::npos;
    plan.output_fd = out_write.get();
    plan.error_fd = err_write.get();
    // A short-lived child dies with the program, even a hard-killed one; a
    // server it forks in turn does not inherit this and stays.
    plan.die_with_program = true;
    const SpawnOutcome started = spawn_process(plan);
    if (!started.ok()) return CoreError::adb_not_found(os_error_description(started.error));

    Spawned s;
    s.pid = started.pid;
    s.out = std::move(out_read);
    // out_write and err_write close as this function returns, so the parent's reads see end of
    // file once the child and anything holding its streams close them.
    s.err = std::move(err_read);
    return s;
}

// Reads what is available on `fd` into `into`; resets `fd` at end of file or
// on a read error (keeping what was read).
void read_available(UniqueFd& fd, std::string& into) {
    char buffer[65536];
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fd.reset();
    }
}

int ms_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // duration_cast truncates, so one millisecond is added to keep poll from waking just before
    // the deadline; 4.3 ms left gives a 5 ms wait.
    return left <= 0 ? 0 : static_cast<int>(left + 1);
}

}  // namespace

void set_spawned_hook_for_tests(std::function<void()> hook) {
    std::lock_guard lock(spawned_hook_mutex);
    spawned_hook = std::move(hook);
}

std::string drain_pipe(int fd) {
    UniqueFd owned(fd);
    std::string bytes;
    while (owned.valid()) read_available(owned, bytes);
    return bytes;
}

Result<CommandOutput> run_with_timeout(const std::string& program, const std::vector<std::string>& args,
                                       std::chrono::milliseconds limit) {
    ignore_sigpipe_once();
    if (program.empty()) return CoreError::adb_not_found(os_error_description(ENOENT));
    auto spawned = spawn_child(program, args);
    if (!spawned) return spawned.error();
    Spawned& child = spawned.value();
    run_spawned_hook();
    const auto deadline = Clock::now() + limit;

    UniqueFd pidfd(open_pidfd(child.pid));
    std::string out_bytes, err_bytes;
    bool exited = false;
    int status = 0;

    auto try_reap = [&]() -> Result<void> {
        const pid_t r = ::waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid) {
            exited = true;
            pidfd.reset();
        } else if (r < 0 && errno != EINTR) {
            return CoreError::io_errno(errno);
        }
        return {};
    };

    while (!exited || child.out.valid() || child.err.valid()) {
        if (!exited && Clock::now() >= deadline) {
            ::kill(child.pid, SIGKILL);
            // The killed child is reaped at once so no zombie is left; its pipes close when
            // `spawned` goes out of scope.
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            return CoreError::timeout(
                static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (child.out.valid()) fds[count++] = {child.out.get(), POLLIN, 0};
        if (child.err.valid()) fds[count++] = {child.err.get(), POLLIN, 0};
        if (!exited && pidfd.valid()) fds[count++] = {pidfd.get(), POLLIN, 0};
        // Without a pidfd the child's end is noticed by polling every 10 ms.
        int wait_ms = exited ? kIdleAfterExitMs : ms_until(deadline);
        if (!exited && !pidfd.valid()) wait_ms = std::min(wait_ms, 10);

        const int ready = ::poll(fds, count, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return CoreError::io_errno(errno);
        }
        // Only after the exit does an idle poll end the loop; before it, a zero return just means
        // the deadline or the 10 ms tick came.
        if (ready == 0 && exited) break;  // output held open by a grandchild
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == child.out.get()) read_available(child.out, out_bytes);
            else if (fds[i].fd == child.err.get()) read_available(child.err, err_bytes);
        }
        if (!exited) {
            // The reap is tried after every poll, not only when the pidfd is ready, since without
            // a pidfd nothing else reveals the exit.
            if (auto reaped = try_reap(); !reaped) return reaped.error();
        }
    }

    CommandOutput result;
    result.out = std::move(out_bytes);
    result.err = text::lenient_utf8(err_bytes);
    result.exit_code = decode_wait_status(status);
    return result;
}

}  // namespace tarvintel_core
