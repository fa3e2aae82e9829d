#include "scrcpy/child.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "process/child_env.h"
#include "base/core_error.h"
#include "base/fd_write.h"

extern char** environ;

namespace scrcpy::process {
namespace {

namespace fs = std::filesystem;
using tarvintel_core::UniqueFd;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

bool open_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

// The program as an absolute path: a relative one names a file from the
// caller's folder, not from the child's working folder.
std::string absolute_program(const fs::path& program) {
    std::error_code ec;
    fs::path absolute = fs::absolute(program, ec);
    return ec ? program.string() : absolute.string();
}

ScrcpyError system_failure(int error_number) {
    return ScrcpyError::spawn(tarvintel_core::os_error_description(error_number));
}

}  // namespace

ScrcpyResult<StartedChild> start_child(const fs::path& program, const std::vector<std::string>& args,
                                       const std::optional<fs::path>& work_dir, ChildInput input) {
    tarvintel_core::ignore_sigpipe_once();
    Pipe out, err;
    if (!open_pipe(out) || !open_pipe(err)) return system_failure(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    if (input == ChildInput::Empty) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string work_dir_text = work_dir ? work_dir->string() : std::string();
    if (work_dir) posix_spawn_file_actions_addchdir_np(&actions, work_dir_text.c_str());

    const std::string exec_path = absolute_program(program);
    const std::string program_text = program.string();
    std::vector<char*> argv = tarvintel_core::make_argv(program_text, args);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, exec_path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return system_failure(rc);

    StartedChild child;
    child.pid = pid;
    child.out = std::move(out.read);
    child.err = std::move(err.read);
    return child;
}

}  // namespace scrcpy::process
