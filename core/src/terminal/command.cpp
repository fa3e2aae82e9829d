/*
 * Builds the command line and environment for a terminal tab's shell, either local or through adb,
 * and a PATH with adb's folder in front. normalize_newlines turns CR LF and a lone CR into LF.
 */
#include "terminal/command.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/text.h"
#include "process/locations.h"

namespace tarvintel_core::terminal {
namespace fs = std::filesystem;

std::string local_shell_path() {
    const char* shell = std::getenv("SHELL");
    // Only an absolute $SHELL is checked. The error_code overload makes a path that cannot be
    // examined count as unusable instead of throwing.
    if (shell != nullptr && shell[0] == '/') {
        std::error_code ec;
        if (fs::is_regular_file(shell, ec) && ::access(shell, X_OK) == 0) return shell;
    }
    return "/bin/sh";
}

namespace {

// The device's shell on a remote terminal (so an interrupt character becomes
// a signal there) that does not echo what it is sent: the tab echoes every
// command itself.
CommandLine remote_terminal_shell(const std::string& adb_path, const std::string& serial, const char* tty_flag) {
    // The tty flag comes before the remote command line, so adb applies it to the terminal it
    // opens.
    return CommandLine{adb_path, {"-s", serial, "shell", tty_flag, std::string(kRemoteShellWithoutEcho)}};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> shell_environment(const std::optional<std::string>& path_value) {
    std::vector<std::pair<std::string, std::string>> overrides{{"TERM", "dumb"}};
    if (path_value) overrides.emplace_back("PATH", *path_value);
    return overrides;
}

std::optional<CommandLine> pipe_command(const TabKind& kind, const std::optional<std::string>& adb_path) {
    // -s makes the shell read its commands from standard input, where pipe mode writes them.
    if (kind.is_local()) return CommandLine{local_shell_path(), {"-s"}};
    if (!adb_path) return std::nullopt;
    return remote_terminal_shell(*adb_path, kind.serial, "-tt");
}

std::optional<CommandLine> pty_command(const TabKind& kind, const std::optional<std::string>& adb_path) {
    if (kind.is_local()) {
        const std::string shell = local_shell_path();
        // bash's line editor would echo every command a second time.
        if (fs::path(shell).filename() == "bash") return CommandLine{shell, {"--noediting", "-i"}};
        return CommandLine{shell, {"-i"}};
    }
    if (!adb_path) return std::nullopt;
    return remote_terminal_shell(*adb_path, kind.serial, "-t");
}

std::optional<fs::path> local_adb_dir(const std::optional<std::string>& adb_path) {
    if (adb_path) {
        // A bare "adb" has an empty parent, so the search goes on to the tool folders.
        const fs::path parent = fs::path(*adb_path).parent_path();
        if (!parent.empty()) return parent;
    }
    // The first tool folder that exists is chosen, whether or not adb is in it.
    for (const auto& dir : tool_dirs()) {
        std::error_code ec;
        if (fs::is_directory(dir, ec)) return dir;
    }
    if (auto found = find_tool(kAdbExecutable)) return found->parent_path();
    return std::nullopt;
}

std::string path_with_adb_dir(std::string_view old_path, const std::optional<fs::path>& adb_dir) {
    if (!adb_dir) return std::string(old_path);
    const std::string dir = text::lenient_utf8(adb_dir->string());
    if (dir.empty()) return std::string(old_path);
    size_t start = 0;
    // The <= test also visits a last empty piece: "/a:" is split into "/a" and "".
    while (start <= old_path.size()) {
        size_t end = old_path.find(':', start);
        if (end == std::string_view::npos) end = old_path.size();
        // Example: with dir "/opt/adb", "/usr/bin: /opt/adb " stays as it is, and "/usr/bin"
        // becomes "/opt/adb:/usr/bin".
        if (text::trim_ascii(old_path.substr(start, end - start)) == dir) return std::string(old_path);
        start = end + 1;
    }
    // An empty PATH gives just the folder, with no colon after it.
    if (old_path.empty()) return dir;
    return dir + ":" + std::string(old_path);
}

std::string normalize_newlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        // The LF after a CR is skipped, so CR LF yields one LF: "a\r\nb\rc" becomes "a\nb\nc".
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace tarvintel_core::terminal
