/*
 * Tests json_events::read, a streaming JSON reader that calls handler methods for each token
 * instead of building a tree. Trace records every event as a short token, so a whole document's
 * events compare as one string. Its start_object and start_array return false when the last key
 * was "skip", and the reader then passes over that container without giving events for it. Table
 * cases give either the expected trace or the start of the expected error, with line and column.
 * Separate tests check the nesting limit and long strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "completion/json_events.h"

using namespace tarvintel_core;

namespace {

// Writes the events as a compact trace: {, }, [, ], k:KEY, s:TEXT, n:NUM,
// b:1/0, null; skipping containers whose key is "skip".
struct Trace {
    // Tokens, each followed by a space, so a finished trace ends with a space.
    std::string out;
    // Key most recently seen, consulted by open; it is cleared after a skip so the next container
    // opens normally.
    std::string last_key;

    bool start_object() { return open('{'); }
    bool start_array() { return open('['); }
    void end_object() { out += "} "; }
    void end_array() { out += "] "; }
    void key(std::string_view k) {
        last_key = k;
        out += "k:" + std::string(k) + " ";
    }
    void string(std::string_view s) { out += "s:" + std::string(s) + " "; }
    void number(std::string_view n) { out += "n:" + std::string(n) + " "; }
    void boolean(bool b) { out += b ? "b:1 " : "b:0 "; }
    void null() { out += "null "; }

    // Returning false asks the reader not to descend; the skip case below shows that no closing
    // event follows either.
    bool open(char c) {
        if (last_key == "skip") {
            last_key.clear();
            out += "skipped ";
            return false;
        }
        out += std::string(1, c) + " ";
        return true;
    }
};

// An empty error field means the text must read and produce trace.
struct ReadCase {
    const char* name;
    std::string text;
    std::string trace;  // when it reads
    std::string error;  // when it does not: the start of the description
};

// Columns are 1-based and point at the offending character: "{\"a\": " is six characters long, so
// end of input is reported at column 7. In "[01]" the 0 is a complete number, so the 1 is rejected
// as a stray token at column 3. The 600-bracket case fails at the 513th bracket, one past the
// default limit of 512.
const ReadCase kReadCases[] = {
    {"scalars", R"([1, -0.5e+3, true, false, null, ""])", "[ n:1 n:-0.5e+3 b:1 b:0 null s: ] ", ""},
    {"nested", " {\"a\": {\"b\": []}, \"c\": {}}\n", "{ k:a { k:b [ ] } k:c { } } ", ""},
    {"simple escapes", R"(["\"\\\/\b\f\n\r\t"])", "[ s:\"\\/\b\f\n\r\t ] ", ""},
    {"escape mid text", R"(["ab\u0041cd"])", "[ s:abAcd ] ", ""},
    {"two-byte and three-byte escapes", R"(["\u00e9\u4e2d"])", "[ s:\u00e9\u4e2d ] ", ""},
    {"surrogate pair", R"(["\ud83d\ude00"])", "[ s:\U0001F600 ] ", ""},
    {"raw UTF-8", "[\"\u00e9\u4e2d\U0001F600\"]", "[ s:\u00e9\u4e2d\U0001F600 ] ", ""},
    {"skipped container gives no events", R"({"skip": {"x": [1, {"y": "\u0041"}]}, "z": 1})",
     "{ k:skip skipped k:z n:1 } ", ""},
    {"end of input", "{\"a\": ", "", "line 1, column 7: unexpected end of input"},
    {"error position on later line", "{\n  \"a\": tru\n}", "", "line 2, column 8: invalid literal"},
    {"trailing comma in array", "[1,]", "", "line 1, column 4: unexpected ']'; expected a value"},
    {"trailing comma in object", "{\"a\":1,}", "", "line 1, column 8: unexpected '}'; expected a string key"},
    {"missing colon", "{\"a\" 1}", "", "line 1, column 6: unexpected '1'; expected ':'"},
    {"missing comma", "[1 2]", "", "line 1, column 4: unexpected '2'; expected ',' or ']'"},
    {"content after the value", "{} x", "", "line 1, column 4: unexpected 'x' after the value"},
    {"leading zero", "[01]", "", "line 1, column 3: unexpected '1'; expected ',' or ']'"},
    {"bare minus", "[-]", "", "line 1, column 2: invalid number"},
    {"unterminated string", "[\"abc", "", "line 1, column 6: unterminated string"},
    {"control character", "[\"a\tb\"]", "", "line 1, column 4: unescaped control character"},
    {"unknown escape", R"(["\x"])", "", "line 1, column 3: invalid escape"},
    {"short \\u escape", R"(["\u12"])", "", "line 1, column 3: invalid \\u escape"},
    {"lone high surrogate", R"(["\ud83d"])", "", "line 1, column 3: unpaired UTF-16 surrogate"},
    {"high surrogate then no low", R"(["\ud83d\u0041"])", "", "line 1, column 3: unpaired UTF-16 surrogate"},
    {"lone low surrogate", R"(["\ude00"])", "", "line 1, column 3: unpaired UTF-16 surrogate"},
    {"bad UTF-8", "[\"a\xff\"]", "", "line 1, column 4: invalid UTF-8"},
    {"overlong UTF-8", "[\"\xc0\xaf\"]", "", "line 1, column 3: invalid UTF-8"},
    {"encoded surrogate", "[\"\xed\xa0\x80\"]", "", "line 1, column 3: invalid UTF-8"},
    {"not JSON at all", "hello", "", "line 1, column 1: unexpected 'h'; expected a value"},
    {"empty text", "", "", "line 1, column 1: unexpected end of input"},
    {"nested too deep", std::string(600, '[') + std::string(600, ']'), "",
     "line 1, column 513: nested deeper than 512 levels"},
};

}  // namespace

TEST(JsonEvents, ReadsOrRejects) {
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        // read returns an error value that tests as false on success.
        const auto error = json_events::read(c.text, trace);
        if (c.error.empty()) {
            ASSERT_FALSE(error) << error->describe();
            EXPECT_EQ(trace.out, c.trace);
        } else {
            ASSERT_TRUE(error) << trace.out;
            // Only a prefix is compared, so the description may carry more text after the message.
            EXPECT_EQ(error->describe().substr(0, c.error.size()), c.error) << error->describe();
        }
    }
}

TEST(JsonEvents, NestingUpToTheLimitReads) {
    // 512 levels is exactly the default limit and reads; passing 511 as the limit makes the same
    // text fail.
    const std::string deep = std::string(512, '[') + std::string(512, ']');
    Trace trace;
    EXPECT_FALSE(json_events::read(deep, trace));
    EXPECT_TRUE(json_events::read(deep, trace, 511));
}

TEST(JsonEvents, LongStringsCrossTheFastPathIntact) {
    // Escapes and non-ASCII bytes at every offset of the eight-byte steps.
    for (size_t pad = 0; pad < 9; ++pad) {
        SCOPED_TRACE(pad);
        // Padding of 0 through 8 characters moves the escape and the two-byte character across
        // every position of an eight-byte block; the expected trace has the \n escape decoded and
        // the raw é passed through unchanged.
        const std::string plain(pad, 'x');
        Trace trace;
        ASSERT_FALSE(json_events::read("[\"" + plain + "\\n" + plain + "\u00e9" + plain + "\"]", trace));
        EXPECT_EQ(trace.out, "[ s:" + plain + "\n" + plain + "\u00e9" + plain + " ] ");
    }
}
