/*
 * Tests `adb_device_overview` against a fake adb that answers each `-s box-01 shell <command>` run
 * from fixture files or inline text. The overview runs `getprop` first, and a failure there is the
 * whole result. After that it runs meminfo, `df /data`, cpuinfo, the max-frequency file and `uname
 * -r`, and a failure in any of these only leaves its fields empty or zero. `uname -r` is skipped
 * when `getprop` already gave `ro.kernel.version`. The cpu text is built from the board or
 * hardware name, the core count and the max frequency, and each part is dropped when it is
 * missing.
 */
#include <gtest/gtest.h>

#include "adb/overview.h"
#include "device/device_fixtures.h"
#include "fake_adb_scenario.h"

using namespace tarvintel_core;

namespace {

using tarvintel_test::fail;
using tarvintel_test::out;

// The device's serial, passed on every run; the overview falls back to it when `getprop` gives no
// serial of its own.
const char* kSerial = "box-01";
// The answer is read as kilohertz: 2400000 becomes "2.40GHz" and " +1800000" becomes "1.80GHz",
// while an unreadable answer such as "fast" is left out of the cpu text.
const char* kMaxFreq = "cat /sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";

// The shell command goes as one argument, so the fake matches the whole command string exactly.
void on_shell(tarvintel_test::FakeAdb& adb, const std::string& command, nlohmann::json answer) {
    adb.on({"-s", kSerial, "shell", command}, std::move(answer));
}

}  // namespace

// Every command answers here, so every field is filled from the RK3588 fixtures.
TEST(AdbDeviceOverview, GathersTheFactsOfAnRk3588Box) {
    tarvintel_test::FakeAdb adb;
    on_shell(adb, "getprop", out(device_fixture("getprop_rk3588.txt")));
    on_shell(adb, "cat /proc/meminfo", out(device_fixture("meminfo_modern.txt")));
    on_shell(adb, "df /data", out(device_fixture("df_data.txt")));
    on_shell(adb, "cat /proc/cpuinfo", out(device_fixture("cpuinfo_arm64.txt")));
    on_shell(adb, kMaxFreq, out("2400000\n"));
    on_shell(adb, "uname -r", out("5.10.110\n"));
    const auto overview = adb_device_overview(adb.path(), kSerial);
    ASSERT_TRUE(overview.ok()) << overview.error().fmt();
    EXPECT_EQ(overview->model, "Box 4K");
    EXPECT_EQ(overview->android_version, "12");
    EXPECT_EQ(overview->sdk, "32");
    EXPECT_EQ(overview->kernel, "5.10.110");
    // The board name, core count, ABI and frequency are joined; 2400000 kHz gives 2.40GHz.
    EXPECT_EQ(overview->cpu, "rk3588 8核, arm64-v8a 2.40GHz");
    EXPECT_EQ(overview->gpu, "mali");
    EXPECT_EQ(overview->serial, "RK3588X0012");
    EXPECT_EQ(overview->mem_total, 2097152000u);
    EXPECT_EQ(overview->mem_used, 1048576000u);
    EXPECT_EQ(overview->data_used, 5120000000u);
    EXPECT_EQ(overview->data_total, 25600000000u);
}

// Only `getprop`, cpuinfo, an unreadable frequency and a `df` that exits 1 are answered;
// everything else fails with "not found", yet the overview still succeeds.
TEST(AdbDeviceOverview, LaterCommandsMayFailSilently) {
    tarvintel_test::FakeAdb adb;
    on_shell(adb, "getprop", out("[ro.product.model]: [S905X]\n[ro.kernel.version]: [4.9.113]\n"));
    on_shell(adb, "cat /proc/cpuinfo", out(device_fixture("cpuinfo_amlogic_box.txt")));
    on_shell(adb, kMaxFreq, out("fast\n"));
    on_shell(adb, "df /data", out("Filesystem 1K-blocks Used\n", 1));
    adb.otherwise(fail("not found"));
    const auto overview = adb_device_overview(adb.path(), kSerial);
    ASSERT_TRUE(overview.ok());
    // The frequency "fast" is dropped, leaving only the hardware name and core count.
    EXPECT_EQ(overview->cpu, "Amlogic 4核");
    EXPECT_EQ(overview->kernel, "4.9.113");
    // `getprop` carried no serial, so the serial passed in is used.
    EXPECT_EQ(overview->serial, kSerial);
    EXPECT_EQ(overview->gpu, "");
    // `cat /proc/meminfo` hit the failing fallback, so the memory figures stay zero.
    EXPECT_EQ(overview->mem_total, 0u);
    EXPECT_EQ(overview->data_total, 0u);
    // `uname -r` must never run, because `ro.kernel.version` already gave the kernel.
    for (const auto& call : adb.calls()) EXPECT_NE(call.back(), "uname -r");
}

// Only `getprop` and the frequency answer; cpuinfo and `uname -r` fail with exit 1 and empty
// output.
TEST(AdbDeviceOverview, FailingUnameLeavesTheKernelEmpty) {
    tarvintel_test::FakeAdb adb;
    on_shell(adb, "getprop", out("[ro.product.board]: [rk3328]\n"));
    on_shell(adb, kMaxFreq, out(" +1800000\n"));
    adb.otherwise(fail("", 1));
    const auto overview = adb_device_overview(adb.path(), kSerial);
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ(overview->kernel, "");
    // With no cpuinfo there is no core count, so the board name is followed only by the frequency.
    EXPECT_EQ(overview->cpu, "rk3328, 1.80GHz");
}

// Every run fails, so `getprop` fails first and its error is returned with no further runs.
TEST(AdbDeviceOverview, FailingGetpropIsTheResult) {
    tarvintel_test::FakeAdb adb;
    adb.otherwise(fail("  error: device 'box-01' not found \n"));
    const auto overview = adb_device_overview(adb.path(), kSerial);
    ASSERT_FALSE(overview.ok());
    EXPECT_EQ(overview.error().kind(), CoreError::Kind::CommandFailed);
    EXPECT_EQ(overview.error().exit_code(), 1);
    // The detail is the adb text with its surrounding spaces and newline trimmed.
    EXPECT_EQ(overview.error().detail(), "error: device 'box-01' not found");
    EXPECT_EQ(adb.calls().size(), 1u);
}
