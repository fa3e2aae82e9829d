/*
 * Checks parse_version on raw text and probe_version against the fake scrcpy, plus the message
 * template of each ScrcpyError kind. probe_version runs the tool with only --version and reads
 * standard output. Its failures shown here, an unreadable output, a timeout and a missing file,
 * are all Spawn errors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_scrcpy_scenario.h"
#include "scrcpy/version.h"
#include "signal_state.h"

namespace {

using namespace scrcpy::process;
using nlohmann::json;

TEST(ParseVersion, ReadsOnlyTheFirstNonBlankLine) {
    // Blank lines may hold spaces, CR, tab or an ideographic space. The version is the word after
    // a lowercase "scrcpy" and whitespace, so "Scrcpy", "scrcpy-3.1" and a bare "scrcpy" give
    // nothing. A later good line never rescues a bad first one.
    struct Case {
        const char* text;
        std::optional<std::string> version;
    } cases[] = {
        {"scrcpy 3.1 <extra words>\n", "3.1"},
        {"\n  \r\n\t\nscrcpy 3.1 and more words\nscrcpy 9.9\n", "3.1"},
        {"scrcpy\t2.4\r\n", "2.4"},
        {"\u3000\nscrcpy\u30002.0", "2.0"},
        {"scrcpy 1.25", "1.25"},
        {"Scrcpy 3.1\n", std::nullopt},
        {"scrcpy\nscrcpy 3.1\n", std::nullopt},
        {"version scrcpy 3.1\nscrcpy 3.1\n", std::nullopt},
        {"scrcpy-3.1\n", std::nullopt},
        {"", std::nullopt},
        {" \n\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_version(c.text), c.version);
    }
}

TEST(ProbeVersion, AsksWithVersionArgumentAndReadsStandardOutput) {
    tarvintel_test::FakeScrcpy fake;
    // The stderr line and exit code 2 are ignored; only stdout decides the version.
    fake.on_version({{"stdout", "\nscrcpy 3.1 test build\n"}, {"stderr", "scrcpy 0.1\n"}, {"exit", 2}});
    auto version = probe_version(fake.path());
    ASSERT_TRUE(version.ok()) << version.error().fmt();
    EXPECT_EQ(version.value(), "3.1");
    ASSERT_EQ(fake.calls().size(), 1u);
    EXPECT_EQ(fake.calls()[0].args, std::vector<std::string>{"--version"});
}

TEST(ProbeVersion, UnreadableOutputFailsWithTheWholeTrimmedOutput) {
    tarvintel_test::FakeScrcpy fake;
    // The first non-blank line starts with "Scrcpy", so parsing fails. The error then quotes the
    // whole output with outer whitespace trimmed and the invalid byte shown as U+FFFD.
    fake.on_version({{"stdout_file", fake.bytes_file("version.out", "  Scrcpy 3.1\nscrcpy 3.1\n\xff\n")}});
    auto version = probe_version(fake.path());
    ASSERT_FALSE(version.ok());
    EXPECT_EQ(version.error().kind(), ScrcpyError::Kind::Spawn);
    EXPECT_EQ(version.error().fmt(), "启动 scrcpy 失败: 无法解析 scrcpy 版本输出: Scrcpy 3.1\nscrcpy 3.1\n\uFFFD");
}

TEST(ProbeVersion, AToolThatDoesNotEndIsStoppedAtTheLimitAndTheFailureSaysSo) {
    tarvintel_test::FakeScrcpy fake;
    fake.on_version({{"hold_pipes_secs", 60}, {"hang", true}});
    // With a 1 s limit, the message gives the limit in seconds; the timed-out tool must be ended,
    // not left running.
    auto version = probe_version(fake.path(), std::chrono::seconds(1));
    ASSERT_FALSE(version.ok());
    EXPECT_EQ(version.error().kind(), ScrcpyError::Kind::Spawn);
    EXPECT_EQ(version.error().fmt(), "启动 scrcpy 失败: 命令执行超时（1 秒）");
    ASSERT_EQ(fake.calls().size(), 1u);
    EXPECT_FALSE(tarvintel_test::process_running(fake.calls()[0].pid));
    const auto holder = fake.holder_pid();
    ASSERT_TRUE(holder.has_value());
    // Adopted and reaped by another process, the holder may linger a moment.
    for (int i = 0; i < 1000 && tarvintel_test::process_running(*holder); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(tarvintel_test::process_running(*holder));
}

TEST(ProbeVersion, MissingExecutableIsASpawnFailureWithTheSystemText) {
    tarvintel_test::TempDir dir;
    auto version = probe_version(dir / "no-such-scrcpy");
    ASSERT_FALSE(version.ok());
    EXPECT_EQ(version.error().kind(), ScrcpyError::Kind::Spawn);
    EXPECT_EQ(version.error().fmt(), "启动 scrcpy 失败: No such file or directory (os error 2)");
}

// not_found, spawn and io each put their text after a fixed prefix of their own.
TEST(ScrcpyErrorText, EachKindHasItsTemplate) {
    EXPECT_EQ(ScrcpyError::not_found("x").fmt(), "找不到 scrcpy 可执行文件: x");
    EXPECT_EQ(ScrcpyError::spawn("y").fmt(), "启动 scrcpy 失败: y");
    EXPECT_EQ(ScrcpyError::io("z").fmt(), "scrcpy 执行出错: z");
}

}  // namespace
