#include "scrcpy/child.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/core_error.h"
#include "base/fd_write.h"
#include "process/spawn.h"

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

    tarvintel_core::SpawnPlan plan;
    plan.program = absolute_program(program);
    plan.args = args;
    plan.output_fd = out.write.get();
    plan.error_fd = err.write.get();
    plan.empty_input = input == ChildInput::Empty;
    if (work_dir) plan.work_dir = work_dir->string();
    // Stopped as a whole: what the tool starts goes with it.
    plan.group = tarvintel_core::ChildGroup::Own;
    const tarvintel_core::SpawnOutcome started = tarvintel_core::spawn_process(plan);
    if (!started.ok()) return system_failure(started.error);

    StartedChild child;
    child.pid = started.pid;
    child.out = std::move(out.read);
    child.err = std::move(err.read);
    return child;
}

}  // namespace scrcpy::process
