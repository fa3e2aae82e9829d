/*
 * Finds the scrcpy executable in order: the environment override, then the tool folders, then the
 * build folder. The first hit wins.
 */
#include "scrcpy/locate.h"

#include <cstdlib>
#include <system_error>

#include "process/locations.h"

namespace scrcpy::process {

namespace fs = std::filesystem;

std::optional<fs::path> locate() {
    const char* named = std::getenv("TARVINTEL_SCRCPY");
    if (named != nullptr && *named != '\0') {
        std::error_code ec;
        // The error_code overload turns a missing or unreadable path into "not a file" instead of
        // throwing, so the search goes on to the tool folders.
        if (fs::is_regular_file(fs::status(named, ec))) return fs::path(named);
    }
    if (auto found = tarvintel_core::find_tool(tarvintel_core::kScrcpyExecutable)) return found;
    return tarvintel_core::find_in_build_dir(tarvintel_core::kScrcpyExecutable);
}

}  // namespace scrcpy::process
