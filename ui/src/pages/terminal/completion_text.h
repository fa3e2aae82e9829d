#pragma once

#include <string>
#include <string_view>

namespace tarvintel_ui::pages::terminal {

// The command line after accepting an offer: everything up to and including
// the last Unicode white-space character of `line`, then `word`, then one
// space.
std::string accept_completion(std::string_view line, std::string_view word);

}  // namespace tarvintel_ui::pages::terminal
