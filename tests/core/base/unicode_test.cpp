/*
 * Tests the Unicode helpers and strict number parsing. trim and split_white_space use the Unicode
 * White_Space property rather than ASCII spaces alone. to_lower applies full case mapping without
 * depending on the locale, and both trim and to_lower pass invalid bytes through unchanged.
 */
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/unicode.h"

using namespace tarvintel_core;

// No-break space, ideographic space, em space, next line, and the line and paragraph separators
// are trimmed. Information separators and the zero width space are not.
TEST(Unicode, TrimsEveryWhiteSpaceCharacterButNotOtherControls) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {" \t\n\v\f\r x \r\n", "x"},
        {"\u00A0\u3000名字\u2003\u0085", "名字"},
        {"\u2028a b\u2029", "a b"},
        {"\x1Fx\x1C", "\x1Fx\x1C"},          // information separators are not White_Space
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is not either
        {"\xFF x \xC2", "\xFF x \xC2"},      // invalid bytes stay
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(unicode::trim(c.in), c.out);
    }
}

// The loop checks all 128 ASCII values: any value that is_plain_ascii accepts must not be
// White_Space.
TEST(Unicode, PlainAsciiIsNeverWhiteSpace) {
    for (int c = 0; c < 128; ++c) {
        SCOPED_TRACE(c);
        if (unicode::is_plain_ascii(static_cast<char>(c))) {
            EXPECT_FALSE(unicode::is_white_space(static_cast<char32_t>(c)));
        }
    }
    EXPECT_TRUE(unicode::is_white_space(U'\u3000'));
    EXPECT_FALSE(unicode::is_white_space(U'\u200B'));
}

TEST(Unicode, SplitsAtWhiteSpaceRuns) {
    EXPECT_EQ(unicode::split_white_space(" a\u3000b\u00A0\u00A0c \n"), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_TRUE(unicode::split_white_space("\u2000 \t").empty());
    // first_word skips leading white space and returns the text up to the next white space.
    EXPECT_EQ(unicode::first_word("  12 kB"), "12");
}

// İ maps to two code points, and capital sigma is checked both at the end of a word and before
// another letter.
TEST(Unicode, LowerCasesFullyAndIndependentOfLocale) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"SystemUI", "systemui"},
        {"ÄÖÜ Straße", "äöü straße"},
        {"İ", "i\u0307"},  // one-to-many mapping
        {"ΟΔΟΣ", "οδος"},  // final sigma
        {"ΣΑ", "σα"},
        {"Ⅻ", "ⅻ"},
        {"中文ABC", "中文abc"},
        {"a\xFF"
         "B",
         "a\xFF"
         "b"},  // invalid bytes pass through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(unicode::to_lower(c.in), c.out);
    }
}

// parse_u64 accepts one leading plus and values up to UINT64_MAX, and parse_u32 rejects 2^32. The
// leading_digits helpers read a digit prefix and fail when there is none or it overflows.
// parse_f32 turns overflow into infinity instead of failing and accepts inf, but rejects hex
// floats, commas and trailing symbols.
TEST(Numbers, ReadUnsignedAndFloatingPointStrictly) {
    EXPECT_EQ(numbers::parse_u64("+42"), 42u);
    EXPECT_EQ(numbers::parse_u64("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "+", "-", "-1", "++1", "+-1", " 1", "1 ", "18446744073709551616", "0x10", "1.0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(numbers::parse_u64(bad));
    }
    EXPECT_EQ(numbers::parse_u32("4294967296"), std::nullopt);
    EXPECT_EQ(numbers::leading_digits_u64("123abc"), 123u);
    EXPECT_FALSE(numbers::leading_digits_u64("abc"));
    EXPECT_FALSE(numbers::leading_digits_u32("99999999999"));
    EXPECT_EQ(numbers::parse_f32("12.5"), 12.5f);
    EXPECT_EQ(numbers::parse_f32("+.5"), 0.5f);
    EXPECT_EQ(numbers::parse_f32("-3e2"), -300.0f);
    EXPECT_EQ(numbers::parse_f32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(numbers::parse_f32("inf"));
    for (const char* bad : {"", ".", "e5", "1,5", "+-1", "12.5%", "0x1p3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(numbers::parse_f32(bad));
    }
}
