/*
 * Tests how discovered devices are connected through a scripted fake adb. It covers connect_job
 * and connect_status called directly, record_connected_devices, and the dialog's scan and API
 * tabs. The DiscoverConnectTest fixture installs a scan seam that always finds one address, so the
 * scan tab shows a single row ready to connect. The fixture's fake_ adb answers each argument list
 * as scripted and records the calls in order. saved() waits for pending background saves and then
 * reads the device history back from disk, which lets tests compare the stored file with
 * state_.devices.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <chrono>

#include "dialogs/connection/discover/connect.h"
#include "dialogs/connection/discover/discover_test_support.h"
#include "http_test_server.h"
#include "store/device_store.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_core::ConnectionKind;
using tarvintel_core::Device;
using tarvintel_core::lan_scan::Ipv4Address;
using tarvintel_test::fail;
using tarvintel_test::out;

namespace {

// The address the fake scan returns; kScanTarget is the same address with port 5555, matching the
// row id and the adb connect argument.
const char* const kScanHit = "192.168.7.31";
const char* const kScanTarget = "192.168.7.31:5555";
// An adb "devices -l" listing that lists the target as a ready device with model Pixel_7.
const char* const kListing =
    "List of devices attached\n"
    "192.168.7.31:5555      device product:panther model:Pixel_7 device:panther transport_id:4\n";

// Returns a pointer into `devices`, valid only while that vector lives, or nullptr when no record
// has that serial.
const Device* record(const std::vector<Device>& devices, const std::string& serial) {
    for (const Device& device : devices) {
        if (device.serial == serial) return &device;
    }
    return nullptr;
}

// The scan tab holds one finished hit (no probing), ready to be connected.
class DiscoverConnectTest : public DiscoverDialogTest {
protected:
    DiscoverConnectTest() {
        state_.data_dir = home_.data_dir();
        // The scan function ignores its timeout and progress counters and returns the one hit;
        // hit_ keeps the seam for the fixture's whole lifetime.
        hit_ = std::make_unique<ScopedScanSeam>(discover::ScanSeam{
            two_interfaces, [](std::chrono::milliseconds, std::atomic<size_t>&, std::atomic<size_t>&) {
                return std::vector<Ipv4Address>{*Ipv4Address::parse(kScanHit)};
            }});
    }

    void open_with_scan_hit() {
        open_dialog();
        QTest::mouseClick(button("discover-scan-start"), Qt::LeftButton);
        // The row id appears once the scan has finished and listed the hit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exists(row_id()); }, 5000));
    }
    static QString row_id() { return QStringLiteral("discover-scan-connect:") + kScanTarget; }
    QPushButton* row_button() const { return button(row_id()); }
    void connect_row_and_wait() {
        QTest::mouseClick(row_button(), Qt::LeftButton);
        // The row's button is disabled while a connect runs, so the row existing with its button
        // enabled marks the end of the run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exists(row_id()) && row_button()->isEnabled(); }, 10000));
    }
    std::vector<Device> saved() {
        state_.wait_for_saves();
        return tarvintel_core::load_devices(state_.data_dir);
    }

    std::unique_ptr<ScopedScanSeam> hit_;
};

}  // namespace

// The discover dialog's save runs on the history's writer thread, and the
// recorded device reaches the file. (A write can no longer be held up by
// what stands at a temporary path: a FIFO there, which once froze a save,
// is removed by the write itself, and is here to show that.)
TEST(DiscoverHistorySave, RecordingReturnsAndTheRecordLandsInTheFile) {
    tarvintel_test::PrivateHome home;
    // TARVINTEL_ADB points at a path under the private home that the test never creates.
    tarvintel_test::ScopedEnv adb_env("TARVINTEL_ADB", (home.root() / "no-adb").string());
    AppState state;
    state.data_dir = home.data_dir();
    std::filesystem::create_directories(state.data_dir);
    // A FIFO stands at the history's temporary path; the write must remove it rather than block on
    // it.
    const std::filesystem::path fifo = state.data_dir / "devices.json.tmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // With an empty adb listing the record still gets the row's label and the given timestamp of
    // 1000.
    discover::record_connected_devices(state, {{kScanTarget, "Bench"}}, std::vector<tarvintel_core::AdbDeviceEntry>{},
                                       1000);

    state.wait_for_saves();
    const std::vector<Device> stored = tarvintel_core::load_devices(state.data_dir);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].serial, kScanTarget);
    EXPECT_EQ(stored[0].name, "Bench");
    EXPECT_EQ(stored[0].last_connected, 1000);
}

TEST(DiscoverConnectJob, CountsATargetOnlyWhenAdbAcceptsItAndTheListingListsIt) {
    tarvintel_test::PrivateHome home;
    const std::string listed = "List of devices attached\n10.0.0.8:5555\tdevice\n";
    struct Case {
        const char* name;
        nlohmann::json answer;
        std::string listing;
        std::optional<std::string> status;
    };
    // Each case gives adb's connect answer, the listing, and the expected status. A target counts
    // as connected only when adb accepts it and the listing shows it as a device. "Already
    // connected" is accepted in any case even with exit 1; a printed refusal fails even with exit
    // 0; and when both streams are present they are trimmed and joined by a newline ("half " and
    // "way" give "half\nway").
    const Case cases[] = {
        {"connected and listed", out("connected to 10.0.0.8:5555\n"), listed, "已连接 10.0.0.8:5555"},
        {"already connected, any case, exit 1", out("ALREADY Connected to 10.0.0.8:5555", 1), listed,
         "已连接 10.0.0.8:5555"},
        {"listed as unauthorized", out("connected to 10.0.0.8:5555\n"),
         "List of devices attached\n10.0.0.8:5555\tunauthorized\n", "已连接 10.0.0.8:5555，但设备状态为 unauthorized"},
        {"refusal printed with exit 0", out("failed to connect to '10.0.0.8:5555': No route to host\n"), listed,
         "连接 10.0.0.8:5555 失败：failed to connect to '10.0.0.8:5555': No route to host"},
        {"accepted but not listed", out("connected to 10.0.0.8:5555\n"), "List of devices attached\n",
         "连接 10.0.0.8:5555 失败：设备列表中没有 10.0.0.8:5555（adb：connected to 10.0.0.8:5555）"},
        {"refused", fail("  failed to connect to '10.0.0.8:5555': Connection refused\n"), listed,
         "连接 10.0.0.8:5555 失败：failed to connect to '10.0.0.8:5555': Connection refused"},
        {"both streams shown", nlohmann::json{{"stdout", "half "}, {"stderr", "way"}, {"exit", 1}}, listed,
         "连接 10.0.0.8:5555 失败：half\nway"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvintel_test::FakeAdb adb;
        adb.on({"connect", "10.0.0.8:5555"}, c.answer).on({"devices", "-l"}, out(c.listing));
        const discover::ConnectReport report = discover::connect_job(adb.path(), {{"10.0.0.8:5555", "bench"}});
        EXPECT_EQ(discover::connect_status(report, false), c.status);
        // Every case runs exactly one connect and then one listing, in that order, whatever the
        // connect's outcome.
        EXPECT_EQ(adb.calls(),
                  (std::vector<std::vector<std::string>>{{"connect", "10.0.0.8:5555"}, {"devices", "-l"}}));
        EXPECT_TRUE(report.listing.ok());
    }
}

TEST_F(DiscoverConnectTest, AnUnreachableAddressReportedWithExitZeroIsAFailureAndNotRemembered) {
    // A refusal printed with exit status 0 must neither update state_.devices nor reach the saved
    // file.
    fake_.on({"connect", kScanTarget}, out("failed to connect to '192.168.7.31:5555': No route to host\n"))
        .on({"devices", "-l"}, out("List of devices attached\n"));
    open_with_scan_hit();
    connect_row_and_wait();

    EXPECT_EQ(
        text("discover-status"),
        QStringLiteral("连接 192.168.7.31:5555 失败：failed to connect to '192.168.7.31:5555': No route to host"));
    EXPECT_EQ(record(saved(), kScanTarget), nullptr);
    EXPECT_EQ(record(state_.devices, kScanTarget), nullptr);
}

TEST_F(DiscoverConnectTest, ConnectAllConnectsEveryEndpointEntryInOrderAndRemembersWhatConnected) {
    tarvintel_test::HttpTestServer server([](const tarvintel_test::HttpTestRequest&) {
        return tarvintel_test::HttpTestServer::response(
            200, "OK", R"([{"title": "Bench A", "ip": "10.0.0.8"}, {"title": "Bench B", "ip": "192.168.1.20"}])");
    });
    // The 300 ms delay on the first connect keeps the run going long enough to check the disabled
    // buttons; the second connect is still called after it, showing that targets run one after the
    // other.
    fake_.on({"connect", "10.0.0.8:5555"}, {{"stdout", "connected to 10.0.0.8:5555\n"}, {"delay_ms", 300}})
        .on({"connect", "192.168.1.20:5555"}, fail("failed to connect to '192.168.1.20:5555': Connection refused"))
        .on({"devices", "-l"}, out("List of devices attached\n"
                                   "10.0.0.8:5555          device product:x model:Pixel_7 device:y transport_id:4\n"));
    open_dialog();
    choose_tab(1);
    find<QLineEdit>(QStringLiteral("discover-api-url"))->setText(QString::fromStdString(server.url("/index/ip")));
    QTest::mouseClick(button("discover-api-fetch"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists("discover-api-connect-all"); }, 15000));
    const std::string before = log_text();

    ASSERT_TRUE(api_row_enabled(QStringLiteral("discover-api-connect:10.0.0.8:5555")));
    QTest::mouseClick(button("discover-api-connect-all"), Qt::LeftButton);
    EXPECT_FALSE(button("discover-api-connect-all")->isEnabled());
    EXPECT_FALSE(api_row_enabled(QStringLiteral("discover-api-connect:10.0.0.8:5555")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("discover-api-connect-all")->isEnabled(); }, 10000));

    EXPECT_EQ(fake_.calls(), (std::vector<std::vector<std::string>>{
                                 {"connect", "10.0.0.8:5555"}, {"connect", "192.168.1.20:5555"}, {"devices", "-l"}}));
    // The summary reads "all connected: 1 succeeded / 1 failed".
    EXPECT_EQ(text("discover-status"), QStringLiteral("全部连接完成：成功 1 台 / 失败 1 台"));
    EXPECT_NE(log_since(before).find("[INFO] 设备发现连接完成：成功 1 台 / 失败 1 台"), std::string::npos);

    const std::vector<Device> stored = saved();
    EXPECT_EQ(stored, state_.devices);
    const Device* bench = record(stored, "10.0.0.8:5555");
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->name, "Bench A");
    // The record gets its name from the entry's title and its model from the listing, with
    // "Pixel_7" shown as "Pixel 7".
    EXPECT_EQ(bench->model, "Pixel 7");  // the listing fills a record made here
    EXPECT_EQ(bench->connection, ConnectionKind::Tcp);
    ASSERT_TRUE(bench->last_connected.has_value());
    // The connect time is allowed to be up to 5 seconds from the current Unix time.
    EXPECT_NEAR(static_cast<double>(*bench->last_connected), static_cast<double>(discover::unix_now()), 5.0);
    EXPECT_EQ(record(stored, "192.168.1.20:5555"), nullptr);
    // The device that connected becomes the active one, while the refused one is not stored at
    // all.
    EXPECT_EQ(state_.active_serial, "10.0.0.8:5555");
}

TEST_F(DiscoverConnectTest, AKnownAddressKeepsItsFavouriteAndGroupAndTakesTheRowsLabel) {
    Device known;
    known.serial = kScanTarget;
    known.name = "My phone";
    known.favorite = true;
    known.group = "lab";
    known.last_connected = 100;
    state_.devices = {known};
    // A plain "connected" line is enough here because the listing also lists the target.
    fake_.on({"connect", kScanTarget}, out("connected\n")).on({"devices", "-l"}, out(kListing));
    open_with_scan_hit();
    connect_row_and_wait();

    EXPECT_EQ(text("discover-status"), QStringLiteral("已连接 192.168.7.31:5555"));
    const std::vector<Device> stored = saved();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, kScanHit);
    EXPECT_TRUE(stored[0].favorite);
    EXPECT_EQ(stored[0].group, "lab");
    EXPECT_EQ(stored[0].connection, ConnectionKind::Tcp);
    EXPECT_GT(stored[0].last_connected.value_or(0), 100);
}

TEST_F(DiscoverConnectTest, WithoutAdbTheTargetAndTheListingFailAndTheHistoryIsStillWritten) {
    Device usb;
    usb.serial = "R58M";
    state_.devices = {usb};
    // Setting the adb path to a file that does not exist makes both the connect and the listing
    // fail.
    state_.adb_path = home_.root() / "no-such-adb";
    open_with_scan_hit();
    connect_row_and_wait();

    const std::string status = text("discover-status").toStdString();
    // rfind(prefix, 0) == 0 checks only the start of the status; the rest of it names the adb path
    // that was searched.
    EXPECT_EQ(status.rfind("连接 192.168.7.31:5555 失败：找不到 adb 可执行文件: ", 0), 0u) << status;
    ASSERT_TRUE(state_.refresh_error.has_value());
    EXPECT_EQ(state_.refresh_error->rfind("找不到 adb 可执行文件: ", 0), 0u);
    // The history is still written and holds only the earlier USB record.
    EXPECT_EQ(saved(), std::vector<Device>{usb});
}

TEST_F(DiscoverConnectTest, ARunThatEndsAfterTheDialogClosedChangesNothing) {
    // The 400 ms delay makes the connect still running when the dialog closes.
    fake_.on({"connect", kScanTarget}, {{"stdout", "connected\n"}, {"delay_ms", 400}})
        .on({"devices", "-l"}, out(kListing));
    open_with_scan_hit();
    QTest::mouseClick(row_button(), Qt::LeftButton);
    EXPECT_FALSE(row_button()->isEnabled());
    row_button()->click();  // ignored while the run goes on
    const std::string before = log_text();
    close_dialog();

    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.calls().size() == 2; }, 10000));
    // The extra 300 ms gives the finished run time to deliver its result, so the checks below show
    // that it changed nothing.
    QTest::qWait(300);
    EXPECT_EQ(fake_.calls()[0], (std::vector<std::string>{"connect", kScanTarget}));
    EXPECT_TRUE(state_.devices.empty());
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
    EXPECT_EQ(log_since(before).find("设备发现连接完成"), std::string::npos);
}

// A row's "连接" connects that row's device alone, by a click on the button
// (a click beside it does nothing) and from the keyboard (Enter on the
// current row); while the run goes on every row's button is disabled and a
// second click is ignored.
TEST_F(DiscoverConnectTest, ARowsButtonConnectsItsDeviceByClickAndByKeyboard) {
    tarvintel_test::HttpTestServer server([](const tarvintel_test::HttpTestRequest&) {
        return tarvintel_test::HttpTestServer::response(
            200, "OK", R"([{"title": "Bench A", "ip": "10.0.0.8"}, {"title": "Bench B", "ip": "192.168.1.20"}])");
    });
    fake_.on({"connect", "192.168.1.20:5555"}, {{"stdout", "connected to 192.168.1.20:5555\n"}, {"delay_ms", 300}})
        .on({"connect", "10.0.0.8:5555"}, out("connected to 10.0.0.8:5555\n"))
        .on({"devices", "-l"}, out("List of devices attached\n10.0.0.8:5555\tdevice\n192.168.1.20:5555\tdevice\n"));
    open_dialog();
    choose_tab(1);
    find<QLineEdit>(QStringLiteral("discover-api-url"))->setText(QString::fromStdString(server.url("/index/ip")));
    QTest::mouseClick(button("discover-api-fetch"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists("discover-api-connect-all"); }, 15000));
    const QString first = QStringLiteral("discover-api-connect:10.0.0.8:5555");
    const QString second = QStringLiteral("discover-api-connect:192.168.1.20:5555");
    const auto run_ended = [&] {
        return QTest::qWaitFor([&] { return button("discover-api-connect-all")->isEnabled(); }, 10000);
    };

    QListView* list = api_list();
    const QRect row = list->visualRect(api_row(second));
    // The click lands 20 px from the row's left edge, beside the button, and must start nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    EXPECT_TRUE(api_row_enabled(second));  // nothing started
    click_api_connect(second);
    EXPECT_FALSE(api_row_enabled(first));
    EXPECT_FALSE(api_row_enabled(second));
    EXPECT_FALSE(button("discover-api-connect-all")->isEnabled());
    // A second click during the run is ignored: afterwards the calls are only one connect and one
    // listing.
    click_api_connect(second);
    ASSERT_TRUE(run_ended());
    EXPECT_TRUE(api_row_enabled(first));
    EXPECT_EQ(fake_.calls(),
              (std::vector<std::vector<std::string>>{{"connect", "192.168.1.20:5555"}, {"devices", "-l"}}));
    EXPECT_EQ(text("discover-status"), QStringLiteral("已连接 192.168.1.20:5555"));
    const std::vector<Device> stored = saved();
    const Device* bench = record(stored, "192.168.1.20:5555");
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->name, "Bench B");

    list->setFocus();
    // Home makes the first row current, and Return then connects it, the same as clicking its
    // button.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(api_row_enabled(first));
    ASSERT_TRUE(run_ended());
    // The keyboard run adds one connect and one listing to the two earlier calls, making four.
    EXPECT_EQ(fake_.calls().size(), 4u);
    EXPECT_EQ(fake_.calls()[2], (std::vector<std::string>{"connect", "10.0.0.8:5555"}));
    EXPECT_EQ(text("discover-status"), QStringLiteral("已连接 10.0.0.8:5555"));
}
