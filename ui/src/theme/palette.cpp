/*
 * Builds a Palette from a light or dark base, a skin's accent pair and an optional custom accent
 * given as hex text. build_palette picks the base and takes the skin's accent and hover from
 * skin_accents. When the custom text parses, it replaces them with the parsed colour, a hover
 * lifted towards white and a foreground chosen by luma.
 */
#include "theme/palette.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace tarvintel_ui::theme {
namespace {

using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

// The colours that differ between the light and dark bases; the rest of the Palette is fixed in
// build_palette.
struct Base {
    Rgb background, foreground, card, muted, muted_foreground, border, input_border;
    Rgb danger, success, warning;
    Rgb skin_accent_foreground;
};

constexpr Base kLight{0xFFFFFF, 0x1A202C, 0xFFFFFF, 0xF5F7FA, 0x606B85, 0xE2E8F0,
                      0xEDF2F7, 0xE53E3E, 0x43A047, 0xF59E0B, 0xFFFFFF};
constexpr Base kDark{0x09090B, 0xFAFAFA, 0x09090B, 0x27272A, 0xA1A1AA, 0x27272A,
                     0x27272A, 0x7F1D1D, 0x2E7D32, 0xB45309, 0xFAFAFA};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t channel(Rgb c, int shift) { return (c >> shift) & 0xFF; }

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
    std::string_view rest = tarvintel_core::text::trim_ascii(text);
    while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
    if (rest.size() != 6) return std::nullopt;
    Rgb value = 0;
    for (char c : rest) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        // Accumulates the most significant digit first.
        value = value * 16 + static_cast<Rgb>(digit);
    }
    return value;
}

Rgb custom_accent_hover(Rgb accent) {
    Rgb result = 0;
    for (int shift : {16, 8, 0}) {
        const float v = static_cast<float>(channel(accent, shift));
        // Example: channel 0 becomes 30.6, rounded to 31; channel 200 becomes 206.6, rounded to
        // 207.
        const float lifted = (255.0f - v) * 0.12f + v;
        const long rounded = std::clamp(std::lround(lifted), 0L, 255L);
        result |= static_cast<Rgb>(rounded) << shift;
    }
    return result;
}

Rgb custom_accent_foreground(Rgb accent) {
    const float luma = 0.299f * static_cast<float>(channel(accent, 16)) +
                       0.587f * static_cast<float>(channel(accent, 8)) +
                       0.114f * static_cast<float>(channel(accent, 0));
    // The threshold is strict: pure green 0x00FF00 has luma 149.7 and so gets white text.
    return luma > 150.0f ? 0x09090B : 0xFFFFFF;
}

Palette build_palette(ThemePreference mode, Skin skin, const std::optional<std::string>& accent) {
    const Base& base = mode == ThemePreference::Dark ? kDark : kLight;
    // The modulo keeps any Skin value inside the six accents; each accent's hover sits six places
    // later.
    const auto skin_index = static_cast<size_t>(skin) % 6;
    Rgb accent_colour = skin_accents[skin_index];
    Rgb hover = skin_accents[skin_index + 6];
    Rgb on_accent = base.skin_accent_foreground;
    if (accent) {
        // Text that does not parse leaves the skin's accent, hover and foreground in place.
        if (auto custom = parse_hex_color(*accent)) {
            accent_colour = *custom;
            hover = custom_accent_hover(*custom);
            on_accent = custom_accent_foreground(*custom);
        }
    }
    // The ring takes whichever accent is in use, custom or not; the metric and figure colours and
    // the radii are the same for every mode and skin.
    return Palette{
        .background = base.background,
        .foreground = base.foreground,
        .card = base.card,
        .muted = base.muted,
        .muted_foreground = base.muted_foreground,
        .border = base.border,
        .input_border = base.input_border,
        .accent = accent_colour,
        .accent_hover = hover,
        .accent_foreground = on_accent,
        .danger = base.danger,
        .ring = accent_colour,
        .success = base.success,
        .warning = base.warning,
        .metric_green = 0x43A047,
        .metric_green_end = 0x66BB6A,
        .metric_orange = 0xDD6B20,
        .metric_orange_end = 0xF6AD55,
        .metric_red = 0xE53E3E,
        .metric_red_end = 0xFC8181,
        .metric_violet = 0x805AD5,
        .metric_violet_end = 0x9F7AEA,
        .figure_violet = 0x805AD5,
        .figure_teal = 0x0EA5B7,
        .danger_foreground = 0xFFFFFF,
        .title_button_hover = 0xFFFFFF,
        .radius = 10.0f,
        .radius_large = 16.0f,
    };
}

}  // namespace tarvintel_ui::theme
