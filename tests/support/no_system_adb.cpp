/*
 * Puts the folder NO_SYSTEM_ADB_DIR ahead of PATH and clears the build-time tool folder, so any
 * lookup of adb by its bare name reaches that folder's adb first.
 */
#include "no_system_adb.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "process/locations.h"

namespace tarvintel_test {

void keep_system_adb_out_of_reach() {
    tarvintel_core::set_build_tool_dir_for_testing(std::nullopt);
    const char* path = std::getenv("PATH");
    // When PATH is unset or empty it becomes just that folder; otherwise it becomes "DIR:old
    // PATH".
    const std::string guarded =
        std::string(NO_SYSTEM_ADB_DIR) + (path != nullptr && *path != '\0' ? ":" + std::string(path) : "");
    ::setenv("PATH", guarded.c_str(), 1);
}

}  // namespace tarvintel_test
