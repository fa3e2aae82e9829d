// The runner and the device listing through Debian's adb client, talking to
// the emulated device over 127.0.0.1 on a private server port.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "adb/device_list.h"
#include "adb/op.h"
#include "adb/runner.h"
#include "adb_emulator_fixture.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::AdbEmulatorFixture;
using tarvintel_test::EmulatedDevice;
using tarvintel_test::EmulatedDeviceOptions;

namespace {

// Linear search by serial. The pointer refers into `entries`, so it is valid only while that
// vector lives. It is nullptr when no entry matches, which is why each caller asserts non-null
// before dereferencing.
const AdbDeviceEntry* find_entry(const std::vector<AdbDeviceEntry>& entries, const std::string& serial) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.serial == serial; });
    return it == entries.end() ? nullptr : &*it;
}

// The device shell's own quoting rule: single quotes, each embedded one as '\''.
std::string single_quoted(const std::string& text) {
    std::string quoted = "'";
    // Each quote closes the quoted run, adds an escaped quote and reopens the run, so it's becomes
    // 'it'\''s'. Empty text gives '', which the shell still reads as one empty word.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Members are initialized in declaration order. `adb` must come first because `device` and
// `adb_path` both call into it, so each test starts with one online device already running.
class EmulatedAdb : public ::testing::Test {
protected:
    AdbEmulatorFixture adb;
    EmulatedDevice& device = adb.start_device();
    const std::string adb_path = adb.adb_path();
};

}  // namespace

TEST_F(EmulatedAdb, ListingShowsModelProductTransportAndEveryState) {
    EmulatedDeviceOptions unauthorized_options;
    unauthorized_options.state = EmulatedDeviceOptions::State::Unauthorized;
    // Two more devices, one unauthorized and one taken offline, so that a single listing shows all
    // three states side by side.
    EmulatedDevice& locked = adb.start_device(unauthorized_options);
    EmulatedDevice& dropped = adb.start_device();
    adb.take_offline(dropped);

    auto run = run_adb(adb_path, {"devices", "-l"}, 30s);
    ASSERT_TRUE(run.ok()) << run.error().fmt();
    const auto entries = parse_device_list(run->out);
    // Exactly three entries: the fixture's device plus the two started here.
    ASSERT_EQ(entries.size(), 3u) << run->out;

    const AdbDeviceEntry* online = find_entry(entries, device.serial());
    ASSERT_NE(online, nullptr) << run->out;
    EXPECT_EQ(online->state.kind, DeviceState::Kind::Device);
    EXPECT_EQ(online->model, "Pixel 7");
    EXPECT_EQ(online->product, "panther");
    EXPECT_EQ(online->device, "panther");
    EXPECT_TRUE(online->transport_id.has_value());
    // The emulated devices are reached over loopback TCP, so the entry is flagged as TCP and its
    // serial has the TCP form.
    EXPECT_TRUE(online->is_tcp);
    EXPECT_TRUE(is_tcp_serial(online->serial));

    const AdbDeviceEntry* unauthorized = find_entry(entries, locked.serial());
    ASSERT_NE(unauthorized, nullptr) << run->out;
    EXPECT_EQ(unauthorized->state.kind, DeviceState::Kind::Unauthorized);
    // An unauthorized device is listed without model details, so the parsed entry must leave
    // `model` empty rather than filling it from elsewhere.
    EXPECT_FALSE(unauthorized->model.has_value());

    const AdbDeviceEntry* offline = find_entry(entries, dropped.serial());
    ASSERT_NE(offline, nullptr) << run->out;
    EXPECT_EQ(offline->state.kind, DeviceState::Kind::Offline);
    // Each connection gets its own transport id, so the offline device's id must not repeat the
    // online one's.
    EXPECT_NE(offline->transport_id, online->transport_id);
}

// The kernel hands a process's signal to any of its threads. One that reaches
// a thread other than the emulator's main one still takes the device offline.
TEST_F(EmulatedAdb, ASignalDeliveredToAnyEmulatorThreadIsHandled) {
    // /proc/<pid>/task holds one directory per thread of the process, each named by its thread id.
    const std::filesystem::path threads = "/proc/" + std::to_string(device.pid()) + "/task";
    pid_t helper_thread = 0;
    for (const auto& entry : std::filesystem::directory_iterator(threads)) {
        const pid_t thread_id = std::stoi(entry.path().filename().string());
        // Keeps the last thread found that is not the main one; any such thread serves the test.
        if (thread_id != device.pid()) helper_thread = thread_id;
    }
    ASSERT_NE(helper_thread, 0) << "the emulator serves its adb connection on a thread of its own";
    // tgkill aims SIGUSR1 at that one thread, whereas kill() would let the kernel choose which
    // thread receives it.
    ASSERT_EQ(::syscall(SYS_tgkill, device.pid(), helper_thread, SIGUSR1), 0);
    adb.wait_for_state(device.serial(), "offline");
}

TEST_F(EmulatedAdb, ShellKeepsExitCodeAndErrorStreamApart) {
    struct Case {
        const char* command;
        const char* out;
        const char* err;
        int exit_code;
    } cases[] = {
        {"echo out; echo problem >&2; exit 3", "out\n", "problem\n", 3},
        {"getprop ro.product.model", "Pixel 7\n", "", 0},
        {"ps -A -o PID,NAME", "", "bad -o\n", 1},
        {"cat /sdcard/none.txt", "", "cat: /sdcard/none.txt: No such file or directory\n", 1},
    };
    for (const auto& c : cases) {
        // Names the failing command in the assertion output, since all cases share one loop.
        SCOPED_TRACE(c.command);
        auto run = adb_shell(adb_path, device.serial(), c.command);
        ASSERT_TRUE(run.ok()) << run.error().fmt();
        EXPECT_EQ(run->out, c.out);
        EXPECT_EQ(run->err, c.err);
        // The shell's own exit status, 3 in the first case, must come back through adb, not just a
        // success or failure flag.
        EXPECT_EQ(run->exit_code, c.exit_code);
    }
}

TEST_F(EmulatedAdb, HungDeviceCommandHitsTheTimeLimitAndTheDeviceStillAnswers) {
    // `sleep 60` outlasts the 2 s limit by far, so only the time limit can end this run.
    auto hung = run_adb(adb_path, {"-s", device.serial(), "shell", "echo started; sleep 60"}, 2s);
    ASSERT_FALSE(hung.ok());
    EXPECT_EQ(hung.error().kind(), CoreError::Kind::Timeout);
    // The formatted timeout text carries the limit that was hit, here 2 seconds.
    EXPECT_EQ(hung.error().fmt(), "命令执行超时（2 秒）");

    // A fresh command on the same device afterwards shows the timed-out shell did not leave the
    // connection stuck.
    auto after = adb_shell(adb_path, device.serial(), "echo still here");
    ASSERT_TRUE(after.ok()) << after.error().fmt();
    EXPECT_EQ(after->out, "still here\n");
}

TEST_F(EmulatedAdb, QuotedTextReachesTheDeviceShellAsOneWord) {
    // Covers embedded quotes, double blanks, expansions, an option-like word, backslashes, a glob,
    // a command separator, a tab, double quotes and the empty string.
    const std::string texts[] = {
        "plain",     "two  spaces", "it's",           "'''",       "$HOME and `id`", "-n",
        "a\\b\\\\c", "*",           "semi; rm -rf x", "tab\there", "\"double\"",     "",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The brackets in the printf format mark exactly where the argument begins and ends, so a
        // split, a lost blank or an expansion shows up. Empty text must give "[]".
        auto run = adb_shell(adb_path, device.serial(), "printf '[%s]' " + single_quoted(text));
        ASSERT_TRUE(run.ok()) << run.error().fmt();
        EXPECT_EQ(run->out, "[" + text + "]");
        EXPECT_EQ(run->exit_code, 0);
    }
}

TEST_F(EmulatedAdb, ArgumentsAfterShellAreJoinedWithBlanksIntoOneCommandLine) {
    // adb joins the words, the device shell splits them again: quoting is
    // what keeps "a b" one word.
    auto run =
        run_adb(adb_path, {"-s", device.serial(), "shell", "printf", "'[%s]'", "a b", single_quoted("a b")}, 30s);
    ASSERT_TRUE(run.ok()) << run.error().fmt();
    // The unquoted "a b" arrives as two words and printf repeats its format once per argument,
    // giving [a][b]. The quoted one stays a single word, giving [a b].
    EXPECT_EQ(run->out, "[a][b][a b]");
}
