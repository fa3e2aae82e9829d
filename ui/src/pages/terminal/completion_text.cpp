/*
 * Completes the last word of a terminal line. The line is scanned as UTF-8, and the end of its
 * last white-space character marks where the final word begins. Everything from there on is
 * replaced by the chosen word and a trailing space.
 */
#include "pages/terminal/completion_text.h"

#include "base/unicode.h"

namespace tarvintel_ui::pages::terminal {
namespace {

struct Decoded {
    char32_t code_point;
    size_t length;
};

// One UTF-8 character at `i`; a byte that starts no valid sequence stands
// alone (and is never white space).
Decoded decode_at(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t length = 1;
    char32_t value = lead;
    // The lead byte gives the sequence length and its payload bits. For example, a lead in
    // 0xE0–0xEF means three bytes and keeps its low four bits; ASCII stays one byte as is.
    if (lead >= 0xC0 && lead < 0xE0) length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead < 0xF0) length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead < 0xF8) length = 4, value = lead & 0x07;
    else if (lead >= 0x80) return {0xFFFD, 1};
    // A sequence cut off by the end of the line, or a byte that is not a continuation, yields
    // length 1, so scanning resumes at the very next byte.
    if (i + length > s.size()) return {0xFFFD, 1};
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

}  // namespace

// Example: line "adb she" with word "shell". The space ends at index 4, so the result is "adb
// shell " with a trailing space. A line with no white space is replaced whole.
std::string accept_completion(std::string_view line, std::string_view word) {
    size_t prefix_end = 0;
    for (size_t i = 0; i < line.size();) {
        const Decoded c = decode_at(line, i);
        i += c.length;
        if (tarvintel_core::unicode::is_white_space(c.code_point)) prefix_end = i;
    }
    std::string result(line.substr(0, prefix_end));
    result += word;
    result += ' ';
    return result;
}

}  // namespace tarvintel_ui::pages::terminal
