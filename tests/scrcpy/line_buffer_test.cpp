/*
 * Checks that LineBuffer keeps only the latest 2000 lines and hands each line out once through
 * take_new, which moves a read mark. all() copies the kept lines without moving that mark, and
 * total() counts every push.
 */
#include <gtest/gtest.h>

#include "scrcpy/line_buffer.h"

namespace {

using scrcpy::process::LineBuffer;
using Lines = std::vector<std::string>;

void push_numbered(LineBuffer& buffer, int from, int to) {
    for (int i = from; i <= to; ++i) buffer.push("line " + std::to_string(i));
}

TEST(LineBuffer, KeepsTheLast2000AndHandsOutOnlyNewLines) {
    LineBuffer buffer;
    push_numbered(buffer, 1, 2500);
    const Lines first = buffer.take_new();
    ASSERT_EQ(first.size(), 2000u);
    EXPECT_EQ(first.front(), "line 501");
    EXPECT_EQ(first.back(), "line 2500");
    EXPECT_TRUE(buffer.take_new().empty());
    push_numbered(buffer, 2501, 2503);
    EXPECT_EQ(buffer.take_new(), (Lines{"line 2501", "line 2502", "line 2503"}));
    EXPECT_EQ(buffer.all().size(), 2000u);
    EXPECT_EQ(buffer.total(), 2503u);
}

TEST(LineBuffer, CopyingAllLinesLeavesTheReadMark) {
    LineBuffer buffer;
    push_numbered(buffer, 1, 2);
    EXPECT_EQ(buffer.take_new().size(), 2u);
    push_numbered(buffer, 3, 4);
    EXPECT_EQ(buffer.all(), (Lines{"line 1", "line 2", "line 3", "line 4"}));
    EXPECT_EQ(buffer.take_new(), (Lines{"line 3", "line 4"}));
}

TEST(LineBuffer, LinesPushedOutBetweenTwoTakesAreLostQuietly) {
    LineBuffer buffer;
    push_numbered(buffer, 1, 10);
    EXPECT_EQ(buffer.take_new().size(), 10u);
    push_numbered(buffer, 11, 2100);
    const Lines fresh = buffer.take_new();
    ASSERT_EQ(fresh.size(), 2000u);
    EXPECT_EQ(fresh.front(), "line 101");
}

}  // namespace
