/*
 * Tests parse_quick_commands, which reads a JSON array of entries that are either categories
 * holding commands or single commands, and the built-in list it must accept. Each error must be of
 * kind Parse, with a shown message that starts with a fixed prefix naming the failing entry or
 * field. Accepted input tolerates wrong-typed optional fields, unknown keys and duplicate keys.
 * Commands may be objects or five-element arrays. trimmed_value is checked to strip only trailing
 * blanks, non-ASCII spaces included.
 */
#include <gtest/gtest.h>

#include "terminal/quick_commands.h"

using namespace tarvintel_core;

namespace {

// Compared as a prefix, so parser detail after it does not matter.
struct ErrorCase {
    const char* json;
    const char* expected;  // the start of the shown message
};

// Only an array is accepted at top level. A category needs a string name; a command needs a name,
// and value and commands must have the right type. An array command needs exactly five elements,
// so lengths 4 and 6 fail, and entry numbers in messages count from 0.
const ErrorCase kErrorCases[] = {
    {"{}", "解析失败: 顶层不是 JSON 数组"},
    {"[", "解析失败: [json.exception.parse_error"},
    {R"([{"type": "category"}])", "解析失败: 第 0 项分类缺少 name"},
    {R"([{"name": "a"}, {"type": "category", "name": 3}])", "解析失败: 第 1 项分类缺少 name"},
    {R"([{"description": "no name"}])", "解析失败: missing field `name`"},
    {R"([{"name": "a", "value": 5}])", "解析失败: invalid type for `value`"},
    {R"([["a", null, null, null]])", "解析失败: invalid length 4"},
    {R"([["a", null, null, null, null, null]])", "解析失败: invalid length 6"},
    {R"([7])", "解析失败: invalid type: number"},
    {R"([{"name": "c", "type": "category", "commands": "x"}])", "解析失败: invalid type for `commands`"},
    {R"([{"name": "c", "commands": [{"name": "ok"}, {"value": "no name"}]}])", "解析失败: missing field `name`"},
};

}  // namespace

TEST(QuickCommands, ParseErrors) {
    for (const auto& c : kErrorCases) {
        SCOPED_TRACE(c.json);
        auto parsed = parse_quick_commands(c.json);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().kind(), CoreError::Kind::Parse);
        // rfind with position 0 returns 0 only when the message starts with the expected text.
        EXPECT_EQ(parsed.error().fmt().rfind(c.expected, 0), 0u) << parsed.error().fmt();
    }
}

TEST(QuickCommands, EntriesOfEveryForm) {
    auto parsed = parse_quick_commands(R"([
      {"type": "category", "name": "empty", "icon": 3, "expanded": "yes"},
      {"name": "untyped", "icon": "i", "expanded": true, "commands": [["a", "d", null, "terminal", "v \r\n"]]},
      {"name": "single", "value": null, "extra": 1, "name": "renamed"}
    ])");
    ASSERT_TRUE(parsed.ok()) << parsed.error().fmt();
    ASSERT_EQ(parsed->size(), 3u);
    // A wrong-typed icon or expanded does not fail the entry: icon becomes empty and expanded
    // false.
    const auto& empty = std::get<QuickCommandCategory>((*parsed)[0]);
    EXPECT_EQ(empty, (QuickCommandCategory{"empty", std::nullopt, false, {}}));
    // Without a type, an entry that has commands is read as a category. An array command fills the
    // QuickCommand fields position by position, and null becomes nullopt.
    const auto& untyped = std::get<QuickCommandCategory>((*parsed)[1]);
    EXPECT_TRUE(untyped.expanded);
    EXPECT_EQ(untyped.commands, (std::vector<QuickCommand>{{"a", "d", std::nullopt, "terminal", "v \r\n"}}));
    // With a duplicate name key the later one wins, and the unknown key is ignored; a null value
    // leaves both value and trimmed_value empty.
    const auto& single = std::get<QuickCommand>((*parsed)[2]);
    EXPECT_EQ(single.name, "renamed");
    EXPECT_FALSE(single.value.has_value());
    EXPECT_FALSE(single.trimmed_value().has_value());
    // An empty array is a valid, empty list.
    EXPECT_TRUE(parse_quick_commands("[]")->empty());
}

TEST(QuickCommands, TrimmedValueKeepsLeadingBlanks) {
    QuickCommand command{"n", {}, {}, {}, "  ls -la \r\n"};
    // Only trailing whitespace goes: trailing ideographic and no-break spaces count as blanks,
    // while leading spaces, even an ideographic one, stay.
    EXPECT_EQ(command.trimmed_value(), "  ls -la");
    QuickCommand wide{"n", {}, {}, {}, "\u3000ls\u3000\u00a0"};  // ideographic and no-break spaces
    EXPECT_EQ(wide.trimmed_value(), "\u3000ls");
}

TEST(QuickCommands, BuiltInListShape) {
    ASSERT_TRUE(parse_quick_commands(default_quick_commands_json()).ok());
    const auto entries = default_quick_commands();
    // Five categories followed by two single commands, with only the first category expanded.
    ASSERT_EQ(entries.size(), 7u);
    const std::vector<std::pair<std::string, size_t>> categories = {
        {"常用功能", 5}, {"系统命令", 4}, {"网络工具", 3}, {"开发工具", 4}, {"快捷操作", 4}};
    for (size_t i = 0; i < categories.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& category = std::get<QuickCommandCategory>(entries[i]);
        EXPECT_EQ(category.name, categories[i].first);
        EXPECT_EQ(category.commands.size(), categories[i].second);
        EXPECT_EQ(category.expanded, i == 0);
        for (const auto& command : category.commands) {
            SCOPED_TRACE(command.name);
            ASSERT_TRUE(command.value && command.type && command.icon && command.description);
            EXPECT_EQ(command.icon->rfind("fluent.FluentIcons.", 0), 0u);
            const std::string& v = *command.value;
            // Terminal commands end in space CR LF and terminalShell ones in space LF; any other
            // type's value must already be trimmed.
            if (*command.type == "terminal") EXPECT_EQ(v.substr(v.size() - 3), " \r\n");
            else if (*command.type == "terminalShell") EXPECT_EQ(v.substr(v.size() - 2), " \n");
            else EXPECT_EQ(*command.trimmed_value(), v);
        }
    }
    EXPECT_EQ(std::get<QuickCommand>(entries[5]).name, "快速清理缓存");
    EXPECT_EQ(std::get<QuickCommand>(entries[6]).value, "date \r\n");
    // A ping that ends by itself.
    const auto& ping = std::get<QuickCommandCategory>(entries[2]).commands[0];
    EXPECT_EQ(ping.trimmed_value()->rfind("ping -c 4 ", 0), 0u);
}
