/*
 * Checks that every way of starting a process gives the child default signal handlers and an empty
 * signal mask, even while the test process itself has hostile settings in place. The three ways
 * are the runner, spawn_process with its own process group, and spawn_detached. Each case runs the
 * same shell script, which prints the signal state, and compares the output with the expected
 * clean lines. The last test checks that a program that cannot start reports ENOENT from both
 * spawn functions.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "process/runner.h"
#include "process/spawn.h"
#include "signal_state.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;

namespace {

// Waits until the file holds a whole line (its writer has finished it).
std::string wait_for_lines(const std::filesystem::path& file, size_t lines) {
    // Polls every 10 ms for up to 20 seconds; on timeout it returns whatever the file holds, so
    // the comparison fails and shows the partial text.
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        const std::string text = tarvintel_test::read_file(file);
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
        std::this_thread::sleep_for(10ms);
    }
    return tarvintel_test::read_file(file);
}

}  // namespace

TEST(Spawn, ChildrenStartWithDefaultSignalsAndAnEmptyMaskWhateverTheProgramHas) {
    tarvintel_test::TempDir dir;
    // HostileSignals changes this process's signal dispositions and mask for the test's scope, so
    // a child that inherited them would print different lines.
    tarvintel_test::HostileSignals hostile;
    struct Case {
        const char* name;
        // Runs the script and returns what it printed.
        std::function<std::string(const std::string& script)> run;
    };
    const Case cases[] = {
        {"runner",
         [](const std::string& script) {
             auto run = run_with_timeout("/bin/sh", {"-c", script}, 20s);
             // On failure the error text is returned instead, so the comparison fails and shows
             // why.
             return run ? run->out : run.error().fmt();
         }},
        {"own process group",
         [&](const std::string& script) {
             const auto file = dir / "group.txt";
             SpawnPlan plan;
             plan.program = "/bin/sh";
             plan.args = {"-c", script + " > '" + file.string() + "'"};
             plan.group = ChildGroup::Own;
             const SpawnOutcome started = spawn_process(plan);
             if (!started.ok()) return os_error_description(started.error);
             ::waitpid(started.pid, nullptr, 0);
             return tarvintel_test::read_file(file);
         }},
        {"detached",
         [&](const std::string& script) {
             const auto file = dir / "detached.txt";
             // A detached child cannot be waited for, so the script writes to a .part file and
             // renames it. The file then appears only once complete, and wait_for_lines polls for
             // it.
             const int error = spawn_detached("sh", {"-c", script + " > '" + file.string() + ".part' && mv '" +
                                                               file.string() + ".part' '" + file.string() + "'"});
             if (error != 0) return os_error_description(error);
             return wait_for_lines(file, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(tarvintel_test::kPrintSignalLines), tarvintel_test::kCleanSignalLines);
    }
}

TEST(Spawn, AProgramThatCannotRunReportsTheSystemError) {
    SpawnPlan plan;
    plan.program = "/nonexistent/tool";
    const SpawnOutcome started = spawn_process(plan);
    EXPECT_FALSE(started.ok());
    EXPECT_EQ(started.error, ENOENT);
    // spawn_detached is given a bare name and reports failure through its int return; a name found
    // nowhere gives ENOENT.
    EXPECT_EQ(spawn_detached("no-such-opener-anywhere", {"x"}), ENOENT);
}
