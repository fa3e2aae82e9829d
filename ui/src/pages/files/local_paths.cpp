/*
 * Works out the local side of file transfers: the name an uploaded local path takes on the device,
 * the folder downloads go to, and the file a downloaded entry is written to. download_dir reads
 * HOME and, through xdg_download_dir, the user-dirs.dirs file under XDG_CONFIG_HOME or ~/.config.
 * ensure_download_dir creates that folder, and download_target joins a checked entry name onto it.
 */
#include "pages/files/local_paths.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/text.h"

namespace tarvintel_ui::pages::files {
namespace {

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<std::filesystem::path> env_path(const char* variable) {
    const char* value = std::getenv(variable);
    // An unset variable and an empty one are treated the same, so callers fall back as if it were
    // missing.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

// XDG_DOWNLOAD_DIR of user-dirs.dirs, read the way xdg-user-dir reads it: a
// quoted value, absolute or starting with "$HOME/". A value that is the home
// itself means the folder is switched off.
std::optional<std::filesystem::path> xdg_download_dir(const std::filesystem::path& home) {
    const std::filesystem::path config = env_path("XDG_CONFIG_HOME").value_or(home / ".config");
    std::ifstream file(config / "user-dirs.dirs");
    std::optional<std::filesystem::path> found;
    // Every matching line is read and a later one overrides an earlier one. A line without a
    // closing quote, or with a relative value not starting with "$HOME/", is skipped and leaves
    // the previous match in place.
    for (std::string line; std::getline(file, line);) {
        constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
        if (line.rfind(kKey, 0) != 0) continue;
        const size_t end = line.find('"', kKey.size());
        if (end == std::string::npos) continue;
        const std::string value = line.substr(kKey.size(), end - kKey.size());
        if (value.rfind("$HOME/", 0) == 0) {
            // 6 is the length of "$HOME/", so "$HOME/Downloads" becomes home / "Downloads".
            found = home / value.substr(6);
        } else if (!value.empty() && value.front() == '/') {
            found = std::filesystem::path(value);
        }
    }
    // Appending "" gives both sides a trailing separator before normalising, so "/home/u" and
    // "/home/u/" compare equal. A value of exactly "$HOME/" therefore switches the folder off.
    if (found && (*found / "").lexically_normal() == (home / "").lexically_normal()) return std::nullopt;
    return found;
}

}  // namespace

std::optional<std::string> upload_file_name(std::string_view local_path) {
    std::string_view rest = local_path;
    // Trailing "/" and "/." are stripped until neither is left: "a/b/./" becomes "a/b/." and then
    // "a/b", which yields "b". A bare "." yields none, and "/" strips to an empty string, which
    // fails the empty-name check below.
    for (;;) {
        if (!rest.empty() && rest.back() == '/') {
            rest.remove_suffix(1);
        } else if (rest == ".") {
            return std::nullopt;
        } else if (ends_with(rest, "/.")) {
            rest.remove_suffix(2);
        } else {
            break;
        }
    }
    const size_t slash = rest.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    // Bytes that are not valid UTF-8 are replaced rather than rejected, so any byte name gives
    // text.
    return tarvintel_core::text::lenient_utf8(name);
}

std::filesystem::path download_dir() {
    // With HOME set, the result is never the current folder, even when ~/Downloads does not exist;
    // creating it is left to ensure_download_dir.
    if (const auto home = env_path("HOME")) return xdg_download_dir(*home).value_or(*home / "Downloads");
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    // If current_path fails or returns an empty path, the relative "." is used instead.
    if (!error && !current.empty()) return current;
    return ".";
}

tarvintel_core::Result<std::filesystem::path> ensure_download_dir() {
    std::filesystem::path folder = download_dir();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return tarvintel_core::CoreError::io("无法创建下载文件夹 " + folder.string() + "：" + error.message());
    return folder;
}

std::optional<std::filesystem::path> download_target(const std::filesystem::path& folder, std::string_view name) {
    // The "/" check also rejects absolute names, which would otherwise make operator/ discard
    // `folder` entirely. "." and ".." would name the folder or its parent, and "" the folder
    // itself.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace tarvintel_ui::pages::files
