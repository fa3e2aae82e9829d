// Every adb operation: its exact argument list, its own time limit and how it
// judges a non-zero exit, all through the fake adb.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "adb/apps.h"
#include "adb/files.h"
#include "adb/op.h"
#include "adb/perf.h"
#include "adb/power.h"
#include "adb/server.h"
#include "base/text.h"
#include "fake_adb_scenario.h"

using namespace tarvintel_core;
using tarvintel_test::FakeAdb;
using Args = std::vector<std::string>;

namespace {

// Every per-device argument list in this file targets this serial.
constexpr const char* kSerial = "dev1";

// What an operation gave, reduced to what every row can be checked on.
struct Outcome {
    // Set when the operation returned an error; the parameterized tests check only this and
    // exit_code.
    std::optional<CoreError> error;
    std::optional<int32_t> exit_code;  // for operations that hand back the output
};

// Operations that return AdbOutput carry their exit code out, so Returned rows can check that exit
// 3 was handed back instead of judged.
Outcome outcome(const Result<AdbOutput>& r) {
    if (!r) return {r.error(), std::nullopt};
    return {std::nullopt, r->exit_code};
}

// Other result types only report whether they failed. For Result<AdbOutput> the non-template
// overload wins, since overload resolution prefers it on an equal match.
template <class T>
Outcome outcome(const Result<T>& r) {
    if (!r) return {r.error(), std::nullopt};
    return {};
}

// Judged turns a non-zero exit into an error carrying adb's text. Returned succeeds and hands the
// exit code back. Ignored succeeds without reporting the exit.
enum class Exit { Judged, Returned, Ignored };

struct OpCase {
    const char* name;
    std::function<Outcome(const std::string& adb)> call;
    // Every run when adb answers exit 0 with no output: a listing or a
    // reading that comes back blank asks the device's state.
    std::vector<Args> calls;
    // The time limit the operation gives its adb runs, which the timeout error must report.
    uint64_t limit_seconds;
    Exit exit;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Prefixes "-s dev1" to a per-device argument list.
Args dev(Args rest) {
    Args a{"-s", kSerial};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

std::vector<OpCase> op_cases() {
    // The lambdas capture s by value, because each row's call runs after op_cases has returned and
    // this local is gone.
    const std::string s = kSerial;
    // Remote arguments sent through the shell are single-quoted, with a quote inside written as
    // '\'' (com.it's becomes 'com.it'\''s'). list_dir adds one trailing slash whether or not the
    // path had one. A blank answer to push's ls -ld brings a get-state before the push. The three
    // thermal files are all read because blank output is no number.
    return {
        {"version", [](auto& adb) { return outcome(adb_version(adb)); }, {{"version"}}, 30, Exit::Ignored},
        {"kill_server", [](auto& adb) { return outcome(adb_kill_server(adb)); }, {{"kill-server"}}, 30, Exit::Ignored},
        {"start_server",
         [](auto& adb) { return outcome(adb_start_server(adb)); },
         {{"start-server"}},
         30,
         Exit::Ignored},
        {"devices", [](auto& adb) { return outcome(adb_devices(adb)); }, {{"devices", "-l"}}, 30, Exit::Ignored},
        {"connect",
         [](auto& adb) { return outcome(adb_connect(adb, "10.0.0.5:5555")); },
         {{"connect", "10.0.0.5:5555"}},
         30,
         Exit::Returned},
        {"disconnect_one",
         [](auto& adb) { return outcome(adb_disconnect(adb, "10.0.0.5:5555")); },
         {{"disconnect", "10.0.0.5:5555"}},
         30,
         Exit::Returned},
        {"disconnect_all",
         [](auto& adb) { return outcome(adb_disconnect(adb, std::nullopt)); },
         {{"disconnect"}},
         30,
         Exit::Returned},
        {"forward",
         [s](auto& adb) { return outcome(adb_forward(adb, s, "tcp:27190", "tcp:27190")); },
         {dev({"forward", "tcp:27190", "tcp:27190"})},
         30,
         Exit::Returned},
        {"forward_remove",
         [s](auto& adb) { return outcome(adb_forward_remove(adb, s, "tcp:27190")); },
         {dev({"forward", "--remove", "tcp:27190"})},
         30,
         Exit::Returned},
        {"power_reboot",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::Reboot)); },
         {dev({"reboot"})},
         30,
         Exit::Returned},
        {"power_recovery",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::RebootRecovery)); },
         {dev({"reboot", "recovery"})},
         30,
         Exit::Returned},
        {"power_bootloader",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::RebootBootloader)); },
         {dev({"reboot", "bootloader"})},
         30,
         Exit::Returned},
        {"power_off",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::PowerOff)); },
         {dev({"shell", "reboot", "-p"})},
         30,
         Exit::Returned},
        {"power_screen_off",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::ScreenOff)); },
         {dev({"shell", "input", "keyevent", "26"})},
         30,
         Exit::Returned},
        {"power_wake_up",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::WakeUp)); },
         {dev({"shell", "input", "keyevent", "224"})},
         30,
         Exit::Returned},
        {"power_sleep",
         [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::Sleep)); },
         {dev({"shell", "input", "keyevent", "223"})},
         30,
         Exit::Returned},
        {"install",
         [s](auto& adb) {
             // The two options become -r then -g, before the APK path.
             return outcome(adb_install(adb, s, "/tmp/app.apk", {.replace = true, .grant_permissions = true}));
         },
         {dev({"install", "-r", "-g", "/tmp/app.apk"})},
         180,
         Exit::Returned},
        {"uninstall_keep_data",
         [s](auto& adb) { return outcome(adb_uninstall(adb, s, "com.x", true)); },
         {dev({"uninstall", "-k", "com.x"})},
         30,
         Exit::Returned},
        {"uninstall",
         [s](auto& adb) { return outcome(adb_uninstall(adb, s, "com.x", false)); },
         {dev({"uninstall", "com.x"})},
         30,
         Exit::Returned},
        {"clear_data",
         [s](auto& adb) { return outcome(adb_clear_data(adb, s, "com.it's")); },
         {dev({"shell", "pm", "clear", "'com.it'\\''s'"})},
         30,
         Exit::Returned},
        {"list_packages_all",
         [s](auto& adb) { return outcome(adb_list_packages(adb, s, PackageFilter::All)); },
         {dev({"shell", "pm list packages -f"}), dev({"get-state"})},
         30,
         Exit::Judged},
        {"list_packages_third_party",
         [s](auto& adb) { return outcome(adb_list_packages(adb, s, PackageFilter::ThirdParty)); },
         {dev({"shell", "pm list packages -f -3"}), dev({"get-state"})},
         30,
         Exit::Judged},
        {"list_packages_system",
         [s](auto& adb) { return outcome(adb_list_packages(adb, s, PackageFilter::System)); },
         {dev({"shell", "pm list packages -f -s"}), dev({"get-state"})},
         30,
         Exit::Judged},
        {"dumpsys_package",
         [s](auto& adb) { return outcome(adb_dumpsys_package(adb, s, "com.x")); },
         {dev({"shell", "dumpsys", "package", "'com.x'"})},
         30,
         Exit::Judged},
        {"grant",
         [s](auto& adb) { return outcome(adb_grant_permission(adb, s, "com.x", "android.permission.CAMERA")); },
         {dev({"shell", "pm", "grant", "'com.x'", "'android.permission.CAMERA'"})},
         30,
         Exit::Returned},
        {"revoke",
         [s](auto& adb) { return outcome(adb_revoke_permission(adb, s, "com.x", "android.permission.CAMERA")); },
         {dev({"shell", "pm", "revoke", "'com.x'", "'android.permission.CAMERA'"})},
         30,
         Exit::Returned},
        {"list_dir",
         [s](auto& adb) { return outcome(adb_list_dir(adb, s, "/sdcard/My Files")); },
         {dev({"shell", "ls", "-la", "'/sdcard/My Files/'"}), dev({"get-state"})},
         20,
         Exit::Judged},
        {"list_dir_with_slash",
         [s](auto& adb) { return outcome(adb_list_dir(adb, s, "/sdcard/My Files/")); },
         {dev({"shell", "ls", "-la", "'/sdcard/My Files/'"}), dev({"get-state"})},
         20,
         Exit::Judged},
        {"move",
         [s](auto& adb) { return outcome(adb_move(adb, s, "/sdcard/a b", "/sdcard/it's")); },
         {dev({"shell", "mv", "'/sdcard/a b'", "'/sdcard/it'\\''s'"})},
         30,
         Exit::Returned},
        {"remove",
         [s](auto& adb) { return outcome(adb_remove(adb, s, "/sdcard/old", false)); },
         {dev({"shell", "rm", "-f", "'/sdcard/old'"})},
         30,
         Exit::Returned},
        {"remove_recursive",
         [s](auto& adb) { return outcome(adb_remove(adb, s, "/sdcard/old", true)); },
         {dev({"shell", "rm", "-rf", "'/sdcard/old'"})},
         30,
         Exit::Returned},
        {"mkdir",
         [s](auto& adb) { return outcome(adb_mkdir(adb, s, "/sdcard/new")); },
         {dev({"shell", "mkdir", "-p", "'/sdcard/new'"})},
         30,
         Exit::Returned},
        {"pull",
         [s](auto& adb) { return outcome(adb_pull(adb, s, "/sdcard/a.txt", "/tmp/a.txt")); },
         {dev({"pull", "/sdcard/a.txt", "/tmp/a.txt"})},
         30,
         Exit::Returned},
        {"push",
         [s](auto& adb) { return outcome(adb_push(adb, s, "/tmp/a.txt", "/sdcard/a.txt")); },
         {dev({"shell", "ls", "-ld", "'/sdcard/a.txt'"}), dev({"get-state"}),
          dev({"push", "/tmp/a.txt", "/sdcard/a.txt"})},
         30,
         Exit::Returned},
        {"list_processes",
         [s](auto& adb) { return outcome(adb_list_processes(adb, s)); },
         {dev({"shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"}), dev({"shell", "ps", "-A"}), dev({"get-state"})},
         20,
         Exit::Judged},
        {"kill_process",
         [s](auto& adb) { return outcome(adb_kill_process(adb, s, 812)); },
         {dev({"shell", "kill", "-9", "812"})},
         10,
         Exit::Returned},
        {"meminfo",
         [s](auto& adb) { return outcome(adb_meminfo(adb, s)); },
         {dev({"shell", "cat", "/proc/meminfo"}), dev({"get-state"})},
         20,
         Exit::Judged},
        {"cpu_times",
         [s](auto& adb) { return outcome(adb_cpu_times(adb, s)); },
         {dev({"shell", "cat", "/proc/stat"}), dev({"get-state"})},
         10,
         Exit::Judged},
        {"battery_level",
         [s](auto& adb) { return outcome(adb_battery_level(adb, s)); },
         {dev({"shell", "dumpsys", "battery"})},
         10,
         Exit::Ignored},
        {"temperature",
         [s](auto& adb) { return outcome(adb_temperature(adb, s)); },
         {dev({"shell", "cat", "/sys/class/thermal/thermal_zone0/temp"}),
          dev({"shell", "cat", "/sys/class/thermal/thermal_zone1/temp"}),
          dev({"shell", "cat", "/sys/devices/system/cpu/cpu0/cpufreq/cpu_temp"})},
         10,
         Exit::Ignored},
        {"keyevent",
         [s](auto& adb) { return outcome(adb_keyevent(adb, s, 4)); },
         {dev({"shell", "input", "keyevent", "4"})},
         10,
         Exit::Returned},
        {"remote_key_digit5",
         [s](auto& adb) { return outcome(adb_send_remote_key(adb, s, RemoteKey::Digit5)); },
         {dev({"shell", "input", "keyevent", "12"})},
         10,
         Exit::Returned},
    };
}

// Each test below runs once per row of op_cases.
class AdbOperation : public ::testing::TestWithParam<OpCase> {};

// "**" answers any argument list with exit 0 and no output, so the recorded calls are exactly what
// the operation chose to run.
TEST_P(AdbOperation, SendsExactlyItsArgumentLists) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::out(""));
    const Outcome got = GetParam().call(fake.path());
    // gtest builds the message after << only when the expectation fails, which is when error holds
    // a value, so the dereference then has something to read.
    EXPECT_FALSE(got.error) << got.error->fmt();
    EXPECT_EQ(fake.calls(), GetParam().calls);
}

// With ShortAdbLimits in place the error must still report the row's own seconds. Since a
// timed-out run ends the operation, rows with several steps record exactly one call.
TEST_P(AdbOperation, HangingAdbTimesOutWithTheOperationsOwnSeconds) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::hang());
    tarvintel_test::ShortAdbLimits short_limits(fake);
    const Outcome got = GetParam().call(fake.path());
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->kind(), CoreError::Kind::Timeout);
    EXPECT_EQ(got.error->seconds(), GetParam().limit_seconds);
    EXPECT_EQ(fake.calls().size(), 1u) << "a failed run ends the operation";
}

TEST_P(AdbOperation, NonZeroExitIsJudgedOnlyWhereTheOperationSaysSo) {
    FakeAdb fake;
    // Every run exits 3 with the text padded by spaces and a newline.
    fake.on({"**"}, tarvintel_test::fail("  device says no \n", 3));
    const Outcome got = GetParam().call(fake.path());
    switch (GetParam().exit) {
    case Exit::Judged:
        ASSERT_TRUE(got.error);
        // The judged error carries the exit code and the text with its padding trimmed.
        EXPECT_EQ(got.error->fmt(), "adb 命令失败 (exit=3): device says no");
        break;
    case Exit::Returned:
        EXPECT_FALSE(got.error);
        EXPECT_EQ(got.exit_code, 3);
        break;
    case Exit::Ignored: EXPECT_FALSE(got.error); break;
    }
}

// Names each instance after its row, so a failure points at the operation.
INSTANTIATE_TEST_SUITE_P(All, AdbOperation, ::testing::ValuesIn(op_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// No ShortAdbLimits here, so the hang lasts the full limit and the test takes at least ten
// seconds; the message states those seconds.
TEST(AdbOperationLimits, QuickOperationReallyWaitsItsTenSeconds) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::hang());
    auto r = adb_keyevent(fake.path(), kSerial, 3);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), "命令执行超时（10 秒）");
}

// version trims the blank lines and spaces around adb's text. devices parses the listing even
// though adb exited 1, as its Ignored row says.
TEST(AdbServer, VersionIsTrimmedAndDevicesAreParsedWhateverTheExit) {
    FakeAdb fake;
    fake.on({"version"}, tarvintel_test::out("\nAndroid Debug Bridge version 1.0.41\n  "));
    const std::string listing =
        "List of devices attached\nemulator-5554 device product:sdk model:Pixel transport_id:3\n";
    fake.on({"devices", "-l"}, tarvintel_test::out(listing, 1));
    auto version = adb_version(fake.path());
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(*version, "Android Debug Bridge version 1.0.41");
    auto devices = adb_devices(fake.path());
    ASSERT_TRUE(devices.ok());
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].serial, "emulator-5554");
    EXPECT_EQ((*devices)[0].model, "Pixel");
}

// A path with no adb behind it fails as AdbNotFound, not as a failed command.
TEST(AdbServer, MissingAdbIsAdbNotFound) {
    auto r = adb_version("/nonexistent/adb");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::AdbNotFound);
}

// Checks the tables at their ends. Digit codes run from 7 for Digit0 to 16 for Digit9, which is
// why Digit5 sends 12 in the remote_key_digit5 row.
TEST(PowerAndKeys, TablesHoldEveryActionAndKey) {
    EXPECT_STREQ(power_action_label(PowerAction::RebootRecovery), "重启到 Recovery");
    EXPECT_STREQ(power_action_label(PowerAction::Sleep), "睡眠");
    EXPECT_EQ(remote_key_code(RemoteKey::Power), 26u);
    EXPECT_EQ(remote_key_code(RemoteKey::TvInput), 178u);
    EXPECT_EQ(remote_key_code(RemoteKey::Digit0), 7u);
    EXPECT_EQ(remote_key_code(RemoteKey::Digit9), 16u);
    EXPECT_EQ(remote_key_code(RemoteKey::Delete), 67u);
}

}  // namespace

namespace {

using tarvintel_test::fail;
using tarvintel_test::out;

// The column-list form is tried first; plain ps is the fallback.
const Args kPsWithColumns = dev({"shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"});
const Args kPsPlain = dev({"shell", "ps", "-A"});

// A usable header on the -o form means its rows are parsed and plain ps never runs.
TEST(ListProcesses, ColumnListThatWorksIsTheOnlyRun) {
    FakeAdb fake;
    fake.on(kPsWithColumns, out("PID USER RSS VSZ NAME\n812 u0_a55 640 980 com.example.app\n"));
    auto r = adb_list_processes(fake.path(), kSerial);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].pid, 812u);
    EXPECT_EQ((*r)[0].name, "com.example.app");
    EXPECT_EQ(fake.calls().size(), 1u);
}

// A refused -o, or a header without the requested columns (TIME and COMMAND here instead of RSS
// and VSZ), moves on to plain ps. That one line must give name init and RSS 700.
TEST(ListProcesses, FallsBackToPlainPsWhenTheColumnListFailsOrListsNothing) {
    const std::string plain = "USER PID PPID VSZ RSS WCHAN ADDR S NAME\nroot 1 0 9000 700 0 0 S init\n";
    struct Case {
        const char* name;
        nlohmann::json first;
    } cases[] = {
        {"rejects -o", fail("bad -o", 1)},
        {"unusable header", out("PID USER TIME COMMAND\n1 root 0:01 init\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdb fake;
        fake.on(kPsWithColumns, c.first);
        fake.on(kPsPlain, out(plain));
        auto r = adb_list_processes(fake.path(), kSerial);
        ASSERT_TRUE(r.ok()) << r.error().fmt();
        ASSERT_EQ(r->size(), 1u);
        EXPECT_EQ((*r)[0].name, "init");
        EXPECT_EQ((*r)[0].rss_kb, 700u);
        EXPECT_EQ(fake.calls(), (std::vector<Args>{kPsWithColumns, kPsPlain}));
    }
}

// When both runs fail, the error quotes the second one, exit 127.
TEST(ListProcesses, FailedFallbackIsCommandFailed) {
    FakeAdb fake;
    fake.on(kPsWithColumns, fail("bad -o", 1));
    fake.on(kPsPlain, fail("ps: not found\n", 127));
    auto r = adb_list_processes(fake.path(), kSerial);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), "adb 命令失败 (exit=127): ps: not found");
}

// Read in this order; the next file is tried only when the previous one gives no number.
const Args kZone0 = dev({"shell", "cat", "/sys/class/thermal/thermal_zone0/temp"});
const Args kZone1 = dev({"shell", "cat", "/sys/class/thermal/thermal_zone1/temp"});
const Args kCpuTemp = dev({"shell", "cat", "/sys/devices/system/cpu/cpu0/cpufreq/cpu_temp"});

// Values above 1000 are millidegrees and divided by 1000 (45000 gives 45.0); 1000 and below are
// already degrees. A failed run or a non-number moves to the next file. When none gives a number
// the result is empty, not an error. runs shows reading stops at the first good file.
TEST(Temperature, TriesTheThermalFilesInTurn) {
    struct Case {
        const char* name;
        nlohmann::json zone0, zone1, cpu_temp;
        std::optional<float> expected;
        size_t runs;
    } cases[] = {
        {"first missing, second millidegrees", fail("No such file", 1), out("45000\n"), out("1"), 45.0f, 2},
        {"first answers in degrees", out(" 36.5 \n"), out("1"), out("1"), 36.5f, 1},
        {"exactly 1000 stays", out("1000"), out("1"), out("1"), 1000.0f, 1},
        {"not numbers, then the cpu file", out("n/a"), out(""), out("52000"), 52.0f, 3},
        {"nothing reads", fail(""), fail(""), out("hot"), std::nullopt, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdb fake;
        fake.on(kZone0, c.zone0).on(kZone1, c.zone1).on(kCpuTemp, c.cpu_temp);
        auto r = adb_temperature(fake.path(), kSerial);
        ASSERT_TRUE(r.ok()) << r.error().fmt();
        EXPECT_EQ(*r, c.expected);
        EXPECT_EQ(fake.calls().size(), c.runs);
    }
}

// Missing adb is an error, not an unknown temperature.
TEST(Temperature, MissingAdbStopsAtTheFirstAttempt) {
    auto r = adb_temperature("/nonexistent/adb", kSerial);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::AdbNotFound);
}

// A non-zero exit gives an unknown level even when a level line is present. Otherwise the number
// after "level:" is taken, and a missing line also gives unknown.
TEST(BatteryLevel, ReadsTheLevelAndTreatsAFailedQueryAsUnknown) {
    struct Case {
        const char* name;
        nlohmann::json answer;
        std::optional<uint32_t> expected;
    } cases[] = {
        {"level", out("Current Battery Service state:\n  AC powered: true\n  level: 85\n  scale: 100\n"), 85u},
        {"exit 1", {{"stdout", "  level: 85\n"}, {"exit", 1}}, std::nullopt},
        {"no level line", out("Current Battery Service state:\n"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdb fake;
        fake.on(dev({"shell", "dumpsys", "battery"}), c.answer);
        auto r = adb_battery_level(fake.path(), kSerial);
        ASSERT_TRUE(r.ok()) << r.error().fmt();
        EXPECT_EQ(*r, c.expected);
    }
}

// ThirdParty marks every package non-system and System marks every one system, whatever the path.
// With All both come back non-system, including the one under /system. Each line splits at '='
// into apk path and package name.
TEST(ListPackages, FilterDecidesTheSystemFlag) {
    const std::string listing =
        "package:/system/app/Settings.apk=com.android.settings\n"
        "package:/data/app/com.x-1/base.apk=com.x\n";
    struct Case {
        PackageFilter filter;
        std::optional<bool> forced;
    } cases[] = {{PackageFilter::System, true}, {PackageFilter::ThirdParty, false}, {PackageFilter::All, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        FakeAdb fake;
        fake.on({"**"}, out(listing));
        auto r = adb_list_packages(fake.path(), kSerial, c.filter);
        ASSERT_TRUE(r.ok()) << r.error().fmt();
        ASSERT_EQ(r->size(), 2u);
        EXPECT_EQ((*r)[1].package, "com.x");
        EXPECT_EQ((*r)[1].apk_path, "/data/app/com.x-1/base.apk");
        for (const auto& p : *r) EXPECT_EQ(p.is_system, c.forced.value_or(false));
    }
}

// Bytes 0xff 0xfe are not valid UTF-8, so each local-path operation fails with an Io error and the
// fake records no call at all.
TEST(LocalPaths, NonUtf8PathFailsBeforeAdbRuns) {
    FakeAdb fake;
    fake.on({"**"}, out(""));
    const std::filesystem::path bad = "/tmp/\xff\xfe.apk";
    const Result<AdbOutput> runs[] = {
        adb_install(fake.path(), kSerial, bad, {}),
        adb_push(fake.path(), kSerial, bad, "/sdcard/x"),
        adb_pull(fake.path(), kSerial, "/sdcard/x", bad),
    };
    for (const auto& r : runs) {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind(), CoreError::Kind::Io);
        EXPECT_EQ(r.error().fmt(), "本地路径不是有效的 UTF-8");
    }
    EXPECT_TRUE(fake.calls().empty());
}

// A relative local path starting with '-' is joined to the current folder, so adb cannot read it
// as an option. The push also shows its existence check and the get-state that a blank answer
// triggers.
TEST(LocalPaths, PathThatLooksLikeAnOptionIsMadeAbsolute) {
    FakeAdb fake;
    fake.on({"**"}, out(""));
    tarvintel_test::ScopedCwd cwd(fake.dir().path());
    ASSERT_TRUE(adb_install(fake.path(), kSerial, "-r.apk", {}).ok());
    ASSERT_TRUE(adb_push(fake.path(), kSerial, "--sync", "/sdcard/x").ok());
    const auto here = std::filesystem::current_path();
    EXPECT_EQ(fake.calls(), (std::vector<Args>{dev({"install", (here / "-r.apk").string()}),
                                               dev({"shell", "ls", "-ld", "'/sdcard/x'"}), dev({"get-state"}),
                                               dev({"push", (here / "--sync").string(), "/sdcard/x"})}));
}

}  // namespace

// Trimmed standard error wins. If it is blank, trimmed output is used, cut to 500 characters
// counted as code points (498 'a' plus two 界). Output holding control bytes such as NUL, like the
// PNG header, gives an empty detail.
TEST(FailureDetail, StandardErrorFirstThenOutputThatIsText) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string long_text = "  " + std::string(498, 'a') + "界界界 tail\n";
    struct Case {
        const char* name;
        std::string out;
        std::string err;
        std::string expected;
    };
    const Case cases[] = {
        {"error wins", "out text", "  err text \n", "err text"},
        {"blank error takes the output", "\nerror: device '127.0.0.1:5555' not found\n", " \n\t",
         "error: device '127.0.0.1:5555' not found"},
        {"output is cut to 500 characters", long_text, "", std::string(498, 'a') + "界界"},
        {"image bytes are no text", text::lenient_utf8(png), "", ""},
        {"control bytes are no text", std::string("ab\0cd", 5), "", ""},
        {"nothing at all", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adb_op::failure_detail(AdbOutput{c.out, c.err, 1}), c.expected);
    }
}

// A judged run with empty standard error reports what adb printed to its output, after the exit
// code.
TEST(FailureDetail, JudgedRunWithSilentErrorReportsWhatAdbPrinted) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::out("error: device 'gone' not found\n", 1));
    auto r = adb_op::judged(adb_op::run(fake.path(), {"-s", "gone", "get-state"}, adb_op::kQuickLimit));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), "adb 命令失败 (exit=1): error: device 'gone' not found");
}
