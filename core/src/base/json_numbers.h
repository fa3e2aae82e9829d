#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvintel_core::json_numbers {

// JSON text in which every number too large for a double ("1e400", "-2e308")
// is written as the largest power of ten a double holds ("1e308", "-1e308"),
// padded with blanks to its old length, so that a reader that rejects such
// numbers can read the document (and skip the member) with every position
// unchanged. None when the text holds no such number. Strings and what is
// not a valid JSON number are left as they are.
std::optional<std::string> cap_huge_numbers(std::string_view text);

}  // namespace tarvintel_core::json_numbers
