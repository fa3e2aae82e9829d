/*
 * Tests screen capture through a fake adb. `adb_screenshot` first tries one `exec-out screencap
 * -p` run and keeps its bytes when they are a sound PNG. If that run fails or its output shows
 * line-ending damage, it falls back to three runs: `shell screencap` to a per-call device file,
 * `pull` into a private folder under TMPDIR, and `shell rm` of that file, with the rm and the
 * local cleanup happening even when the pull fails. A run error such as a timeout on the direct
 * run ends the capture without fallback. The file also covers PNG repair, saving with per-second
 * names, the fixed UTC+8 timestamp, the screenshot folder choice, interval clamping and the
 * private temp folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adb/op.h"
#include "adb/screenshot.h"
#include "base/platform_files.h"
#include "fake_adb_scenario.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::fail;
using tarvintel_test::FakeAdb;
using tarvintel_test::out;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSerial = "dev1";

// A PNG-like picture with line feeds and a CR LF of its own inside.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR\n\x1a\n\xff\r\nend\n", 19);

// What a text-mode line-ending conversion does to the bytes.
std::string with_crlf_damage(const std::string& bytes) {
    // Puts a "\r" before every "\n", even one already preceded by "\r", so "\r\n" becomes
    // "\r\r\n".
    std::string damaged;
    for (char c : bytes) {
        if (c == '\n') damaged.push_back('\r');
        damaged.push_back(c);
    }
    return damaged;
}

// A fake adb and a private temporary folder, so leftovers can be seen.
class Capture : public ::testing::Test {
protected:
    // The file lives in the fake's folder, so the fake can serve it as stdout or copy it into a
    // pulled file.
    std::string bytes_file(const std::string& name, const std::string& bytes) {
        const auto path = fake_.dir() / name;
        tarvintel_test::write_file(path, bytes);
        return path.string();
    }

    void answer_direct(nlohmann::json answer) { fake_.on({"-s", kSerial, "exec-out", "screencap", "-p"}, answer); }
    // Each fallback pattern uses `*` for the generated device file name; the rm command receives
    // that name wrapped in single quotes.
    void answer_fallback(nlohmann::json pull_answer) {
        fake_.on({"-s", kSerial, "shell", "screencap", "-p", "/data/local/tmp/tarvintel_shot_*.png"}, out(""));
        fake_.on({"-s", kSerial, "pull", "/data/local/tmp/tarvintel_shot_*.png", "*"}, pull_answer);
        fake_.on({"-s", kSerial, "shell", "rm", "-f", "'/data/local/tmp/tarvintel_shot_*.png'"}, out(""));
    }
    nlohmann::json pull_writing(const std::string& bytes) {
        // Argument 4 of `-s dev1 pull <remote> <local>` is the local destination, which the fake
        // fills with the given bytes.
        return {{"write_arg_file", {{"arg", 4}, {"content_file", bytes_file("pulled.png", bytes)}}}};
    }
    bool temp_folder_is_empty() const { return fs::is_empty(tmp_.path()); }

    FakeAdb fake_;
    tarvintel_test::TempDir tmp_;
    // Declared after `tmp_` so that folder exists when TMPDIR is pointed at it, and TMPDIR is
    // restored before the folder is removed.
    tarvintel_test::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
};

TEST_F(Capture, DirectPngComesBackUnchangedInOneRun) {
    answer_direct({{"stdout_file", bytes_file("direct.png", kPng)}});
    auto r = adb_screenshot(fake_.path(), kSerial);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(*r, kPng);
    // A sound direct PNG needs no fallback, so there is exactly one run.
    EXPECT_EQ(fake_.calls().size(), 1u);
}

TEST_F(Capture, FallbackCapturesPullsRemovesAndLeavesNoLocalFile) {
    answer_direct(fail("screencap: exec-out unsupported"));
    answer_fallback(pull_writing(kPng));
    auto r = adb_screenshot(fake_.path(), kSerial);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(*r, kPng);

    const auto calls = fake_.calls();
    ASSERT_EQ(calls.size(), 4u);
    // The device file name is generated per capture, so it is taken from the recorded screencap
    // run and then checked against the pull and the rm.
    const std::string device_file = calls[1].back();
    EXPECT_EQ(calls[1], (Args{"-s", kSerial, "shell", "screencap", "-p", device_file}));
    EXPECT_EQ(calls[2][3], device_file);
    const fs::path local = calls[2][4];
    // The local file sits inside a subfolder of TMPDIR, so its grandparent is the test's temp
    // folder.
    EXPECT_EQ(local.parent_path().parent_path(), tmp_.path()) << "pulled into a private folder of TMPDIR";
    EXPECT_EQ(calls[3], (Args{"-s", kSerial, "shell", "rm", "-f", "'" + device_file + "'"}));
    EXPECT_TRUE(temp_folder_is_empty());
}

// Both the direct output and the pulled file carry the damage; the damage is detected, the
// fallback runs, and the pulled bytes are repaired back to `kPng`.
TEST_F(Capture, DamagedDirectOutputGoesThroughTheFallbackAndIsRepaired) {
    const std::string damaged = with_crlf_damage(kPng);
    answer_direct({{"stdout_file", bytes_file("direct.png", damaged)}});
    answer_fallback(pull_writing(damaged));
    auto r = adb_screenshot(fake_.path(), kSerial);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(*r, kPng);
    EXPECT_EQ(fake_.calls().size(), 4u);
}

TEST_F(Capture, FailedPullIsCommandFailedAndStillCleansUpBothSides) {
    answer_direct(fail("", 1));
    answer_fallback(fail("remote object does not exist\n", 1));
    auto r = adb_screenshot(fake_.path(), kSerial);
    ASSERT_FALSE(r.ok());
    // The pull's text is reported with its trailing newline trimmed.
    EXPECT_EQ(r.error().fmt(), "adb 命令失败 (exit=1): remote object does not exist");
    const auto calls = fake_.calls();
    // The rm still runs after the failed pull, and the local private folder is removed.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3][3], "rm");
    EXPECT_TRUE(temp_folder_is_empty());
}

// Two captures make eight runs; runs 1 and 5 are the two screencap runs, whose device files must
// differ and must contain the process id between underscores.
TEST_F(Capture, EveryFallbackUsesItsOwnDeviceFile) {
    answer_direct(fail("", 1));
    answer_fallback(pull_writing(kPng));
    ASSERT_TRUE(adb_screenshot(fake_.path(), kSerial).ok());
    ASSERT_TRUE(adb_screenshot(fake_.path(), kSerial).ok());
    const auto calls = fake_.calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_NE(calls[1].back(), calls[5].back());
    EXPECT_NE(calls[1].back().find("_" + std::to_string(::getpid()) + "_"), std::string::npos);
}

TEST_F(Capture, DirectRunErrorEndsTheCapture) {
    answer_direct(tarvintel_test::hang());
    // The lambda confines the short limits to the capture, so they end before the assertions.
    auto r = [&] {
        tarvintel_test::ShortAdbLimits short_limits(fake_);
        return adb_screenshot(fake_.path(), kSerial);
    }();
    ASSERT_FALSE(r.ok());
    // The reported limit is the nominal 30 seconds even though the real wait was shortened.
    EXPECT_EQ(r.error().fmt(), "命令执行超时（30 秒）");
    EXPECT_EQ(fake_.calls().size(), 1u);
}

// Repair undoes CR LF damage only in input that looks like a damaged PNG; text, an intact PNG, an
// empty string and a bare 8-byte signature come back unchanged.
TEST(RepairPng, UndoesCrLfDamageAndLeavesEverythingElse) {
    struct Case {
        const char* name;
        std::string input, expected;
    } cases[] = {
        {"damaged png", with_crlf_damage(kPng), kPng},
        {"intact png", kPng, kPng},
        {"empty", "", ""},
        {"text", "hello\r\nworld\r", "hello\r\nworld\r"},
        {"short", "\x89PNG\r\n", "\x89PNG\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repair_png(c.input), c.expected);
    }
}

// Saves three shots taken in the same second, 1'700'000'000, which is 2023-11-15 06:13:20 at
// UTC+8; later names get `_2` and `_3` and the first file keeps its bytes. Missing nested folders
// are created.
TEST(SaveScreenshot, SameSecondGetsCountersAndNothingIsOverwritten) {
    tarvintel_test::TempDir dir;
    const auto folder = dir / "nested" / "shots";
    std::vector<std::string> names;
    for (const char* bytes : {"first", "second", "third"}) {
        auto r = save_screenshot(bytes, folder, 1'700'000'000);
        ASSERT_TRUE(r.ok()) << r.error().fmt();
        EXPECT_EQ(r->parent_path(), folder);
        EXPECT_EQ(tarvintel_test::read_file(*r), bytes);
        names.push_back(r->filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"screenshot_20231115_061320.png", "screenshot_20231115_061320_2.png",
                                               "screenshot_20231115_061320_3.png"}));
    EXPECT_EQ(tarvintel_test::read_file(folder / names[0]), "first");
}

TEST(SaveScreenshot, UnwritableFolderIsIo) {
    tarvintel_test::TempDir dir;
    tarvintel_test::write_file(dir / "file", "x");
    // A path under a regular file cannot be made into a folder, so the save fails with an Io
    // error.
    auto r = save_screenshot(kPng, dir / "file" / "shots", 0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::Io);
}

// Always shifts by eight hours, whatever the local zone. For example, -28'800 is exactly midnight
// of 1970-01-01 at UTC+8, and one second earlier falls on the previous day. Negative inputs are
// counted back before 1970.
TEST(ScreenshotTimestamp, FixedUtcPlusEight) {
    struct Case {
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {0, "19700101_080000"},
        {1'700'000'000, "20231115_061320"},
        {-1, "19700101_075959"},
        {-28'800, "19700101_000000"},
        {-28'801, "19691231_235959"},
        {951'753'600, "20000229_000000"},    // 2000-02-28 16:00 UTC, a leap day at UTC+8
        {1'709'222'399, "20240229_235959"},  // the last second of a leap day at UTC+8
        {1'709'222'400, "20240301_000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(screenshot_timestamp(c.seconds), c.expected);
    }
}

// USERPROFILE wins over HOME, an empty value counts as unset, and with neither set the folder is
// the relative "Tarvintel_Screenshots".
TEST(ScreenshotDir, ProfileThenHomeThenRelative) {
    struct Case {
        std::optional<std::string> userprofile, home;
        fs::path expected;
    } cases[] = {
        {"/users/ann", "/home/ann", "/users/ann/Pictures/Tarvintel"}, {"", "/home/ann", "/home/ann/Pictures/Tarvintel"},
        {std::nullopt, "/home/ann", "/home/ann/Pictures/Tarvintel"},  {"", "", "Tarvintel_Screenshots"},
        {std::nullopt, std::nullopt, "Tarvintel_Screenshots"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        tarvintel_test::ScopedEnv profile("USERPROFILE", c.userprofile);
        tarvintel_test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(screenshot_dir(), c.expected);
    }
}

// The interval is clamped to the range 2 through 3600 seconds.
TEST(ScreenshotInterval, ClampedToTwoUpToAnHour) {
    EXPECT_EQ(clamp_screenshot_interval(0), 2u);
    EXPECT_EQ(clamp_screenshot_interval(2), 2u);
    EXPECT_EQ(clamp_screenshot_interval(60), 60u);
    EXPECT_EQ(clamp_screenshot_interval(3601), 3600u);
}

}  // namespace

namespace {

// The folder is made directly under TMPDIR with mode 0700. Destroying the object removes the
// folder even with a file left inside.
TEST(PrivateTempDir, OnlyTheUserMayEnterAndItIsGoneAfterwards) {
    tarvintel_test::TempDir tmp;
    tarvintel_test::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    fs::path made;
    {
        auto dir = platform::PrivateTempDir::create("tarvintel_shot_");
        ASSERT_TRUE(dir.ok()) << dir.error().fmt();
        made = dir->path();
        EXPECT_EQ(made.parent_path(), tmp.path());
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        tarvintel_test::write_file(made / "left.png", "x");
    }
    EXPECT_FALSE(fs::exists(made));
}

}  // namespace

// Both the direct run and every later `-s dev1` run answer with exit 1 and the reason on stdout;
// the error must quote that stdout text, trimmed.
TEST_F(Capture, GoneDeviceGivesTheReasonAdbPrintedOnItsOutput) {
    const auto gone = out("error: device '" + std::string(kSerial) + "' not found\n", 1);
    answer_direct(gone);
    fake_.on({"-s", kSerial, "**"}, gone);
    auto r = adb_screenshot(fake_.path(), kSerial);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), "adb 命令失败 (exit=1): error: device '" + std::string(kSerial) + "' not found");
}
