/*
 * Tests the terminal output path from raw bytes to stored lines. decode_output turns a chunk into
 * text plus leftover bytes that end in an incomplete character. TerminalBuffer carries that
 * leftover into the next push_bytes, splits on line feeds, keeps the unfinished tail as the
 * partial line and holds a capped number of complete lines. Lines longer than
 * terminal::kMaxLineBytes must keep their beginning and end in a cut mark naming the bytes left
 * out, whether they arrive in reader-sized chunks or in one piece. The last test checks
 * command_echo's rule line and prompt.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "terminal/buffer.h"
#include "terminal/capped_line.h"
#include "terminal/output_decode.h"

using namespace tarvintel_core;
using terminal::decode_output;

namespace {

// One decode_output case: text is the expected decoded output, and leftover is the trailing bytes
// held back for the next chunk.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
    std::string leftover;
};

// In valid UTF-8 a BOM stays in the text, but once an invalid byte follows it the BOM is dropped.
// Invalid bytes become U+FFFD rather than leftover, and only an incomplete final character (or odd
// UTF-16 byte) is left over.
const DecodeCase kDecodeCases[] = {
    {"valid utf8 with bom kept", "\xEF\xBB\xBFok", "\xEF\xBB\xBFok", ""},
    {"utf8 cut after first byte", std::string("ab\xE4"), "ab", "\xE4"},
    {"utf8 cut after two bytes", std::string("\xE4\xB8"), "", "\xE4\xB8"},
    {"gbk chinese", "\xD6\xD0\xCE\xC4", "\u4E2D\u6587", ""},
    {"gbk lead byte cut off", "\xD6\xD0\xCE", "\u4E2D", "\xCE"},
    {"gb18030 four bytes", std::string("\x81\x30\x81\x30 \xD6\xD0", 7), "\u0080 \u4E2D", ""},
    {"utf16 le with bom", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), "\u4E2D\u6587", ""},
    {"utf16 be with bom", std::string("\xFE\xFF\x4E\x2D\x00\x41", 6),
     "\u4E2D"
     "A",
     ""},
    {"utf16 odd byte cut off", std::string("\xFF\xFE\x41\x00\x42", 5), "A", "\x42"},
    {"utf8 bom then invalid byte",
     "\xEF\xBB\xBF"
     "a\xFF"
     "b",
     "a\uFFFDb", ""},
    {"invalid gbk sequence",
     "a\xFF"
     "b",
     "a\uFFFDb", ""},
};

}  // namespace

TEST(DecodeOutput, Cases) {
    for (const auto& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        // Each case decodes a single chunk, and leftover must be exactly the incomplete tail so
        // that the next chunk can complete it.
        const auto decoded = decode_output(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.leftover, c.leftover);
    }
}

TEST(TerminalBuffer, CharacterSplitAcrossChunksIsJoined) {
    TerminalBuffer buffer;
    // An incomplete character at a chunk's end is kept as pending and left out of the partial line
    // until the next chunk completes it.
    EXPECT_TRUE(buffer.push_bytes("x\xE4").empty());
    EXPECT_EQ(buffer.partial_line(), "x");
    EXPECT_EQ(buffer.pending(), "\xE4");
    EXPECT_EQ(buffer.push_bytes("\xB8\xAD\n"), std::vector<std::string>{"x\u4E2D"});
    EXPECT_EQ(buffer.pending(), "");
}

TEST(TerminalBuffer, GbkCharacterSplitByTheChunkSizeSurvives) {
    // "中文" in GBK, cut inside the second character.
    TerminalBuffer buffer;
    // The held byte from the first chunk is joined with the first byte of the second before
    // decoding.
    buffer.push_bytes("\xD6\xD0\xCE");
    buffer.push_bytes("\xC4\n");
    EXPECT_EQ(buffer.lines(), std::vector<std::string>{"\u4E2D\u6587"});
}

TEST(TerminalBuffer, CarriageReturnBeforeALineFeedEndsTheLineAndOthersStay) {
    TerminalBuffer buffer;
    EXPECT_EQ(buffer.push_bytes("abc\r\n"), std::vector<std::string>{"abc"});
    // A terminal's CR LF cut between two chunks.
    EXPECT_TRUE(buffer.push_bytes("de\rf\r").empty());
    EXPECT_EQ(buffer.push_bytes("\n"), std::vector<std::string>{"de\rf"});
}

TEST(TerminalBuffer, PartialLineIsCompletedByALaterLineFeed) {
    TerminalBuffer buffer;
    EXPECT_TRUE(buffer.push_bytes("abc").empty());
    EXPECT_EQ(buffer.partial_line(), "abc");
    EXPECT_EQ(buffer.push_bytes("d\nef"), std::vector<std::string>{"abcd"});
    EXPECT_EQ(buffer.partial_line(), "ef");
}

// push_bytes returns every line the push completed, even one the cap of 2 drops from lines() at
// once; push_line counts toward the same cap.
TEST(TerminalBuffer, LineCapKeepsTheNewestButReturnsAll) {
    TerminalBuffer buffer(2);
    EXPECT_EQ(buffer.push_bytes("1\n2\n3\n"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"2", "3"}));
    buffer.push_line("4");
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"3", "4"}));
}

TEST(TerminalBuffer, DefaultCapIsFiveThousandLines) {
    TerminalBuffer buffer;
    std::string chunk;
    // 5003 lines against the default cap of 5000: the three oldest (0, 1, 2) are dropped, so the
    // kept lines run from "3" to "5002".
    for (int i = 0; i < 5003; ++i) chunk += std::to_string(i) + "\n";
    buffer.push_bytes(chunk);
    const auto lines = buffer.lines();
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_EQ(lines.front(), "3");
    EXPECT_EQ(lines.back(), "5002");
}

TEST(TerminalBuffer, PushLineCompletesThePartialLineFirst) {
    TerminalBuffer buffer;
    buffer.push_bytes("ls");
    // push_line first turns the partial "ls" into a complete line, so it stays ahead of "x"
    // instead of being joined to it.
    buffer.push_line("x");
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"ls", "x"}));
    EXPECT_EQ(buffer.partial_line(), "");
}

TEST(TerminalBuffer, EmptyPushChangesNothing) {
    TerminalBuffer buffer;
    buffer.push_bytes("a\nb");
    EXPECT_TRUE(buffer.push_bytes("").empty());
    EXPECT_EQ(buffer.lines(), std::vector<std::string>{"a"});
    EXPECT_EQ(buffer.partial_line(), "b");
}

TEST(TerminalBuffer, ClearDropsAPendingCharacter) {
    TerminalBuffer buffer;
    buffer.push_bytes("a\nb\xE4");
    // clear also forgets the pending incomplete byte; otherwise it would be decoded together with
    // the following "z".
    buffer.clear();
    EXPECT_TRUE(buffer.lines().empty());
    EXPECT_EQ(buffer.partial_line(), "");
    EXPECT_EQ(buffer.pending(), "");
    EXPECT_EQ(buffer.push_bytes("z\n"), std::vector<std::string>{"z"});
}

namespace {

// The start of the cut mark; expect_cut_of finds the mark by its last occurrence in the stored
// line.
constexpr std::string_view kMarkStart = "…（已略去 ";

constexpr size_t kReaderChunk = 4096;

// Feeds `bytes` as the reader thread does, in chunks of 4096 by default.
void push_in_chunks(TerminalBuffer& buffer, std::string_view bytes, size_t chunk = kReaderChunk) {
    for (size_t at = 0; at < bytes.size(); at += chunk) buffer.push_bytes(bytes.substr(at, chunk));
}

// `stored` is the beginning of `content`, whole characters only, then the
// mark naming exactly the bytes left out, all within the cap.
void expect_cut_of(const std::string& stored, const std::string& content) {
    // The kept prefix must be at least half the cap, and the stored line must be valid UTF-8 so a
    // cut never splits a character. The mark must report content.size() - mark bytes: for a
    // 10,000,000-byte line kept up to byte m, it names 10,000,000 - m.
    EXPECT_LE(stored.size(), terminal::kMaxLineBytes);
    EXPECT_TRUE(text::is_valid_utf8(stored));
    const size_t mark = stored.rfind(kMarkStart);
    ASSERT_NE(mark, std::string::npos);
    EXPECT_GE(mark, terminal::kMaxLineBytes / 2);
    EXPECT_EQ(stored, content.substr(0, mark) + terminal::cut_mark(content.size() - mark));
}

std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(TerminalBuffer, LongLinesKeepTheirBeginningAndMarkTheCut) {
    // A 10 MB single-byte line and a 40,000-character line of multi-byte characters, so that a
    // byte cut can fall inside a character.
    const std::string ten_megabytes(10'000'000, 'a');
    const std::string chinese = repeated("中", 40'000);
    struct Case {
        const char* name;
        const std::string& content;
        std::string_view ending;  // none: the line is still being written
        size_t chunk = kReaderChunk;
    };
    const Case cases[] = {
        {"10 MB line", ten_megabytes, "\n"},
        {"10 MB partial line", ten_megabytes, ""},
        {"10 MB partial line in one piece", ten_megabytes, "", ten_megabytes.size()},
        {"cut inside a character, CR LF not counted", chinese, "\r\n"},
        {"cut inside a character in one piece", chinese, "\n", chinese.size()},
        {"CR LF split between chunks", ten_megabytes, "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalBuffer buffer;
        push_in_chunks(buffer, c.content, c.chunk);
        std::vector<std::string> completed = buffer.push_bytes(c.ending);
        // A lone CR completes nothing until the LF after it arrives, so the completed line comes
        // from the second push.
        if (c.ending == "\r") {
            EXPECT_TRUE(completed.empty());
            completed = buffer.push_bytes("\n");
        }
        // An empty ending leaves the line unfinished: the cut must already apply to the partial
        // line, with nothing stored yet.
        if (c.ending.empty()) {
            EXPECT_TRUE(buffer.lines().empty());
            expect_cut_of(buffer.partial_line(), c.content);
        } else {
            ASSERT_EQ(buffer.lines().size(), 1u);
            // The line returned by the last push must equal the stored one, mark included.
            EXPECT_EQ(completed, buffer.lines());
            expect_cut_of(buffer.lines()[0], c.content);
            EXPECT_FALSE(buffer.has_partial_line());
        }
    }
}

TEST(TerminalBuffer, CutPartialLineIsCompletedWithItsMark) {
    TerminalBuffer buffer;
    const std::string content(100'000, 'x');
    push_in_chunks(buffer, content);
    // push_line completes the cut partial line, which keeps its mark, before it adds its own line.
    buffer.push_line("❯ ls");
    ASSERT_EQ(buffer.lines().size(), 2u);
    expect_cut_of(buffer.lines()[0], content);
    EXPECT_EQ(buffer.lines()[1], "❯ ls");
}

TEST(TerminalBuffer, LineUpToTheCapIsKeptWhole) {
    TerminalBuffer buffer;
    // A line of exactly kMaxLineBytes is kept whole both through push_bytes and through push_line,
    // and one byte more gets cut.
    const std::string content(terminal::kMaxLineBytes, 'y');
    push_in_chunks(buffer, content + "\n");
    buffer.push_line(content);
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{content, content}));
    buffer.push_line(content + "z");
    expect_cut_of(buffer.lines().back(), content + "z");
}

TEST(CommandEcho, RuleLineAndPrompt) {
    const auto echo = terminal::command_echo("ls -la");
    ASSERT_EQ(echo.size(), 2u);
    // Forty three-byte sequences make 120 bytes.
    EXPECT_EQ(echo[0].size(), 120u);
    std::string rule;
    for (int i = 0; i < 40; ++i) rule += "\xE2\x94\x80";
    EXPECT_EQ(echo[0], rule);
    EXPECT_EQ(echo[1], "\xE2\x9D\xAF ls -la");
}
