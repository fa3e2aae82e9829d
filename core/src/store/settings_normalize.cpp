/*
 * Clamps typed numbers into their ranges and normalises an accent colour. It also holds the
 * Settings readers that fall back to a default when a stored text is blank.
 */
#include "store/settings_normalize.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "store/settings.h"

namespace tarvintel_core {
namespace {

float clamp_or(float value, float low, float high, float fallback) {
    // NaN is tested first because std::clamp only compares, every comparison with NaN is false,
    // and NaN would come back unchanged. Infinities simply clamp to the bounds.
    if (std::isnan(value)) return fallback;
    return std::clamp(value, low, high);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The trimmed text when it is not empty.
std::optional<std::string_view> non_blank(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = unicode::trim(*text);
    // The view points into the optional's own string. A result of adb_path_override therefore
    // stays valid only while that Settings and its adb_path are unchanged.
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

float clamp_font_scale(float value) { return clamp_or(value, 0.8f, 1.5f, 1.0f); }

float clamp_terminal_font_size(float value) { return clamp_or(value, 10.0f, 24.0f, 13.0f); }

uint32_t clamp_history_days(uint32_t value) { return std::min<uint32_t>(value, 3650); }

std::optional<std::string> normalize_accent(std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    // size() counts bytes, so a multibyte character among the seven bytes fails the hex check
    // below. For example, "  #1a2B3c " gives "#1A2B3C", while "#fff" gives none.
    if (trimmed.size() != 7 || trimmed[0] != '#') return std::nullopt;
    std::string out = "#";
    for (char c : trimmed.substr(1)) {
        if (!is_hex_digit(c)) return std::nullopt;
        out += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

std::string Settings::window_title_or_default() const {
    if (auto title = non_blank(window_title)) return std::string(*title);
    // A blank or missing title gives the product title and version joined by " V".
    return std::string(kProductTitle) + " V" + kProductVersion;
}

std::string Settings::api_url_or_default() const {
    if (auto url = non_blank(api_url)) return std::string(*url);
    return kDefaultApiUrl;
}

std::optional<std::string_view> Settings::adb_path_override() const { return non_blank(adb_path); }

}  // namespace tarvintel_core
