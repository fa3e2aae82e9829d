/*
 * Resolves the data folder, the executable's folder and the ordered folders searched for external
 * tools, reading environment variables, the current folder and /proc/self/exe on every call. The
 * build-time tool folder, which tests can replace under a mutex, is consulted by
 * tool_dirs_with_build_dir and find_in_build_dir but not by find_tool.
 */
#include "process/locations.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace tarvintel_core {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so an empty APPDATA falls through to XDG_CONFIG_HOME.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> current_dir() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec || cwd.empty()) return std::nullopt;
    return cwd;
}

std::optional<fs::path> fixed_tool_dir() {
#ifdef TARVINTEL_BUILD_TOOL_DIR
    const fs::path dir = TARVINTEL_BUILD_TOOL_DIR;
    // A relative or empty build-time folder is ignored, since it would resolve against whatever
    // folder the program runs in.
    if (!dir.empty() && dir.is_absolute()) return dir;
#endif
    return std::nullopt;
}

struct BuildToolDirOverride {
    std::mutex lock;
    bool active = false;
    std::optional<fs::path> dir;
};

BuildToolDirOverride& build_tool_dir_override() {
    static BuildToolDirOverride instance;
    return instance;
}

std::optional<fs::path> build_tool_dir() {
    auto& o = build_tool_dir_override();
    std::lock_guard guard(o.lock);
    // Once a test has set the override, even a nullopt one hides the fixed folder; nothing here
    // clears active again.
    return o.active ? o.dir : fixed_tool_dir();
}

bool names_regular_file(const fs::path& path) {
    std::error_code ec;
    // The error_code form keeps a missing or unreadable path from throwing; status follows links,
    // so a link to a regular file counts.
    return fs::is_regular_file(fs::status(path, ec));
}

}  // namespace

fs::path data_dir() {
    if (auto appdata = env_path("APPDATA")) return *appdata / "Tarvintel";
    if (auto xdg = env_path("XDG_CONFIG_HOME")) return *xdg / "Tarvintel";
    if (auto home = env_path("HOME")) return *home / ".config" / "Tarvintel";
    if (auto cwd = current_dir()) return *cwd / "Tarvintel";
    return fs::path(".") / "Tarvintel";
}

fs::path exe_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.parent_path().empty()) return exe.parent_path();
    if (auto cwd = current_dir()) return *cwd;
    return fs::path(".");
}

std::vector<fs::path> tool_dirs() {
    const fs::path exe = exe_dir();
    // find_in_dirs returns the first hit, so a tool in exe/bin wins over one in data/bin or beside
    // the executable.
    std::vector<fs::path> dirs{exe / "bin", data_dir() / "bin", exe};
    if (auto cwd = current_dir()) dirs.push_back(*cwd / "bin");
    return dirs;
}

std::vector<fs::path> tool_dirs_with_build_dir() {
    auto dirs = tool_dirs();
    if (auto fixed = build_tool_dir()) dirs.push_back(*fixed);
    return dirs;
}

std::optional<fs::path> find_in_dirs(const std::vector<fs::path>& dirs, const std::string& name) {
    for (const auto& dir : dirs) {
        fs::path candidate = dir / name;
        if (names_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> find_tool(const std::string& name) { return find_in_dirs(tool_dirs(), name); }

std::optional<fs::path> find_in_build_dir(const std::string& name) {
    auto fixed = build_tool_dir();
    if (!fixed) return std::nullopt;
    fs::path candidate = *fixed / name;
    if (names_regular_file(candidate)) return candidate;
    return std::nullopt;
}

void set_build_tool_dir_for_testing(std::optional<fs::path> dir) {
    auto& o = build_tool_dir_override();
    std::lock_guard guard(o.lock);
    o.active = true;
    o.dir = std::move(dir);
}

}  // namespace tarvintel_core
