#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvintel_core {

// File names of the external tools (UI texts that name the file use these).
inline constexpr const char* kAdbExecutable = "adb";
inline constexpr const char* kScrcpyExecutable = "scrcpy";

// $APPDATA/Tarvintel, else $XDG_CONFIG_HOME/Tarvintel, else ~/.config/Tarvintel,
// else <current folder>/Tarvintel, else ./Tarvintel. Nothing is created.
std::filesystem::path data_dir();

// The folder of the running executable, else the current folder, else ".".
std::filesystem::path exe_dir();

// exe/bin, data/bin, exe, cwd/bin (the last only when the cwd is known).
std::vector<std::filesystem::path> tool_dirs();

// tool_dirs() followed by the folder fixed at build time, when there is one.
std::vector<std::filesystem::path> tool_dirs_with_build_dir();

// The first folder in which folder/name is an existing regular file.
std::optional<std::filesystem::path> find_in_dirs(const std::vector<std::filesystem::path>& dirs,
                                                  const std::string& name);

std::optional<std::filesystem::path> find_tool(const std::string& name);

// The build-time tool folder joined with `name`, when that is a regular file.
std::optional<std::filesystem::path> find_in_build_dir(const std::string& name);

// Tests replace the build-time folder (nullopt: none), so that a tool
// installed on the machine does not leak into them.
void set_build_tool_dir_for_testing(std::optional<std::filesystem::path> dir);

}  // namespace tarvintel_core
