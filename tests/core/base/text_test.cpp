/*
 * Tests two text helpers: lenient_utf8 replaces invalid UTF-8 with U+FFFD, and split_lines splits
 * on line feeds.
 */
#include <gtest/gtest.h>

#include "base/text.h"

namespace tc = tarvintel_core::text;

// A truncated sequence gives one replacement, while an overlong form or an encoded surrogate gives
// one replacement per byte.
TEST(LenientUtf8, ReplacesEachInvalidSequence) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"abc", "abc"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},                          // 中
        {"\xE4\xB8", "\xEF\xBF\xBD"},                              // cut-off tail is one sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(tc::lenient_utf8(c.in), c.want);
    }
}

// Only a carriage return directly before a line feed is dropped; a lone one at the end stays. The
// empty line between two line feeds is kept.
TEST(SplitLines, DropsCarriageReturnBeforeLineFeedOnly) {
    auto lines = tc::split_lines("a\r\nb\n\nc\r");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "c\r");
}
