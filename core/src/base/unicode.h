#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode-aware text helpers (White_Space property, full lower-casing) for
// what devices print: names may hold any script.
namespace tarvintel_core::unicode {

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Removes characters with the White_Space property. Bytes that are not valid
// UTF-8 are never white space.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Printable ASCII (above the blank) is never White_Space; the readers skip
// the full check for it.
inline bool is_plain_ascii(char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; }

// Whether the last character of `s` is White_Space.
bool ends_with_white_space(std::string_view s);

// Splits at runs of White_Space characters; no empty words.
std::vector<std::string_view> split_white_space(std::string_view s);

// The first word of `s` (after leading White_Space); empty when none.
std::string_view first_word(std::string_view s);

// Full Unicode lower-casing, independent of the locale (final sigma and
// one-to-many mappings included). Invalid UTF-8 bytes pass through unchanged.
std::string to_lower(std::string_view s);
// to_lower, appended to `out` (which keeps what it held).
void append_lower(std::string_view s, std::string& out);

// The number of characters of `s`: every byte that does not continue a UTF-8
// sequence counts as one.
size_t char_count(std::string_view s);

// The first / last `count` characters of `s` (all of it when it is shorter),
// never cutting a UTF-8 sequence.
std::string_view first_chars(std::string_view s, size_t count);
std::string_view last_chars(std::string_view s, size_t count);

}  // namespace tarvintel_core::unicode
