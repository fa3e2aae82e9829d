#pragma once

#include <string_view>

namespace tarvintel_ui::pages::terminal {

// How a row of the output area is drawn.
enum class LineKind {
    Default,  // the shell's own output
    Echo,     // "❯ " and a command the page sent: bold, in the echo colour
    Rule,     // ten or more "─": the rule above an echo, dimmed
    Partial,  // the unfinished last line, never classified
    Hint,     // the hint shown while there is no output
};

// The kind of one complete line.
LineKind classify_line(std::string_view line);

}  // namespace tarvintel_ui::pages::terminal
