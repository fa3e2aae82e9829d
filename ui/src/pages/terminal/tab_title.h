#pragma once

#include <string>
#include <vector>

#include "terminal/command.h"

namespace tarvintel_ui::pages::terminal {

// The label of a new tab: "本地" or "adb:" with the serial's last four
// characters, numbered " 2", " 3", ... with the smallest number no open tab
// uses when the base is taken.
std::string tab_title(const tarvintel_core::TabKind& kind, const std::vector<std::string>& open_titles);

// The kind as the start log lines write it: Local, or Adb { serial: "..." }
// with the serial quoted and escaped.
std::string kind_debug_text(const tarvintel_core::TabKind& kind);

}  // namespace tarvintel_ui::pages::terminal
