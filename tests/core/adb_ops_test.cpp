// Every adb operation: its exact argument list, its own time limit and how it
// judges a non-zero exit, all through the fake adb.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "adb_op.h"
#include "adb_power.h"
#include "adb_server.h"
#include "fake_adb_scenario.h"

using namespace tarvintel_core;
using tarvintel_test::FakeAdb;
using Args = std::vector<std::string>;

namespace {

// Every device-bound operation targets this serial; server-wide operations pass none.
constexpr const char* kSerial = "dev1";

// What an operation gave, reduced to what every row can be checked on.
struct Outcome {
    // Set whenever the operation returned an error.
    std::optional<CoreError> error;
    std::optional<int32_t> exit_code;  // for operations that hand back the output
};

// This non-template overload is preferred for `Result<AdbOutput>` and keeps the exit code that
// operation hands back.
Outcome outcome(const Result<AdbOutput>& r) {
    if (!r) return {r.error(), std::nullopt};
    return {std::nullopt, r->exit_code};
}

// Any other result type reduces to its error alone.
template <class T>
Outcome outcome(const Result<T>& r) {
    if (!r) return {r.error(), std::nullopt};
    return {};
}

// Judged turns a non-zero exit into a command-failed error, Returned hands the exit code back
// without error, and Ignored gives neither an error nor a code.
enum class Exit { Judged, Returned, Ignored };

struct OpCase {
    const char* name;
    std::function<Outcome(const std::string& adb)> call;
    std::vector<Args> calls;  // every run, when adb answers exit 0 with no output
    // The timeout the operation reports; key events use 10 seconds and the others use 30.
    uint64_t limit_seconds;
    Exit exit;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Prefixes `-s dev1` to a device-bound argument list.
Args dev(Args rest) {
    Args a{"-s", kSerial};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

std::vector<OpCase> op_cases() {
    const std::string s = kSerial;
    return {
        {"version", [](auto& adb) { return outcome(adb_version(adb)); }, {{"version"}}, 30, Exit::Ignored},
        {"kill_server", [](auto& adb) { return outcome(adb_kill_server(adb)); }, {{"kill-server"}}, 30, Exit::Ignored},
        {"start_server", [](auto& adb) { return outcome(adb_start_server(adb)); }, {{"start-server"}}, 30,
         Exit::Ignored},
        {"devices", [](auto& adb) { return outcome(adb_devices(adb)); }, {{"devices", "-l"}}, 30, Exit::Ignored},
        {"connect", [](auto& adb) { return outcome(adb_connect(adb, "10.0.0.5:5555")); },
         {{"connect", "10.0.0.5:5555"}}, 30, Exit::Returned},
        {"disconnect_one", [](auto& adb) { return outcome(adb_disconnect(adb, "10.0.0.5:5555")); },
         {{"disconnect", "10.0.0.5:5555"}}, 30, Exit::Returned},
        {"disconnect_all", [](auto& adb) { return outcome(adb_disconnect(adb, std::nullopt)); }, {{"disconnect"}}, 30,
         Exit::Returned},
        {"forward", [s](auto& adb) { return outcome(adb_forward(adb, s, "tcp:27190", "tcp:27190")); },
         {dev({"forward", "tcp:27190", "tcp:27190"})}, 30, Exit::Returned},
        {"forward_remove", [s](auto& adb) { return outcome(adb_forward_remove(adb, s, "tcp:27190")); },
         {dev({"forward", "--remove", "tcp:27190"})}, 30, Exit::Returned},
        {"power_reboot", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::Reboot)); }, {dev({"reboot"})},
         30, Exit::Returned},
        {"power_recovery", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::RebootRecovery)); },
         {dev({"reboot", "recovery"})}, 30, Exit::Returned},
        {"power_bootloader", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::RebootBootloader)); },
         {dev({"reboot", "bootloader"})}, 30, Exit::Returned},
        {"power_off", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::PowerOff)); },
         {dev({"shell", "reboot", "-p"})}, 30, Exit::Returned},
        {"power_screen_off", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::ScreenOff)); },
         {dev({"shell", "input", "keyevent", "26"})}, 30, Exit::Returned},
        {"power_wake_up", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::WakeUp)); },
         {dev({"shell", "input", "keyevent", "224"})}, 30, Exit::Returned},
        {"power_sleep", [s](auto& adb) { return outcome(adb_power(adb, s, PowerAction::Sleep)); },
         {dev({"shell", "input", "keyevent", "223"})}, 30, Exit::Returned},
        {"keyevent", [s](auto& adb) { return outcome(adb_keyevent(adb, s, 4)); },
         {dev({"shell", "input", "keyevent", "4"})}, 10, Exit::Returned},
        {"remote_key_digit5", [s](auto& adb) { return outcome(adb_send_remote_key(adb, s, RemoteKey::Digit5)); },
         {dev({"shell", "input", "keyevent", "12"})}, 10, Exit::Returned},
    };
}

// Real waits are a hundredth of the limit while the guard lives.
class ShortLimits {
public:
    // Waits become a hundredth of their limit; the destructor sets the divisor back to 1 so later
    // tests wait in full.
    ShortLimits() { adb_op::set_time_divisor_for_tests(100); }
    ~ShortLimits() { adb_op::set_time_divisor_for_tests(1); }
};

class AdbOperation : public ::testing::TestWithParam<OpCase> {};

TEST_P(AdbOperation, SendsExactlyItsArgumentLists) {
    FakeAdb fake;
    // `**` matches any argument list, so every run exits 0 with no output and the recorded calls
    // can be compared whole.
    fake.on({"**"}, tarvintel_test::out(""));
    const Outcome got = GetParam().call(fake.path());
    EXPECT_FALSE(got.error) << got.error->fmt();
    EXPECT_EQ(fake.calls(), GetParam().calls);
}

// Even with shortened waits, the timeout must carry the operation's nominal seconds. The first
// timed-out run ends the operation.
TEST_P(AdbOperation, HangingAdbTimesOutWithTheOperationsOwnSeconds) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::hang());
    ShortLimits short_limits;
    const Outcome got = GetParam().call(fake.path());
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->kind(), CoreError::Kind::Timeout);
    EXPECT_EQ(got.error->seconds(), GetParam().limit_seconds);
    EXPECT_EQ(fake.calls().size(), 1u) << "a failed run ends the operation";
}

TEST_P(AdbOperation, NonZeroExitIsJudgedOnlyWhereTheOperationSaysSo) {
    FakeAdb fake;
    // The padded text and exit 3 show whether the operation trims and reports adb's own words or
    // returns the code.
    fake.on({"**"}, tarvintel_test::fail("  device says no \n", 3));
    const Outcome got = GetParam().call(fake.path());
    switch (GetParam().exit) {
    case Exit::Judged:
        ASSERT_TRUE(got.error);
        EXPECT_EQ(got.error->fmt(), "adb 命令失败 (exit=3): device says no");
        break;
    case Exit::Returned:
        EXPECT_FALSE(got.error);
        EXPECT_EQ(got.exit_code, 3);
        break;
    case Exit::Ignored:
        EXPECT_FALSE(got.error);
        break;
    }
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(All, AdbOperation, ::testing::ValuesIn(op_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// No ShortLimits here, so the key event really waits the full ten seconds before timing out.
TEST(AdbOperationLimits, QuickOperationReallyWaitsItsTenSeconds) {
    FakeAdb fake;
    fake.on({"**"}, tarvintel_test::hang());
    auto r = adb_keyevent(fake.path(), kSerial, 3);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fmt(), "命令执行超时（10 秒）");
}

// The version text loses its surrounding blank lines and spaces. `devices -l` is parsed despite
// exit 1, and the model comes from the `model:` field.
TEST(AdbServer, VersionIsTrimmedAndDevicesAreParsedWhateverTheExit) {
    FakeAdb fake;
    fake.on({"version"}, tarvintel_test::out("\nAndroid Debug Bridge version 1.0.41\n  "));
    fake.on({"devices", "-l"},
            tarvintel_test::out("List of devices attached\nemulator-5554 device product:sdk model:Pixel transport_id:3\n",
                                1));
    auto version = adb_version(fake.path());
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(*version, "Android Debug Bridge version 1.0.41");
    auto devices = adb_devices(fake.path());
    ASSERT_TRUE(devices.ok());
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].serial, "emulator-5554");
    EXPECT_EQ((*devices)[0].model, "Pixel");
}

TEST(AdbServer, MissingAdbIsAdbNotFound) {
    // A path with no adb behind it gives AdbNotFound rather than a command failure.
    auto r = adb_version("/nonexistent/adb");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::AdbNotFound);
}

// Spot checks of the tables: Power is key code 26, and digits 0 through 9 map to 7 through 16.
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
