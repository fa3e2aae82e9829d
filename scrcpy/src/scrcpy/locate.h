#pragma once

#include <filesystem>
#include <optional>

namespace scrcpy::process {

// TARVINTEL_SCRCPY when it names an existing file (returned unchanged), else
// the first tool folder holding scrcpy, else the build-time tool folder.
std::optional<std::filesystem::path> locate();

}  // namespace scrcpy::process
