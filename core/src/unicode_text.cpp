/*
 * Works on valid UTF-8 text by byte patterns: a lead byte gives a character's length, and
 * continuation bytes (10xxxxxx) are skipped to find character boundaries. Trimming decodes one
 * character at a time from each end and stops at the first one that is not Unicode white space.
 * Counting and slicing only check which bytes start a character.
 */
#include "unicode_text.h"

namespace tarvintel_core::text {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Decodes the character that starts at s[i] (s is valid UTF-8).
char32_t decode_at(std::string_view s, size_t i, size_t& length) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // Below 0x80 gives one byte, below 0xE0 two, below 0xF0 three, otherwise four; e.g. a lead
    // byte of 0xE3 gives 3.
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of s is shortened to the bytes that remain.
    if (i + length > s.size()) length = s.size() - i;
    // The mask keeps the lead byte's payload bits; e.g. for length 3 it is 0x7F >> 3 = 0x0F, which
    // keeps four bits.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

// Start of the character that ends just before `end`.
size_t previous_start(std::string_view s, size_t end) {
    // Steps back over continuation bytes; end must be greater than zero.
    size_t start = end - 1;
    while (start > 0 && is_continuation(s[start])) --start;
    return start;
}

}  // namespace

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        size_t length = 0;
        if (!is_unicode_space(decode_at(s, begin, length))) break;
        begin += length;
    }
    size_t end = s.size();
    while (end > begin) {
        const size_t start = previous_start(s, end);
        size_t length = 0;
        if (!is_unicode_space(decode_at(s, start, length))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

size_t char_count(std::string_view s) {
    size_t count = 0;
    // Counts the bytes that are not continuation bytes; e.g. "aé" (61 C3 A9) gives 2.
    for (const char byte : s) count += is_continuation(byte) ? 0 : 1;
    return count;
}

std::string_view first_chars(std::string_view s, size_t count) {
    size_t end = 0;
    // Each step moves past one lead byte and then past its continuation bytes, so taken counts
    // whole characters.
    for (size_t taken = 0; end < s.size() && taken < count; ++taken) {
        ++end;
        while (end < s.size() && is_continuation(s[end])) ++end;
    }
    return s.substr(0, end);
}

std::string_view last_chars(std::string_view s, size_t count) {
    size_t start = s.size();
    for (size_t taken = 0; start > 0 && taken < count; ++taken) start = previous_start(s, start);
    return s.substr(start);
}

}  // namespace tarvintel_core::text
