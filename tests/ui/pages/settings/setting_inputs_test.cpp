/*
 * Checks the pure text helpers behind the settings inputs: how a float is written back into a
 * field, how typed floats and day counts are read, and how theme choices map to option indexes and
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "pages/settings/setting_inputs.h"

using namespace tarvintel_ui::pages::settings;

namespace {

TEST(NumberText, WholeValuesHaveNoPointAndOthersTheShortestReadBack) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},     {13.0f, "13"}, {24.0f, "24"},
        {1.25f, "1.25"}, {0.9f, "0.9"}, {0.8f, "0.8"},
        {12.3f, "12.3"}, {-2.0f, "-2"}, {1e20f, "9223372036854775807"},
    };
    // Whole values drop the point, and the others use the shortest text that reads back to the
    // same float. 1e20f lies beyond the 64-bit integer range and comes out as the largest signed
    // 64-bit value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), QString::fromLatin1(c.text));
    }
}

TEST(ReadFloatInput, AcceptsDecimalFormsAndRejectsTheRest) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"1.25", 1.25f},         {"1.", 1.0f},          {".9", 0.9f},          {"+2", 2.0f},
        {"-0.5", -0.5f},         {"1e1", 10.0f},        {" 1.2\t", 1.2f},      {"inf", inf},
        {"-Infinity", -inf},     {"", std::nullopt},    {".", std::nullopt},   {"abc", std::nullopt},
        {"1,5", std::nullopt},   {"nan", std::nullopt}, {"+-1", std::nullopt}, {"0x10", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    // Surrounding white space, a leading sign, exponents and infinity words are accepted. Empty
    // text, a lone point, comma decimals, NaN, doubled signs, hex and a second point all yield
    // nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_float_input(QString::fromLatin1(c.text)), c.value);
    }
}

// Both the ideographic space and the no-break space count as white space to trim.
TEST(ReadFloatInput, TrimsUnicodeWhiteSpace) { EXPECT_EQ(read_float_input(QStringLiteral("\u30001.5\u00A0")), 1.5f); }

TEST(ReadDaysInput, TakesPlainDigitsWithAnOptionalPlus) {
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"30", 30u},
        {"+30", 30u},
        {"0", 0u},
        {" 7 ", 7u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
        {"3.5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1e3", std::nullopt},
        {"٣", std::nullopt},
    };
    // Only ASCII digits are accepted, within the range of uint32_t. 4294967295 passes, one more is
    // rejected rather than wrapped, and a non-ASCII digit is rejected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_days_input(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(ThemeIndex, OptionIndexesMapBothWays) {
    using tarvintel_core::ThemePreference;
    EXPECT_EQ(theme_from_index(0), ThemePreference::System);
    EXPECT_EQ(theme_from_index(1), ThemePreference::Light);
    EXPECT_EQ(theme_from_index(2), ThemePreference::Dark);
    // An unknown index falls back to System.
    EXPECT_EQ(theme_from_index(7), ThemePreference::System);
    for (auto theme : {ThemePreference::System, ThemePreference::Light, ThemePreference::Dark}) {
        EXPECT_EQ(theme_from_index(theme_index(theme)), theme);
    }
}

}  // namespace
