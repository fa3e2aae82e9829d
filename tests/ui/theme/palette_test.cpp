/*
 * Checks build_palette and parse_hex_color against tables of expected colours. Each AccentCase
 * gives a mode, a skin and an optional custom accent string, along with the accent, hover and
 * on-accent colours build_palette must return. The other tests pin every field of both base
 * palettes and the exact strings the hex parser accepts.
 */
#include <gtest/gtest.h>

#include "theme/palette.h"

using namespace tarvintel_ui::theme;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

struct AccentCase {
    const char* name;
    ThemePreference mode;
    Skin skin;
    std::optional<std::string> accent;
    Rgb accent_colour;
    Rgb hover;
    Rgb on_accent;
};

// A valid custom accent wins over the skin, and its foreground depends only on its brightness:
// white gets 0x09090B even in dark mode, while skin accents take the mode's foreground (0xFFFFFF
// light, 0xFAFAFA dark). Any invalid string falls back to the skin. Each expected custom hover
// moves every channel about 12% toward 255; for example 0x1E (30) becomes 30 + 0.12 × 225 ≈ 57
// (0x39). The foreground switches between grey 150 (0x969696, white) and grey 151 (0x979797,
// dark).
const AccentCase kAccentCases[] = {
    {"light classic blue", ThemePreference::Light, Skin::ClassicBlue, std::nullopt, 0x1E62EC, 0x3A75F5, 0xFFFFFF},
    {"light navy", ThemePreference::Light, Skin::Navy, std::nullopt, 0x1A237E, 0x283593, 0xFFFFFF},
    {"dark green", ThemePreference::Dark, Skin::Green, std::nullopt, 0x2E7D32, 0x388E3C, 0xFAFAFA},
    {"dark orange", ThemePreference::Dark, Skin::Orange, std::nullopt, 0xE65100, 0xEF6C00, 0xFAFAFA},
    {"system is the light base", ThemePreference::System, Skin::Red, std::nullopt, 0xB71C1C, 0xC62828, 0xFFFFFF},
    {"custom blue", ThemePreference::Light, Skin::Green, "#1E62EC", 0x1E62EC, 0x3975EE, 0xFFFFFF},
    {"custom lower case, no hash", ThemePreference::Light, Skin::Green, "1e62ec", 0x1E62EC, 0x3975EE, 0xFFFFFF},
    {"custom two hashes", ThemePreference::Light, Skin::Green, "##1e62ec", 0x1E62EC, 0x3975EE, 0xFFFFFF},
    {"custom with blanks", ThemePreference::Light, Skin::Green, " #1E62EC ", 0x1E62EC, 0x3975EE, 0xFFFFFF},
    {"custom white", ThemePreference::Light, Skin::Green, "#FFFFFF", 0xFFFFFF, 0xFFFFFF, 0x09090B},
    {"custom white on dark keeps the rule", ThemePreference::Dark, Skin::Green, "#FFFFFF", 0xFFFFFF, 0xFFFFFF,
     0x09090B},
    {"custom black on dark", ThemePreference::Dark, Skin::Green, "#000000", 0x000000, 0x1F1F1F, 0xFFFFFF},
    {"channels 100 200 0", ThemePreference::Light, Skin::Green, "#64C800", 0x64C800, 0x77CF1F, 0xFFFFFF},
    {"luma exactly 150", ThemePreference::Light, Skin::Green, "#969696", 0x969696, 0xA3A3A3, 0xFFFFFF},
    {"luma above 150", ThemePreference::Light, Skin::Green, "#979797", 0x979797, 0xA3A3A3, 0x09090B},
    {"five digits fall back", ThemePreference::Light, Skin::Purple, "#1E62E", 0x6A1B9A, 0x7B1FA2, 0xFFFFFF},
    {"eight digits fall back", ThemePreference::Light, Skin::Purple, "#1E62ECFF", 0x6A1B9A, 0x7B1FA2, 0xFFFFFF},
    {"not hex falls back", ThemePreference::Dark, Skin::Purple, "#GG62EC", 0x6A1B9A, 0x7B1FA2, 0xFAFAFA},
    {"empty falls back", ThemePreference::Light, Skin::Purple, "", 0x6A1B9A, 0x7B1FA2, 0xFFFFFF},
};

}  // namespace

TEST(BuildPalette, AccentPairAndForeground) {
    for (const AccentCase& c : kAccentCases) {
        SCOPED_TRACE(c.name);
        const Palette p = build_palette(c.mode, c.skin, c.accent);
        EXPECT_EQ(p.accent, c.accent_colour);
        EXPECT_EQ(p.accent_hover, c.hover);
        EXPECT_EQ(p.accent_foreground, c.on_accent);
        // Whatever the inputs, ring equals the accent and the radii stay at 10 and 16.
        EXPECT_EQ(p.ring, p.accent);
        EXPECT_EQ(p.radius, 10.0f);
        EXPECT_EQ(p.radius_large, 16.0f);
    }
}

TEST(BuildPalette, LightAndDarkBases) {
    const Palette light = build_palette(ThemePreference::Light, Skin::ClassicBlue, std::nullopt);
    // These are positional aggregate initialisers that follow Palette's field order, so adding,
    // removing or reordering a Palette field must be mirrored in both literals.
    const Palette expected_light{0xFFFFFF, 0x1A202C, 0xFFFFFF, 0xF5F7FA, 0x606B85, 0xE2E8F0, 0xEDF2F7, 0x1E62EC,
                                 0x3A75F5, 0xFFFFFF, 0xE53E3E, 0x1E62EC, 0x43A047, 0xF59E0B,
                                 // the colours both themes share
                                 0x43A047, 0x66BB6A, 0xDD6B20, 0xF6AD55, 0xE53E3E, 0xFC8181, 0x805AD5, 0x9F7AEA,
                                 0x805AD5, 0x0EA5B7, 0xFFFFFF, 0xFFFFFF, 10.0f, 16.0f};
    EXPECT_EQ(light, expected_light);

    const Palette dark = build_palette(ThemePreference::Dark, Skin::Green, std::nullopt);
    const Palette expected_dark{0x09090B, 0xFAFAFA, 0x09090B, 0x27272A, 0xA1A1AA, 0x27272A, 0x27272A, 0x2E7D32,
                                0x388E3C, 0xFAFAFA, 0x7F1D1D, 0x2E7D32, 0x2E7D32, 0xB45309,
                                // the colours both themes share
                                0x43A047, 0x66BB6A, 0xDD6B20, 0xF6AD55, 0xE53E3E, 0xFC8181, 0x805AD5, 0x9F7AEA,
                                0x805AD5, 0x0EA5B7, 0xFFFFFF, 0xFFFFFF, 10.0f, 16.0f};
    EXPECT_EQ(dark, expected_dark);

    // build_palette itself treats System as the light base; resolving System through the
    // appearance probe happens in apply_theme.
    EXPECT_EQ(build_palette(ThemePreference::System, Skin::ClassicBlue, std::nullopt), light);
}

TEST(ParseHexColor, AcceptsOnlySixHexDigits) {
    // Whitespace of any kind is trimmed from both ends, then any number of leading hashes is
    // dropped.
    EXPECT_EQ(parse_hex_color("\t#a0B1c2 \n"), 0xA0B1C2u);
    // Comparing with 0u checks that black was returned, not just that some value came back, since
    // black parses to zero.
    EXPECT_EQ(parse_hex_color("###000000"), 0u);
    // Rejected inputs: wrong digit counts, a space among the digits, a "0x" prefix, a non-hex
    // digit, and a space between the hash and the digits.
    for (const char* bad : {"", "#", "12345", "1234567", "#12 345", "0x1234", "#12345g", "# 123456"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_hex_color(bad));
    }
}
