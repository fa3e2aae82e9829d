// Every way the program connects a network device, through Debian's adb
// client: against the emulated device on 127.0.0.1, a closed loopback port,
// and an address that nothing answers inside a network namespace of the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "adb/connect_commands.h"
#include "adb/server.h"
#include "adb_emulator_fixture.h"
#include "dialogs/connection/discover/connect.h"
#include "dialogs/connection/pairing_dialog.h"
#include "free_port.h"
#include "netns_pair.h"
#include "pages/devices/reconnect.h"
#include "private_adb_server.h"
#include "process/runner.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::AdbEmulatorFixture;
using tarvintel_test::EmulatedDevice;
namespace discover = tarvintel_ui::dialogs::discover;
namespace devices = tarvintel_ui::pages::devices;

namespace {

uint16_t port_of(const std::string& serial) {
    return static_cast<uint16_t>(std::stoi(serial.substr(serial.rfind(':') + 1)));
}

// Runs the four connect paths against `host:port` with `adb` and expects
// every one to report a failure.
void expect_every_path_fails(const std::string& adb, const std::string& host, uint16_t port) {
    const std::string address = host + ":" + std::to_string(port);

    // The four paths, in order: the connect dialog's run_adb_connect, the pairing dialog's job
    // with a connect port, the device page's reconnect as judge_reconnect rates it, and the
    // discovery dialog's batch connect_job.
    const auto dialog = run_adb_connect(adb, host, {port});
    EXPECT_FALSE(dialog.ok()) << dialog->address;

    const auto paired_connect = tarvintel_ui::dialogs::PairingDialog::pair_job(adb, host, 37000, "123456", port);
    EXPECT_FALSE(paired_connect.connected_address.has_value());

    const devices::ReconnectReport reconnect = devices::judge_reconnect(address, devices::reconnect_job(adb, address));
    EXPECT_FALSE(reconnect.connected) << reconnect.notice.status;
    // rfind with position 0 can only match at the start, so this checks that the status begins
    // with the reconnect-failure prefix.
    EXPECT_EQ(reconnect.notice.status.rfind("重连失败：", 0), 0u) << reconnect.notice.status;

    const discover::ConnectReport report = discover::connect_job(adb, {{address, "bench"}});
    EXPECT_TRUE(report.connected.empty());
    // A batch of one address, labelled "bench", must end in a summary of zero successes and one
    // failure.
    EXPECT_EQ(discover::connect_status(report, true), "全部连接完成：成功 0 台 / 失败 1 台");
}

// Members are initialised in declaration order, so the fixture exists before a device is started
// from it and before its adb path is read.
class ConnectPaths : public ::testing::Test {
protected:
    AdbEmulatorFixture adb;
    EmulatedDevice& device = adb.start_device();
    const std::string adb_path = adb.adb_path();
};

}  // namespace

TEST_F(ConnectPaths, AClosedLoopbackPortFailsOnEveryPath) {
    expect_every_path_fails(adb_path, "127.0.0.1", tarvintel_test::free_loopback_port());
}

TEST_F(ConnectPaths, AGoodConnectIsConfirmedByTheListingWithItsState) {
    // Disconnecting first makes the next call a fresh connect; the second connect below then
    // covers the already-connected case.
    ASSERT_TRUE(adb_disconnect(adb_path, device.serial()).ok());
    const auto connected = run_adb_connect(adb_path, "127.0.0.1", {port_of(device.serial())});
    ASSERT_TRUE(connected.ok()) << connected.error().fmt();
    EXPECT_EQ(connected->address, device.serial());
    EXPECT_TRUE(connected->ready());

    // Connecting it again: adb says "already connected", the listing agrees.
    const discover::ConnectReport again = discover::connect_job(adb_path, {{device.serial(), ""}});
    // A ready device gets the plain connected text with no state after it, unlike the unauthorized
    // device below.
    EXPECT_EQ(discover::connect_status(again, false), "已连接 " + device.serial());

    tarvintel_test::EmulatedDeviceOptions locked_options;
    locked_options.state = tarvintel_test::EmulatedDeviceOptions::State::Unauthorized;
    EmulatedDevice& locked = adb.start_device(locked_options);
    const auto locked_connect = run_adb_connect(adb_path, "127.0.0.1", {port_of(locked.serial())});
    ASSERT_TRUE(locked_connect.ok()) << locked_connect.error().fmt();
    // A device in the unauthorized state still connects, so the result is ok, but connected_text
    // appends the state.
    EXPECT_EQ(connected_text(*locked_connect), "已连接 " + locked.serial() + "，但设备状态为 unauthorized");
}

TEST_F(ConnectPaths, ReconnectingAnOfflineDeviceTellsItsState) {
    adb.take_offline(device);
    const devices::ReconnectReport report =
        devices::judge_reconnect(device.serial(), devices::reconnect_job(adb_path, device.serial()));
    // Both outcomes pass. When adb reports the device connected, the status must say more than the
    // bare reconnected text, because an offline device is not ready.
    if (report.connected) {
        EXPECT_EQ(report.notice.status.rfind("已重新连接 " + device.serial(), 0), 0u) << report.notice.status;
        EXPECT_NE(report.notice.status, "已重新连接 " + device.serial()) << "an offline device is not ready";
    } else {
        EXPECT_EQ(report.notice.status.rfind("重连失败：", 0), 0u) << report.notice.status;
    }
}

TEST_F(ConnectPaths, ThisAdbHasNoPairCommandAndSaysSo) {
    const PairOutcome outcome = run_adb_pair(adb_path, "127.0.0.1", tarvintel_test::free_loopback_port(), "123456");
    const auto version = adb_version(adb_path);
    ASSERT_TRUE(version.ok());
    // Only a client whose version string contains "Version 29." is taken to lack pair. Any other
    // version skips the test, after run_adb_pair has already run.
    if (version->find("Version 29.") == std::string::npos) GTEST_SKIP() << "adb knows pair: " << *version;
    EXPECT_FALSE(outcome.paired);
    EXPECT_EQ(outcome.text, kPairUnsupported);
}

TEST(ConnectPathsNetns, AnAddressNothingAnswersFailsOnEveryPath) {
    const std::string reason = tarvintel_test::netns_unavailable_reason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    tarvintel_test::PrivateAdbServer server;  // private port, HOME and TMPDIR for the server in the namespace
    if (server.adb().empty()) GTEST_SKIP() << "adb is not installed";
    tarvintel_test::NetnsPair pair("198.51.100.1/24", "198.51.100.20/24");
    ASSERT_TRUE(pair.ready()) << pair.error();

    // adb, and the server it starts, run inside the first namespace, where
    // 198.51.100.30 is on the link but owned by nobody.
    tarvintel_test::TempDir dir;
    const std::filesystem::path wrapper = dir.path() / "adb-in-ns";
    // The wrapper runs the given adb inside ns_a with all its arguments. Every path below, and any
    // server that adb starts, then uses the namespace's network, not the host's.
    std::ofstream(wrapper) << "#!/bin/sh\nexec ip netns exec " << pair.ns_a() << " " << server.adb() << " \"$@\"\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    // StopServer is declared last, so it is destroyed first. kill-server then runs through the
    // wrapper while the script, the namespaces and the private server setup all still exist.
    struct StopServer {
        std::string adb;
        ~StopServer() { (void)adb_kill_server(adb); }
    } stop{wrapper.string()};

    // The address lies on ns_a's subnet but no interface owns it, so a connect gets no answer at
    // all, not a refusal.
    expect_every_path_fails(wrapper.string(), "198.51.100.30", 5555);
}
