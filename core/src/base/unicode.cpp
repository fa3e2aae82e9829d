/*
 * Trims, splits, counts and lower-cases UTF-8 text, using the Unicode White_Space property from
 * ICU rather than six ASCII blanks, so characters such as U+00A0 or U+3000 also separate words.
 * ASCII bytes are looked up in a cached table. Other bytes are decoded with ICU's U8_NEXT and
 * U8_PREV, and an ill-formed sequence counts as no space. Character counts and cuts go by lead
 * bytes without decoding.
 */
#include "base/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace tarvintel_core::unicode {
namespace {

// White_Space of every ASCII code point, taken from ICU once so the byte
// loops below need no call per character.
const std::array<bool, 128>& ascii_white_space() {
    // The function-local static is built once, even when several threads call at once.
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (UChar32 c = 0; c < 128; ++c) t[static_cast<size_t>(c)] = u_isUWhiteSpace(c) != 0;
        return t;
    }();
    return table;
}

bool is_ascii(unsigned char byte) { return byte < 0x80; }

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Start of the character that ends just before `end`.
size_t previous_start(std::string_view s, size_t end) {
    size_t start = end - 1;
    while (start > 0 && is_continuation(s[start])) --start;
    return start;
}

// Length in bytes of the White_Space character starting at s[i], or 0.
size_t white_space_at(std::string_view s, size_t i, const std::array<bool, 128>& ascii) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (is_ascii(byte)) return ascii[byte] ? 1 : 0;
    int32_t index = static_cast<int32_t>(i);
    const int32_t length = static_cast<int32_t>(s.size());
    UChar32 c;
    // U8_NEXT moves index past the character, or past ill-formed bytes with c negative, so index -
    // i is the character's length in bytes: 3 for U+3000.
    U8_NEXT(s.data(), index, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return 0;
    return static_cast<size_t>(index) - i;
}

// Length in bytes of the White_Space character ending just before s[end], or 0.
size_t white_space_before(std::string_view s, size_t end, const std::array<bool, 128>& ascii) {
    const auto byte = static_cast<unsigned char>(s[end - 1]);
    if (is_ascii(byte)) return ascii[byte] ? 1 : 0;
    int32_t index = static_cast<int32_t>(end);
    UChar32 c;
    // U8_PREV moves index back to the start of the character that ends at end.
    U8_PREV(s.data(), 0, index, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return 0;
    return end - static_cast<size_t>(index);
}

size_t skip_white_space(std::string_view s, size_t i, const std::array<bool, 128>& ascii) {
    while (i < s.size()) {
        const size_t n = white_space_at(s, i, ascii);
        if (n == 0) break;
        i += n;
    }
    return i;
}

size_t skip_word(std::string_view s, size_t i, const std::array<bool, 128>& ascii) {
    while (i < s.size() && white_space_at(s, i, ascii) == 0) ++i;
    return i;
}

}  // namespace

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0; }

std::string_view trim_start(std::string_view s) {
    if (s.empty() || is_plain_ascii(s.front())) return s;
    return s.substr(skip_white_space(s, 0, ascii_white_space()));
}

std::string_view trim_end(std::string_view s) {
    if (s.empty() || is_plain_ascii(s.back())) return s;
    const auto& ascii = ascii_white_space();
    size_t end = s.size();
    // Removes one whole space character per step, so a trailing U+3000 goes with all three of its
    // bytes.
    while (end > 0) {
        const size_t n = white_space_before(s, end, ascii);
        if (n == 0) break;
        end -= n;
    }
    return s.substr(0, end);
}

// Trims the start first, then the end of what remains.
std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

bool ends_with_white_space(std::string_view s) {
    return !s.empty() && white_space_before(s, s.size(), ascii_white_space()) > 0;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
    const auto& ascii = ascii_white_space();
    std::vector<std::string_view> words;
    size_t i = skip_white_space(s, 0, ascii);
    // Each turn takes a word up to the next space and then skips the run of spaces after it, so no
    // empty word arises.
    while (i < s.size()) {
        const size_t end = skip_word(s, i, ascii);
        words.push_back(s.substr(i, end - i));
        i = skip_white_space(s, end, ascii);
    }
    return words;
}

std::string_view first_word(std::string_view s) {
    const auto& ascii = ascii_white_space();
    const size_t start = skip_white_space(s, 0, ascii);
    // Empty when s holds only white space.
    return s.substr(start, skip_word(s, start, ascii) - start);
}

void append_lower(std::string_view s, std::string& out) {
    // Checking the whole text first lets pure ASCII skip ICU.
    bool all_ascii = true;
    for (char c : s) {
        if (!is_ascii(static_cast<unsigned char>(c))) {
            all_ascii = false;
            break;
        }
    }
    if (all_ascii) {
        // Only the newly appended bytes are lowered, so text already in out stays as it was.
        const size_t start = out.size();
        out.append(s);
        for (size_t i = start; i < out.size(); ++i)
            if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
        return;
    }
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(s.size()));
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale gives root lower-casing. The result is appended to out through the sink and
    // may differ in byte length from s.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), sink, nullptr, status);
    (void)status;  // ill-formed bytes are copied; nothing else can fail here
}

std::string to_lower(std::string_view s) {
    std::string out;
    append_lower(s, out);
    return out;
}

size_t char_count(std::string_view s) {
    size_t count = 0;
    // Counts lead bytes: "é" (C3 A9) counts once, and a stray continuation byte not at all.
    for (const char byte : s) count += is_continuation(byte) ? 0 : 1;
    return count;
}

std::string_view first_chars(std::string_view s, size_t count) {
    size_t end = 0;
    for (size_t taken = 0; end < s.size() && taken < count; ++taken) {
        ++end;
        while (end < s.size() && is_continuation(s[end])) ++end;
    }
    return s.substr(0, end);
}

std::string_view last_chars(std::string_view s, size_t count) {
    size_t start = s.size();
    // Walks back one character per step through previous_start; when count exceeds the character
    // count, start reaches 0 and all of s is returned.
    for (size_t taken = 0; start > 0 && taken < count; ++taken) start = previous_start(s, start);
    return s.substr(start);
}

}  // namespace tarvintel_core::unicode
