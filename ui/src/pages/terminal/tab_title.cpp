/*
 * Builds tab labels and a debug text for a tab kind. tab_title() takes a base label and, when an
 * open tab already has it, tries numbered variants from 2 upward. kind_debug_text() writes the
 * serial through quoted(), which escapes quotes, backslashes and control characters.
 */
#include "pages/terminal/tab_title.h"

#include <algorithm>
#include <cstdio>

#include "base/unicode.h"

namespace tarvintel_ui::pages::terminal {
namespace {

bool is_open(const std::vector<std::string>& open_titles, const std::string& title) {
    return std::find(open_titles.begin(), open_titles.end(), title) != open_titles.end();
}

std::string base_title(const tarvintel_core::TabKind& kind) {
    if (kind.is_local()) return "本地";
    return "adb:" + std::string(tarvintel_core::unicode::last_chars(kind.serial, 4));
}

// A C1 control character (U+0080..U+009F) is the two bytes C2 80..C2 9F.
bool is_c1_control(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]) == 0xC2 && i + 1 < s.size() &&
           static_cast<unsigned char>(s[i + 1]) >= 0x80 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

std::string unicode_escape(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", value);
    return buffer;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        switch (byte) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\0': out += "\\0"; continue;
        default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            out += unicode_escape(byte);
        } else if (is_c1_control(s, i)) {
            out += unicode_escape(static_cast<unsigned char>(s[i + 1]));
            ++i;
        } else {
            out += s[i];
        }
    }
    return out + "\"";
}

}  // namespace

std::string tab_title(const tarvintel_core::TabKind& kind, const std::vector<std::string>& open_titles) {
    const std::string base = base_title(kind);
    if (!is_open(open_titles, base)) return base;
    // With base and base 2 open the result is base 3; with only base 3 open it is base 2.
    for (unsigned long long n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!is_open(open_titles, candidate)) return candidate;
    }
}

std::string kind_debug_text(const tarvintel_core::TabKind& kind) {
    if (kind.is_local()) return "Local";
    return "Adb { serial: " + quoted(kind.serial) + " }";
}

}  // namespace tarvintel_ui::pages::terminal
