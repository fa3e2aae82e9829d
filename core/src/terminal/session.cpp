/*
 * Starts and drives one shell for a terminal tab, either over three plain pipes or on a
 * pseudo-terminal, and keeps everything about it in a heap-held State so the session can be moved
 * cheaply. start() tries the two backends in an order set by the tab kind and fills State from
 * whichever succeeds. The caller then takes the output reader once, writes input under a mutex and
 * polls try_wait(). Ending goes through kill(), which waits, or hang_up(), which hands the pid to
 * a closer; both set pid to -1, after which interrupt(), kill() and the destructor no longer act
 * on the process.
 */
#include "terminal/session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/fd_write.h"
#include "process/child_env.h"
#include "process/proc_table.h"
#include "process/session_end.h"
#include "process/spawn.h"

namespace tarvintel_core {
namespace {

struct PipeChild {
    pid_t pid = -1;
    UniqueFd input;
    UniqueFd out;
    UniqueFd err;
};

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends are close-on-exec, so they do not pass into programs started later; the child gets its
// ends only through the spawn plan. On failure nothing is assigned and errno holds the cause.
bool make_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

// Starts the command with its three standard streams on new pipes; the
// error is the system's description of the failure.
Result<PipeChild> spawn_piped(const terminal::CommandLine& command, const std::optional<std::string>& path_value) {
    // If the second or third pipe cannot be made, the ones already made are closed by their
    // UniqueFd owners when this returns.
    Pipe in, out, err;
    if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) return CoreError::terminal(os_error_description(errno));
    ChildEnvironment environment(terminal::shell_environment(path_value));
    SpawnPlan plan;
    plan.program = command.program;
    plan.args = command.args;
    plan.envp = environment.envp();
    plan.input_fd = in.read.get();
    plan.output_fd = out.write.get();
    plan.error_fd = err.write.get();
    // Ended as a whole when its tab closes.
    plan.group = ChildGroup::OwnSession;
    const SpawnOutcome started = spawn_process(plan);
    if (!started.ok()) return CoreError::terminal(os_error_description(started.error));

    // Only the parent's ends are kept. The child's ends (in.read, out.write, err.write) stay in
    // the local pipes and are released on return, so the parent keeps no copy of them.
    PipeChild child;
    child.pid = started.pid;
    child.input = std::move(in.write);
    child.out = std::move(out.read);
    child.err = std::move(err.read);
    return child;
}

// Holds the input lock for one write; a write left by an exception marks
// the lock broken for good.
class InputGuard {
public:
    // exceptions_ records how many exceptions were already in flight. The destructor can then tell
    // an unwind thrown during this write from a guard destroyed inside an unrelated unwind.
    InputGuard(std::mutex& mutex, bool& broken)
        : lock_(mutex), broken_(broken), exceptions_(std::uncaught_exceptions()) {}
    // The body runs before lock_ is released, so the broken flag is set while the mutex is still
    // held and no other writer can get in first.
    ~InputGuard() {
        if (std::uncaught_exceptions() > exceptions_) broken_ = true;
    }

private:
    std::lock_guard<std::mutex> lock_;
    bool& broken_;
    int exceptions_;
};

// A shell ended by a signal maps to 128 plus the signal number, e.g. SIGKILL (9) gives 137;
// otherwise the exit code is returned.
int status_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return WEXITSTATUS(wait_status);
}

// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
    // Only direct children are collected; processes those children started are not included. The
    // whole process table is read on each call.
    std::vector<pid_t> children;
    for (const ProcEntry& entry : read_proc_table()) {
        if (entry.ppid == parent) children.push_back(entry.pid);
    }
    return children;
}

}  // namespace

struct TerminalSession::State {
    TerminalBackend backend = TerminalBackend::Piped;
    // The shell sits on a terminal (ours or the device's) that turns the
    // interrupt character into a signal.
    bool on_terminal = false;
    uint16_t cols = 0;
    uint16_t rows = 0;
    // -1 while there is no shell to manage, including after kill() or hang_up().
    pid_t pid = -1;
    UniqueFd input;  // the child's stdin pipe, or the pseudo-terminal's controlling side
    std::mutex input_mutex;
    // Set by InputGuard and never cleared, so every later write_input() fails.
    bool input_broken = false;
    // Pipe mode: the output pipes until the reader is taken.
    UniqueFd out;
    UniqueFd err;
    // Pseudo-terminal mode: its reader until taken.
    std::unique_ptr<OutputReader> pty_reader;
    // Set by the first take_reader() call even when that call returns null, so no reader is ever
    // handed out twice.
    bool reader_taken = false;
    std::optional<int> exit_status;  // once try_wait() has seen the end
};

const char* to_string(TerminalBackend backend) { return backend == TerminalBackend::Pty ? "Pty" : "Piped"; }

TerminalSession::TerminalSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
TerminalSession::TerminalSession(TerminalSession&&) noexcept = default;
TerminalSession& TerminalSession::operator=(TerminalSession&&) noexcept = default;

TerminalSession::~TerminalSession() {
    // state_ is null in a moved-from session, which owns nothing.
    if (!state_) return;
    state_->input.reset();
    // The shell is not killed, but it must not stay behind as a zombie.
    if (state_->pid > 0) reap_in_background(state_->pid);
}

namespace {

using StartAttempt = std::function<std::optional<CoreError>(TerminalSession::State&)>;

const char* fallback_note(TerminalBackend failed) {
    return failed == TerminalBackend::Pty ? "PTY 模式不可用，已改用管道模式：%s\n"
                                          : "管道模式不可用，已改用 PTY 模式：%s\n";
}

}  // namespace

Result<TerminalSession> TerminalSession::start(const TabKind& kind, const std::optional<std::string>& adb_path,
                                               uint16_t cols, uint16_t rows, const TerminalStartSeams& seams) {
    ignore_sigpipe_once();
    // Set only for local tabs for which local_adb_dir finds a directory: the current PATH, or an
    // empty one when unset, with that directory added. Both attempts use it.
    std::optional<std::string> path_value;
    if (kind.is_local()) {
        if (auto dir = terminal::local_adb_dir(adb_path)) {
            const char* old = std::getenv("PATH");
            path_value = terminal::path_with_adb_dir(old != nullptr ? old : "", dir);
        }
    }

    const auto pipe_cmd = terminal::pipe_command(kind, adb_path);
    const auto pty_cmd = terminal::pty_command(kind, adb_path);
    const bool remote_terminal = !kind.is_local();
    // Each attempt writes into State only after its spawn succeeded, so a failed attempt leaves
    // State untouched for the next one.
    const StartAttempt try_pipe = [&](State& state) -> std::optional<CoreError> {
        // A seam replaces the spawn with a failure that carries the seam's text.
        auto child = seams.fail_pipe ? Result<PipeChild>(CoreError::terminal(*seams.fail_pipe))
                                     : spawn_piped(*pipe_cmd, path_value);
        if (!child) return child.error();
        state.backend = TerminalBackend::Piped;
        // A device tab over pipes still reaches a terminal on the remote side, so interrupt() can
        // send it the interrupt character; a local shell over pipes has no such terminal.
        state.on_terminal = remote_terminal;
        state.pid = child->pid;
        state.input = std::move(child->input);
        state.out = std::move(child->out);
        state.err = std::move(child->err);
        return std::nullopt;
    };
    const StartAttempt try_pty = [&](State& state) -> std::optional<CoreError> {
        auto pty = seams.fail_pty ? Result<terminal::PtySession>(CoreError::terminal(*seams.fail_pty))
                                  : terminal::spawn_pty(*pty_cmd, cols, rows, path_value);
        if (!pty) return pty.error();
        state.backend = TerminalBackend::Pty;
        state.on_terminal = true;
        state.pid = pty->pid;
        state.input = std::move(pty->master);
        state.pty_reader = std::move(pty->reader);
        return std::nullopt;
    };

    // Attempt holds references to the commands and lambdas above, which outlive the loop.
    struct Attempt {
        TerminalBackend backend;
        const std::optional<terminal::CommandLine>& command;
        const StartAttempt& run;
    };
    // Over pipes a local shell has no job control, so nothing could stop its
    // command alone: the terminal comes first there.
    const Attempt pipe{TerminalBackend::Piped, pipe_cmd, try_pipe};
    const Attempt pty{TerminalBackend::Pty, pty_cmd, try_pty};
    // A local tab tries the pseudo-terminal and then pipes; a device tab tries pipes and then the
    // pseudo-terminal.
    const Attempt attempts[] = {kind.is_local() ? pty : pipe, kind.is_local() ? pipe : pty};

    auto state = std::make_unique<State>();
    state->cols = cols;
    state->rows = rows;
    std::optional<CoreError> first_error;
    // An attempt whose command is absent is skipped and does not count as a failure; only the
    // first real failure is kept for returning.
    for (const Attempt& attempt : attempts) {
        if (!attempt.command) continue;
        std::optional<CoreError> failed = attempt.run(*state);
        if (!failed) {
            // The note is printed only after an earlier attempt failed. It then names the backend
            // of attempts[0] as the failed one, along with the program that did start.
            if (first_error) {
                std::fprintf(stderr, fallback_note(attempts[0].backend), attempt.command->program.c_str());
            }
            return TerminalSession(std::move(state));
        }
        if (!first_error) first_error = std::move(failed);
    }
    // When both commands are absent nothing was tried, and a fixed error about the adb path is
    // returned.
    return first_error ? *first_error : CoreError::terminal("未找到可用的 adb 路径");
}

TerminalBackend TerminalSession::backend() const { return state_->backend; }
uint16_t TerminalSession::cols() const { return state_->cols; }
uint16_t TerminalSession::rows() const { return state_->rows; }

std::unique_ptr<OutputReader> TerminalSession::take_reader() {
    if (state_->reader_taken) return nullptr;
    state_->reader_taken = true;
    // The reader is moved out, so pty_reader is null afterwards.
    if (state_->backend == TerminalBackend::Pty) return std::move(state_->pty_reader);
    if (!state_->out.valid() && !state_->err.valid()) return nullptr;

    // One detached thread per open pipe pumps into one shared channel, which is how standard
    // output and error are merged. Shared ownership keeps the channel alive for whichever of the
    // threads and the reader lasts longest.
    auto channel = std::make_shared<terminal::ChunkChannel>();
    for (UniqueFd* pipe : {&state_->out, &state_->err}) {
        if (!pipe->valid()) continue;
        std::thread(terminal::pump_output, std::move(*pipe), terminal::ChunkSender(channel)).detach();
    }
    return std::make_unique<ChannelReader>(std::move(channel));
}

Result<void> TerminalSession::write_input(std::string_view text) {
    // The conversion is done before taking the lock, so the lock is held only for the write
    // itself.
    const std::string converted =
        state_->backend == TerminalBackend::Piped ? terminal::normalize_newlines(text) : std::string(text);
    InputGuard guard(state_->input_mutex, state_->input_broken);
    // Checked after the lock is acquired, so a writer that waited behind a failed one still sees
    // the flag.
    if (state_->input_broken) return CoreError::terminal("终端写入锁已中毒");
    if (!write_all(state_->input.get(), converted)) return CoreError::terminal(os_error_description(errno));
    return {};
}

Result<void> TerminalSession::interrupt() {
    // "\x03" is Ctrl-C, which a terminal turns into SIGINT for its foreground job.
    if (state_->on_terminal) return write_input("\x03");
    if (state_->pid <= 0) return {};
    // The result of each kill() call is ignored, e.g. for a child that ended in between.
    for (pid_t child : children_of(state_->pid)) ::kill(child, SIGINT);
    return {};
}

std::optional<int> TerminalSession::try_wait() {
    // Once a status is cached, or the pid is gone, the stored value is returned without asking the
    // system again.
    if (state_->exit_status || state_->pid <= 0) return state_->exit_status;
    const std::optional<int> code = peek_child_exit(state_->pid);
    // A missing or negative result counts as still running and is not cached.
    if (code && *code >= 0) state_->exit_status = code;
    return state_->exit_status;
}

Result<void> TerminalSession::kill() {
    const pid_t pid = state_->pid;
    if (pid <= 0) return {};
    const int hangup_error = hang_up_session(pid);
    // A failed hang-up is an error only while the shell still runs; if try_wait() reports it
    // ended, the session is finished anyway.
    if (hangup_error != 0 && !try_wait()) return CoreError::terminal(os_error_description(hangup_error));
    const int status = finish_session(pid, std::chrono::steady_clock::now() + kHangupGrace);
    state_->pid = -1;
    // A status already seen by try_wait() wins over this one, and a negative status from
    // finish_session leaves none.
    if (!state_->exit_status && status >= 0) state_->exit_status = status_of(status);
    return {};
}

void TerminalSession::hang_up(SessionCloser& closer, std::chrono::milliseconds grace) {
    if (state_->pid <= 0) return;
    closer.close(state_->pid, grace);
    // Clearing pid hands the session to the closer: kill(), interrupt() and the destructor no
    // longer act on it.
    state_->pid = -1;
}

pid_t TerminalSession::shell_pid() const { return state_->pid; }

}  // namespace tarvintel_core
