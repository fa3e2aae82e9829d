#pragma once

#include <cstddef>
#include <string_view>

// Helpers for valid UTF-8 text that need Unicode rather than ASCII rules.
namespace tarvintel_core::text {

// True for the characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes Unicode white space at both ends of valid UTF-8 text.
std::string_view trim_unicode(std::string_view s);

// The number of characters (Unicode scalar values) of valid UTF-8 text.
size_t char_count(std::string_view s);

// The first / last `count` characters of valid UTF-8 text (all of it when
// it is shorter).
std::string_view first_chars(std::string_view s, size_t count);
std::string_view last_chars(std::string_view s, size_t count);

}  // namespace tarvintel_core::text
