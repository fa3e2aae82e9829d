#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The local side of uploads and downloads.
namespace tarvintel_ui::pages::files {

// The file name an upload takes on the device: the last component of the
// typed local path (trailing "/" and "." components do not count), as text
// with invalid bytes replaced. None when there is no such name (a root, or
// a path ending in "..").
std::optional<std::string> upload_file_name(std::string_view local_path);

// Where downloads go: $USERPROFILE/Downloads, else $HOME/Downloads, else the
// current folder, else ".". Nothing is created.
std::filesystem::path download_dir();

}  // namespace tarvintel_ui::pages::files
