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

// Calls `on_line` for each line of `s` from offset `start`, cut as
// split_lines cuts them, without collecting them; stops when it returns false.
template <class F>
void for_each_line(std::string_view s, size_t start, F&& on_line) {
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = s.size();
        std::string_view line = s.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (!on_line(line)) return;
    }
}

// Splits at runs of ASCII white space; no empty words.
std::vector<std::string_view> split_whitespace(std::string_view s);

bool starts_with(std::string_view s, std::string_view prefix);

// The first `count` code points of valid UTF-8 (all of it when shorter).
std::string_view first_code_points(std::string_view utf8, size_t count);

// The longest beginning of UTF-8 text that takes at most `max_bytes` and
// does not end inside a character.
std::string_view utf8_prefix(std::string_view utf8, size_t max_bytes);

// The first line of `s` that holds more than white space, made fit to show in
// a message: trimmed, invalid bytes and control characters as U+FFFD, at most
// `max_chars` characters and "…" after a cut.
std::string first_shown_line(std::string_view s, size_t max_chars);

}  // namespace tarvintel_core::text
