#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tarvintel_ui::components {

// The icon shown for a quick command's icon text: the part after its last
// ".", with ASCII capitals made small, looked up in a fixed table ("usb" →
// the terminal window, "settings" → the globe, ...). None for other keys.
std::optional<QString> quick_command_icon(const std::optional<std::string>& icon);

}  // namespace tarvintel_ui::components
