#include "process/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "base/fd_write.h"
#include "base/text.h"
#include "base/unique_fd.h"

extern char** environ;

namespace tarvintel_core {
namespace {

using Clock = std::chrono::steady_clock;

// After the child has exited, remaining output is already in the pipes; a
// pipe that stays open longer is held by a grandchild (a forked server) and
// is no longer waited for once it has been idle this long.
constexpr int kIdleAfterExitMs = 100;

int32_t decode_wait_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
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

// What the child needs between vfork and exec, prepared by the parent.
struct ExecPlan {
    const char* program;
    char* const* argv;
    bool search_path;
    pid_t parent;
    int out_fd;
    int err_fd;
    int error_fd;  // the exec error, if any, goes here as an errno value
    const sigset_t* parent_mask;
};

// The child's part between vfork and exec. It runs in the parent's memory
// while the parent waits, so it makes system calls only: no allocation, no
// lock, no handler of the parent's may run in it.
[[noreturn]] void exec_child(const ExecPlan& plan) {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action{};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL) {
            action = {};
            action.sa_handler = SIG_DFL;
            (void)::sigaction(signal, &action, nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, plan.parent_mask, nullptr);
    // A short-lived child dies with the program, even a hard-killed one; a
    // server it forks in turn does not inherit this and stays.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent) ::_exit(127);  // the program died before prctl
    if (::dup2(plan.out_fd, STDOUT_FILENO) < 0 || ::dup2(plan.err_fd, STDERR_FILENO) < 0) {
        const int error = errno;
        (void)::write(plan.error_fd, &error, sizeof error);
        ::_exit(127);
    }
    if (plan.search_path) ::execvp(plan.program, plan.argv);
    else ::execv(plan.program, plan.argv);
    const int error = errno;
    (void)::write(plan.error_fd, &error, sizeof error);
    ::_exit(127);
}

// vfork rather than fork: a fork of the program's large address space makes
// every later write of the UI thread fault on a copy-on-write page. Signals
// stay blocked in the parent until the child has exec'd or died.
pid_t vfork_exec(const ExecPlan& plan) {
    sigset_t all;
    sigfillset(&all);
    sigset_t parent_mask;
    ::pthread_sigmask(SIG_SETMASK, &all, &parent_mask);
    ExecPlan with_mask = plan;
    with_mask.parent_mask = &parent_mask;
    const pid_t pid = ::vfork();
    if (pid == 0) exec_child(with_mask);
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &parent_mask, nullptr);
    errno = error;
    return pid;
}

Result<Spawned> spawn_child(const std::string& program, const std::vector<std::string>& args) {
    int out_pipe[2];
    int err_pipe[2];
    int exec_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return CoreError::adb_not_found(os_error_description(errno));
    UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return CoreError::adb_not_found(os_error_description(errno));
    UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);
    if (::pipe2(exec_pipe, O_CLOEXEC) != 0) return CoreError::adb_not_found(os_error_description(errno));
    UniqueFd exec_read(exec_pipe[0]), exec_write(exec_pipe[1]);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const bool search_path = program.find('/') == std::string::npos;
    const pid_t parent = ::getpid();
    const pid_t pid = vfork_exec({program.c_str(), argv.data(), search_path, parent, out_write.get(), err_write.get(),
                                  exec_write.get(), nullptr});
    if (pid < 0) return CoreError::adb_not_found(os_error_description(errno));
    exec_write.reset();
    int exec_error = 0;
    ssize_t n;
    while ((n = ::read(exec_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof exec_error)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return CoreError::adb_not_found(os_error_description(exec_error));
    }

    Spawned s;
    s.pid = pid;
    s.out = UniqueFd(out_read.release());
    s.err = UniqueFd(err_read.release());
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
    return left <= 0 ? 0 : static_cast<int>(left + 1);
}

}  // namespace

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
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            return CoreError::timeout(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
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
        if (ready == 0 && exited) break;  // output held open by a grandchild
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == child.out.get()) read_available(child.out, out_bytes);
            else if (fds[i].fd == child.err.get()) read_available(child.err, err_bytes);
        }
        if (!exited) {
            if (auto reaped = try_reap(); !reaped) return reaped.error();
        }
    }

    CommandOutput result;
    result.out = std::move(out_bytes);
    result.err = text::lenient_utf8(err_bytes);
    result.exit_code = decode_wait_status(status);
    return result;
}

Result<AdbOutput> run_adb(const std::string& adb_path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit) {
    auto run = run_with_timeout(adb_path, args, limit);
    if (!run) return run.error();
    AdbOutput output;
    output.out = text::lenient_utf8(run->out);
    output.err = std::move(run->err);
    output.exit_code = run->exit_code;
    return output;
}

Result<AdbOutput> adb_shell(const std::string& adb_path, const std::string& serial, const std::string& command) {
    return run_adb(adb_path, {"-s", serial, "shell", command}, kDefaultAdbLimit);
}

Result<AdbOutput> adb_run(const std::string& adb_path, const std::vector<std::string>& args) {
    return run_adb(adb_path, args, kDefaultAdbLimit);
}

}  // namespace tarvintel_core
