#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Finding the adb executable: TARVINTEL_ADB, then the adb_path setting, then
// the tool folders, then the build-time tool folder. Each real search writes
// one log line; its answer (a hit or a miss) is remembered per combination of
// variable and setting for the life of the process, so calling this on every
// paint is cheap. The settings file is read on every call.
namespace tarvintel_ui {

std::optional<std::filesystem::path> resolve_adb_path();

// resolve_adb_path, or the bare name "adb" (looked up on PATH when run) after
// a Warn line saying so.
std::filesystem::path resolve_adb_path_or_bare_name();

// "<folder>/adb(存在)" or "<folder>/adb(不存在)" for each folder, in order.
std::vector<std::string> adb_candidate_report(const std::vector<std::filesystem::path>& dirs);

}  // namespace tarvintel_ui
