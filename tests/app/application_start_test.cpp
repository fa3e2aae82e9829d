/*
 * Runs the built program with no X or Wayland display, once with QT_QPA_PLATFORM unset and once
 * naming a plugin that does not exist. Each run must exit with status 1 and write two lines to
 * stderr: a fixed first line, then a line holding Qt's reason, with no plugin listing after them.
 * APPDATA and HOME point at a temporary directory, so the runs write nothing under the real user's
 * files.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "process/runner.h"
#include "test_env.h"

namespace {

using tarvintel_test::ScopedEnv;
using tarvintel_test::TempDir;

struct NoWindowSystem {
    const char* name;
    std::optional<std::string> qt_platform;  // QT_QPA_PLATFORM, unset when none
    const char* reason;                      // part of Qt's reason
};

// Without a window system the program says so in two lines and exits 1,
// instead of Qt's abort with its plugin list.
TEST(ProgramStart, WithoutAWindowSystemReportsFailedToOpenWindow) {
    // The reason is searched for only in the second line of stderr; for the unknown plugin that
    // line is expected to carry the plugin's own name.
    const NoWindowSystem cases[] = {
        {"no display at all", std::nullopt, "could not connect to display"},
        {"an unknown platform plugin", "no-such-platform", "no-such-platform"},
    };
    TempDir data;
    ScopedEnv appdata("APPDATA", data.path().string());
    ScopedEnv home("HOME", data.path().string());
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const NoWindowSystem& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv platform("QT_QPA_PLATFORM", c.qt_platform);
        auto run = tarvintel_core::run_with_timeout(TARVINTEL_PROGRAM_PATH, {}, std::chrono::seconds(60));
        ASSERT_TRUE(run.ok());
        EXPECT_EQ(run->exit_code, 1);
        const std::string& err = run->err;
        const auto first_end = err.find('\n');
        ASSERT_NE(first_end, std::string::npos) << err;
        EXPECT_EQ(err.substr(0, first_end), "Failed to open window");
        // The second line runs from just after the first newline up to the next one. When there is
        // no next newline, find gives npos, the length wraps to a huge value, and substr takes the
        // rest of the text.
        const std::string second = err.substr(first_end + 1, err.find('\n', first_end + 1) - first_end - 1);
        EXPECT_NE(second.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(err.find("Available platform plugins"), std::string::npos) << err;
    }
}

}  // namespace
