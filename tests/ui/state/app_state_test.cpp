/*
 * Tests AppState's device bookkeeping: how a scan merges into the stored records, picks or moves
 * the active device and drops the agent session. Selection, removal, the online list, history
 * loading and sorting are tested as well. The fixture has two stored records, with R58M connected
 * and active and a ready agent session, in a private data folder. Operations are expected not to
 * emit changed themselves and to leave that to the caller through notify. The sidebar summary is
 * checked as a pure function of the serial, the records and a connection flag.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "state/app_state.h"
#include "state/device_merge.h"
#include "test_env.h"

using namespace tarvintel_ui;
using tarvintel_core::AdbDeviceEntry;
using tarvintel_core::ConnectionKind;
using tarvintel_core::Device;
using tarvintel_core::DeviceState;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;

namespace {

// Builds a listing entry the way a scan would: state words such as offline or unauthorized go
// through DeviceState::from_word, and is_tcp is derived from the serial, so host:port serials are
// network devices.
AdbDeviceEntry entry(const std::string& serial, const char* state = "device",
                     std::optional<std::string> model = std::nullopt) {
    AdbDeviceEntry e;
    e.serial = serial;
    e.state = DeviceState::from_word(state);
    e.model = std::move(model);
    e.is_tcp = tarvintel_core::is_tcp_serial(serial);
    return e;
}

// Only serial, favourite flag and last-connected time are set; every other field keeps its
// default.
Device record(const std::string& serial, bool favorite = false, std::optional<int64_t> last = std::nullopt) {
    Device d;
    d.serial = serial;
    d.favorite = favorite;
    d.last_connected = last;
    return d;
}

std::vector<std::string> serials(const std::vector<Device>& devices) {
    std::vector<std::string> out;
    for (const Device& d : devices) out.push_back(d.serial);
    return out;
}

// Tests only compare this value, to see whether the session was kept or dropped.
const AgentSession kSession{"http://127.0.0.1:27183", "secret"};

// An AppState in a private data folder, with an agent running on the active
// device "R58M".
class AppStateTest : public ::testing::Test {
protected:
    AppStateTest() {
        state_.devices = {record("R58M"), record("emulator-5554")};
        state_.connected = {entry("R58M")};
        state_.active_serial = "R58M";
        state_.agent_session = kSession;
        state_.agent_status = AgentStatus::Ready;
    }

    PrivateHome home_;
    // Declared before state_ so the variable is already set when AppState is constructed.
    ScopedEnv adb_{"TARVINTEL_ADB", (home_.root() / "adb").string()};
    AppState state_;
};

}  // namespace

// The new online entry becomes active and the Failed status resets to NotDeployed. Its record is
// put first and carries only serial, model and TCP connection.
TEST_F(AppStateTest, NewOnlineDeviceBecomesActiveWhenNoneIs) {
    state_.active_serial.reset();
    state_.agent_session.reset();
    state_.agent_status = AgentStatus::Failed;
    state_.apply_device_scan({entry("192.168.1.5:5555", "device", "Pixel 7")});

    EXPECT_EQ(state_.active_serial, "192.168.1.5:5555");
    EXPECT_EQ(state_.agent_status, AgentStatus::NotDeployed);
    ASSERT_EQ(state_.devices.size(), 3u);
    const Device& added = state_.devices.front();
    EXPECT_EQ(added.serial, "192.168.1.5:5555");
    EXPECT_EQ(added.model, "Pixel 7");
    EXPECT_EQ(added.connection, ConnectionKind::Tcp);
    EXPECT_FALSE(added.favorite);
    EXPECT_FALSE(added.name || added.group || added.last_connected);
}

// Each case restarts with R58M active and a ready session. When R58M is gone or offline, the first
// entry in state device, in listing order, becomes active, skipping unauthorized ones. With no
// such entry nothing is active. The session is dropped either way, and the listing is stored as
// given.
TEST_F(AppStateTest, ActiveDeviceGoneOrOfflineMovesToTheFirstOnline) {
    struct Case {
        const char* name;
        std::vector<AdbDeviceEntry> scan;
        std::optional<std::string> active;
    };
    const Case cases[] = {
        {"gone", {entry("B-unauth", "unauthorized"), entry("C"), entry("A")}, "C"},
        {"offline", {entry("R58M", "offline"), entry("A")}, "A"},
        {"nothing online", {entry("R58M", "offline")}, std::nullopt},
        {"empty listing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.active_serial = "R58M";
        state_.agent_session = kSession;
        state_.agent_status = AgentStatus::Ready;
        state_.apply_device_scan(c.scan);
        EXPECT_EQ(state_.active_serial, c.active);
        EXPECT_EQ(state_.agent_session, std::nullopt);
        EXPECT_EQ(state_.agent_status, AgentStatus::NotDeployed);
        EXPECT_EQ(state_.connected, c.scan);
    }
}

// Same online set in another order, so the active device stays and the session and Ready status
// survive.
TEST_F(AppStateTest, ScanWithoutChangeKeepsTheAgentSession) {
    state_.apply_device_scan({entry("emulator-5554"), entry("R58M")});
    EXPECT_EQ(state_.active_serial, "R58M");
    EXPECT_EQ(state_.agent_session, kSession);
    EXPECT_EQ(state_.agent_status, AgentStatus::Ready);
}

// Nothing active and nothing online, so the scan must leave even the session alone.
TEST_F(AppStateTest, NoOnlineDeviceWhileNoneActiveTouchesNothing) {
    state_.active_serial.reset();
    state_.apply_device_scan({entry("R58M", "offline")});
    EXPECT_EQ(state_.active_serial, std::nullopt);
    EXPECT_EQ(state_.agent_session, kSession);  // left as the apps page set it
}

// NEW is listed twice and gets one record, with the later entry's model. R58M keeps its user name
// and, with no model listed, its old model. Its product becomes the listing's empty value, and it
// takes the transport_id. New records go in front of the existing ones, which keep their order.
TEST_F(AppStateTest, ScanRefreshesStoredRecordsAndKeepsUnlistedOnes) {
    state_.devices[0].name = "Living room";
    state_.devices[0].model = "Old";
    state_.devices[0].product = "p";
    AdbDeviceEntry fresh = entry("R58M");
    fresh.transport_id = 7;
    AdbDeviceEntry twice = entry("NEW", "device", "First");
    AdbDeviceEntry again = entry("NEW", "device", "Second");
    state_.apply_device_scan({fresh, twice, again});

    EXPECT_EQ(serials(state_.devices), (std::vector<std::string>{"NEW", "R58M", "emulator-5554"}));
    const Device& refreshed = state_.devices[1];
    EXPECT_EQ(refreshed.name, "Living room");
    EXPECT_EQ(refreshed.model, "Old");  // the listing had no model
    EXPECT_EQ(refreshed.product, std::nullopt);
    EXPECT_EQ(refreshed.transport_id, 7u);
    EXPECT_EQ(state_.devices[0].model, "Second");
}

// Favourites come first, then the newest last_connected, with a time before no time, then serial
// bytes. For example, '1' (0x31) precedes 'R' (0x52), which precedes 'e' (0x65), and R58 precedes
// R58M as its prefix.
TEST(SortDevices, FavouritesThenNewestThenSerialBytes) {
    const int64_t now = 1'765'000'000;
    std::vector<Device> devices = {
        record("emulator-5554"),
        record("R58M"),
        record("old", false, now - 3600),
        record("recent", false, now - 60),
        record("192.168.1.5:5555"),
        record("fav-no-time", true),
        record("R58"),
        record("fav-old", true, now - 7200),
    };
    sort_devices(devices);
    EXPECT_EQ(serials(devices), (std::vector<std::string>{"fav-old", "fav-no-time", "recent", "old", "192.168.1.5:5555",
                                                          "R58", "R58M", "emulator-5554"}));
}

// Compared unsigned, 0xC3 is above 'z' (0x7A); as a signed char it would be negative and sort
// first.
TEST(SortDevices, SerialsCompareAsUnsignedBytes) {
    std::vector<Device> devices = {record("\xC3\xA9"), record("z")};
    sort_devices(devices);
    EXPECT_EQ(devices[0].serial, "z");
}

// A serial that is only listed, with no stored record, is refused and nothing changes.
TEST_F(AppStateTest, SelectUnknownSerialChangesNothing) {
    state_.connected.push_back(entry("only-listed"));
    EXPECT_FALSE(state_.select_device("only-listed"));
    EXPECT_EQ(state_.active_serial, "R58M");
    EXPECT_EQ(state_.agent_session, kSession);
    EXPECT_EQ(state_.agent_status, AgentStatus::Ready);
}

// Reselecting the active device keeps the session; picking another device drops it and resets the
// status.
TEST_F(AppStateTest, SelectDropsTheAgentOnlyWhenTheDeviceChanges) {
    EXPECT_TRUE(state_.select_device("R58M"));
    EXPECT_EQ(state_.agent_session, kSession);
    EXPECT_TRUE(state_.select_device("emulator-5554"));
    EXPECT_EQ(state_.active_serial, "emulator-5554");
    EXPECT_EQ(state_.agent_session, std::nullopt);
    EXPECT_EQ(state_.agent_status, AgentStatus::NotDeployed);
}

// Every record with that serial goes, the duplicate too. Only the selection is cleared, while
// session, status and listing remain. A second removal finds nothing and returns false.
TEST_F(AppStateTest, RemovingTheActiveSerialClearsOnlyTheSelection) {
    state_.devices.push_back(record("R58M"));  // a duplicate goes as well
    EXPECT_TRUE(state_.remove_device("R58M"));
    EXPECT_EQ(serials(state_.devices), std::vector<std::string>{"emulator-5554"});
    EXPECT_EQ(state_.active_serial, std::nullopt);
    EXPECT_EQ(state_.agent_session, kSession);
    EXPECT_EQ(state_.agent_status, AgentStatus::Ready);
    EXPECT_EQ(state_.connected.size(), 1u);
    EXPECT_FALSE(state_.remove_device("R58M"));
}

// Only entries in state device count as online, and they keep listing order rather than being
// sorted.
TEST_F(AppStateTest, OnlineSerialsKeepListingOrder) {
    state_.connected = {entry("b"), entry("x", "offline"), entry("a"), entry("y", "bootloader")};
    EXPECT_EQ(state_.online_serials(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(state_.is_online("a"));
    EXPECT_FALSE(state_.is_online("x"));
}

// Saved as b then a. Loading sorts them, so the favourite a comes first.
TEST_F(AppStateTest, LoadHistoryReadsAndSortsDevicesJson) {
    ASSERT_TRUE(tarvintel_core::save_devices(home_.data_dir(), {record("b"), record("a", true)}).ok());
    state_.load_history();
    EXPECT_EQ(serials(state_.devices), (std::vector<std::string>{"a", "b"}));
}

// Neither scan nor select emits changed; one notify emits it exactly once.
TEST_F(AppStateTest, OperationsLeaveNotifyingToTheCaller) {
    QSignalSpy spy(&state_, &AppState::changed);
    state_.apply_device_scan({entry("A")});
    state_.select_device("emulator-5554");
    EXPECT_EQ(spy.count(), 0);
    state_.notify();
    EXPECT_EQ(spy.count(), 1);
}

// The second field is the host of a network serial without its port, or USB otherwise. An empty
// name falls back to the model, an unknown serial shows itself, and no serial gives no summary.
TEST(SidebarDeviceSummary, Cases) {
    Device named = record("192.168.1.5:5555");
    named.name = "Living room";
    Device model_only = record("R58M");
    model_only.name = "";
    model_only.model = "SM G991B";
    const std::vector<Device> devices = {named, model_only};
    struct Case {
        const char* name;
        std::optional<std::string> serial;
        bool connected;
        std::optional<SidebarDevice> expected;
    };
    const Case cases[] = {
        {"no serial", std::nullopt, true, std::nullopt},
        {"named network device", "192.168.1.5:5555", true, SidebarDevice{"Living room", "192.168.1.5", true}},
        {"empty name gives the model", "R58M", false, SidebarDevice{"SM G991B", "USB", false}},
        {"unknown usb serial", "emulator-5554", true, SidebarDevice{"emulator-5554", "USB", true}},
        {"unknown network serial", "10.0.0.2:37000", false, SidebarDevice{"10.0.0.2:37000", "10.0.0.2", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sidebar_device_summary(c.serial, devices, c.connected), c.expected);
    }
}
