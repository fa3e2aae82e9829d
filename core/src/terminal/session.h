#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "process/session_closer.h"
#include "terminal/channel.h"
#include "terminal/command.h"

namespace tarvintel_core {

// How a session talks to its shell: plain pipes, or a pseudo-terminal.
enum class TerminalBackend { Pty, Piped };

// "Pty" or "Piped".
const char* to_string(TerminalBackend backend);

// Ways to make a start attempt fail, for tests of the fallback.
struct TerminalStartSeams {
    std::optional<std::string> fail_pipe;  // the pipe attempt fails with this text
    std::optional<std::string> fail_pty;   // the pseudo-terminal attempt fails with this text
};

// One running shell of a terminal tab, in a session of its own (in both
// modes), so that it can be ended as a whole as closing a terminal window
// does. Destroying a session closes its handles without ending the shell
// (call kill() or hang_up() first).
class TerminalSession {
public:
    // Starts the shell. The local shell runs on a pseudo-terminal of
    // cols x rows with echo off (so an interrupt reaches the command in the
    // foreground), falling back to pipes; a device's shell runs over pipes
    // on a remote terminal, falling back to a local pseudo-terminal. When
    // both attempts fail, the first one's error is returned. Every error is
    // CoreError::terminal.
    static Result<TerminalSession> start(const TabKind& kind, const std::optional<std::string>& adb_path, uint16_t cols,
                                         uint16_t rows, const TerminalStartSeams& seams = {});

    TerminalSession(TerminalSession&&) noexcept;
    TerminalSession& operator=(TerminalSession&&) noexcept;
    ~TerminalSession();

    TerminalBackend backend() const;
    uint16_t cols() const;
    uint16_t rows() const;

    // The shell's output (standard output and error merged), handed out once.
    std::unique_ptr<OutputReader> take_reader();

    // Pipe mode turns CR LF and CR into LF first; a pseudo-terminal gets the
    // text unchanged.
    Result<void> write_input(std::string_view text);

    // Stops the command running in the shell, leaving the shell alive: the
    // interrupt character to a terminal (local or remote), or for a local
    // shell over pipes, which has no job control, SIGINT to the shell's own
    // children.
    Result<void> interrupt();

    // The shell's exit status once it has ended (128 + the signal number when
    // a signal ended it), without waiting; none while it runs. The ended
    // shell is reaped only when its session is ended, so that the session's
    // id stays its own until then.
    std::optional<int> try_wait();

    // Ends the shell's session and waits for it: hangs it up, gives what is
    // in it the grace to end by itself, kills what is left and reaps the
    // shell. Waits at most the grace and a moment more.
    Result<void> kill();

    // Hangs up the shell's session now and leaves the rest of kill() to the
    // closer, so that the caller does not wait. The session is then no
    // longer this object's to end.
    void hang_up(SessionCloser& closer, std::chrono::milliseconds grace = kHangupGrace);

    // The shell's pid, which is also its session's id; -1 once the session
    // has been ended or handed to a closer.
    pid_t shell_pid() const;

    struct State;

private:
    explicit TerminalSession(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

namespace terminal {

// A shell started on a new pseudo-terminal: its controlling side, a reader
// of it and the child.
struct PtySession {
    UniqueFd master;
    std::unique_ptr<OutputReader> reader;
    pid_t pid = -1;
};

// Opens a pseudo-terminal of rows x cols with echo off and starts the
// command on it with TERM=dumb, empty prompts and, when given, this PATH.
Result<PtySession> spawn_pty(const CommandLine& command, uint16_t cols, uint16_t rows,
                             const std::optional<std::string>& path_value);

}  // namespace terminal
}  // namespace tarvintel_core
