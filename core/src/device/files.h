#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Remote folder listings and remote path arithmetic. Pure functions.
namespace tarvintel_core::files {

// One entry of an "ls -la" listing.
struct FileEntry {
    std::string name;         // for a symbolic link, the part before " -> "
    std::string permissions;  // e.g. drwxrwx--x
    std::string owner;
    std::string group;
    uint64_t size = 0;     // 0 when the column is not a number
    std::string modified;  // date and time columns as printed
    std::optional<std::string> link_target;
    bool is_dir = false;
    bool is_link = false;

    bool operator==(const FileEntry&) const = default;
};

// One element of the path bar: its label and the path it leads to.
struct Breadcrumb {
    std::string label;
    std::string path;

    bool operator==(const Breadcrumb&) const = default;
};

// Reads the output of "ls -la" (toybox or toolbox); unreadable lines are
// skipped. "." and ".." are kept.
std::vector<FileEntry> parse_ls_output(std::string_view text);

// Whether an answer that gave no entries can still be a listing: blank (an
// old toolbox lists an empty folder so) or holding the "total" line that
// every "ls -la" prints first.
bool is_listing_text(std::string_view answer);

// Stable: folders first, then by lower-cased name, then by name.
void sort_entries(std::vector<FileEntry>& entries);

// The one way a value enters a device shell command line: POSIX single
// quotes, a single quote written as '\''.
std::string shell_quote(std::string_view value);

std::vector<Breadcrumb> breadcrumbs(std::string_view path);
std::string parent_dir(std::string_view path);
std::string join_path(std::string_view folder, std::string_view name);

// "512 B", "1.5 KB", "1.0 MB" ... up to TB.
std::string format_size(uint64_t bytes);

}  // namespace tarvintel_core::files
