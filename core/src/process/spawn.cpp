#include "process/spawn.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <system_error>
#include <thread>

#include "base/unique_fd.h"
#include "process/child_env.h"
#include "process/child_registry.h"

extern char** environ;

namespace tarvintel_core {
namespace {

// What the child needs between vfork and exec, all prepared by the parent.
struct ExecPlan {
    const SpawnPlan* plan;
    char* const* argv;
    char* const* envp;
    pid_t parent;
    int error_fd;  // the errno of a failure goes here
};

[[noreturn]] void fail_in_child(int error_fd) {
    const int error = errno;
    (void)::write(error_fd, &error, sizeof error);
    ::_exit(127);
}

// dup2 that also makes a descriptor already in place survive the exec.
bool place_stream(int fd, int target) {
    if (fd < 0) return true;
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) >= 0;
}

bool open_as_streams(const char* path, int flags, std::initializer_list<int> targets) {
    const int fd = ::open(path, flags);
    if (fd < 0) return false;
    for (int target : targets) {
        if (!place_stream(fd, target)) return false;
    }
    if (fd > STDERR_FILENO) ::close(fd);
    return true;
}

// Signals ignored or caught here are default in the child; exec itself only
// resets the caught ones.
void reset_signal_dispositions() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) (void)::sigaction(signal, &action, nullptr);
}

// The child's part between vfork and exec. It runs in the parent's memory
// while the parent waits, so it makes system calls only: no allocation, no
// lock. All signals are blocked on entry, so no handler of the parent's can
// run in it before the dispositions are reset.
[[noreturn]] void exec_child(const ExecPlan& exec) {
    const SpawnPlan& plan = *exec.plan;
    reset_signal_dispositions();
    if (plan.group == ChildGroup::OwnSession && ::setsid() < 0) fail_in_child(exec.error_fd);
    if (plan.group == ChildGroup::Own && ::setpgid(0, 0) != 0) fail_in_child(exec.error_fd);
    if (!plan.terminal.empty() &&
        !open_as_streams(plan.terminal.c_str(), O_RDWR, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})) {
        fail_in_child(exec.error_fd);
    }
    if (plan.empty_input && plan.input_fd < 0 && !open_as_streams("/dev/null", O_RDONLY, {STDIN_FILENO})) {
        fail_in_child(exec.error_fd);
    }
    if (!place_stream(plan.input_fd, STDIN_FILENO) || !place_stream(plan.output_fd, STDOUT_FILENO) ||
        !place_stream(plan.error_fd, STDERR_FILENO)) {
        fail_in_child(exec.error_fd);
    }
    if (plan.work_dir && ::chdir(plan.work_dir->c_str()) != 0) fail_in_child(exec.error_fd);
    if (plan.die_with_program) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != exec.parent) ::_exit(127);  // the program died before prctl
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (plan.search_path) ::execvpe(plan.program.c_str(), exec.argv, exec.envp);
    else ::execve(plan.program.c_str(), exec.argv, exec.envp);
    fail_in_child(exec.error_fd);
}

// vfork rather than fork: a fork of the program's large address space makes
// every later write of the UI thread fault on a copy-on-write page. Signals
// stay blocked in the parent until the child has exec'd or died.
pid_t vfork_exec(const ExecPlan& exec) {
    sigset_t all;
    sigfillset(&all);
    sigset_t parent_mask;
    ::pthread_sigmask(SIG_SETMASK, &all, &parent_mask);
    const pid_t pid = ::vfork();
    if (pid == 0) exec_child(exec);
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &parent_mask, nullptr);
    errno = error;
    return pid;
}

}  // namespace

SpawnOutcome spawn_process(const SpawnPlan& plan) {
    int exec_pipe[2];
    if (::pipe2(exec_pipe, O_CLOEXEC) != 0) return {-1, errno};
    UniqueFd exec_read(exec_pipe[0]), exec_write(exec_pipe[1]);
    std::vector<char*> argv = make_argv(plan.program, plan.args);
    const ExecPlan exec{&plan, argv.data(), plan.envp != nullptr ? plan.envp : environ, ::getpid(), exec_write.get()};

    const bool tracked = plan.group != ChildGroup::Inherited && !plan.outlives_program;
    const pid_t pid =
        tracked ? start_tracked_child(plan.group, [&exec] { return vfork_exec(exec); }) : vfork_exec(exec);
    if (pid < 0) return {-1, errno};
    exec_write.reset();
    int exec_error = 0;
    ssize_t n;
    while ((n = ::read(exec_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof exec_error)) {
        (void)reap_child(pid, nullptr, 0);
        return {-1, exec_error};
    }
    return {pid, 0};
}

int spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    SpawnPlan plan;
    plan.program = program;
    plan.args = args;
    plan.search_path = program.find('/') == std::string::npos;
    plan.group = ChildGroup::OwnSession;
    plan.outlives_program = true;
    const SpawnOutcome started = spawn_process(plan);
    if (!started.ok()) return started.error;
    reap_in_background(started.pid);
    return 0;
}

void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] { (void)reap_child(pid, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until this program ends.
    }
}

std::optional<int> peek_child_exit(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return -1;
    if (info.si_pid != pid) return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

}  // namespace tarvintel_core
