#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the readers of device output.
namespace tarvintel_core::text {

// Decodes bytes as UTF-8, replacing every invalid sequence by U+FFFD.
std::string lenient_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Removes ASCII white space (space, \t, \n, \v, \f, \r) at both ends.
std::string_view trim_ascii(std::string_view s);

// Lower-cases ASCII letters only.
std::string ascii_lower(std::string_view s);

// Splits at '\n'; a '\r' just before the '\n' is dropped. A final empty
// piece after a trailing '\n' is not returned.
std::vector<std::string_view> split_lines(std::string_view s);

// Splits at runs of ASCII white space; no empty words.
std::vector<std::string_view> split_whitespace(std::string_view s);

bool starts_with(std::string_view s, std::string_view prefix);

}  // namespace tarvintel_core::text
