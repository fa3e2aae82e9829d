#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// The local side of uploads and downloads.
namespace tarvintel_ui::pages::files {

// The file name an upload takes on the device: the last component of the
// typed local path (trailing "/" and "." components do not count), as text
// with invalid bytes replaced. None when there is no such name (a root, or
// a path ending in "..").
std::optional<std::string> upload_file_name(std::string_view local_path);

// Where downloads go: the XDG download folder as user-dirs.dirs names it
// ($XDG_CONFIG_HOME, else ~/.config), else ~/Downloads; without a home the
// current folder, else ".". Nothing is created.
std::filesystem::path download_dir();

// download_dir(), created when missing; Io when it cannot be made.
tarvintel_core::Result<std::filesystem::path> ensure_download_dir();

// The local file a download of the remote entry `name` writes: `name` inside
// `folder`. None for a name that would write elsewhere: empty, ".", ".." or
// holding "/".
std::optional<std::filesystem::path> download_target(const std::filesystem::path& folder, std::string_view name);

}  // namespace tarvintel_ui::pages::files
