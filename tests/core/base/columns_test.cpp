/*
 * Checks columns::split_all and the bounded columns::split against a byte-by-byte reference. The
 * reference skips runs of separators and takes each run of other bytes as a word. The sample lines
 * put words and separators at 16-byte block edges, as their own comments mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/columns.h"

using namespace tarvintel_core;

namespace {

// Byte-at-a-time reference of the same rule.
std::vector<std::string_view> reference_split(std::string_view line) {
    // The words are views into line, so line must outlive the result.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && columns::is_column_space(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !columns::is_column_space(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

TEST(Columns, SplitsAtBlankTabLineFeedFormFeedAndCarriageReturnOnly) {
    // A vertical tab is not a separator, so e\vf stays one word.
    EXPECT_EQ(columns::split_all(" a\tb\nc\fd\re\vf  "), (std::vector<std::string_view>{"a", "b", "c", "d", "e\vf"}));
    const std::string lines[] = {
        "",
        "                ",
        "0123456789abcdef",                       // one word filling a block
        "0123456789abcde f",                      // a separator at the block's end
        "0123456789abcdef0123456789abcdef tail",  // a word across two blocks
        "x               y               z",
        "drwxrwx--x  4 u0_a123 sdcard_rw     4096 2024-03-05 12:30 Folder with blanks",
        std::string(100, 'w') + " " + std::string(40, ' ') + "end",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const auto expected = reference_split(line);
        EXPECT_EQ(columns::split_all(line), expected);
        // For every bound from zero up to the word count, split must fill exactly that many slots
        // with the leading words and return that count.
        for (size_t max = 0; max <= expected.size(); ++max) {
            std::vector<std::string_view> words(max + 1);
            ASSERT_EQ(columns::split(line, words.data(), max), max);
            words.resize(max);
            EXPECT_EQ(words,
                      std::vector<std::string_view>(expected.begin(), expected.begin() + static_cast<long>(max)));
        }
    }
}
