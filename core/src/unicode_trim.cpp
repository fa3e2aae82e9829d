/*
 * Trims Unicode white space by matching bytes rather than by decoding. An ASCII blank is one byte,
 * and any other white-space character is found by comparing each end of the view with the UTF-8
 * encoding of each entry of kWideSpaces. The view only shrinks, so the result points into the
 * caller's text.
 */
#include "unicode_trim.h"

#include <array>

namespace tarvintel_core {
namespace {

// UTF-8 encodings of the non-ASCII White_Space characters.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// The range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the white-space character at the start of `s`, or 0.
size_t leading_space(std::string_view s) {
    if (s.empty()) return 0;
    if (is_ascii_space(s.front())) return 1;
    for (std::string_view w : kWideSpaces)
        if (s.starts_with(w)) return w.size();
    return 0;
}

size_t trailing_space(std::string_view s) {
    if (s.empty()) return 0;
    if (is_ascii_space(s.back())) return 1;
    for (std::string_view w : kWideSpaces)
        if (s.ends_with(w)) return w.size();
    return 0;
}

}  // namespace

// Each loop drops one white-space character per pass until the matching helper returns 0; on an
// all-space input the first loop leaves the view empty.
std::string_view trim_unicode(std::string_view s) {
    while (size_t n = leading_space(s)) s.remove_prefix(n);
    while (size_t n = trailing_space(s)) s.remove_suffix(n);
    return s;
}

}  // namespace tarvintel_core
