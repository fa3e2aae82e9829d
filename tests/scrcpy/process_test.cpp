/*
 * Runs a fake scrcpy through spawn and checks the ScrcpyProcess handle. The tests cover the
 * arguments and working folder, the child's signal state, and how output from both streams is
 * split into lines and capped. They also check exit codes, and how stop and destruction end the
 * child and what it started in its group. Each test scripts the fake with on_run first. Because
 * the child runs on its own, tests poll with eventually instead of assuming timing.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "fake_scrcpy_scenario.h"
#include "scrcpy/process.h"
#include "signal_state.h"

namespace {

namespace fs = std::filesystem;
using namespace scrcpy::process;
using nlohmann::json;
using tarvintel_test::FakeScrcpy;
using Lines = std::vector<std::string>;

constexpr auto kPatience = std::chrono::seconds(20);

// Polls every 5 ms until the condition holds; it gives false once kPatience, 20 s, has passed.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ScrcpyProcess start(const FakeScrcpy& fake, const std::vector<std::string>& args = {"-s", "serial"}) {
    auto spawned = spawn(fake.path(), args);
    EXPECT_TRUE(spawned.ok()) << spawned.error().fmt();
    return std::move(spawned).value();
}

// Waits for the child's own end, then joins the readers so that every line
// is in the buffer.
void run_to_end(ScrcpyProcess& process) {
    ASSERT_TRUE(eventually([&] { return !process.is_running(); }));
    // stop on a child that has already ended keeps its own exit code, as the Watch test checks.
    process.stop();
}

// Collects new lines until one equals `line`.
bool wait_for_line(ScrcpyProcess& process, const std::string& line, Lines& seen) {
    return eventually([&] {
        // seen gathers lines across polls, because take_new_lines hands out each line only once.
        for (auto& fresh : process.take_new_lines()) seen.push_back(std::move(fresh));
        return std::find(seen.begin(), seen.end(), line) != seen.end();
    });
}

// Signal 0 only checks that the process exists; an unreaped zombie still counts as existing.
bool process_exists(int pid) { return ::kill(pid, 0) == 0; }

TEST(Spawn, PassesEachArgumentAloneAndRunsInTheToolsFolder) {
    FakeScrcpy fake;
    const std::vector<std::string> args{"-s", "emulator-5554", "--window-title=my phone", "--record=a b.mp4"};
    ScrcpyProcess process = start(fake, args);
    run_to_end(process);
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, args);
    // The child's working folder is the folder that holds the executable.
    EXPECT_EQ(fs::path(calls[0].cwd), fs::path(FakeScrcpy::path()).parent_path());
}

TEST(Spawn, TheToolStartsWithDefaultSignalsAndAnEmptyMask) {
    tarvintel_test::HostileSignals hostile;
    FakeScrcpy fake;
    // The fake copies its own /proc/self/status to stdout; all-zero SigBlk and SigIgn masks mean
    // no signal is blocked or ignored in the child.
    fake.on_run({{"stdout_file", "/proc/self/status"}});
    ScrcpyProcess process = start(fake);
    run_to_end(process);
    Lines signal_lines;
    for (const std::string& line : process.output_lines()) {
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) signal_lines.push_back(line);
    }
    EXPECT_EQ(signal_lines, (Lines{"SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000"}));
}

TEST(Spawn, MissingExecutableIsASpawnFailure) {
    tarvintel_test::TempDir dir;
    auto spawned = spawn(dir / "scrcpy", {"-s", "x"});
    ASSERT_FALSE(spawned.ok());
    // The message carries the system's text and error number 2.
    EXPECT_EQ(spawned.error().fmt(), "启动 scrcpy 失败: No such file or directory (os error 2)");
}

TEST(ReadPipe, LinesArriveWithoutTheirEndingsFromBothStreams) {
    FakeScrcpy fake;
    // The input covers CR LF, a double CR before LF, a blank line, an invalid byte and a last line
    // with no newline. Every line ending is stripped, the invalid byte becomes U+FFFD, and the
    // unterminated line still arrives.
    fake.on_run({{"stdout_file", fake.bytes_file("run.out", "crlf\r\ncrcrlf\r\r\nlf\n\r\nbad \xff byte\nlast")},
                 {"stderr", "from stderr\r\n"}});
    ScrcpyProcess process = start(fake);
    run_to_end(process);
    Lines lines = process.take_new_lines();
    // The stderr line has no fixed place among the stdout lines, so it is removed before the order
    // is compared.
    const auto err = std::find(lines.begin(), lines.end(), "from stderr");
    ASSERT_NE(err, lines.end());
    lines.erase(err);
    EXPECT_EQ(lines, (Lines{"crlf", "crcrlf", "lf", "", "bad \uFFFD byte", "last"}));
}

TEST(ReadPipe, KeepsTheLast2000LinesOfALongOutput) {
    FakeScrcpy fake;
    fake.on_run({{"numbered_lines", 2500}});
    ScrcpyProcess process = start(fake);
    run_to_end(process);
    const Lines lines = process.take_new_lines();
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines.front(), "line 501");
    EXPECT_EQ(lines.back(), "line 2500");
    EXPECT_TRUE(process.take_new_lines().empty());
    // The 2000-line cap applies to output_lines too, not only to what take_new_lines hands out.
    EXPECT_EQ(process.output_lines().size(), 2000u);
}

TEST(Watch, RunningChildHasNoCodeAndAnEndedOneKeepsItsOwn) {
    FakeScrcpy fake;
    // The 300 ms delay makes sure the first checks see the child still running and with no code
    // yet.
    fake.on_run({{"stdout", "up\n"}, {"delay_ms", 300}, {"exit", 3}});
    ScrcpyProcess process = start(fake);
    EXPECT_TRUE(process.is_running());
    EXPECT_EQ(process.exit_code(), std::nullopt);
    ASSERT_TRUE(eventually([&] { return !process.is_running(); }));
    EXPECT_EQ(process.exit_code(), 3);
    EXPECT_EQ(process.exit_code(), 3);
    process.stop();
    EXPECT_EQ(process.exit_code(), 3);
    EXPECT_EQ(process.output_lines(), Lines{"up"});
}

TEST(Stop, EndsAHangingChildWithCodeOneAndKeepsItsLines) {
    FakeScrcpy fake;
    fake.on_run({{"stdout", "ready\n"}, {"hang", true}});
    ScrcpyProcess process = start(fake);
    Lines seen;
    ASSERT_TRUE(wait_for_line(process, "ready", seen));
    // Stopping a hanging child gives code 1 and reaps it, so process_exists is false afterwards; a
    // second stop changes nothing.
    process.stop();
    EXPECT_FALSE(process.is_running());
    EXPECT_EQ(process.exit_code(), 1);
    EXPECT_FALSE(process_exists(process.pid()));
    process.stop();
    EXPECT_EQ(process.exit_code(), 1);
    EXPECT_EQ(process.output_lines(), Lines{"ready"});
}

TEST(Stop, EndsWhatTheChildStartedInItsGroup) {
    FakeScrcpy fake;
    // The fake leaves a helper in its group that holds the pipes for 60 s; stop must end that
    // helper too.
    fake.on_run({{"hold_pipes_secs", 60}, {"stdout", "ready\n"}, {"hang", true}});
    ScrcpyProcess process = start(fake);
    Lines seen;
    ASSERT_TRUE(wait_for_line(process, "ready", seen));
    const auto holder = fake.holder_pid();
    ASSERT_TRUE(holder.has_value());
    ASSERT_TRUE(tarvintel_test::process_running(*holder));
    process.stop();
    EXPECT_EQ(process.exit_code(), 1);
    EXPECT_TRUE(eventually([&] { return !tarvintel_test::process_running(*holder); }))
        << "a child of the stopped tool runs on";
}

TEST(Stop, DoesNotWaitForAGrandchildHoldingThePipes) {
    FakeScrcpy fake;
    // The helper is in its own session, out of reach of a group signal. The check that it still
    // exists after stop shows that stop did not wait for the pipes to close, and the final kill
    // removes it.
    fake.on_run({{"hold_pipes_secs", 30}, {"holder_own_session", true}, {"stdout", "ready\n"}, {"hang", true}});
    ScrcpyProcess process = start(fake);
    Lines seen;
    ASSERT_TRUE(wait_for_line(process, "ready", seen));
    const auto holder = fake.holder_pid();
    ASSERT_TRUE(holder.has_value());
    process.stop();
    EXPECT_EQ(process.exit_code(), 1);
    EXPECT_TRUE(process_exists(*holder)) << "stop returned only after the pipes closed";
    ::kill(*holder, SIGKILL);
}

// A tool that ended by itself may have left what it started running in its
// group; its owner's stop, or the handle's drop at the program's end, ends it.
TEST(Stop, EndsWhatAToolThatEndedByItselfLeftInItsGroup) {
    struct Case {
        const char* name;
        bool drop;
    };
    for (const Case& c : {Case{"stop", false}, Case{"drop", true}}) {
        SCOPED_TRACE(c.name);
        FakeScrcpy fake;
        fake.on_run({{"hold_pipes_secs", 60}, {"stdout", "ready\n"}, {"exit", 4}});
        std::optional<ScrcpyProcess> process = start(fake);
        ASSERT_TRUE(eventually([&] { return !process->is_running(); }));
        EXPECT_EQ(process->exit_code(), 4);
        const auto holder = fake.holder_pid();
        ASSERT_TRUE(holder.has_value());
        ASSERT_TRUE(tarvintel_test::process_running(*holder));
        if (c.drop) {
            // Resetting the optional runs the handle's destructor, which must end the helper just
            // as stop does.
            process.reset();
        } else {
            process->stop();
            EXPECT_EQ(process->exit_code(), 4) << "the tool's own code is kept";
            EXPECT_EQ(process->output_lines(), Lines{"ready"});
        }
        EXPECT_TRUE(eventually([&] { return !tarvintel_test::process_running(*holder); }))
            << "what the ended tool started runs on";
        // A helper left running after a failed check is killed, so it does not outlive the test.
        if (tarvintel_test::process_running(*holder)) ::kill(*holder, SIGKILL);
    }
}

TEST(Drop, EndsTheChild) {
    FakeScrcpy fake;
    fake.on_run({{"stdout", "ready\n"}, {"hang", true}});
    pid_t pid = -1;
    {
        ScrcpyProcess process = start(fake);
        Lines seen;
        ASSERT_TRUE(wait_for_line(process, "ready", seen));
        pid = process.pid();
        ASSERT_TRUE(process_exists(pid));
    }
    // Leaving the block destroys the handle, which must end and reap the hanging child.
    EXPECT_FALSE(process_exists(pid));
}

}  // namespace
