#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "scrcpy/error.h"

namespace scrcpy::process {

// A started child with the reading ends of its output and error pipes.
struct StartedChild {
    pid_t pid = -1;
    tarvintel_core::UniqueFd out;
    tarvintel_core::UniqueFd err;
};

enum class ChildInput { Inherit, Empty };

// Starts `program` (resolved against the current folder, never on PATH) with
// `args`, optionally in `work_dir`, as the leader of a process group of its
// own. Both output streams go to close-on-exec pipes; a failure carries the
// system's error text.
ScrcpyResult<StartedChild> start_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                                       const std::optional<std::filesystem::path>& work_dir, ChildInput input);

}  // namespace scrcpy::process
