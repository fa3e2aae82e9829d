#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "terminal/session.h"

namespace tarvintel_test {

// The two ways a local shell runs, for tables of cases over both: on a
// pseudo-terminal, and on pipes when the terminal cannot be had.
struct ShellMode {
    const char* name;
    tarvintel_core::TerminalStartSeams seams;
    tarvintel_core::TerminalBackend backend;
};

inline const ShellMode kShellModes[] = {
    {"pseudo-terminal", {}, tarvintel_core::TerminalBackend::Pty},
    {"pipes", {.fail_pipe = std::nullopt, .fail_pty = "no terminal here"}, tarvintel_core::TerminalBackend::Piped},
};

// The processes of one shell session a test started, found in /proc by the
// session's id and by the process groups of the jobs it ran, never by name.
// Zombies count as gone; this test process is never counted.
class SessionWatch {
public:
    // Watches the session of `shell` (a process this test started).
    explicit SessionWatch(pid_t shell);
    // Watches only the process group of `leader` (a process this test
    // started, or one it started), for a child that leads a group of its own
    // in another process's session.
    struct GroupOf {
        pid_t leader;
    };
    explicit SessionWatch(GroupOf group);

    // Adds the process group of a process the shell started.
    void add_group_of(pid_t job);

    // Whether the process runs in the watched session or groups.
    bool holds(pid_t pid) const;
    // The watched processes that still run, as "pid(name)" texts.
    std::vector<std::string> left() const;
    // Waits until none is left; false when some still run after `limit`.
    bool gone_within(std::chrono::milliseconds limit) const;

    // Kills what is left, so that a failed case leaves nothing behind; never
    // touches the session or group of this test itself.
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

private:
    std::vector<pid_t> left_pids() const;

    std::optional<pid_t> sid_;
    std::set<pid_t> groups_;
};

// Shell lines that start one job each and print "job=<pid>" of a process in
// it once it runs. The shell's jobs are what closing its tab must end.
struct JobLine {
    const char* name;
    const char* line;
};

inline const JobLine kJobLines[] = {
    {"background job", "sleep 1000 & echo job=$!"},
    {"subshell job", "(sleep 1001; echo x) & echo job=$!"},
    {"foreground command", "sh -c 'echo job=$$; exec sleep 1002'"},
    {"job deaf to the hangup", "sh -c 'trap \"\" HUP; echo job=$$; exec sleep 1003' &"},
};

// The pid of the first complete line "job=<pid>" in `text`, once it is there.
std::optional<pid_t> job_pid_in(const std::string& text);

}  // namespace tarvintel_test
