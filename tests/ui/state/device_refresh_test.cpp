/*
 * Tests start_refresh against a fake adb. The state is marked refreshing at once, the devices -l
 * listing is merged when the job ends, and changed is emitted once then. A failed run keeps the
 * lists and stores the error text. A silent refresh writes neither devices.json nor the log. The
 * parameterised tests hold the first listing back behind a gate file or a time-out, so that a
 * later refresh or a reconnect's listing lands first. The late result must then be dropped without
 * touching the state or notifying.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <optional>

#include "adb/device_list.h"
#include "fake_adb_scenario.h"
#include "state/app_state.h"
#include "state/device_refresh.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "test_env.h"

using namespace tarvintel_ui;
using tarvintel_core::Device;
using tarvintel_test::FakeAdb;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;
using tarvintel_test::ShortAdbLimits;
using tarvintel_test::TempDir;

namespace {

// One online USB device with a model field and one offline network device. The model's underscore
// is expected to read as a space once parsed.
const char* const kTwoDevices =
    "List of devices attached\n"
    "R58M                   device usb:1-1 product:beyond model:SM_G973F device:beyond transport_id:3\n"
    "192.168.1.5:5555       offline\n";

std::vector<std::string> serials(const std::vector<Device>& devices) {
    std::vector<std::string> out;
    for (const Device& d : devices) out.push_back(d.serial);
    return out;
}

// Empty when no log exists yet, so before-and-after comparisons work even if nothing was ever
// logged.
std::string log_text() {
    const std::filesystem::path path = tarvintel_core::today_log_path();
    return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
}

// A state in a private data folder whose adb is the fake, with one stored
// record and no refresh run yet.
class RefreshDevicesTest : public ::testing::Test {
protected:
    RefreshDevicesTest() {
        state_.adb_path = fake_.path();
        Device stored;
        stored.serial = "OLD-1";
        state_.devices = {stored};
    }

    // Runs the event loop until the refresh ends, failing after 10 seconds.
    void wait_until_refreshed() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.refreshing; }, 10000));
    }

    PrivateHome home_;
    FakeAdb fake_;
    ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    AppState state_;
};

}  // namespace

TEST_F(RefreshDevicesTest, MarksRefreshingThenMergesTheListing) {
    fake_.on({"devices", "-l"}, tarvintel_test::out(kTwoDevices));
    state_.refresh_error = "earlier failure";
    const std::string log_before = log_text();
    QSignalSpy changed(&state_, &AppState::changed);
    QSignalSpy refreshing(&state_, &AppState::refreshing_changed);

    // The refreshing flag and the cleared error are set synchronously, emitting refreshing_changed
    // but not changed.
    start_refresh(state_, RefreshLog::Silent);
    EXPECT_TRUE(state_.refreshing);
    EXPECT_EQ(state_.refresh_error, std::nullopt);
    EXPECT_EQ(refreshing.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    wait_until_refreshed();
    EXPECT_EQ(changed.count(), 1);  // every page hears of one refresh once
    EXPECT_EQ(state_.refresh_error, std::nullopt);
    EXPECT_TRUE(state_.last_refresh.has_value());
    ASSERT_EQ(state_.connected.size(), 2u);
    EXPECT_EQ(state_.connected[0].model, "SM G973F");
    EXPECT_EQ(state_.active_serial, "R58M");
    std::vector<std::string> stored = serials(state_.devices);
    // Sorted because only membership matters: OLD-1 stays, and both listed serials, the offline
    // one included, get records.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"192.168.1.5:5555", "OLD-1", "R58M"}));
    EXPECT_EQ(fake_.calls(), (std::vector<std::vector<std::string>>{{"devices", "-l"}}));

    // The merge stays in memory, and nothing is logged.
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
    EXPECT_EQ(log_text(), log_before);
}

// A first refresh fills the lists. The second one runs against a missing adb and must leave the
// lists and last_refresh as they were, storing only the error.
TEST_F(RefreshDevicesTest, MissingAdbLeavesTheListsAndStoresTheErrorText) {
    fake_.on({"devices", "-l"}, tarvintel_test::out(kTwoDevices));
    start_refresh(state_, RefreshLog::Silent);
    wait_until_refreshed();
    const auto devices_before = state_.devices;
    const auto connected_before = state_.connected;
    const auto refreshed_at = state_.last_refresh;
    const std::string log_before = log_text();

    state_.adb_path = home_.root() / "no-such-adb";
    start_refresh(state_, RefreshLog::Silent);
    wait_until_refreshed();

    ASSERT_TRUE(state_.refresh_error.has_value());
    // rfind from position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(state_.refresh_error->rfind("找不到 adb 可执行文件: ", 0), 0u) << *state_.refresh_error;
    EXPECT_EQ(state_.devices, devices_before);
    EXPECT_EQ(state_.connected, connected_before);
    EXPECT_EQ(state_.last_refresh, refreshed_at);
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
    EXPECT_EQ(log_text(), log_before);
}

namespace {

struct LateRefreshCase {
    const char* name;
    bool fails;      // the refresh asked first ends with an error instead of a listing
    bool taken_now;  // the newer listing comes from a reconnect, not from another refresh
};

// Makes gtest print a case by its name in failure messages.
void PrintTo(const LateRefreshCase& c, std::ostream* os) { *os << c.name; }

class LateRefreshTest : public RefreshDevicesTest, public ::testing::WithParamInterface<LateRefreshCase> {};

}  // namespace

// The refresh asked first ends last: its listing or its error is older than
// what the state shows, and is dropped.
TEST_P(LateRefreshTest, ARefreshEndingAfterALaterAskedOneIsDropped) {
    const LateRefreshCase& c = GetParam();
    const TempDir gates;
    const std::filesystem::path gate = gates.path() / "release";
    // A failure of a listing is its time-out; a short one keeps the test quick.
    std::optional<ShortAdbLimits> short_limits;
    // Only failing cases shorten the adb limit, since their first listing ends by timing out.
    if (c.fails) short_limits.emplace(fake_, 10);
    // A succeeding first call answers STALE only once the gate file exists; a failing one hangs.
    const nlohmann::json first = c.fails ? tarvintel_test::hang()
                                         : nlohmann::json{{"stdout", "List of devices attached\nSTALE device\n"},
                                                          {"wait_for_file", gate.string()}};
    // The first devices -l call gets that held answer, and any second call gets FRESH.
    fake_.on_sequence({"devices", "-l"}, {first, tarvintel_test::out("List of devices attached\nFRESH device\n")});

    start_refresh(state_, RefreshLog::Silent);
    // The first listing has taken its answer before the second one starts.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake_.calls().size() == 1; }, 10000));
    // A reconnect applies its listing directly, so the fake sees one call; otherwise a second
    // refresh makes a second call.
    if (c.taken_now) {
        const DeviceListing fresh(tarvintel_core::parse_device_list("List of devices attached\nFRESH device\n"));
        apply_listing_taken_now(state_, fresh, RefreshLog::Silent);
    } else {
        start_refresh(state_, RefreshLog::Silent);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.connected.empty(); }, 10000));
    ASSERT_EQ(state_.connected[0].serial, "FRESH");
    EXPECT_FALSE(state_.refreshing);
    QSignalSpy changed(&state_, &AppState::changed);

    // Releasing the gate lets the stale listing finish. The pool is drained and the event loop run
    // so any queued result reaches the state.
    tarvintel_test::write_file(gate, "go");
    ASSERT_TRUE(job_pool().waitForDone(60000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(state_.connected.size(), 1u);
    EXPECT_EQ(state_.connected[0].serial, "FRESH");
    EXPECT_EQ(state_.active_serial, "FRESH");
    EXPECT_EQ(state_.refresh_error, std::nullopt);
    EXPECT_FALSE(state_.refreshing);
    // No changed signal shows the late result was dropped, not reapplied with equal content.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(fake_.calls().size(), c.taken_now ? 1u : 2u);
}

// The last argument names each instance after its case, e.g.
// Refreshes/LateRefreshTest.ARefreshEndingAfterALaterAskedOneIsDropped/Error.
INSTANTIATE_TEST_SUITE_P(Refreshes, LateRefreshTest,
                         ::testing::Values(LateRefreshCase{"Listing", false, false},
                                           LateRefreshCase{"Error", true, false},
                                           LateRefreshCase{"ListingBeforeAReconnectsListing", false, true},
                                           LateRefreshCase{"ErrorBeforeAReconnectsListing", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });
