#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scrcpy/error.h"

namespace scrcpy::process {

// The second word of the first non-blank line when its first word is
// exactly "scrcpy"; none otherwise (later lines are not looked at).
std::optional<std::string> parse_version(std::string_view text);

// Runs the executable with "--version" (empty input, no time limit) and
// reads the version from its standard output.
ScrcpyResult<std::string> probe_version(const std::filesystem::path& executable);

}  // namespace scrcpy::process
