/*
 * Provides byte-level UTF-8 checking and repair, plus ASCII-only trimming, lower-casing and
 * splitting. valid_sequence_length is the single decoder behind lenient_utf8 and is_valid_utf8.
 * first_shown_line chains a line search, trimming, repair, a code-point cut and masking of control
 * characters.
 */
#include "base/text.h"

namespace tarvintel_core::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Length of the valid UTF-8 sequence at s[i], or 0 with `consumed` set to the
// length of the maximal invalid prefix (at least 1).
size_t valid_sequence_length(std::string_view s, size_t i, size_t& consumed) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    consumed = 1;
    if (lead < 0x80) return 1;
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only encode ASCII again, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        // The narrowed second-byte ranges refuse overlong forms after E0 and F0, UTF-16 surrogates
        // after ED, and code points above U+10FFFF after F4.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text is invalid; its bytes that are present form
        // the invalid prefix.
        if (i + k >= s.size()) return 0;
        const unsigned char c = byte(i + k);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (c < min || c > max) return 0;
        // consumed grows with each accepted byte, so "E2 82 41" gives 0 with consumed 2: both
        // bytes become one U+FFFD, and 'A' is read next.
        consumed = k + 1;
    }
    return need + 1;
}

}  // namespace

std::string lenient_utf8(std::string_view bytes) {
    std::string out;
    // This is only a starting size: each invalid prefix becomes three bytes, so the output can
    // grow past it.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t consumed = 0;
        const size_t length = valid_sequence_length(bytes, i, consumed);
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(kReplacement);
            i += consumed;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t consumed = 0;
        const size_t length = valid_sequence_length(bytes, i, consumed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string_view> split_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    for_each_line(s, 0, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

std::vector<std::string_view> split_whitespace(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_ascii_space(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !is_ascii_space(s[i])) ++i;
        // A trailing run of white space leaves start equal to i, so no empty word is pushed.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// substr clamps at the end of s, so a prefix longer than s simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view first_code_points(std::string_view utf8, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < utf8.size(); ++end) {
        const bool starts_char = (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80;
        // The loop breaks on the lead byte of character count+1, so "aé b" with count 2 gives
        // "aé".
        if (starts_char && seen++ == count) break;
    }
    return utf8.substr(0, end);
}

std::string_view utf8_prefix(std::string_view utf8, size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8;
    size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

std::string first_shown_line(std::string_view s, size_t max_chars) {
    std::string_view line;
    for_each_line(s, 0, [&line](std::string_view candidate) {
        line = trim_ascii(candidate);
        // Returning true while the trimmed line is blank moves on; when no line holds more than
        // white space, the result is empty.
        return line.empty();
    });
    const std::string decoded = lenient_utf8(line);
    const std::string_view kept = first_code_points(decoded, max_chars);
    std::string shown;
    for (const char c : kept) {
        // Masking after the cut keeps the count, since each control character is one byte and one
        // code point; bytes from 0x80 up belong to multi-byte characters and pass through.
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        shown += control ? std::string_view("\xEF\xBF\xBD") : std::string_view(&c, 1);
    }
    // The ellipsis follows only a cut, which shows as kept being shorter than decoded.
    return kept.size() < decoded.size() ? shown + "…" : shown;
}

}  // namespace tarvintel_core::text
