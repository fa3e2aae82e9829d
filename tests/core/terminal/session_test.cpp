#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fake_adb_scenario.h"
#include "process/locations.h"
#include "terminal/session.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::ScopedEnv;

namespace {

// Reads a session's output on its own thread, as a terminal tab does.
class OutputCollector {
public:
    explicit OutputCollector(std::unique_ptr<OutputReader> reader)
        : reader_(std::move(reader)), thread_([this] { run(); }) {}
    ~OutputCollector() { thread_.join(); }

    bool wait_for(const std::string& needle, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return text_.find(needle) != std::string::npos; });
    }
    bool wait_end(std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ended_; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    void run() {
        char buffer[512];
        for (;;) {
            const size_t n = reader_->read(buffer, sizeof buffer);
            std::lock_guard lock(mutex_);
            if (n == 0) ended_ = true;
            else text_.append(buffer, n);
            changed_.notify_all();
            if (n == 0) return;
        }
    }

    std::unique_ptr<OutputReader> reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool ended_ = false;
    std::thread thread_;
};

class TerminalSessionTest : public ::testing::Test {
protected:
    TerminalSession start_local(const std::optional<std::string>& adb_path = std::nullopt,
                                const TerminalStartSeams& seams = {}) {
        auto session = TerminalSession::start(TabKind::Local(), adb_path, 120, 30, seams);
        if (!session) ADD_FAILURE() << session.error().fmt();
        return std::move(session).value();
    }

    ScopedEnv shell_{"SHELL", "/bin/sh"};
    tarvintel_test::PrivateHome home_;
};

}  // namespace

TEST_F(TerminalSessionTest, LocalPipeSessionRunsCommandsWithAdbFolderOnPath) {
    auto session = start_local("/opt/tools/adb");
    EXPECT_EQ(session.backend(), TerminalBackend::Piped);
    EXPECT_STREQ(to_string(session.backend()), "Piped");
    OutputCollector output(session.take_reader());
    ASSERT_TRUE(session.write_input("echo \"P=$PATH\"\r").ok());
    ASSERT_TRUE(output.wait_for("\n")) << output.text();
    EXPECT_EQ(output.text().rfind("P=/opt/tools:", 0), 0u) << output.text();
    ASSERT_TRUE(session.write_input("echo err >&2; exit\r").ok());
    ASSERT_TRUE(output.wait_end());
    EXPECT_NE(output.text().find("err\n"), std::string::npos);
    EXPECT_TRUE(session.kill().ok());
}

TEST_F(TerminalSessionTest, PipeModeTurnsCarriageReturnsIntoLineFeeds) {
    auto session = start_local();
    OutputCollector output(session.take_reader());
    // A CR left in place would reach printf as part of its argument.
    ASSERT_TRUE(session.write_input("printf '%s|' one\rprintf '%s|' two\r\nprintf '%s|' three\n").ok());
    ASSERT_TRUE(output.wait_for("three|")) << output.text();
    EXPECT_EQ(output.text(), "one|two|three|");
    EXPECT_TRUE(session.kill().ok());
}

TEST_F(TerminalSessionTest, ReaderIsHandedOutOnce) {
    auto session = start_local();
    auto reader = session.take_reader();
    EXPECT_NE(reader, nullptr);
    EXPECT_EQ(session.take_reader(), nullptr);
    EXPECT_TRUE(session.kill().ok());
    char byte;
    EXPECT_EQ(reader->read(&byte, 1), 0u);
    EXPECT_EQ(reader->read(&byte, 1), 0u);
}

TEST_F(TerminalSessionTest, KillOfAnExitedShellSucceeds) {
    auto session = start_local();
    OutputCollector output(session.take_reader());
    ASSERT_TRUE(session.write_input("exit 3\r").ok());
    ASSERT_TRUE(output.wait_end());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(session.kill().ok());
    EXPECT_TRUE(session.kill().ok());
}

TEST_F(TerminalSessionTest, FailedPipeAttemptFallsBackToAPseudoTerminal) {
    testing::internal::CaptureStderr();
    auto session = start_local(std::nullopt, {.fail_pipe = "pipes unavailable", .fail_pty = std::nullopt});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(session.backend(), TerminalBackend::Pty);
    EXPECT_EQ(session.cols(), 120);
    EXPECT_EQ(err, "管道模式不可用，已改用 PTY 模式：/bin/sh\n");
    OutputCollector output(session.take_reader());
    ASSERT_TRUE(session.write_input("echo \"T=$TERM\"\r").ok());
    EXPECT_TRUE(output.wait_for("T=dumb")) << output.text();
    EXPECT_TRUE(session.kill().ok());
    EXPECT_TRUE(output.wait_end());
}

TEST_F(TerminalSessionTest, WhenBothAttemptsFailThePipeErrorIsShown) {
    auto session = TerminalSession::start(TabKind::Local(), std::nullopt, 120, 30,
                                          {.fail_pipe = "pipe broke", .fail_pty = "pty broke"});
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().fmt(), "终端错误: pipe broke");
}

TEST_F(TerminalSessionTest, AdbTabWithoutAdbPathStartsNothing) {
    auto session = TerminalSession::start(TabKind::Adb("SER1"), std::nullopt, 120, 30);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().kind(), CoreError::Kind::Terminal);
    EXPECT_EQ(session.error().fmt(), "终端错误: 未找到可用的 adb 路径");
}

TEST_F(TerminalSessionTest, AdbTabRunsTheDeviceShell) {
    tarvintel_test::FakeAdb adb;
    adb.on({"-s", "SER1", "shell"}, tarvintel_test::out("device says hi\n"));
    auto session = TerminalSession::start(TabKind::Adb("SER1"), adb.path(), 120, 30);
    ASSERT_TRUE(session.ok()) << session.error().fmt();
    EXPECT_EQ(session->backend(), TerminalBackend::Piped);
    OutputCollector output(session->take_reader());
    ASSERT_TRUE(output.wait_end());
    EXPECT_EQ(output.text(), "device says hi\n");
    EXPECT_TRUE(session->kill().ok());
    EXPECT_EQ(adb.calls(), (std::vector<std::vector<std::string>>{{"-s", "SER1", "shell"}}));
}

TEST(TerminalCommand, ShellLines) {
    ScopedEnv shell("SHELL", "sh");  // not absolute
    EXPECT_EQ(terminal::local_shell_path(), "/bin/sh");
    EXPECT_EQ(terminal::pipe_command(TabKind::Local(), std::nullopt), (terminal::CommandLine{"/bin/sh", {"-s"}}));
    EXPECT_EQ(terminal::pty_command(TabKind::Adb("S"), "/x/adb"),
              (terminal::CommandLine{"/x/adb", {"-s", "S", "shell", "-t"}}));
    EXPECT_EQ(terminal::pipe_command(TabKind::Adb("S"), "/x/adb"),
              (terminal::CommandLine{"/x/adb", {"-s", "S", "shell"}}));
    EXPECT_FALSE(terminal::pty_command(TabKind::Adb("S"), std::nullopt));
}

TEST(TerminalCommand, PathWithAdbDir) {
    struct Case {
        const char* old_path;
        std::optional<std::filesystem::path> dir;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/bin:/bin", std::nullopt, "/usr/bin:/bin"},
        {"/usr/bin:/bin", std::filesystem::path(), "/usr/bin:/bin"},
        {"/usr/bin: /opt/adb :/bin", "/opt/adb", "/usr/bin: /opt/adb :/bin"},
        {"/usr/bin:/OPT/ADB", "/opt/adb", "/opt/adb:/usr/bin:/OPT/ADB"},
        {"", "/opt/adb", "/opt/adb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old_path);
        EXPECT_EQ(terminal::path_with_adb_dir(c.old_path, c.dir), c.expected);
    }
}

TEST(TerminalCommand, BareAdbPathTakesTheFirstExistingToolFolder) {
    tarvintel_test::PrivateHome home;
    const auto dirs = tool_dirs();
    std::filesystem::create_directories(dirs[1]);
    std::error_code ec;
    const auto expected = std::filesystem::is_directory(dirs[0], ec) ? dirs[0] : dirs[1];
    EXPECT_EQ(terminal::local_adb_dir("adb"), expected);
    EXPECT_EQ(terminal::local_adb_dir("/somewhere/adb"), std::filesystem::path("/somewhere"));
}

TEST(TerminalCommand, NormalizeNewlines) {
    EXPECT_EQ(terminal::normalize_newlines("a\r\nb\rc\n\r"), "a\nb\nc\n\n");
}
