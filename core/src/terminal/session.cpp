#include "terminal/session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "process/child_env.h"
#include "base/fd_write.h"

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
    Pipe in, out, err;
    if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) return CoreError::terminal(os_error_description(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);

    std::vector<std::pair<std::string, std::string>> overrides;
    if (path_value) overrides.emplace_back("PATH", *path_value);
    ChildEnvironment environment(overrides);
    std::vector<char*> argv = make_argv(command.program, command.args);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, command.program.c_str(), &actions, nullptr, argv.data(), environment.envp());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return CoreError::terminal(os_error_description(rc));

    PipeChild child;
    child.pid = pid;
    child.input = std::move(in.write);
    child.out = std::move(out.read);
    child.err = std::move(err.read);
    return child;
}

// Holds the input lock for one write; a write left by an exception marks
// the lock broken for good.
class InputGuard {
public:
    InputGuard(std::mutex& mutex, bool& broken) : lock_(mutex), broken_(broken), exceptions_(std::uncaught_exceptions()) {}
    ~InputGuard() {
        if (std::uncaught_exceptions() > exceptions_) broken_ = true;
    }

private:
    std::lock_guard<std::mutex> lock_;
    bool& broken_;
    int exceptions_;
};

void reap_in_background(pid_t pid) {
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

struct TerminalSession::State {
    TerminalBackend backend = TerminalBackend::Piped;
    uint16_t cols = 0;
    uint16_t rows = 0;
    pid_t pid = -1;
    UniqueFd input;  // the child's stdin pipe, or the pseudo-terminal's controlling side
    std::mutex input_mutex;
    bool input_broken = false;
    // Pipe mode: the output pipes until the reader is taken.
    UniqueFd out;
    UniqueFd err;
    // Pseudo-terminal mode: its reader until taken.
    std::unique_ptr<OutputReader> pty_reader;
    bool reader_taken = false;
};

const char* to_string(TerminalBackend backend) { return backend == TerminalBackend::Pty ? "Pty" : "Piped"; }

TerminalSession::TerminalSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
TerminalSession::TerminalSession(TerminalSession&&) noexcept = default;
TerminalSession& TerminalSession::operator=(TerminalSession&&) noexcept = default;

TerminalSession::~TerminalSession() {
    if (!state_) return;
    state_->input.reset();
    // The shell is not killed, but it must not stay behind as a zombie.
    if (state_->pid > 0) reap_in_background(state_->pid);
}

Result<TerminalSession> TerminalSession::start(const TabKind& kind, const std::optional<std::string>& adb_path,
                                               uint16_t cols, uint16_t rows, const TerminalStartSeams& seams) {
    ignore_sigpipe_once();
    std::optional<std::string> path_value;
    if (kind.is_local()) {
        if (auto dir = terminal::local_adb_dir(adb_path)) {
            const char* old = std::getenv("PATH");
            path_value = terminal::path_with_adb_dir(old != nullptr ? old : "", dir);
        }
    }

    auto state = std::make_unique<State>();
    state->cols = cols;
    state->rows = rows;

    std::optional<CoreError> pipe_error;
    if (auto command = terminal::pipe_command(kind, adb_path)) {
        auto child = seams.fail_pipe ? Result<PipeChild>(CoreError::terminal(*seams.fail_pipe))
                                     : spawn_piped(*command, path_value);
        if (child) {
            state->backend = TerminalBackend::Piped;
            state->pid = child->pid;
            state->input = std::move(child->input);
            state->out = std::move(child->out);
            state->err = std::move(child->err);
            return TerminalSession(std::move(state));
        }
        pipe_error = child.error();
    }

    auto command = terminal::pty_command(kind, adb_path);
    if (!command) return pipe_error ? *pipe_error : CoreError::terminal("未找到可用的 adb 路径");
    auto pty = seams.fail_pty ? Result<terminal::PtySession>(CoreError::terminal(*seams.fail_pty))
                              : terminal::spawn_pty(*command, cols, rows, path_value);
    if (!pty) return pipe_error ? *pipe_error : pty.error();

    std::fprintf(stderr, "管道模式不可用，已改用 PTY 模式：%s\n", command->program.c_str());
    state->backend = TerminalBackend::Pty;
    state->pid = pty->pid;
    state->input = std::move(pty->master);
    state->pty_reader = std::move(pty->reader);
    return TerminalSession(std::move(state));
}

TerminalBackend TerminalSession::backend() const { return state_->backend; }
uint16_t TerminalSession::cols() const { return state_->cols; }
uint16_t TerminalSession::rows() const { return state_->rows; }

std::unique_ptr<OutputReader> TerminalSession::take_reader() {
    if (state_->reader_taken) return nullptr;
    state_->reader_taken = true;
    if (state_->backend == TerminalBackend::Pty) return std::move(state_->pty_reader);
    if (!state_->out.valid() && !state_->err.valid()) return nullptr;

    auto channel = std::make_shared<terminal::ChunkChannel>();
    for (UniqueFd* pipe : {&state_->out, &state_->err}) {
        if (!pipe->valid()) continue;
        std::thread(terminal::pump_output, std::move(*pipe), terminal::ChunkSender(channel)).detach();
    }
    return std::make_unique<ChannelReader>(std::move(channel));
}

Result<void> TerminalSession::write_input(std::string_view text) {
    const std::string converted =
        state_->backend == TerminalBackend::Piped ? terminal::normalize_newlines(text) : std::string(text);
    InputGuard guard(state_->input_mutex, state_->input_broken);
    if (state_->input_broken) return CoreError::terminal("终端写入锁已中毒");
    if (!write_all(state_->input.get(), converted)) return CoreError::terminal(os_error_description(errno));
    return {};
}

Result<void> TerminalSession::kill() {
    const pid_t pid = state_->pid;
    if (pid <= 0) return {};
    if (::kill(pid, SIGKILL) != 0) {
        const int kill_error = errno;
        int status;
        if (::waitpid(pid, &status, WNOHANG) != pid) return CoreError::terminal(os_error_description(kill_error));
        state_->pid = -1;
        return {};
    }
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    state_->pid = -1;
    return {};
}

}  // namespace tarvintel_core
