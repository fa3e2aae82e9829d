/*
 * Tests the naming of terminal tabs and the TerminalTab session: how written commands are echoed
 * into the buffer, how shell output reaches the page's new-line queue and the snapshot, how the
 * buffer is capped, cleared and told of the shell's end, and how an adb tab is launched and
 * logged. Each fixture test spawns a tab in the environment that terminal_test::TerminalEnv sets
 * up, drives it with write_line, and polls with wait_until, because the shell's output arrives
 * asynchronously.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/core_error.h"
#include "fake_adb_scenario.h"
#include "pages/terminal/tab_title.h"
#include "pages/terminal/terminal_tab.h"
#include "store/app_log.h"
#include "terminal_test_support.h"

using tarvintel_core::TabKind;
using tarvintel_ui::pages::terminal::kind_debug_text;
using tarvintel_ui::pages::terminal::tab_title;
using tarvintel_ui::pages::terminal::TerminalTab;
using terminal_test::wait_until;

namespace {

// The rule of 40 box-drawing characters that goes into the buffer before each echoed command, as
// every echo test below expects.
const std::string kRule = [] {
    std::string rule;
    for (int i = 0; i < 40; ++i) rule += "\u2500";
    return rule;
}();

struct TitleCase {
    TabKind kind;
    std::vector<std::string> open;
    std::string expected;
};

// The table shows the numbering rule. The bare name is used when no open tab has exactly that
// title; otherwise the lowest free number from 2 up is added, so {本地, 本地 3} gives 本地 2. An adb
// title keeps the last four characters of the serial, counted as characters rather than bytes:
// 设备序列号甲乙 gives adb:列号甲乙. Two serials ending in 5554 share a base name and get numbered. A title
// with a trailing space does not count as taken.
TEST(TabTitle, NamesAndNumbersNewTabs) {
    const TitleCase cases[] = {
        {TabKind::Local(), {}, "本地"},
        {TabKind::Local(), {"本地"}, "本地 2"},
        {TabKind::Local(), {"本地", "本地 3"}, "本地 2"},
        {TabKind::Local(), {"本地 2"}, "本地"},
        {TabKind::Local(), {"本地", "本地 2", "本地 3"}, "本地 4"},
        {TabKind::Adb("emulator-5554"), {"本地"}, "adb:5554"},
        {TabKind::Adb("emulator-5554"), {"adb:5554"}, "adb:5554 2"},
        {TabKind::Adb("192.168.1.9:5554"), {"adb:5554"}, "adb:5554 2"},
        {TabKind::Adb("abc"), {}, "adb:abc"},
        {TabKind::Adb(""), {}, "adb:"},
        {TabKind::Adb("设备序列号甲乙"), {}, "adb:列号甲乙"},
        {TabKind::Local(), {"本地 "}, "本地"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(tab_title(c.kind, c.open), c.expected);
    }
}

TEST(TabTitle, KindDebugTextQuotesTheSerial) {
    EXPECT_EQ(kind_debug_text(TabKind::Local()), "Local");
    EXPECT_EQ(kind_debug_text(TabKind::Adb("emulator-5554")), "Adb { serial: \"emulator-5554\" }");
    EXPECT_EQ(kind_debug_text(TabKind::Adb("a\"b\\c\nd\x01")), "Adb { serial: \"a\\\"b\\\\c\\nd\\u{1}\" }");
}

class TerminalTabTest : public ::testing::Test {
protected:
    // On failure it records the spawn error and returns nullptr, so a caller's ASSERT_TRUE(tab)
    // stops the test instead of dereferencing a failed result.
    std::unique_ptr<TerminalTab> spawn_local(const std::string& title = "本地") {
        auto tab = TerminalTab::spawn(TabKind::Local(), std::nullopt, title);
        if (!tab) ADD_FAILURE() << tab.error().fmt();
        return tab ? std::move(tab).value() : nullptr;
    }
    // Reads the whole of today's log file, where spawn records its start or its failure.
    std::string log_text() { return tarvintel_test::read_file(tarvintel_core::today_log_path()); }

    terminal_test::TerminalEnv env_;
};

// Polls as the page does until a queued line equals `wanted`.
bool wait_for_new_line(TerminalTab& tab, const std::string& wanted, std::vector<std::string>* seen = nullptr) {
    // Each poll drains the whole queue. Lines that come after the wanted one in the same batch are
    // taken but are neither kept nor recorded in seen.
    return wait_until([&] {
        for (auto& line : tab.take_new_lines()) {
            if (seen != nullptr) seen->push_back(line);
            if (line == wanted) return true;
        }
        return false;
    });
}

}  // namespace

TEST_F(TerminalTabTest, LocalTabEchoesTheCommandAndReadsTheAnswer) {
    auto tab = spawn_local();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->dirty());
    ASSERT_TRUE(tab->write_line("echo hello").ok());
    // write_line marks the tab dirty at once, before the shell has answered.
    EXPECT_TRUE(tab->dirty());
    std::vector<std::string> queued;
    ASSERT_TRUE(wait_for_new_line(*tab, "hello", &queued));
    // The echo goes to the buffer only.
    EXPECT_EQ(queued, std::vector<std::string>{"hello"});
    // The buffer holds the rule, then the prompt with the command, then the shell's answer, in
    // that order.
    EXPECT_EQ(tab->lines(), (std::vector<std::string>{kRule, "❯ echo hello", "hello"}));
    // Spawning logs one info line that names the title, the kind and the Pty backend.
    EXPECT_NE(log_text().find("[INFO] 终端会话已启动：本地，类型=Local，后端=Pty"), std::string::npos);
}

TEST_F(TerminalTabTest, EmptyLineEchoesThePromptAndSendsOneLineEnd) {
    env_.use_recorder_shell();
    auto tab = spawn_local();
    ASSERT_TRUE(tab);
    // An empty command still echoes the rule and a bare prompt into the buffer, but it queues
    // nothing and leaves the tab clean.
    ASSERT_TRUE(tab->write_line("").ok());
    EXPECT_EQ(tab->lines(), (std::vector<std::string>{kRule, "❯ "}));
    EXPECT_TRUE(tab->take_new_lines().empty());
    EXPECT_FALSE(tab->dirty());
    // Pipe mode turns the carriage return into a line feed.
    ASSERT_TRUE(wait_until([&] { return env_.captured() == "\n"; })) << env_.captured();
}

TEST_F(TerminalTabTest, PromptWithoutLineEndIsThePartialLine) {
    env_.use_shell_script("printf 'device$ '\nexec cat > /dev/null");
    auto tab = spawn_local();
    ASSERT_TRUE(tab);
    // Output without a line end waits as the partial line. It marks the tab dirty but enters
    // neither the buffer nor the queue.
    ASSERT_TRUE(wait_until([&] { return tab->partial_line() == "device$ "; }));
    EXPECT_TRUE(tab->dirty());
    EXPECT_TRUE(tab->take_new_lines().empty());
    EXPECT_TRUE(tab->lines().empty());

    // An echo closes the partial line first.
    ASSERT_TRUE(tab->write_line("ls").ok());
    EXPECT_EQ(tab->lines(), (std::vector<std::string>{"device$ ", kRule, "❯ ls"}));
    EXPECT_EQ(tab->snapshot().first_line, 0u);
}

TEST_F(TerminalTabTest, KeepsOnlyTheNewestLinesBetweenPolls) {
    env_.use_shell_script("seq 1 6003");
    auto tab = spawn_local();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(wait_until([&] { return tab->output_ended(); }));
    const auto queued = tab->take_new_lines();
    // seq writes 6003 lines and only the newest 5000 are kept. The first kept line is therefore
    // 6003 − 5000 + 1 = 1004, and the 1003 dropped lines show as first_line.
    ASSERT_EQ(queued.size(), 5000u);
    EXPECT_EQ(queued.front(), "1004");
    EXPECT_EQ(queued.back(), "6003");
    const auto snapshot = tab->snapshot();
    EXPECT_EQ(snapshot.lines, queued);
    EXPECT_EQ(snapshot.first_line, 1003u);
}

TEST_F(TerminalTabTest, ShellThatEndsLeavesItsOutputAndClearEmptiesIt) {
    env_.use_shell_script("echo bye");
    auto tab = spawn_local();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(wait_until([&] { return tab->output_ended(); }));
    EXPECT_TRUE(tab->dirty());
    EXPECT_EQ(tab->lines(), std::vector<std::string>{"bye"});

    // The clear count is read before clearing so that the test can see clear change it.
    const uint64_t clears = tab->snapshot().clear_count;
    tab->clear();
    EXPECT_FALSE(tab->dirty());
    EXPECT_TRUE(tab->take_new_lines().empty());
    EXPECT_TRUE(tab->lines().empty());
    EXPECT_EQ(tab->partial_line(), "");
    EXPECT_NE(tab->snapshot().clear_count, clears);

    // The end is told once, after the last output.
    ASSERT_TRUE(wait_until([&] { return tab->check_ended(); }));
    // The end message becomes the only line and is queued once. A second check_ended stays true
    // without appending the message again.
    EXPECT_EQ(tab->end_message(), "终端会话已结束（退出状态 0）");
    EXPECT_EQ(tab->lines(), std::vector<std::string>{"终端会话已结束（退出状态 0）"});
    EXPECT_EQ(tab->take_new_lines(), std::vector<std::string>{"终端会话已结束（退出状态 0）"});
    EXPECT_TRUE(tab->check_ended());
    EXPECT_EQ(tab->lines().size(), 1u);
}

TEST_F(TerminalTabTest, AdbTabWithoutAdbFailsAndLogsWhy) {
    // No adb path is passed, so spawn fails with the terminal error, and the log's error line
    // names both the title and the kind's debug text.
    auto tab = TerminalTab::spawn(TabKind::Adb("emulator-5554"), std::nullopt, "adb:5554");
    ASSERT_FALSE(tab.ok());
    EXPECT_EQ(tab.error().fmt(), "终端错误: 未找到可用的 adb 路径");
    EXPECT_NE(log_text().find("[ERROR] 终端会话启动失败（adb:5554，Adb { serial: \"emulator-5554\" }）："
                              "终端错误: 未找到可用的 adb 路径"),
              std::string::npos);
}

TEST_F(TerminalTabTest, AdbTabRunsTheDeviceShellOfItsSerial) {
    tarvintel_test::FakeAdb adb;
    // The pattern ends in * in place of the shell command, which adb.calls() checks exactly below.
    // The device's \r\n line end is stripped from the queued line.
    adb.on({"-s", "emulator-5554", "shell", "-tt", "*"}, tarvintel_test::out("hello from device\r\n"));
    auto tab = TerminalTab::spawn(TabKind::Adb("emulator-5554"), adb.path(), "adb:5554");
    ASSERT_TRUE(tab.ok()) << tab.error().fmt();
    ASSERT_TRUE(wait_for_new_line(**tab, "hello from device"));
    // The device shell is started with echo off, an empty prompt and a dumb terminal, and is then
    // replaced by sh.
    EXPECT_EQ(adb.calls(),
              (std::vector<std::vector<std::string>>{
                  {"-s", "emulator-5554", "shell", "-tt", "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh"}}));
}
