#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace tarvintel_core {

// One ready-made command of the terminal's quick-commands panel. For the
// types "terminal" and "terminalShell" the value is the exact text to send.
struct QuickCommand {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> icon;
    std::optional<std::string> type;
    std::optional<std::string> value;

    // The value without trailing white space, or none.
    std::optional<std::string> trimmed_value() const;

    bool operator==(const QuickCommand&) const = default;
};

struct QuickCommandCategory {
    std::string name;
    std::optional<std::string> icon;
    bool expanded = false;
    std::vector<QuickCommand> commands;

    bool operator==(const QuickCommandCategory&) const = default;
};

// A category, or a command that belongs to none.
using QuickCommandEntry = std::variant<QuickCommandCategory, QuickCommand>;

// Reads a JSON array of entries; the first malformed entry fails the whole
// list (Parse).
Result<std::vector<QuickCommandEntry>> parse_quick_commands(std::string_view json_text);

// The built-in list shown by the terminal page.
std::vector<QuickCommandEntry> default_quick_commands();

// The built-in list as its JSON document.
std::string_view default_quick_commands_json();

}  // namespace tarvintel_core
