#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/settings.h"

// The program's colour set: a light or dark base with one accent. Pure
// computation, no Qt: the shell may build a palette on every paint.
namespace tarvintel_ui::theme {

// 0xRRGGBB, always opaque.
using Rgb = uint32_t;

struct Palette {
    Rgb background;
    Rgb foreground;
    Rgb card;
    Rgb muted;
    Rgb muted_foreground;
    Rgb border;
    Rgb input_border;
    Rgb accent;
    Rgb accent_hover;
    Rgb accent_foreground;
    Rgb danger;
    Rgb ring;
    Rgb success;
    Rgb warning;
    // The same in both themes: the metric cards' gradients (start and end),
    // the violet and teal of the device figures, the text on a danger fill
    // and the white laid over the title bar's buttons under the pointer.
    Rgb metric_green;
    Rgb metric_green_end;
    Rgb metric_orange;
    Rgb metric_orange_end;
    Rgb metric_red;
    Rgb metric_red_end;
    Rgb metric_violet;
    Rgb metric_violet_end;
    Rgb figure_violet;
    Rgb figure_teal;
    Rgb danger_foreground;
    Rgb title_button_hover;
    float radius;
    float radius_large;

    bool operator==(const Palette&) const = default;
};

// The six skin accents, then the six hover shades, in Skin order.
inline constexpr std::array<Rgb, 12> skin_accents = {
    0x1E62EC, 0x2E7D32, 0x6A1B9A, 0xE65100, 0xB71C1C, 0x1A237E,
    0x3A75F5, 0x388E3C, 0x7B1FA2, 0xEF6C00, 0xC62828, 0x283593,
};

// "#RRGGBB", "RRGGBB", "##rrggbb" with blanks around: the colour; anything
// else (other lengths, non-hex digits, empty) gives none.
std::optional<Rgb> parse_hex_color(std::string_view text);

// The hover shade of a custom accent: every channel 12 % towards white.
Rgb custom_accent_hover(Rgb accent);

// Near-black on light accents, white on dark ones (luma above 150).
Rgb custom_accent_foreground(Rgb accent);

// Only Dark selects the dark base; Light and System give the light base.
// A valid custom accent replaces the skin's accent pair.
Palette build_palette(tarvintel_core::ThemePreference mode, tarvintel_core::Skin skin,
                      const std::optional<std::string>& accent);

}  // namespace tarvintel_ui::theme
