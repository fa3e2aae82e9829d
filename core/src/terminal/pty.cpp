#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "process/child_env.h"
#include "process/child_registry.h"
#include "process/spawn.h"
#include "terminal/session.h"

namespace tarvintel_core::terminal {
namespace {

// Reads the controlling side; the end of the shell shows as EIO there.
class PtyReader : public OutputReader {
public:
    explicit PtyReader(UniqueFd fd) : fd_(std::move(fd)) {}
    size_t read(char* buffer, size_t size) override {
        if (ended_) return 0;
        for (;;) {
            const ssize_t n = ::read(fd_.get(), buffer, size);
            if (n > 0) return static_cast<size_t>(n);
            if (n < 0 && errno == EINTR) continue;
            ended_ = true;
            return 0;
        }
    }

private:
    UniqueFd fd_;
    bool ended_ = false;
};

}  // namespace

Result<PtySession> spawn_pty(const CommandLine& command, uint16_t cols, uint16_t rows,
                             const std::optional<std::string>& path_value) {
    // No prompts: the tab shows its own before each command.
    auto overrides = shell_environment(path_value);
    overrides.emplace_back("PS1", "");
    overrides.emplace_back("PS2", "");
    ChildEnvironment environment(overrides);

    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char terminal_name[128];
    if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0 ||
        ::ptsname_r(master.get(), terminal_name, sizeof terminal_name) != 0) {
        return CoreError::terminal("无法打开伪终端: " + os_error_description(errno));
    }
    winsize size{};
    size.ws_row = rows;
    size.ws_col = cols;
    ::ioctl(master.get(), TIOCSWINSZ, &size);
    // Held until the shell has its own: the tab echoes every command itself,
    // so echo is off before the shell starts.
    UniqueFd terminal(::open(terminal_name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal.valid()) return CoreError::terminal("无法打开伪终端: " + os_error_description(errno));
    termios modes{};
    if (::tcgetattr(terminal.get(), &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        ::tcsetattr(terminal.get(), TCSANOW, &modes);
    }

    // In its own session the shell's first open of the terminal makes it the
    // controlling one.
    SpawnPlan plan;
    plan.program = command.program;
    plan.args = command.args;
    plan.envp = environment.envp();
    plan.terminal = terminal_name;
    plan.group = ChildGroup::OwnSession;
    const SpawnOutcome started = spawn_process(plan);
    if (!started.ok()) {
        return CoreError::terminal("无法在伪终端中启动 " + command.program + ": " +
                                   os_error_description(started.error));
    }
    const pid_t pid = started.pid;

    const int reader_fd = ::fcntl(master.get(), F_DUPFD_CLOEXEC, 0);
    if (reader_fd < 0) {
        const int error = errno;
        ::kill(pid, SIGKILL);
        (void)reap_child(pid, nullptr, 0);
        return CoreError::terminal(os_error_description(error));
    }
    PtySession session;
    session.master = std::move(master);
    session.reader = std::make_unique<PtyReader>(UniqueFd(reader_fd));
    session.pid = pid;
    return session;
}

}  // namespace tarvintel_core::terminal
