#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scrcpy/error.h"

namespace scrcpy::process {

// The second word of the first non-blank line when its first word is
// exactly "scrcpy"; none otherwise (later lines are not looked at).
std::optional<std::string> parse_version(std::string_view text);

// The time a version probe may take, the same as adb's.
inline constexpr std::chrono::seconds kVersionLimit{30};

// Runs the executable with "--version" (empty input) and reads the version
// from its standard output. When it has not ended within `limit`, it is
// killed with everything it started and the failure says the time ran out.
ScrcpyResult<std::string> probe_version(const std::filesystem::path& executable,
                                        std::chrono::seconds limit = kVersionLimit);

}  // namespace scrcpy::process
