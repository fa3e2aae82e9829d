/*
 * Maps a quick command's icon text to an icon name. It takes the part after the last dot, makes
 * ASCII capitals small and scans a fixed 20-entry table.
 */
#include "components/quick_command_icon.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/text.h"

namespace tarvintel_ui::components {
namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 20> kIcons = {{
    {"usb", "square-terminal"},
    {"command_prompt", "square-terminal"},
    {"pc1", "cpu"},
    {"help", "info"},
    {"info", "info"},
    {"wifi", "globe"},
    {"globe", "globe"},
    {"settings", "globe"},
    {"edit", "file-text"},
    {"history", "file-text"},
    {"bulleted_list", "file-text"},
    {"source_control", "file-text"},
    {"robot", "bot"},
    {"clock", "calendar"},
    {"calendar", "calendar"},
    {"refresh", "refresh-cw"},
    {"download", "arrow-down"},
    {"hard_drive", "hard-drive"},
    {"folder_open", "folder-open"},
    {"clear_formatting", "delete"},
}};

}  // namespace

std::optional<QString> quick_command_icon(const std::optional<std::string>& icon) {
    if (!icon) return std::nullopt;
    // Example: "Icons.USB" gives the key "usb", which maps to "square-terminal". Text without a
    // dot is used whole. A trailing dot leaves an empty key, and no table name matches it.
    const size_t dot = icon->rfind('.');
    const std::string key = tarvintel_core::text::ascii_lower(dot == std::string::npos ? *icon : icon->substr(dot + 1));
    // This is a linear scan, and the first matching name wins.
    for (const auto& [name, drawing] : kIcons) {
        if (name == key) return QString::fromLatin1(drawing);
    }
    return std::nullopt;
}

}  // namespace tarvintel_ui::components
