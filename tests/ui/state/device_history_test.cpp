/*
 * Tests that deleting one device record or clearing the history updates AppState at once, emits
 * changed exactly once and saves devices.json later. Each case resets the two records with R58M
 * active and removes any earlier devices.json. It then waits for the pending saves before reading
 * the file back. A device that is still connected stays listed even after its record is gone from
 * the file.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/device_history.h"
#include "store/device_store.h"
#include "test_env.h"

using namespace tarvintel_ui;
using tarvintel_core::Device;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;

namespace {

Device record(const std::string& serial) {
    Device d;
    d.serial = serial;
    return d;
}

std::vector<std::string> serials(const std::vector<Device>& devices) {
    std::vector<std::string> out;
    for (const Device& d : devices) out.push_back(d.serial);
    return out;
}

// Two stored records, the first of them connected and active, in a private
// data folder with no devices.json yet.
class DeviceHistoryTest : public ::testing::Test {
protected:
    // R58M is the only connected entry, and this listing is never reset between cases, so every
    // case must leave it in place.
    DeviceHistoryTest() {
        state_.devices = {record("R58M"), record("emulator-5554")};
        tarvintel_core::AdbDeviceEntry online;
        online.serial = "R58M";
        online.state = tarvintel_core::DeviceState::from_word("device");
        state_.connected = {online};
        state_.active_serial = "R58M";
    }

    PrivateHome home_;
    ScopedEnv adb_{"TARVINTEL_ADB", (home_.root() / "adb").string()};
    AppState state_;
};

}  // namespace

// Deleting the active record clears the selection, and deleting another record keeps it. Clearing
// the history saves no records, yet R58M still shows because it is connected.
TEST_F(DeviceHistoryTest, EachChangeSavesTheRecordsLeftAndNotifiesOnce) {
    const struct {
        const char* name;
        std::function<void(AppState&)> change;
        std::vector<std::string> left;
        std::optional<std::string> active;
        std::vector<std::string> saved;
    } cases[] = {
        {"delete the active device's record",
         [](AppState& s) { delete_device_record(s, "R58M"); },
         {"emulator-5554"},
         std::nullopt,
         {"emulator-5554"}},
        {"delete a record not listed",
         [](AppState& s) { delete_device_record(s, "emulator-5554"); },
         {"R58M"},
         "R58M",
         {"R58M"}},
        // The device online stays listed; the file holds no record.
        {"clear the history", [](AppState& s) { clear_device_history(s); }, {"R58M"}, "R58M", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_.devices = {record("R58M"), record("emulator-5554")};
        state_.active_serial = "R58M";
        // Removing the file first lets the exists check below prove that this change wrote it.
        std::filesystem::remove(state_.data_dir / "devices.json");
        QSignalSpy changed(&state_, &AppState::changed);

        c.change(state_);
        EXPECT_EQ(serials(state_.devices), c.left);  // at once, before the file is written
        EXPECT_EQ(state_.active_serial, c.active);
        EXPECT_EQ(state_.connected.size(), 1u);  // the listing stays
        EXPECT_EQ(changed.count(), 1);

        // The save is written after the change returns, so the file is checked only after waiting
        // for it.
        state_.wait_for_saves();
        EXPECT_TRUE(std::filesystem::exists(state_.data_dir / "devices.json"));
        EXPECT_EQ(serials(tarvintel_core::load_devices(state_.data_dir)), c.saved);
    }
}
