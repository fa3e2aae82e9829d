#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvintel_core {

// Which shell a terminal tab runs: the local shell, or a device's shell
// through adb.
struct TabKind {
    enum class Kind { Local, Adb };

    static TabKind Local() { return {Kind::Local, {}}; }
    static TabKind Adb(std::string serial) { return {Kind::Adb, std::move(serial)}; }

    bool is_local() const { return kind == Kind::Local; }
    bool operator==(const TabKind&) const = default;

    Kind kind = Kind::Local;
    std::string serial;  // Adb only
};

namespace terminal {

// A program and its arguments, started without a shell.
struct CommandLine {
    std::string program;
    std::vector<std::string> args;

    bool operator==(const CommandLine&) const = default;
};

// $SHELL when it names an absolute path to an executable file, else /bin/sh.
std::string local_shell_path();

// What a device tab runs on its remote terminal: echo and prompt off (the tab
// shows its own), TERM=dumb as for the local shell, then the shell. Text sent
// before the shell is ready is still echoed once.
inline constexpr std::string_view kRemoteShellWithoutEcho = "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh";

// What a shell's environment changes: TERM=dumb, since the tab's view is no
// terminal emulator and well-behaved programs then print no colour or cursor
// codes; and PATH, when given.
std::vector<std::pair<std::string, std::string>> shell_environment(const std::optional<std::string>& path_value);

// The command for pipe mode: the local shell reading its commands from
// standard input, or the device's shell on a remote terminal that adb is
// told to open although its own input is a pipe ("-tt"); none for Adb
// without an adb path.
std::optional<CommandLine> pipe_command(const TabKind& kind, const std::optional<std::string>& adb_path);

// The command on a local pseudo-terminal: the interactive local shell, or
// the device's shell on a remote terminal ("-t"); none for Adb without an
// adb path.
std::optional<CommandLine> pty_command(const TabKind& kind, const std::optional<std::string>& adb_path);

// The folder put in front of a local shell's PATH: the adb path's folder,
// else the first existing tool folder, else the folder where adb is found.
std::optional<std::filesystem::path> local_adb_dir(const std::optional<std::string>& adb_path);

// `old_path` with `adb_dir` in front (":"), unless it is already one of its
// pieces (blanks around a piece ignored, letter case significant).
std::string path_with_adb_dir(std::string_view old_path, const std::optional<std::filesystem::path>& adb_dir);

// CR LF and a lone CR both become LF.
std::string normalize_newlines(std::string_view text);

}  // namespace terminal
}  // namespace tarvintel_core
