#pragma once

#include <string_view>

namespace tarvintel_core {

// Removes from both ends every character with the Unicode White_Space
// property (ASCII blanks and controls \t..\r, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_unicode(std::string_view s);

}  // namespace tarvintel_core
