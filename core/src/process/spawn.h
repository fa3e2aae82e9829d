#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvintel_core {

// Which process group a child joins.
enum class ChildGroup {
    Inherited,   // this program's
    Own,         // a new group led by the child, so it can be stopped as a whole
    OwnSession,  // a new session (and group) led by the child
};

// Everything one child start needs. A stream descriptor of -1 is inherited.
struct SpawnPlan {
    std::string program;
    std::vector<std::string> args;
    bool search_path = false;     // look the program up on PATH
    char* const* envp = nullptr;  // null: this program's environment
    int input_fd = -1;
    int output_fd = -1;
    int error_fd = -1;
    bool empty_input = false;  // /dev/null as standard input (when input_fd is -1)
    // Opened as all three streams; with OwnSession it becomes the child's
    // controlling terminal.
    std::string terminal;
    std::optional<std::string> work_dir;
    // A child in a group or session of its own is ended with this program
    // however it ends (child_registry.h), unless it is meant to outlive it.
    ChildGroup group = ChildGroup::Inherited;
    bool outlives_program = false;
    bool die_with_program = false;  // killed when this program dies, even hard-killed
};

// The started child, or the errno value of the failure (also when the child
// could not exec the program).
struct SpawnOutcome {
    pid_t pid = -1;
    int error = 0;

    bool ok() const { return pid > 0; }
};

// Every child of this program starts here. It starts with default signal
// dispositions and an empty signal mask, whatever this program ignores or
// blocks itself (it ignores SIGPIPE), so that a pipeline or an interrupt
// behaves in it as it does from a terminal. The program's memory is not
// copied (vfork), so a start stays cheap in a large process.
SpawnOutcome spawn_process(const SpawnPlan& plan);

// Starts the program with the arguments, looked up on PATH, in a session of
// its own and not waited for: it may outlive this program. Returns 0 or the
// errno value of the failure.
int spawn_detached(const std::string& program, const std::vector<std::string>& args);

// Waits for the child on a thread of its own, so that it leaves no zombie.
// A tracked child stays tracked until it has ended.
void reap_in_background(pid_t pid);

// Whether the child has ended, asked without waiting and without reaping it
// (so that its pid, and the ids of the group and session it leads, stay its
// own): none while it runs, else its exit code (128 + the signal number when
// a signal ended it), or -1 when the question failed.
std::optional<int> peek_child_exit(pid_t pid);

}  // namespace tarvintel_core
