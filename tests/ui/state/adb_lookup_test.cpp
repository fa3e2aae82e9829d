/*
 * Tests the order in which the adb executable is looked up and what the lookup logs. The
 * TARVINTEL_ADB variable comes first, then the trimmed adb_path setting, then an adb in the tool
 * folders. A hit writes one INFO line, and a miss writes one WARN line that lists every
 * tool-folder candidate. A result is expected to be remembered for as long as its lookup key stays
 * the same. AppState is expected to fall back to the bare name adb when nothing is found.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "adb/runner.h"
#include "base/text.h"
#include "process/locations.h"
#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "store/settings.h"
#include "test_env.h"

using namespace tarvintel_ui;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// A private data folder with helpers to place adb copies and the setting.
class AdbLookupTest : public ::testing::Test {
protected:
    // Writes a shebang-only file named adb into dir and returns its path. These tests treat any
    // regular file at such a path as a found adb.
    fs::path place_adb(const fs::path& dir) {
        const fs::path path = dir / "adb";
        tarvintel_test::write_file(path, "#!/bin/sh\n");
        return path;
    }
    // ASSERT_TRUE inside a void helper returns only from this helper on failure, so the calling
    // test goes on unless it checks HasFatalFailure.
    void set_adb_setting(const std::string& value) {
        tarvintel_core::Settings settings;
        settings.adb_path = value;
        ASSERT_TRUE(settings.save(home_.data_dir()).ok());
    }
    // Splits today's log so a test can require that a lookup wrote exactly one line.
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        for (auto line :
             tarvintel_core::text::split_lines(tarvintel_test::read_file(tarvintel_core::today_log_path()))) {
            lines.emplace_back(line);
        }
        return lines;
    }
    std::string log_text() { return tarvintel_test::read_file(tarvintel_core::today_log_path()); }

    PrivateHome home_;
    // Built after home_ because members are initialised in declaration order. It lies outside the
    // data folder, so copies placed here can only be found through the variable or the setting.
    fs::path elsewhere_ = home_.root() / "elsewhere";
};

// Counts overlapping hits too, since each search restarts one byte after the last hit:
// count("aaa", "aa") is 2.
size_t count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

// The variable, the setting and the bin folder all hold an adb, so only the variable's path may be
// returned and logged.
TEST_F(AdbLookupTest, EnvironmentVariableWinsOverSettingAndToolFolders) {
    const fs::path from_env = place_adb(elsewhere_ / "env");
    set_adb_setting(place_adb(elsewhere_ / "setting").string());
    place_adb(home_.data_dir() / "bin");
    ScopedEnv env("TARVINTEL_ADB", from_env.string());

    EXPECT_EQ(resolve_adb_path(), from_env);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[INFO] 已解析 adb: " + from_env.string()), std::string::npos) << lines[0];
}

// The variable names a missing file and must be passed over. The setting is padded with spaces on
// both sides and must still resolve to the bare path.
TEST_F(AdbLookupTest, SettingComesNextAndIsTrimmed) {
    const fs::path from_setting = place_adb(elsewhere_ / "setting");
    set_adb_setting("  " + from_setting.string() + " ");
    place_adb(home_.data_dir() / "bin");
    ScopedEnv env("TARVINTEL_ADB", (elsewhere_ / "missing" / "adb").string());

    EXPECT_EQ(resolve_adb_path(), from_setting);
}

// The variable and the setting both name missing files, so the copy under the data folder's bin is
// expected.
TEST_F(AdbLookupTest, MissingVariableAndSettingFallToTheToolFolders) {
    set_adb_setting((elsewhere_ / "no-such-adb").string());
    ScopedEnv env("TARVINTEL_ADB", (elsewhere_ / "missing" / "adb").string());
    const fs::path in_data_bin = place_adb(home_.data_dir() / "bin");

    EXPECT_EQ(resolve_adb_path(), in_data_bin);
}

// A directory named adb in bin must still be reported as absent. The expected text is rebuilt from
// tool_dirs_with_build_dir, keeping its order and joining entries with single spaces, and the
// variable's path is not among them.
TEST_F(AdbLookupTest, NothingFoundWarnsWithEveryCandidate) {
    ScopedEnv env("TARVINTEL_ADB", (elsewhere_ / "missing" / "adb").string());
    fs::create_directories(home_.data_dir() / "bin" / "adb");  // a folder is no executable

    EXPECT_EQ(resolve_adb_path(), std::nullopt);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    std::string candidates;
    for (const fs::path& dir : tarvintel_core::tool_dirs_with_build_dir()) {
        if (!candidates.empty()) candidates += ' ';
        candidates += (dir / "adb").string() + "(不存在)";
    }
    EXPECT_NE(lines[0].find("[WARN] 未找到 adb；候选：" + candidates), std::string::npos) << lines[0];
    // The candidate list must close the line, with nothing after it.
    EXPECT_EQ(lines[0].substr(lines[0].size() - candidates.size()), candidates);
}

// An adb placed after a miss must not change the answer. Saving the setting changes the key, so
// the next call searches again and the call after it reuses the hit without logging.
TEST_F(AdbLookupTest, RepeatedLookupSearchesAndLogsOnceAndRemembersAMiss) {
    ScopedEnv env("TARVINTEL_ADB", (elsewhere_ / "missing" / "adb").string());
    EXPECT_EQ(resolve_adb_path(), std::nullopt);
    const fs::path placed = place_adb(home_.data_dir() / "bin");
    EXPECT_EQ(resolve_adb_path(), std::nullopt);  // remembered until the key changes
    EXPECT_EQ(count(log_text(), "未找到 adb"), 1u);

    set_adb_setting(placed.string());  // a new key searches again
    EXPECT_EQ(resolve_adb_path(), placed);
    EXPECT_EQ(resolve_adb_path(), placed);
    EXPECT_EQ(count(log_text(), "已解析 adb"), 1u);
}

// With no adb anywhere, constructing AppState must log the not-found warning and the fallback
// warning once each, and start with no devices and no agent.
TEST_F(AdbLookupTest, AppStateFallsBackToTheBareName) {
    ScopedEnv env("TARVINTEL_ADB", (elsewhere_ / "gone" / "adb").string());
    AppState state;
    EXPECT_EQ(state.adb_path, fs::path("adb"));
    EXPECT_EQ(state.data_dir, home_.data_dir());
    const std::string log = log_text();
    EXPECT_EQ(count(log, "[WARN] 未找到 adb；候选："), 1u);
    EXPECT_EQ(count(log, "[WARN] 未解析到 adb 可执行文件，暂退化为 PATH 中的 `adb`"), 1u);
    EXPECT_EQ(state.agent_status, AgentStatus::NotDeployed);
    EXPECT_TRUE(state.devices.empty());
}

// With the variable unset the fallback is still the bare name. The run must complete with exit
// code 1 and an error saying it is never the system adb.
TEST_F(AdbLookupTest, BareNameFallbackNeverReachesTheSystemAdb) {
    ScopedEnv env("TARVINTEL_ADB", std::nullopt);
    AppState state;
    ASSERT_EQ(state.adb_path, fs::path("adb"));
    auto run = tarvintel_core::run_adb(state.adb_path.string(), {"start-server"}, std::chrono::seconds(10));
    ASSERT_TRUE(run.ok()) << run.error().fmt();
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_NE(run->err.find("never the system adb"), std::string::npos) << run->err;
}

// a holds a file, b holds a directory of that name, and c is absent, so only a counts. The report
// keeps the input folder order.
TEST(AdbCandidateReport, MarksExistingRegularFilesOnly) {
    tarvintel_test::TempDir dir;
    tarvintel_test::write_file(dir / "a" / "adb", "x");
    fs::create_directories(dir / "b" / "adb");
    const auto report = adb_candidate_report({dir / "a", dir / "b", dir / "c"});
    const std::vector<std::string> expected = {
        (dir / "a" / "adb").string() + "(存在)",
        (dir / "b" / "adb").string() + "(不存在)",
        (dir / "c" / "adb").string() + "(不存在)",
    };
    EXPECT_EQ(report, expected);
}
