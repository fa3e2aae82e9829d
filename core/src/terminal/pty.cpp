#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "process/child_env.h"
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

void set_cloexec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

Result<PtySession> spawn_pty(const CommandLine& command, uint16_t cols, uint16_t rows,
                             const std::optional<std::string>& path_value) {
    // No prompts: the tab shows its own before each command.
    std::vector<std::pair<std::string, std::string>> overrides{{"TERM", "dumb"}, {"PS1", ""}, {"PS2", ""}};
    if (path_value) overrides.emplace_back("PATH", *path_value);
    ChildEnvironment environment(overrides);
    std::vector<char*> argv = make_argv(command.program, command.args);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int status_pipe[2];
    if (::pipe2(status_pipe, O_CLOEXEC) != 0) return CoreError::terminal(os_error_description(errno));
    UniqueFd status_read(status_pipe[0]), status_write(status_pipe[1]);

    winsize size{};
    size.ws_row = rows;
    size.ws_col = cols;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return CoreError::terminal("无法打开伪终端: " + os_error_description(errno));
    if (pid == 0) {
        // The tab echoes every command itself.
        termios modes{};
        if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        }
        ::execve(command.program.c_str(), argv.data(), environment.envp());
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(status_write.get(), &error, sizeof error);
        ::_exit(127);
    }
    UniqueFd master_fd(master);
    set_cloexec(master_fd.get());
    status_write.reset();

    int exec_error = 0;
    ssize_t got;
    while ((got = ::read(status_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return CoreError::terminal("无法在伪终端中启动 " + command.program + ": " + os_error_description(exec_error));
    }

    const int reader_fd = ::fcntl(master_fd.get(), F_DUPFD_CLOEXEC, 0);
    if (reader_fd < 0) {
        const int error = errno;
        ::kill(pid, SIGKILL);
        int status;
        ::waitpid(pid, &status, 0);
        return CoreError::terminal(os_error_description(error));
    }
    PtySession session;
    session.master = std::move(master_fd);
    session.reader = std::make_unique<PtyReader>(UniqueFd(reader_fd));
    session.pid = pid;
    return session;
}

}  // namespace tarvintel_core::terminal
