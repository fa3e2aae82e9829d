/*
 * Tests parse_library, which reads a JSON document of command specs into a SpecLibrary, and
 * complete, which turns a typed command line into suggestions from that library. The fixture mixes
 * valid nodes with entries of the wrong type, so tests can pin what the reader keeps and drops and
 * compare it with parse_node on an nlohmann tree. Completion cases list the expected suggestion
 * texts in order for each line. builtin_library is checked for returning one shared library that
 * contains adb.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "completion/library.h"
#include "completion/spec_json.h"

using namespace tarvintel_core;
using namespace tarvintel_core::specs;

namespace {

// A small library with the shapes that matter: options sharing a name,
// names differing only in case, a subcommand named by an array of names,
// a node repeating its own name, and entries of the wrong form.
constexpr const char* kFixture = R"json({
  "tool": {
    "name": "tool",
    "description": "A tool",
    "subcommands": [
      {"name": "shell", "description": "Run a shell",
       "options": [{"name": "-x", "description": "x"}, {"name": ["-t", "--tty"], "description": "tty"},
                   {"name": "-t", "description": "again"}, {"name": 5}, {"description": "nameless"},
                   {"name": [1, "-e"]}, "junk"]},
      {"name": "Shell", "description": "capital"},
      {"name": ["status", "st"], "description": "aliased"},
      {"name": "tool", "description": "self-named", "subcommands": [{"name": "deep"}]},
      "not a node",
      {"name": "sh-two", "subcommands": "wrong form"}
    ],
    "options": [{"name": "-v", "description": "verbose"}],
    "args": {"name": "whatever"}
  },
  "toolbox": {"description": "Box"},
  "Tool": {"description": "capital tool"},
  "-dash": {"description": "left out"},
  "@scoped/cli": {"description": "left out"},
  "": {"description": "left out"},
  "notobject": 3
})json";

const SpecLibrary& fixture() {
    // A function-local static, so the fixture is parsed once on first use; value() assumes the
    // parse succeeds.
    static const SpecLibrary library = parse_library(kFixture).value();
    return library;
}

std::vector<std::string> texts(const std::vector<CompletionSuggestion>& offers) {
    std::vector<std::string> out;
    for (const auto& o : offers) out.push_back(o.text);
    return out;
}

struct CompleteCase {
    const char* line;
    std::vector<std::string> offers;
};

// Offers come sorted by byte value, so upper case sorts first ("Tool" before "tool", '-' before
// 'l' in "sh-two"). U+3000 and U+00A0 separate words like ASCII blanks, and prefix matching is
// case-sensitive. Each of the two options named -t is offered. "tool st" offers only "status" even
// though "st" is another name of that subcommand. A word naming no subcommand, or a subcommand
// with no children, yields nothing.
const CompleteCase kCompleteCases[] = {
    {"", {"Tool", "tool", "toolbox"}},
    {" \t\u3000", {"Tool", "tool", "toolbox"}},
    {"to", {"tool", "toolbox"}},
    {"TOOL", {}},
    {"tool ", {"Shell", "sh-two", "shell", "status", "tool"}},
    {"  tool\u00A0sh", {"sh-two", "shell"}},
    {"tool shell -", {"--tty", "-e", "-t", "-t", "-x"}},
    {"tool shell -t", {"-t", "-t"}},
    {"tool -", {"-v"}},
    {"tool tool ", {"Shell", "sh-two", "shell", "status", "tool"}},  // own name is passed over
    {"tool st", {"status"}},
    {"tool status ", {}},
    {"tool -v sh", {}},  // an option ends the walk
    {"nosuch x", {}},
    {"tool shell x ", {}},
};

}  // namespace

TEST(SpecsParse, KeepsOnlyLetterKeysWithObjectValues) {
    const auto& library = fixture();
    // Of the fixture's seven top-level keys, the dash-led, '@'-led and empty keys and the
    // number-valued one are dropped.
    EXPECT_EQ(library.size(), 3u);
    EXPECT_TRUE(library.count("tool") && library.count("toolbox") && library.count("Tool"));
}

TEST(SpecsParse, StreamReaderAgreesWithTheTreeReader) {
    const auto tree = nlohmann::json::parse(kFixture);
    EXPECT_EQ(fixture().at("tool"), parse_node(tree["tool"]));
    const SpecNode& shell = fixture().at("tool").subcommands.at(0);
    // The shell node lists seven options. The kept four are -x, -t/--tty, the second -t, and -e;
    // -e comes from a name array whose non-string element is dropped.
    ASSERT_EQ(shell.options.size(), 4u);  // the nameless, numeric and non-object options are left out
    EXPECT_EQ(shell.options[1].names, (std::vector<std::string>{"-t", "--tty"}));
    EXPECT_EQ(shell.options[3].names, std::vector<std::string>{"-e"});
    // Only the string "not a node" is dropped; sh-two stays even though its subcommands field has
    // the wrong form.
    EXPECT_EQ(fixture().at("tool").subcommands.size(), 5u);
}

TEST(SpecsParse, LaterDuplicateMemberWins) {
    // The later description is not a string, so the node ends with an empty description rather
    // than the earlier "one"; at top level a later non-object removes "b".
    auto library = parse_library(R"({"a": {"description": "one", "description": 7}, "b": {}, "b": 1})");
    ASSERT_TRUE(library.ok());
    EXPECT_EQ(library->at("a").description, "");
    EXPECT_EQ(library->count("b"), 0u);
}

TEST(SpecsParse, Errors) {
    auto not_json = parse_library("{\"a\": ");
    ASSERT_FALSE(not_json.ok());
    EXPECT_EQ(not_json.error().kind(), CoreError::Kind::Parse);
    // The detail carries the reader's position, the same column as the json_events end-of-input
    // case.
    EXPECT_NE(not_json.error().detail().find("line 1, column 7"), std::string::npos) << not_json.error().detail();

    auto array = parse_library("[{\"a\": {}}]");
    ASSERT_FALSE(array.ok());
    // A top-level array is refused with a fixed formatted message.
    EXPECT_EQ(array.error().fmt(), "解析失败: 顶层不是 JSON 对象");
}

TEST(SpecsParse, OptionReaderNeedsAName) {
    // An empty name array or a bare string gives no option, while an empty-string name still
    // counts as a name.
    EXPECT_FALSE(parse_option(nlohmann::json::parse(R"({"name": []})")));
    EXPECT_FALSE(parse_option(nlohmann::json::parse(R"("-x")")));
    EXPECT_EQ(parse_option(nlohmann::json::parse(R"({"name": ""})"))->names, std::vector<std::string>{""});
}

TEST(SpecsComplete, Cases) {
    for (const auto& c : kCompleteCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(texts(complete(fixture(), c.line)), c.offers);
    }
}

TEST(SpecsComplete, OffersCarryTheirDescriptionsAndStopAtTwenty) {
    // "--" matches only --tty, and the suggestion carries that option's description.
    EXPECT_EQ(complete(fixture(), "tool shell --")[0], (CompletionSuggestion{"--tty", "tty"}));
    std::string doc = "{";
    // Thirty names c100 through c129 have equal length, so byte order matches number order; the
    // limit keeps the first twenty, c100 to c119.
    for (int i = 0; i < 30; ++i) doc += std::string(i ? "," : "") + "\"c" + std::to_string(100 + i) + "\": {}";
    const auto many = parse_library(doc + "}").value();
    const auto offers = complete(many, "c");
    ASSERT_EQ(offers.size(), 20u);
    EXPECT_EQ(offers.front().text, "c100");
    EXPECT_EQ(offers.back().text, "c119");
}

TEST(SpecsBuiltin, LoadsOnceAndKnowsAdb) {
    auto library = builtin_library();
    ASSERT_TRUE(library.ok()) << library.error().fmt();
    // The value is a pointer-like handle, dereferenced with -> below; the second call compares
    // equal to the first, so both refer to the same library.
    EXPECT_EQ(builtin_library().value(), library.value());
    const auto& adb = library.value()->at("adb");
    EXPECT_EQ(adb.description, "Android Debug Bridge");
    EXPECT_EQ(texts(complete(*library.value(), "adb sh")), std::vector<std::string>{"shell"});
}
