/*
 * Exercises the process runner. run_with_timeout starts a program with arguments and collects
 * stdout and stderr into a CommandOutput with an exit code, or returns a CoreError for a timeout
 * or a program that cannot start. adb_shell and adb_run are checked against FakeAdb, which records
 * each argument list it receives. Other tests check that the runner reaps its children and does
 * not wait on grandchildren that hold its pipes. The last test checks that its child dies when the
 * calling process is killed, while a process that child forked survives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "adb/op.h"
#include "adb/runner.h"
#include "fake_adb_scenario.h"
#include "process/runner.h"
#include "signal_state.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::FakeAdb;
using tarvintel_test::process_running;

namespace {

// Runs a shell script through run_with_timeout, with a 10-second limit unless one is given.
Result<CommandOutput> sh(const std::string& script, std::chrono::milliseconds limit = 10s) {
    return run_with_timeout("/bin/sh", {"-c", script}, limit);
}

// No zombie children are left behind by the runner.
bool has_unreaped_children() {
    // With WNOHANG, waitpid(-1) returns a pid only if some child has exited and was never waited
    // for; 0 or -1 means no zombie is waiting.
    int status;
    return ::waitpid(-1, &status, WNOHANG) > 0;
}

}  // namespace

TEST(Runner, NonZeroExitWithOnlyStderrIsAnOutputNotAnError) {
    // A failing exit status still yields ok(): only a failure to start or a timeout is an error.
    auto r = sh("echo oops >&2; exit 1");
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->out, "");
    EXPECT_EQ(r->err, "oops\n");
    EXPECT_EQ(r->exit_code, 1);
}

TEST(Runner, LargeOutputOnBothStreamsArrivesWhole) {
    // 8 MiB on stdout while stderr also fills past a pipe buffer.
    auto r = sh("head -c 8388608 /dev/zero; head -c 200000 /dev/zero | tr '\\0' e >&2");
    // Both sizes must match exactly. If the runner read one pipe to its end before the other, the
    // child would block on a full stderr pipe and the run would end only at the timeout.
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->out.size(), 8388608u);
    EXPECT_EQ(r->err.size(), 200000u);
}

TEST(Runner, InvalidUtf8BecomesReplacementCharacter) {
    // The bytes \377 and \376 are never valid in UTF-8. Each becomes the three-byte encoding of
    // U+FFFD, and the valid neighbours are kept.
    auto r = run_adb("/bin/sh", {"-c", "printf 'a\\377b'; printf '\\376' >&2"}, 10s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->out,
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(r->err, "\xEF\xBF\xBD");
}

TEST(Runner, HungChildIsKilledAtTheLimitAndReaped) {
    const auto start = std::chrono::steady_clock::now();
    // exec replaces the shell with sleep, so the process the runner must kill is the sleeper
    // itself.
    auto r = sh("echo partial; exec sleep 30", 1s);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::Timeout);
    EXPECT_EQ(r.error().fmt(), "命令执行超时（1 秒）");
    // The window of 1000 to 1300 ms shows the kill comes at the 1 s limit, not after the 30-second
    // sleep.
    EXPECT_LT(took, 1300ms);
    EXPECT_GE(took, 1000ms);
    // The killed child must also be waited for, or it would stay behind as a zombie.
    EXPECT_FALSE(has_unreaped_children());
}

TEST(Runner, MissingProgramIsAdbNotFoundWithTheSystemText) {
    auto r = run_with_timeout("/nonexistent/adb", {"version"}, 10s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::AdbNotFound);
    // After a fixed prefix, the error text carries the operating system's own message together
    // with errno 2.
    EXPECT_EQ(r.error().fmt(), "找不到 adb 可执行文件: No such file or directory (os error 2)");
}

TEST(Runner, FolderAsProgramIsAdbNotFound) {
    tarvintel_test::TempDir dir;
    auto r = run_with_timeout(dir.path().string(), {}, 10s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::AdbNotFound);
    // Executing a directory fails with EACCES (13), which the runner reports under the same
    // not-found kind, with that errno's text.
    EXPECT_EQ(r.error().fmt(), "找不到 adb 可执行文件: Permission denied (os error 13)");
}

TEST(Runner, ChildKilledBySignalReports128PlusSignal) {
    auto r = sh("kill -9 $$");
    ASSERT_TRUE(r.ok());
    // The shell sends itself SIGKILL (9); the runner encodes death by signal as 128 plus the
    // signal number, here 137.
    EXPECT_EQ(r->exit_code, 128 + 9);
}

TEST(Runner, GrandchildHoldingThePipeDoesNotHoldTheRun) {
    // Like adb starting its server: the child exits, a daemon keeps stdout.
    const auto start = std::chrono::steady_clock::now();
    // The backgrounded sleep inherits stdout, so reading to end of file would take 5 seconds. The
    // under-3-second check shows the run ends once the direct child has exited.
    auto r = sh("echo started; sleep 5 & exit 0", 10s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->out, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(Runner, AdbShellPassesExactlyFourArguments) {
    FakeAdb adb;
    // The whole shell command, quotes and spaces included, must reach adb as one argument rather
    // than be split into words.
    adb.on({"-s", "emulator-5554", "shell", "ls -la '/sdcard/a b'"}, tarvintel_test::out("ok\n"));
    auto r = adb_shell(adb.path(), "emulator-5554", "ls -la '/sdcard/a b'");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->out, "ok\n");
    const auto calls = adb.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"-s", "emulator-5554", "shell", "ls -la '/sdcard/a b'"}));
}

TEST(Runner, AdbRunDoesNotJudgeTheExitCode) {
    FakeAdb adb;
    // FakeAdb is set to answer this call with stderr "nope" and exit code 3.
    adb.on({"connect", "**"}, tarvintel_test::fail("nope", 3));
    auto r = adb_run(adb.path(), {"connect", "127.0.0.1:1"});
    // adb_run leaves the exit code to the caller, so a failing adb call is still ok().
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->exit_code, 3);
    EXPECT_EQ(r->err, "nope");
}

TEST(Runner, DrainPipeReadsToTheEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // 100000 bytes can exceed the pipe's buffer, so the write may block until drain_pipe reads.
    // Writing on its own thread keeps the test from deadlocking.
    std::thread writer([w = fds[1]] {
        std::string chunk(100000, 'x');
        ssize_t n = ::write(w, chunk.data(), chunk.size());
        (void)n;
        ::close(w);
    });
    // drain_pipe must keep reading until the writer closes its end, returning all 100000 bytes.
    EXPECT_EQ(drain_pipe(fds[0]).size(), 100000u);
    writer.join();
}

namespace {

pid_t wait_for_pid_file(const std::filesystem::path& file) {
    // Polls up to 500 times at 20 ms, about 10 seconds, and returns 0 if no positive pid appears.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        pid_t pid = 0;
        // A read that fails or yields 0 means the shell has not written the file yet, so the loop
        // retries.
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

}  // namespace

TEST(Runner, ChildDiesWithAHardKilledProgramButWhatItForkedStays) {
    tarvintel_test::TempDir dir;
    const auto client_file = dir / "client.pid";
    const auto server_file = dir / "server.pid";
    // The program: a process of this test that runs a child and is then SIGKILLed.
    const pid_t program = ::fork();
    // In the forked copy, the shell backgrounds one sleep as the server and execs into another as
    // the client, writing both pids to files. _exit then skips the exit handling of the test
    // framework.
    if (program == 0) {
        (void)run_with_timeout("/bin/sh",
                               {"-c", "sleep 60 & echo $! > '" + server_file.string() + "'; echo $$ > '" +
                                          client_file.string() + "'; exec sleep 60"},
                               120s);
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    // Both pids must be known before the program is killed, or there would be nothing to watch
    // below.
    const pid_t client = wait_for_pid_file(client_file);
    const pid_t server = wait_for_pid_file(server_file);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    ASSERT_GT(client, 0);
    ASSERT_GT(server, 0);

    // Gives the client up to 250 × 20 ms = 5 seconds to die after the program is gone.
    for (int i = 0; i < 250 && process_running(client); ++i) std::this_thread::sleep_for(20ms);
    const bool client_left = process_running(client);
    const bool server_left = process_running(server);
    // Survivors are killed so that neither outlives the test, whatever the expectations find.
    if (client_left) ::kill(client, SIGKILL);
    if (server_left) ::kill(server, SIGKILL);
    EXPECT_FALSE(client_left) << "the child outlived the program";
    EXPECT_TRUE(server_left) << "a process the child forked went with it";
}
