/*
 * Tests TerminalSession, which starts a shell for a local or adb device tab either on a
 * pseudo-terminal (Pty) or on pipes (Piped), and falls back to the other mode when the first
 * attempt fails. Each test starts a session, moves its one reader into an OutputCollector thread,
 * writes input lines ending in CR and waits on the collected text. TerminalStartSeams force either
 * attempt to fail. Helpers search /proc for the session's sleep child, and SessionWatch tracks the
 * session's processes, so interrupt, kill and hang_up can be checked to end what they must. The
 * free functions that build command lines and PATH and convert newlines are tested directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "fake_adb_scenario.h"
#include "process/locations.h"
#include "session_watch.h"
#include "signal_state.h"
#include "terminal/session.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::ScopedEnv;

namespace {

// Reads a session's output on its own thread, as a terminal tab does.
class OutputCollector {
public:
    // thread_ is declared last, so it starts only after reader_, the mutex and the text are built,
    // and run() sees them ready.
    explicit OutputCollector(std::unique_ptr<OutputReader> reader)
        : reader_(std::move(reader)), thread_([this] { run(); }) {}
    // join returns only once run() has seen end of output, so the session's output must end, for
    // example by kill, before a collector is destroyed.
    ~OutputCollector() { thread_.join(); }

    // Searches all text gathered so far, under the lock, and returns false if the needle has not
    // appeared within the limit.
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
            // The read blocks outside the lock, so waiters are not held up while it waits; a
            // result of 0 means end of output.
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

// Polls until `done`; the minute is only a fail-safe for a machine short of
// processes, where starting a child alone can take seconds.
bool wait_until(const std::function<bool()>& done) {
    // Polls every 10 ms for at most a minute.
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last check after the deadline, so a condition met during the final sleep still counts.
    return done();
}

// The complete non-blank lines of terminal output, carriage returns dropped.
std::vector<std::string> shown_lines(const std::string& text) {
    // A last line without LF is dropped and blank lines are skipped; dropping CR makes Pty and
    // pipe output compare alike.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    return lines;
}

// A "sleep" process whose grandparent is this test: the one the shell of
// the session runs.
bool own_sleep_running() {
    // Fields in /proc/PID/stat are read after the last ')' because the command name before it may
    // hold spaces or parentheses; the next two are state and parent pid. A zombie reports no
    // parent, so a sleep that has died but not been reaped already counts as gone.
    const std::string me = std::to_string(::getpid());
    auto parent_of = [](const std::string& pid) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string fields;
        std::getline(stat, fields);
        const size_t name_end = fields.rfind(')');
        if (name_end == std::string::npos) return std::string();
        std::istringstream rest(fields.substr(name_end + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        return state == "Z" ? std::string() : ppid;
    };
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "sleep") continue;
        const std::string shell = parent_of(pid);
        if (!shell.empty() && parent_of(shell) == me) return true;
    }
    return false;
}

class TerminalSessionTest : public ::testing::Test {
protected:
    TerminalSession start_local(const std::optional<std::string>& adb_path = std::nullopt,
                                const TerminalStartSeams& seams = {}) {
        // Every session here is 120 columns by 30 rows, and a failed start is reported with its
        // message.
        auto session = TerminalSession::start(TabKind::Local(), adb_path, 120, 30, seams);
        if (!session) ADD_FAILURE() << session.error().fmt();
        return std::move(session).value();
    }

    // Fails the pseudo-terminal attempt with the given message, which forces a local session onto
    // pipes.
    static inline const TerminalStartSeams kNoPty{.fail_pipe = std::nullopt, .fail_pty = "no terminal here"};

    // The local shell is /bin/sh whatever SHELL the machine has, and each test gets a private
    // home.
    ScopedEnv shell_{"SHELL", "/bin/sh"};
    tarvintel_test::PrivateHome home_;
};

}  // namespace

TEST_F(TerminalSessionTest, LocalPipeSessionRunsCommandsWithAdbFolderOnPath) {
    // The adb path's folder is put at the front of the shell's PATH, as the echoed "P=/opt/tools:"
    // shows.
    auto session = start_local("/opt/tools/adb", kNoPty);
    EXPECT_EQ(session.backend(), TerminalBackend::Piped);
    EXPECT_STREQ(to_string(session.backend()), "Piped");
    OutputCollector output(session.take_reader());
    ASSERT_TRUE(session.write_input("echo \"P=$PATH\"\r").ok());
    ASSERT_TRUE(output.wait_for("\n")) << output.text();
    EXPECT_EQ(output.text().rfind("P=/opt/tools:", 0), 0u) << output.text();
    // In pipe mode the shell's stderr arrives in the same output stream.
    ASSERT_TRUE(session.write_input("echo err >&2; exit\r").ok());
    ASSERT_TRUE(output.wait_end());
    EXPECT_NE(output.text().find("err\n"), std::string::npos);
    EXPECT_TRUE(session.kill().ok());
}

TEST_F(TerminalSessionTest, PipeModeTurnsCarriageReturnsIntoLineFeeds) {
    auto session = start_local(std::nullopt, kNoPty);
    OutputCollector output(session.take_reader());
    // A CR left in place would reach printf as part of its argument.
    ASSERT_TRUE(session.write_input("printf '%s|' one\rprintf '%s|' two\r\nprintf '%s|' three\n").ok());
    ASSERT_TRUE(output.wait_for("three|")) << output.text();
    // Exact equality also shows that pipe mode neither echoes input nor prints a prompt.
    EXPECT_EQ(output.text(), "one|two|three|");
    EXPECT_TRUE(session.kill().ok());
}

TEST_F(TerminalSessionTest, ReaderIsHandedOutOnce) {
    auto session = start_local();
    auto reader = session.take_reader();
    EXPECT_NE(reader, nullptr);
    // A second take_reader returns null, and after kill the reader keeps reporting end of output.
    EXPECT_EQ(session.take_reader(), nullptr);
    EXPECT_TRUE(session.kill().ok());
    char byte;
    EXPECT_EQ(reader->read(&byte, 1), 0u);
    EXPECT_EQ(reader->read(&byte, 1), 0u);
}

TEST_F(TerminalSessionTest, KillOfAnExitedShellSucceedsAndItsStatusIsKept) {
    auto session = start_local();
    OutputCollector output(session.take_reader());
    EXPECT_EQ(session.try_wait(), std::nullopt);
    ASSERT_TRUE(session.write_input("exit 3\r").ok());
    ASSERT_TRUE(output.wait_end());
    ASSERT_TRUE(wait_until([&] { return session.try_wait().has_value(); }));
    // The exit status stays readable after kill, and killing an already exited shell, even twice,
    // succeeds.
    EXPECT_EQ(session.try_wait(), 3);
    EXPECT_TRUE(session.kill().ok());
    EXPECT_TRUE(session.kill().ok());
    EXPECT_EQ(session.try_wait(), 3);
}

TEST_F(TerminalSessionTest, LocalShellRunsOnAPseudoTerminalWithoutEchoOrPrompt) {
    auto session = start_local();
    EXPECT_EQ(session.backend(), TerminalBackend::Pty);
    EXPECT_EQ(session.cols(), 120);
    OutputCollector output(session.take_reader());
    ASSERT_TRUE(session.write_input("echo \"T=$TERM\"\r").ok());
    // The shell runs with TERM=dumb, and the whole output being one line with the terminal's CR LF
    // shows there is no input echo and no prompt.
    ASSERT_TRUE(output.wait_for("T=dumb\r\n")) << output.text();
    EXPECT_EQ(output.text(), "T=dumb\r\n");
    EXPECT_TRUE(session.kill().ok());
    EXPECT_TRUE(output.wait_end());
}

TEST_F(TerminalSessionTest, FailedAttemptFallsBackToTheOtherMode) {
    testing::internal::CaptureStderr();
    auto session = start_local(std::nullopt, kNoPty);
    // The fallback notice on stderr ends with the program being started: /bin/sh locally, the adb
    // path for a device.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PTY 模式不可用，已改用管道模式：/bin/sh\n");
    EXPECT_EQ(session.backend(), TerminalBackend::Piped);
    EXPECT_TRUE(session.kill().ok());

    tarvintel_test::FakeAdb adb;
    // The fake adb answers the Pty command line, which uses -t where pipe mode uses -tt.
    adb.on({"-s", "SER1", "shell", "-t", "*"}, tarvintel_test::out(""));
    testing::internal::CaptureStderr();
    auto device = TerminalSession::start(TabKind::Adb("SER1"), adb.path(), 120, 30,
                                         {.fail_pipe = "pipes unavailable", .fail_pty = std::nullopt});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "管道模式不可用，已改用 PTY 模式：" + adb.path() + "\n");
    ASSERT_TRUE(device.ok()) << device.error().fmt();
    EXPECT_EQ(device->backend(), TerminalBackend::Pty);
    EXPECT_TRUE(device->kill().ok());
}

TEST_F(TerminalSessionTest, WhenBothAttemptsFailTheFirstOnesErrorIsShown) {
    auto session = TerminalSession::start(TabKind::Local(), std::nullopt, 120, 30,
                                          {.fail_pipe = "pipe broke", .fail_pty = "pty broke"});
    ASSERT_FALSE(session.ok());
    // Each kind tries its preferred mode first, a pseudo-terminal locally and pipes for a device,
    // and when both fail that first attempt's error is the one returned.
    EXPECT_EQ(session.error().fmt(), "终端错误: pty broke");
    tarvintel_test::FakeAdb adb;
    auto device = TerminalSession::start(TabKind::Adb("SER1"), adb.path(), 120, 30,
                                         {.fail_pipe = "pipe broke", .fail_pty = "pty broke"});
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error().fmt(), "终端错误: pipe broke");
}

TEST_F(TerminalSessionTest, InterruptStopsTheCommandAndTheShellRunsTheNextOne) {
    for (const tarvintel_test::ShellMode& c : tarvintel_test::kShellModes) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        auto session = start_local(std::nullopt, c.seams);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(session.backend(), c.backend);
        OutputCollector output(session.take_reader());
        // A sleep that cannot end by itself while the case waits.
        ASSERT_TRUE(session.write_input("echo started; sleep 600; echo slept-done\r").ok());
        ASSERT_TRUE(output.wait_for("started"));
        // The sleep must have begun before it can be stopped.
        ASSERT_TRUE(wait_until(own_sleep_running));
        ASSERT_TRUE(session.interrupt().ok());
        // The interrupt must end the sleep and leave the shell alive to run the next line.
        ASSERT_TRUE(wait_until([] { return !own_sleep_running(); })) << "the interrupt ends the sleep";
        ASSERT_TRUE(session.write_input("echo after-interrupt\r").ok());
        ASSERT_TRUE(output.wait_for("after-interrupt", 60s)) << output.text();
        EXPECT_EQ(session.try_wait(), std::nullopt) << "the shell lives on";
        const std::string text = output.text();
        // "after-interrupt" must start a line, no raw 0x03 byte may appear in the output, and no
        // "not found" may show up from the shell misreading input.
        EXPECT_NE(text.find("\nafter-interrupt"), std::string::npos) << text;
        EXPECT_EQ(text.find('\x03'), std::string::npos) << text;
        EXPECT_EQ(text.find("not found"), std::string::npos) << text;
        if (c.backend == TerminalBackend::Pty) {
            // Only on a pseudo-terminal does the interrupt drop the rest of the command list; in
            // pipe mode slept-done may still print.
            EXPECT_EQ(text.find("slept-done"), std::string::npos) << text;
        }
        EXPECT_TRUE(session.kill().ok());
    }
}

// The program ignores SIGPIPE, and may have been started with SIGINT ignored;
// in neither mode may a shell's commands inherit that.
TEST_F(TerminalSessionTest, CommandsBehaveAsInATerminalWhateverSignalsTheProgramIgnores) {
    struct Case {
        const char* name;
        TerminalStartSeams seams;
        TerminalBackend backend;
        std::string line_end;
    };
    const Case cases[] = {
        {"pseudo-terminal", {}, TerminalBackend::Pty, "\r\n"},
        {"pipes", kNoPty, TerminalBackend::Piped, "\n"},
    };
    // Per the comment above, both cases run with the test process's signal dispositions altered,
    // and the shell's commands must not behave differently because of it.
    tarvintel_test::HostileSignals hostile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        auto session = start_local(std::nullopt, c.seams);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(session.backend(), c.backend);
        OutputCollector output(session.take_reader());

        // yes ends here only by dying of SIGPIPE once head exits. With SIGPIPE ignored it would
        // instead get a write error and print a message, which 2>&1 brings into the output and the
        // exact line check below would catch.
        ASSERT_TRUE(session.write_input("echo \"T=$TERM\"; (yes | head -1) 2>&1; echo pipeline-done\r").ok());
        ASSERT_TRUE(output.wait_for("pipeline-done" + c.line_end, 20s)) << output.text();
        EXPECT_EQ(shown_lines(output.text()), (std::vector<std::string>{"T=dumb", "y", "pipeline-done"}));

        // Only the output after this point is compared for the interrupt part.
        const size_t before = output.text().size();
        // A sleep that cannot end by itself while the case waits: only the
        // interrupt ends it.
        ASSERT_TRUE(session.write_input("sleep 600; echo slept-done\r").ok());
        ASSERT_TRUE(wait_until(own_sleep_running));
        ASSERT_TRUE(session.interrupt().ok());
        ASSERT_TRUE(wait_until([] { return !own_sleep_running(); })) << "the interrupt ends the sleep";
        // $((6*7)) makes the awaited text differ from the typed line, so an echo of the input
        // could not satisfy the wait.
        ASSERT_TRUE(session.write_input("echo after-$((6*7))\r").ok());
        ASSERT_TRUE(output.wait_for("after-42" + c.line_end, 60s)) << output.text();
        const std::vector<std::string> after = shown_lines(output.text().substr(before));
        // On a pseudo-terminal the interrupt also drops the rest of the list, so slept-done never
        // prints.
        if (c.backend == TerminalBackend::Pty) {
            EXPECT_EQ(after, (std::vector<std::string>{"after-42"}));
        } else {
            // Without job control only the sleep stops; its list goes on.
            EXPECT_EQ(after, (std::vector<std::string>{"slept-done", "after-42"}));
        }
        EXPECT_EQ(session.try_wait(), std::nullopt) << "the shell lives on";
        EXPECT_TRUE(session.kill().ok());
    }
}

// A device tab with no adb path fails with a Terminal error and starts no process.
TEST_F(TerminalSessionTest, AdbTabWithoutAdbPathStartsNothing) {
    auto session = TerminalSession::start(TabKind::Adb("SER1"), std::nullopt, 120, 30);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().kind(), CoreError::Kind::Terminal);
    EXPECT_EQ(session.error().fmt(), "终端错误: 未找到可用的 adb 路径");
}

TEST_F(TerminalSessionTest, AdbTabRunsTheDeviceShellOnARemoteTerminal) {
    tarvintel_test::FakeAdb adb;
    // The remote command turns off echo, clears the prompt and sets TERM=dumb before exec'ing sh,
    // and -tt asks adb for a remote terminal even though stdin is a pipe.
    const std::vector<std::string> remote_shell{"-s", "SER1", "shell", "-tt",
                                                "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh"};
    adb.on(remote_shell, tarvintel_test::out("device says hi\r\n"));
    auto session = TerminalSession::start(TabKind::Adb("SER1"), adb.path(), 120, 30);
    ASSERT_TRUE(session.ok()) << session.error().fmt();
    EXPECT_EQ(session->backend(), TerminalBackend::Piped);
    OutputCollector output(session->take_reader());
    // The fake adb prints its line and exits, so output ends by itself, and adb must have been
    // called exactly once, with that line.
    ASSERT_TRUE(output.wait_end());
    EXPECT_EQ(output.text(), "device says hi\r\n");
    EXPECT_TRUE(session->kill().ok());
    EXPECT_EQ(adb.calls(), std::vector<std::vector<std::string>>{remote_shell});
}

TEST(TerminalCommand, ShellLines) {
    // A SHELL that is not an absolute path is ignored in favour of /bin/sh.
    ScopedEnv shell("SHELL", "sh");  // not absolute
    EXPECT_EQ(terminal::local_shell_path(), "/bin/sh");
    // Locally, pipe mode runs the shell with -s to read commands from stdin and Pty mode with -i.
    // For a device only the -t or -tt flag differs, and without an adb path no device command is
    // built.
    EXPECT_EQ(terminal::pipe_command(TabKind::Local(), std::nullopt), (terminal::CommandLine{"/bin/sh", {"-s"}}));
    EXPECT_EQ(terminal::pty_command(TabKind::Local(), std::nullopt), (terminal::CommandLine{"/bin/sh", {"-i"}}));
    EXPECT_EQ(terminal::pty_command(TabKind::Adb("S"), "/x/adb"),
              (terminal::CommandLine{
                  "/x/adb", {"-s", "S", "shell", "-t", "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh"}}));
    EXPECT_EQ(terminal::pipe_command(TabKind::Adb("S"), "/x/adb"),
              (terminal::CommandLine{
                  "/x/adb", {"-s", "S", "shell", "-tt", "stty -echo 2>/dev/null; export PS1= TERM=dumb; exec sh"}}));
    EXPECT_FALSE(terminal::pty_command(TabKind::Adb("S"), std::nullopt));
}

TEST(TerminalCommand, PathWithAdbDir) {
    struct Case {
        const char* old_path;
        std::optional<std::filesystem::path> dir;
        const char* expected;
    };
    // PATH is unchanged without a folder, with an empty one, or when the folder is already an
    // entry once blanks are trimmed. The match is case-sensitive, so "/OPT/ADB" does not count,
    // and an empty PATH becomes just the folder.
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
    // Creating the second tool folder makes sure one exists; if the first exists too, it takes
    // precedence.
    std::filesystem::create_directories(dirs[1]);
    std::error_code ec;
    const auto expected = std::filesystem::is_directory(dirs[0], ec) ? dirs[0] : dirs[1];
    EXPECT_EQ(terminal::local_adb_dir("adb"), expected);
    EXPECT_EQ(terminal::local_adb_dir("/somewhere/adb"), std::filesystem::path("/somewhere"));
}

// CR LF, a lone CR and LF each become one LF, so the trailing "\n\r" gives two.
TEST(TerminalCommand, NormalizeNewlines) { EXPECT_EQ(terminal::normalize_newlines("a\r\nb\rc\n\r"), "a\nb\nc\n\n"); }

namespace {

using tarvintel_test::job_pid_in;
using tarvintel_test::kJobLines;
using tarvintel_test::SessionWatch;

using tarvintel_test::kShellModes;
using tarvintel_test::ShellMode;

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + " ";
    return all;
}

// Sends the job's line and returns the pid it prints once the job runs.
std::optional<pid_t> run_job(TerminalSession& session, OutputCollector& output, const char* line) {
    if (!session.write_input(std::string(line) + "\r").ok()) return std::nullopt;
    std::optional<pid_t> job;
    // The result of wait_until is not checked here; the caller's ASSERT on the returned optional
    // reports a job that never printed its pid.
    wait_until([&] { return (job = job_pid_in(output.text())).has_value(); });
    return job;
}

}  // namespace

// Closing a tab ends its shell's whole session, as closing a terminal window
// does: every job the shell started goes, whatever its process group, also
// one that ignores the hangup.
TEST_F(TerminalSessionTest, KillEndsEveryProcessOfTheSession) {
    for (const ShellMode& mode : kShellModes) {
        for (const auto& job_line : kJobLines) {
            SCOPED_TRACE(std::string(mode.name) + ", " + job_line.name);
            testing::internal::CaptureStderr();
            auto session = start_local(std::nullopt, mode.seams);
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(session.backend(), mode.backend);
            OutputCollector output(session.take_reader());
            // The watch starts from the shell's pid and gets the job's group as well, and holds
            // must see the job before the kill, so gone_within cannot pass with nothing watched.
            SessionWatch watch(session.shell_pid());
            const std::optional<pid_t> job = run_job(session, output, job_line.line);
            ASSERT_TRUE(job) << output.text();
            watch.add_group_of(*job);
            ASSERT_TRUE(watch.holds(*job));

            EXPECT_TRUE(session.kill().ok());
            // Everything watched must be gone within 3 s of kill; left() lists what remains for
            // the failure message.
            EXPECT_TRUE(watch.gone_within(3s)) << "left running: " << joined(watch.left());
            EXPECT_TRUE(output.wait_end());
        }
    }
}

// A device tab's session is its adb client's: what the client started goes
// with it.
TEST_F(TerminalSessionTest, KillEndsWhatADeviceTabsAdbClientStarted) {
    // The adb client here is a script that starts a background sleep, prints its pid as job=, and
    // then becomes cat, so the client stays alive reading input.
    const std::filesystem::path client = home_.root() / "adb";
    tarvintel_test::write_file(client, "#!/bin/sh\nsleep 1004 & echo job=$!\nexec cat\n");
    std::filesystem::permissions(client, std::filesystem::perms::owner_all);
    auto session = TerminalSession::start(TabKind::Adb("SER1"), client.string(), 120, 30);
    ASSERT_TRUE(session.ok()) << session.error().fmt();
    ASSERT_EQ(session->backend(), TerminalBackend::Piped);
    OutputCollector output(session->take_reader());
    SessionWatch watch(session->shell_pid());
    std::optional<pid_t> job;
    ASSERT_TRUE(wait_until([&] { return (job = job_pid_in(output.text())).has_value(); })) << output.text();
    ASSERT_TRUE(watch.holds(*job));

    EXPECT_TRUE(session->kill().ok());
    EXPECT_TRUE(watch.gone_within(3s)) << "left running: " << joined(watch.left());
}

// Closing a tab must not hold up the window for the grace: hang_up returns
// while a job deaf to the hangup still runs, and the closer's end (the
// program's) ends it.
TEST_F(TerminalSessionTest, HangUpLeavesTheGraceToTheCloserWhoseEndFinishesTheSession) {
    const auto& deaf = kJobLines[std::size(kJobLines) - 1];
    for (const ShellMode& mode : kShellModes) {
        SCOPED_TRACE(mode.name);
        testing::internal::CaptureStderr();
        auto session = start_local(std::nullopt, mode.seams);
        testing::internal::GetCapturedStderr();
        OutputCollector output(session.take_reader());
        SessionWatch watch(session.shell_pid());
        const std::optional<pid_t> job = run_job(session, output, deaf.line);
        ASSERT_TRUE(job) << output.text();
        watch.add_group_of(*job);
        {
            SessionCloser closer;
            // hang_up hands the ending to closer with a 2 s grace and returns at once: the shell
            // pid reads -1 afterwards while the job still runs.
            session.hang_up(closer, 2s);
            EXPECT_EQ(session.shell_pid(), -1);
            EXPECT_TRUE(watch.holds(*job)) << "hang_up waited for the grace";
        }
        EXPECT_TRUE(watch.gone_within(3s)) << "left running: " << joined(watch.left());
        EXPECT_TRUE(session.kill().ok()) << "the session is the closer's now";
    }
}
