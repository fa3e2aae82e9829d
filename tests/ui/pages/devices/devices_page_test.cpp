/*
 * Drives the real `DevicesPage` inside a window, with a fake adb and a fake scrcpy behind it. It
 * checks what a user sees (section rows, status bar, preview, figures, toasts), what the log file
 * records and which adb calls were made. The `DevicesPageTest` fixture builds the page lazily
 * through `page()`, so a test can first set the state, listings or fake rules. `list_devices`
 * writes a parsed listing straight into `AppState`, and `notify()` pushes it to the page.
 * Background work runs on `job_pool()`, so tests wait for the pool or poll with `wait()` before
 * reading the fake's recorded calls. Derived fixtures add canned preview answers and a mirroring
 * tool.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "components/elided_label.h"
#include "components/error_bar.h"
#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_adb_scenario.h"
#include "fake_scrcpy_scenario.h"
#include "pages/devices/apk_install.h"
#include "pages/devices/device_list_model.h"
#include "pages/devices/device_row_delegate.h"
#include "pages/devices/devices_page.h"
#include "pages/devices/page_widgets.h"
#include "pages/devices/reconnect.h"
#include "pages/devices/screen_image.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "store/device_store.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_core::Device;
using tarvintel_test::FakeAdb;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;
using tarvintel_ui::pages::devices::DeviceListModel;
using tarvintel_ui::pages::devices::DevicesPage;
namespace devices = tarvintel_ui::pages::devices;

namespace {

using Calls = std::vector<std::vector<std::string>>;

// R58M is online with model SM_G973F, the network serial is offline and UNAUTH is unauthorized, so
// each section gets something to show.
const char* const kListing =
    "List of devices attached\n"
    "R58M                   device usb:1-1 product:beyond model:SM_G973F transport_id:3\n"
    "192.168.1.5:5555       offline\n"
    "UNAUTH                 unauthorized\n";

// Reads today's log file, or returns an empty string before anything has been logged.
std::string log_text() {
    const std::filesystem::path path = tarvintel_core::today_log_path();
    return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
}

Device record(const std::string& serial, std::optional<int64_t> last_connected = std::nullopt) {
    Device device;
    device.serial = serial;
    device.last_connected = last_connected;
    return device;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// What one section of the list shows: its count, its empty text and the ids
// of its device rows, in order.
struct SectionView {
    QString count;
    QString empty;
    std::vector<QString> rows;
};

// A window holding the devices page over a fake adb in a private home. The
// state starts with two stored records and no listing; the watcher is
// stopped so that only what a test starts reaches adb.
class DevicesPageTest : public ::testing::Test {
protected:
    // Points adb and the data directory into the private home and stores two offline records with
    // times 200 and 100. Any adb call no rule matches fails with exit 1, so an unplanned call
    // cannot pass unnoticed.
    DevicesPageTest() {
        state_.adb_path = fake_.path();
        state_.data_dir = home_.data_dir();
        state_.devices = {record("192.168.1.5:5555", 200), record("USB-OLD", 100)};
        fake_.otherwise(tarvintel_test::fail("no rule", 1));
    }

    // No job of this test may start adb while the next test's fake is set.
    ~DevicesPageTest() override { job_pool().waitForDone(30000); }

    // Builds the page on first use and stops its watch timer, so periodic ticks never reach adb on
    // their own and each test drives ticks itself.
    DevicesPage& page() {
        if (page_ == nullptr) {
            auto* layout = new QVBoxLayout(&window_);
            page_ = new DevicesPage(state_, &window_);
            layout->addWidget(page_);
            toasts_ = new components::ToastHost(&window_);
            tarvintel_test::require<QTimer>(page_, QStringLiteral("devices-watch"))->stop();
        }
        return *page_;
    }

    template <class T = QWidget>
    T* find(const QString& id) {
        return tarvintel_test::require<T>(&page(), id);
    }

    // Returns an empty string while the status bar is hidden, so tests can compare against an
    // empty `QString` to mean "no message".
    QString status_text() {
        auto* bar = find(QStringLiteral("devices-status"));
        return bar->isVisibleTo(&page())
                   ? find<components::ElidedLabel>(QStringLiteral("devices-status-text"))->full_text()
                   : QString();
    }

    // Lists R58M online, the network device offline, UNAUTH unauthorized.
    void list_devices(const char* listing = kListing) {
        // Applies the listing as a finished scan and then notifies, the same path a refresh takes
        // to update the page.
        state_.apply_device_scan(tarvintel_core::parse_device_list(listing));
        state_.notify();
    }

    QListView* list() { return find<QListView>(QStringLiteral("devices-list")); }

    // The list's row whose element id is `id`, or an invalid index.
    QModelIndex row(const QString& id) {
        // Searches the whole list for the first exact match on the element id; returns an invalid
        // index when none is found.
        QAbstractItemModel* model = list()->model();
        const QModelIndexList found =
            model->match(model->index(0, 0), DeviceListModel::IdRole, id, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    QVariant row_data(const std::string& serial, int role) { return row(qs("device-row:" + serial)).data(role); }

    // The section "connected", "recent" or "history" as the list shows it.
    SectionView section(const char* key) {
        const QString name = QLatin1String(key);
        SectionView view;
        // The header row holds the section's count, the placeholder row holds its empty text, and
        // device rows are picked out by section and id prefix.
        view.count = row(QStringLiteral("devices-section:") + name).data(DeviceListModel::CountRole).toString();
        view.empty = row(QStringLiteral("section-empty:") + name).data().toString();
        QAbstractItemModel* model = list()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            const QString id = index.data(DeviceListModel::IdRole).toString();
            if (index.data(DeviceListModel::SectionRole).toString() == name &&
                id.startsWith(QStringLiteral("device-row:"))) {
                view.rows.push_back(id);
            }
        }
        return view;
    }

    // Clicks a device row like a user: on its main area, or on its edit button.
    void click_row(const std::string& serial, bool on_detail = false) {
        const QModelIndex index = row(qs("device-row:" + serial));
        ASSERT_TRUE(index.isValid()) << serial;
        const QRect rect = list()->visualRect(index);
        // A click on the main area lands 20 px in from the left edge, away from the edit button on
        // the same row.
        const QPoint point = on_detail ? devices::DeviceRowDelegate::detail_rect(rect).center()
                                       : QPoint(rect.left() + 20, rect.center().y());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
    }

    // Polls the condition for up to ten seconds while processing events, so queued results from
    // jobs get delivered.
    bool wait(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    // Sample shells run for `serial` that read `part` ("/proc/meminfo", "dumpsys battery").
    size_t count_samples(const std::string& serial, const std::string& part) {
        size_t n = 0;
        for (const auto& call : fake_.calls()) {
            // A sample call has exactly four arguments: -s, the serial, shell and one script.
            // Matching `part` inside that script tells which reads the sample included.
            n += call.size() == 4 && call[1] == serial && call[2] == "shell" && call[3].find(part) != std::string::npos;
        }
        return n;
    }

    size_t count_calls(const std::vector<std::string>& args) {
        size_t n = 0;
        for (const auto& call : fake_.calls()) n += call == args ? 1 : 0;
        return n;
    }

    // Declaration order matters: `fake_` must exist before `adb_env_` reads its path. `state_` is
    // built before `window_`, so it is destroyed after the page (a child of `window_`) that refers
    // to it.
    PrivateHome home_;
    FakeAdb fake_;
    ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    AppState state_;
    DialogHostWindow window_;
    DevicesPage* page_ = nullptr;
    components::ToastHost* toasts_ = nullptr;
};

}  // namespace

TEST_F(DevicesPageTest, SectionsAndRowsFollowTheState) {
    // Listing before building the page means it is first built from an online state, and R58M, the
    // only device online, ends up selected.
    list_devices();
    page();
    const SectionView connected = section("connected");
    EXPECT_EQ(connected.count, QStringLiteral("1"));
    EXPECT_EQ(connected.rows, (std::vector<QString>{QStringLiteral("device-row:R58M")}));
    // The two stored records, neither online, land in recent, newest first.
    const SectionView recent = section("recent");
    EXPECT_EQ(recent.rows, (std::vector<QString>{QStringLiteral("device-row:192.168.1.5:5555"),
                                                 QStringLiteral("device-row:USB-OLD")}));
    const SectionView history = section("history");
    EXPECT_EQ(history.count, QStringLiteral("1"));  // UNAUTH: offline, no time
    EXPECT_EQ(history.rows, (std::vector<QString>{QStringLiteral("device-row:UNAUTH")}));

    EXPECT_TRUE(row_data("R58M", DeviceListModel::SelectedRole).toBool());
    // The underscore in the listed model SM_G973F is shown as a space.
    EXPECT_EQ(row_data("R58M", Qt::DisplayRole).toString(), QStringLiteral("SM G973F"));
    EXPECT_EQ(row_data("R58M", DeviceListModel::SubtitleRole).toString(), QStringLiteral("USB · 已连接"));
    EXPECT_TRUE(row_data("R58M", DeviceListModel::OnlineRole).toBool());
    EXPECT_EQ(row_data("R58M", DeviceListModel::MainIdRole).toString(), QStringLiteral("device-main:R58M"));
    const std::string network = "192.168.1.5:5555";
    EXPECT_FALSE(row_data(network, DeviceListModel::SelectedRole).toBool());
    EXPECT_EQ(row_data(network, DeviceListModel::SubtitleRole).toString(), QStringLiteral("192.168.1.5 · 未连接"));
    EXPECT_EQ(row_data("UNAUTH", DeviceListModel::DetailIdRole).toString(), QStringLiteral("device-detail:UNAUTH"));
}

TEST_F(DevicesPageTest, TheEditButtonOpensTheEditDialogAndTheRowStaysUnselected) {
    list_devices();
    page();
    // The click lands on UNAUTH's edit button: the selection stays on R58M and no status appears,
    // unlike a click on the main area of an offline row.
    click_row("UNAUTH", true);
    EXPECT_EQ(state_.active_serial, "R58M");
    EXPECT_EQ(status_text(), QString());  // not taken for a click on the main area
    EXPECT_TRUE(wait([this] { return window_.findChild<QWidget*>(QStringLiteral("device-edit-buttons")) != nullptr; }));
}

// The list from the keyboard: Tab from the header's last button reaches it
// on the selected row, the arrows skip section headers, Enter acts as a
// click (here the reconnect of an offline network row), the menu key and
// Shift+F10 open the row's edit dialog.
TEST_F(DevicesPageTest, TheListWorksFromTheKeyboard) {
    // The 300 ms delay keeps the reconnect running while its status text is checked.
    fake_.on({"connect", "192.168.1.5:5555"}, {{"stdout", "failed to connect\n"}, {"exit", 1}, {"delay_ms", 300}});
    list_devices();
    page();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* header_end = find<QPushButton>(QStringLiteral("devices-adb-service"));
    ASSERT_NE(header_end, nullptr);
    // Focus starts on the last header button so the Tab press shows where the list falls in the
    // tab order.
    header_end->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header_end, Qt::Key_Tab);
    ASSERT_TRUE(list()->hasFocus());
    const auto current_id = [this] { return list()->currentIndex().data(DeviceListModel::IdRole).toString(); };
    EXPECT_EQ(current_id(), QStringLiteral("device-row:R58M"));

    // Down from R58M skips the "recent" header row and lands on the network device.
    QTest::keyClick(list(), Qt::Key_Down);  // over the "recent" header
    EXPECT_EQ(current_id(), QStringLiteral("device-row:192.168.1.5:5555"));
    QTest::keyClick(list(), Qt::Key_End);
    EXPECT_EQ(current_id(), QStringLiteral("device-row:UNAUTH"));
    QTest::keyClick(list(), Qt::Key_Home);
    QTest::keyClick(list(), Qt::Key_Up);  // nothing above the first device
    EXPECT_EQ(current_id(), QStringLiteral("device-row:R58M"));
    QTest::keyClick(list(), Qt::Key_Down);
    // Moving the current row does not change `active_serial`; only a click or Enter acts on a row.
    EXPECT_EQ(state_.active_serial, "R58M");  // moving selects nothing yet

    // Enter on the offline network row acts like a click and starts a reconnect.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(status_text(), QStringLiteral("正在重新连接 192.168.1.5:5555 …"));

    const auto edit_dialog_open = [this] {
        return window_.findChild<QWidget*>(QStringLiteral("device-edit-buttons")) != nullptr;
    };
    QTest::keyClick(list(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(wait(edit_dialog_open));
    while (dialogs::top_dialog(&window_)) dialogs::close_top_dialog(&window_);
    // Closed dialogs are only scheduled for deletion; flushing removes them so the next
    // `findChild` check sees the closing.
    flush_deletions();
    ASSERT_FALSE(edit_dialog_open());
    // A context-menu event with the Keyboard reason stands in for the menu key, the second way to
    // open the edit dialog.
    QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(4, 4), list()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list(), &menu_key);
    EXPECT_TRUE(wait(edit_dialog_open));
    while (dialogs::top_dialog(&window_)) dialogs::close_top_dialog(&window_);
    flush_deletions();
}

// In a list longer than its view, End and then Home come back to the top:
// the first device and the header "已连接设备" above it.
TEST_F(DevicesPageTest, HomeShowsTheFirstSectionsHeader) {
    // Forty extra records make the list taller than its view, so End has to scroll the first
    // header out of sight.
    for (int i = 0; i < 40; ++i) state_.devices.push_back(record("OLD-" + std::to_string(i), 10 + i));
    list_devices();
    page();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list(), Qt::Key_End);
    const QModelIndex header = list()->model()->index(0, 0);
    ASSERT_FALSE(list()->viewport()->rect().intersects(list()->visualRect(header))) << "the list does not scroll";
    QTest::keyClick(list(), Qt::Key_Home);
    EXPECT_EQ(list()->currentIndex().data(DeviceListModel::IdRole).toString(), QStringLiteral("device-row:R58M"));
    // After Home, the current row is the first device and the view is scrolled far enough to show
    // the header above it too.
    EXPECT_TRUE(list()->viewport()->rect().contains(list()->visualRect(header)));
}

TEST_F(DevicesPageTest, ASelectionChangesItsTwoRowsInPlace) {
    list_devices("List of devices attached\nR58M device\nSECOND device\n");
    page();
    // The spies show whether a change rebuilt the whole model or only updated some rows.
    QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(list()->model(), &QAbstractItemModel::dataChanged);
    click_row("SECOND");
    EXPECT_EQ(resets.count(), 0);
    std::set<QString> changed;
    // Each dataChanged signal names its first index; collecting the ids shows that exactly the old
    // and the new selected row were updated.
    for (const QList<QVariant>& change : changes)
        changed.insert(change.at(0).toModelIndex().data(DeviceListModel::IdRole).toString());
    EXPECT_EQ(changed, (std::set<QString>{QStringLiteral("device-row:R58M"), QStringLiteral("device-row:SECOND")}));
    EXPECT_TRUE(row_data("SECOND", DeviceListModel::SelectedRole).toBool());
    EXPECT_FALSE(row_data("R58M", DeviceListModel::SelectedRole).toBool());

    // A record renamed with the selection: the row shows both.
    for (tarvintel_core::Device& device : state_.devices)
        if (device.serial == "R58M") device.name = "Lobby TV";
    // A rename and a selection change arrive in one `notify()`, and the row shows both without a
    // model reset.
    state_.set_active_serial(std::string("R58M"));
    state_.notify();
    EXPECT_EQ(row_data("R58M", Qt::DisplayRole).toString(), QStringLiteral("Lobby TV"));
    EXPECT_TRUE(row_data("R58M", DeviceListModel::SelectedRole).toBool());
    EXPECT_FALSE(row_data("SECOND", DeviceListModel::SelectedRole).toBool());
    EXPECT_EQ(resets.count(), 0);

    // R58M leaving the listing moves it to another section, which changes the layout, so the model
    // resets exactly once.
    list_devices("List of devices attached\nSECOND device\n");  // R58M goes offline: a new layout
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(row_data("R58M", DeviceListModel::OnlineRole).toBool());
}

TEST_F(DevicesPageTest, NoRecordsShowThreeEmptySections) {
    // With no records and no listing, all three sections show only a zero count and their empty
    // text.
    state_.devices.clear();
    page();
    const std::pair<const char*, const char*> expected[] = {
        {"connected", "暂无已连接设备"}, {"recent", "暂无最近使用记录"}, {"history", "暂无历史设备"}};
    for (const auto& [key, text] : expected) {
        SCOPED_TRACE(key);
        const QString name = QLatin1String(key);
        EXPECT_EQ(row(QStringLiteral("devices-section:") + name).data(DeviceListModel::CountRole).toString(),
                  QStringLiteral("0"));
        EXPECT_EQ(row(QStringLiteral("section-empty:") + name).data().toString(), QString::fromUtf8(text));
    }
    EXPECT_TRUE(find(QStringLiteral("preview-empty-offline"))->isVisibleTo(&page()));
    // With nothing selected, refresh is disabled while clear stays enabled.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("preview-refresh"))->isEnabled());
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("preview-clear"))->isEnabled());
}

// Clearing the history leaves the devices online listed at once, with
// nothing under the history sections, and devices.json empty.
TEST_F(DevicesPageTest, ClearingTheHistoryKeepsTheDevicesOnlineListed) {
    Device named = record("R58M", 300);
    named.name = "Lobby TV";
    state_.devices = {named, record("USB-OLD", 100)};
    // Two devices are online: R58M, which has a stored name, and emulator-5554, which was never
    // stored.
    list_devices("List of devices attached\nR58M device model:SM_G973F\nemulator-5554 device\n");
    page();
    ASSERT_EQ(section("connected").rows.size(), 2u);

    // Clearing drops every stored record; the devices online stay listed and the selection stays
    // on R58M.
    clear_device_history(state_);

    const SectionView connected = section("connected");
    EXPECT_EQ(connected.count, QStringLiteral("2"));
    EXPECT_EQ(connected.rows,
              (std::vector<QString>{QStringLiteral("device-row:R58M"), QStringLiteral("device-row:emulator-5554")}));
    // The stored name went with the history, so the row falls back to the listed model.
    EXPECT_EQ(row_data("R58M", Qt::DisplayRole).toString(), QStringLiteral("SM G973F"));  // the name went too
    for (const char* key : {"recent", "history"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(section(key).count, QStringLiteral("0"));
        EXPECT_TRUE(section(key).rows.empty());
    }
    EXPECT_EQ(state_.active_serial, "R58M");
    EXPECT_EQ(state_.connected.size(), 2u);
    state_.wait_for_saves();
    // Waiting for pending saves ensures the file holds the cleared list, written as an empty JSON
    // array.
    EXPECT_EQ(tarvintel_test::read_file(state_.data_dir / "devices.json"), "[]");
}

TEST_F(DevicesPageTest, RefreshLogsTheOutcomeAndShowsAFailureInTheErrorBar) {
    // One queued answer: a listing with no devices.
    fake_.on_sequence({"devices", "-l"}, {tarvintel_test::out("List of devices attached\n")});
    page().reload_devices();
    // The refresh button shows its loading state as soon as the refresh starts, before adb
    // answers.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("devices-refresh"))->property("loading").toBool());
    ASSERT_TRUE(wait([this] { return !state_.refreshing; }));
    EXPECT_NE(log_text().find("[INFO] 设备刷新完成，无已连接设备"), std::string::npos);
    EXPECT_EQ(state_.active_serial, std::nullopt);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("devices-refresh"))->property("loading").toBool());

    // Pointing adb at a path that does not exist makes the next refresh fail before running
    // anything.
    state_.adb_path = home_.root() / "no-such-adb";
    QTest::mouseClick(find<QPushButton>(QStringLiteral("devices-refresh")), Qt::LeftButton);
    ASSERT_TRUE(wait([this] { return !state_.refreshing; }));
    auto* bar = find<components::ErrorBar>(QStringLiteral("devices-refresh-error"));
    EXPECT_TRUE(bar->isVisibleTo(&page()));
    EXPECT_TRUE(bar->message().startsWith(QStringLiteral("找不到 adb 可执行文件: ")));
    EXPECT_NE(log_text().find("[ERROR] 刷新设备失败：找不到 adb 可执行文件: "), std::string::npos);
    // A failed refresh leaves the stored records in the list.
    EXPECT_TRUE(row(QStringLiteral("device-row:USB-OLD")).isValid());  // the records stay
}

// The device work of the page, that is every adb call but the listings.
size_t device_calls(const Calls& calls) {
    // Counts every recorded call other than a `devices -l` listing, so collection work can be
    // compared across refreshes.
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const std::vector<std::string>& call) {
        return call != std::vector<std::string>{"devices", "-l"};
    }));
}

// A refresh is announced once; the selected device is collected when it
// becomes the online selection, and a refresh that leaves it so collects
// nothing again.
TEST_F(DevicesPageTest, RefreshNamesTheDeviceAndCollectsItOnlyWhenItBecomesTheOnlineSelection) {
    fake_.on({"devices", "-l"}, tarvintel_test::out(kListing));
    page();
    // The spy is attached after `page()`, so it only counts notifications from the refreshes
    // below.
    QSignalSpy changed(&state_, &AppState::changed);
    page().reload_devices();
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("devices-refresh"))->property("loading").toBool());
    // Starting a refresh does not notify; the one notification comes when its result is applied.
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(wait([this] { return !state_.refreshing; }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(log_text().find("[INFO] 设备刷新完成，当前活动设备：R58M"), std::string::npos);
    EXPECT_NE(log_text().find("[INFO] 活动设备已连接，自动采集屏幕预览 / 设备信息 / 性能采样"), std::string::npos);
    // Collection jobs run after the refresh; waiting for them and processing events lets their
    // calls and results settle before counting.
    ASSERT_TRUE(job_pool().waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(count_calls({"-s", "R58M", "shell", "getprop"}), 1u);
    EXPECT_EQ(count_calls({"-s", "R58M", "exec-out", "screencap", "-p"}), 1u);
    const size_t collected = device_calls(fake_.calls());

    // The second refresh lists the same devices: R58M is still the online selection, so no device
    // call is added, and the count must match the first baseline.
    page().reload_devices();
    ASSERT_TRUE(wait([this] { return !state_.refreshing; }));
    ASSERT_TRUE(job_pool().waitForDone(10000));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(count_calls({"devices", "-l"}), 2u);
    EXPECT_EQ(device_calls(fake_.calls()), collected);
    state_.wait_for_saves();
    // A refresh alone writes no `devices.json`.
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
}

TEST_F(DevicesPageTest, OnlineRowClickSelectsAndSavesTheHistory) {
    list_devices("List of devices attached\nR58M device\nSECOND device\n");
    page();
    ASSERT_EQ(state_.active_serial, "R58M");
    // Clicking an online row selects it and saves the records, and the saved list matches the
    // state's.
    click_row("SECOND");
    EXPECT_EQ(state_.active_serial, "SECOND");
    EXPECT_TRUE(row_data("SECOND", DeviceListModel::SelectedRole).toBool());
    state_.wait_for_saves();
    const auto saved = tarvintel_core::load_devices(state_.data_dir);
    EXPECT_EQ(saved.size(), state_.devices.size());
    EXPECT_EQ(status_text(), QString());
}

TEST_F(DevicesPageTest, UsbRowThatIsNotOnlineGetsTheHint) {
    page();
    // USB-OLD is offline and its serial is no network address, so the page shows the hint, logs a
    // warning and calls nothing.
    click_row("USB-OLD");
    EXPECT_EQ(status_text(), QString::fromUtf8(devices::kUsbHint));
    EXPECT_NE(log_text().find("[WARN] 忽略点击未连接设备 USB-OLD（序列号非网络地址，无法自动重连）"),
              std::string::npos);
    EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(DevicesPageTest, ReconnectRunsConnectThenListsAndIgnoresASecondClick) {
    const std::string serial = "192.168.1.5:5555";
    // The 400 ms delay keeps the first reconnect running for the second click. The exit code 1
    // does not stop "already connected" from counting as success, and the listing that follows
    // shows the device online.
    fake_.on({"connect", serial},
             {{"stdout", "already connected to " + serial + "\n"}, {"exit", 1}, {"delay_ms", 400}});
    fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n" + serial + " device\n"));
    list_devices();
    page();
    click_row(serial);  // offline counts as not online
    EXPECT_EQ(status_text(), qs("正在重新连接 " + serial + " …"));
    click_row(serial);
    EXPECT_NE(log_text().find("[WARN] 已有重连进行中，忽略对 " + serial + " 的重复点击"), std::string::npos);

    ASSERT_TRUE(wait([&] { return status_text() == qs("已重新连接 " + serial); }));
    EXPECT_NE(log_text().find("[INFO] 重连成功 " + serial + "：already connected to " + serial), std::string::npos);
    // The duplicate click started no second connect.
    EXPECT_EQ(count_calls({"connect", serial}), 1u);
    EXPECT_TRUE(state_.is_online(serial));
    // The listing picked the only online device; nothing is written, but the
    // record remembers the connect for the next save.
    EXPECT_EQ(state_.active_serial, serial);
    state_.wait_for_saves();
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
    const auto remembered =
        std::find_if(state_.devices.begin(), state_.devices.end(), [&](const Device& d) { return d.serial == serial; });
    ASSERT_NE(remembered, state_.devices.end());
    EXPECT_TRUE(remembered->last_connected.has_value());
}

TEST_F(DevicesPageTest, ReconnectWithoutAdbReportsTheErrorAndStoresTheListingFailure) {
    // Without adb the connect fails, and the listing that follows fails too, so both the status
    // bar and the refresh error bar report it.
    state_.adb_path = home_.root() / "no-such-adb";
    page();
    click_row("192.168.1.5:5555");
    ASSERT_TRUE(wait([&] { return status_text().startsWith(QStringLiteral("重连失败：")); }));
    EXPECT_TRUE(status_text().startsWith(QStringLiteral("重连失败：找不到 adb 可执行文件: ")));
    EXPECT_NE(log_text().find("[ERROR] 重连失败 192.168.1.5:5555：找不到 adb 可执行文件: "), std::string::npos);
    ASSERT_TRUE(state_.refresh_error.has_value());
    EXPECT_TRUE(find(QStringLiteral("devices-refresh-error"))->isVisibleTo(&page()));
}

// Answers for the online device R58M: a picture, properties and figures.
class DevicesPreviewTest : public DevicesPageTest {
protected:
    // Saves a red 8x16 PNG in the fake's directory and serves it as the screencap output for R58M.
    DevicesPreviewTest() {
        QImage image(8, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        png_path_ = fake_.dir() / "shot.png";
        image.save(QString::fromStdString(png_path_.string()), "PNG");
        fake_.on({"-s", "R58M", "exec-out", "screencap", "-p"}, {{"stdout_file", png_path_.string()}});
        // One shell per sample: memory, the thermal files (all three until
        // one answers) and, on every fifth sample, the battery.
        const std::pair<std::string, int> memory{"MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 400 kB\n", 0};
        // The figures these answers should give are known in advance: 36540 becomes 36.5°C, 400 kB
        // available of 1000 becomes 60% used, and level 80 of 100 becomes 80%.
        const std::pair<std::string, int> zone0{"36540\n", 0};
        const std::pair<std::string, int> missing{"", 1};
        const std::pair<std::string, int> battery{"  level: 80\n  scale: 100\n", 0};
        using tarvintel_test::sample_answer;
        // Each rule answers one sample script, with one answer per file it reads, in order. A
        // missing file is answered by empty output and exit 1. The patterns go from the fullest
        // script down to one that reads only memory and a temperature.
        fake_.on({"-s", "R58M", "shell", "*thermal_zone1*dumpsys battery*"},
                 sample_answer({memory, zone0, missing, missing, battery}));
        fake_.on({"-s", "R58M", "shell", "*thermal_zone1*"}, sample_answer({memory, zone0, missing, missing}));
        fake_.on({"-s", "R58M", "shell", "*dumpsys battery*"}, sample_answer({memory, zone0, battery}));
        fake_.on({"-s", "R58M", "shell", "*/proc/meminfo*"}, sample_answer({memory, zone0}));
    }

    // A figure pill holds its value in a child label named "figure-text".
    QString figure(const char* key) {
        QWidget* pill = find(QStringLiteral("preview-figure:") + QLatin1String(key));
        return tarvintel_test::require<QLabel>(pill, QStringLiteral("figure-text"))->text();
    }
    // An information cell holds its value in an elided label; `full_text()` gives the value before
    // any eliding.
    QString info(const char* key) {
        QWidget* cell = find(QStringLiteral("preview-info:") + QLatin1String(key));
        return tarvintel_test::require<components::ElidedLabel>(cell, QStringLiteral("info-value"))->full_text();
    }

    std::filesystem::path png_path_;
};

TEST_F(DevicesPreviewTest, SelectingAnOnlineDeviceLoadsPictureInformationAndFigures) {
    fake_.on({"-s", "R58M", "shell", "getprop"},
             tarvintel_test::out("[ro.product.model]: [Galaxy S10]\n[ro.build.version.release]: [12]\n"
                                 "[ro.build.version.sdk]: [31]\n[ro.serialno]: [R58M]\n"));
    // Building the page before listing makes the selection arrive as a state change on a live
    // page.
    page();
    list_devices();
    // Right after the selection, the information area shows a loading message until getprop
    // answers.
    EXPECT_EQ(find<QLabel>(QStringLiteral("preview-info-message"))->text(), QStringLiteral("正在读取设备信息…"));
    ASSERT_TRUE(wait([&] { return !find<devices::ScreenImage>(QStringLiteral("preview-image"))->image().isNull(); }));
    EXPECT_TRUE(find(QStringLiteral("preview-image"))->isVisibleTo(&page()));
    EXPECT_EQ(find<devices::ScreenImage>(QStringLiteral("preview-image"))->image().size(), QSize(8, 16));
    // The grid is built when the first information arrives, which may be after the picture.
    ASSERT_TRUE(wait([&] { return tarvintel_test::shown_in(&page(), QStringLiteral("preview-info-grid"), &page()); }));
    EXPECT_EQ(info("model"), QStringLiteral("Galaxy S10"));
    EXPECT_EQ(info("system"), QStringLiteral("Android 12 (API 31)"));
    // getprop names no GPU here, so the cell shows the dash.
    EXPECT_EQ(info("gpu"), QStringLiteral("—"));
    EXPECT_EQ(info("memory").contains(QStringLiteral(" / ")), true);
    // The battery is read on the first sample, so all three figures arrive without any extra tick.
    ASSERT_TRUE(wait([&] { return figure("battery") == QStringLiteral("80%"); }));
    EXPECT_EQ(figure("temperature"), QStringLiteral("36.5°C"));
    EXPECT_EQ(figure("memory"), QStringLiteral("60%"));
    // Each figure has the room its text needs as soon as it is set.
    for (const char* key : {"temperature", "memory", "battery"}) {
        SCOPED_TRACE(key);
        auto* text = tarvintel_test::require<QLabel>(find(QStringLiteral("preview-figure:") + QLatin1String(key)),
                                                     QStringLiteral("figure-text"));
        // Each label is at least as wide as its size hint, so no figure text is cut off.
        EXPECT_GE(text->width(), text->sizeHint().width());
    }

    // Still selected but offline: everything hides but stays; "preview-clear"
    // drops the picture.
    state_.connected[0].state = tarvintel_core::DeviceState::from_word("offline");
    state_.notify();
    EXPECT_TRUE(find(QStringLiteral("preview-empty-offline"))->isVisibleTo(&page()));
    EXPECT_FALSE(find(QStringLiteral("preview-figures"))->isVisibleTo(&page()));
    EXPECT_EQ(find<QLabel>(QStringLiteral("preview-info-message"))->text(),
              QStringLiteral("请选择一台已连接的设备后查看信息"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("preview-clear")), Qt::LeftButton);
    EXPECT_TRUE(find<devices::ScreenImage>(QStringLiteral("preview-image"))->image().isNull());
    // Clearing dropped the picture, but the last figures remain in the page's record.
    EXPECT_EQ(page().figures().battery_percent, 80u);
}

// The information grid and the message in its place take the same room, so
// neither a new selection nor the information arriving lays out the screen
// area again (and with it the picture).
TEST_F(DevicesPreviewTest, InformationComesAndGoesWithoutMovingTheScreenArea) {
    // getprop answers for any serial, so both selections below get information.
    fake_.on({"-s", "*", "shell", "getprop"}, tarvintel_test::out("[ro.product.model]: [Galaxy S10]\n"));
    page();
    list_devices("List of devices attached\nR58M device\nSECOND device\n");
    const auto grid_shown = [&] {
        return tarvintel_test::shown_in(&page(), QStringLiteral("preview-info-grid"), &page());
    };
    ASSERT_TRUE(wait(grid_shown));
    // Waiting for every job first means any later geometry change can only come from the click.
    ASSERT_TRUE(job_pool().waitForDone(10000));
    QCoreApplication::processEvents();
    QWidget* screen = find(QStringLiteral("preview-screen"));
    const QRect with_grid = screen->geometry();

    click_row("SECOND");
    QCoreApplication::processEvents();
    // Right after the click, the loading message takes the grid's place; the screen area must not
    // move then or once the grid returns.
    ASSERT_TRUE(find(QStringLiteral("preview-info-message"))->isVisibleTo(&page()));
    EXPECT_EQ(screen->geometry(), with_grid) << "while the information is read";
    ASSERT_TRUE(wait(grid_shown));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->geometry(), with_grid) << "once it is shown";
}

TEST_F(DevicesPreviewTest, FailedInformationLoadShowsItsTextAndIsLogged) {
    // A failing getprop puts adb's error into both the information message and a warning in the
    // log.
    fake_.on({"-s", "R58M", "shell", "getprop"}, tarvintel_test::fail("device offline", 1));
    page();
    list_devices();
    const QString expected = QStringLiteral("读取设备信息失败：adb 命令失败 (exit=1): device offline");
    ASSERT_TRUE(wait([&] { return find<QLabel>(QStringLiteral("preview-info-message"))->text() == expected; }));
    EXPECT_NE(log_text().find("[WARN] 读取设备信息失败：adb 命令失败 (exit=1): device offline"), std::string::npos);
}

TEST_F(DevicesPreviewTest, BatteryIsReadOnTheFirstSampleAndEveryFifth) {
    page();
    // Selecting R58M takes sample 1, and the four `take_sample` calls add samples 2 to 5, each
    // started only after the previous one has reported back.
    list_devices();  // the collection takes sample 1
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(job_pool().waitForDone(10000));
        QCoreApplication::processEvents();  // the ended sample reports back
        page().take_sample();
    }
    ASSERT_TRUE(job_pool().waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(count_samples("R58M", "/proc/meminfo"), 5u);
    // Of five samples only the first read the battery; the sixth reads it again, bringing the
    // count to two.
    EXPECT_EQ(count_samples("R58M", "dumpsys battery"), 1u);
    page().take_sample();
    ASSERT_TRUE(job_pool().waitForDone(10000));
    EXPECT_EQ(count_samples("R58M", "dumpsys battery"), 2u);
    EXPECT_EQ(page().figures().sample_count, 6u);

    // Another selection starts counting afresh.
    list_devices("List of devices attached\nOTHER device\n");
    EXPECT_EQ(page().figures().sample_count, 1u);
    ASSERT_TRUE(wait([&] { return count_samples("OTHER", "dumpsys battery") == 1; }));
}

// R58M answers each sample after a while, with its memory figures only.
nlohmann::json slow_sample(int delay_ms) {
    // Answers one sample with memory lines only, after `delay_ms` milliseconds.
    nlohmann::json answer = tarvintel_test::sample_answer({{"MemTotal: 1000 kB\nMemAvailable: 400 kB\n", 0}});
    answer["delay_ms"] = delay_ms;
    return answer;
}

TEST_F(DevicesPageTest, ASlowSampleSkipsTicksWithoutCountingThem) {
    // Sample 1 runs until the ticks are done, however slow the machine.
    const std::filesystem::path release = fake_.dir() / "release-sample";
    // Sample 1 is held until the release file appears, so it outlasts the five ticks however slow
    // the machine is.
    nlohmann::json held = slow_sample(0);
    held["wait_for_file"] = release.string();
    fake_.on({"-s", "R58M", "shell", "*/proc/meminfo*"}, held);
    page();
    list_devices();
    for (int i = 0; i < 5; ++i) {
        page().tick();
        QTest::qWait(50);
    }
    // While a sample is running, ticks neither start another nor add to `sample_count`.
    EXPECT_EQ(page().figures().sample_count, 1u);
    tarvintel_test::write_file(release, "");
    ASSERT_TRUE(wait([&] { return page().figures().memory_percent.has_value(); }));
    EXPECT_EQ(count_samples("R58M", "/proc/meminfo"), 1u);
    // With sample 1 done, a tick starts sample 2 at once.
    page().tick();  // the next tick samples again
    EXPECT_EQ(page().figures().sample_count, 2u);
}

TEST_F(DevicesPageTest, ResultsOfADeviceNoLongerSelectedAreDropped) {
    // R58M's sample and picture both answer after 800 ms, late enough for the selection to move to
    // OTHER before either arrives.
    fake_.on({"-s", "R58M", "shell", "*/proc/meminfo*"}, slow_sample(800));
    QImage image(8, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::filesystem::path png = fake_.dir() / "shot.png";
    image.save(QString::fromStdString(png.string()), "PNG");
    fake_.on({"-s", "R58M", "exec-out", "screencap", "-p"}, {{"stdout_file", png.string()}, {"delay_ms", 800}});
    page();
    list_devices("List of devices attached\nR58M device\nOTHER device\n");
    ASSERT_EQ(state_.active_serial, "R58M");
    click_row("OTHER");  // OTHER answers nothing: its figures and picture stay empty
    ASSERT_TRUE(job_pool().waitForDone(10000));
    QTest::qWait(50);
    // R58M's sample still ran, but its late memory figure and picture were not applied to OTHER's
    // view.
    EXPECT_EQ(count_samples("R58M", "/proc/meminfo"), 1u);
    EXPECT_EQ(page().figures().memory_percent, std::nullopt);
    EXPECT_TRUE(find<devices::ScreenImage>(QStringLiteral("preview-image"))->image().isNull());
}

TEST_F(DevicesPreviewTest, ApkInstallPassesReplaceOnlyAndReportsTheOutcome) {
    // The file picker is replaced by one that picks a fixed path at once; the previous picker is
    // restored at the end.
    const auto previous = devices::set_apk_picker(
        [](QWidget*, devices::ApkPicked done) { done(std::filesystem::path("/home/me/Downloads/app-release.apk")); });
    // The first install succeeds after 300 ms; the second prints to stdout only and exits 1.
    fake_.on_sequence(
        {"-s", "R58M", "install", "**"},
        {{{"stdout", "Success\n"}, {"delay_ms", 300}},
         tarvintel_test::out("Performing Streamed Install\nFailure [INSTALL_FAILED_VERSION_DOWNGRADE]\n", 1)});
    page();
    list_devices();
    auto* install = find<QPushButton>(QStringLiteral("preview-install-apk"));
    QTest::mouseClick(install, Qt::LeftButton);
    EXPECT_EQ(status_text(), QStringLiteral("正在安装 app-release.apk …"));
    EXPECT_TRUE(install->property("loading").toBool());
    EXPECT_FALSE(install->isEnabled());
    // A second pick while the install runs is ignored, so exactly one install call is made.
    page().pick_apk();  // ignored while installing
    ASSERT_TRUE(wait([&] { return status_text() == QStringLiteral("已安装 app-release.apk"); }));
    EXPECT_EQ(
        toasts_->shown(),
        (std::vector<components::ShownToast>{{components::ToastKind::Info, QStringLiteral("已安装 app-release.apk")}}));
    EXPECT_NE(log_text().find("[INFO] 已安装 app-release.apk"), std::string::npos);
    // Only `-r` is passed, matching the page's install options.
    EXPECT_EQ(count_calls({"-s", "R58M", "install", "-r", "/home/me/Downloads/app-release.apk"}), 1u);

    QTest::mouseClick(install, Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return status_text().startsWith(QStringLiteral("安装 app-release.apk 失败")); }));
    // stderr is empty, so the trimmed stdout becomes the failure detail.
    EXPECT_EQ(status_text(), QStringLiteral("安装 app-release.apk 失败：Performing Streamed Install\n"
                                            "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]"));
    EXPECT_NE(log_text().find("[ERROR] 安装 app-release.apk 失败（退出码 1）：Performing Streamed Install"),
              std::string::npos);
    // The failure adds no toast; only the first install's toast is listed.
    EXPECT_EQ(toasts_->shown().size(), 1u);
    devices::set_apk_picker(previous);
}

TEST_F(DevicesPageTest, ActionsWithoutAnOnlineDeviceAskForOne) {
    bool picker_ran = false;
    // With no listing nothing is online, so every action below returns before picking a file or
    // calling adb.
    const auto previous = devices::set_apk_picker([&](QWidget*, devices::ApkPicked) { picker_ran = true; });
    page().pick_apk();
    EXPECT_EQ(status_text(), QStringLiteral("请先选择一台已连接的设备"));
    EXPECT_FALSE(picker_ran);
    page().toggle_quick_mirror();
    EXPECT_EQ(status_text(), QStringLiteral("请先选择一台已连接的设备"));
    page().capture_preview();
    page().take_sample();
    EXPECT_TRUE(fake_.calls().empty());
    devices::set_apk_picker(previous);
}

namespace {

// The online device R58M and a fake mirroring tool.
class QuickMirrorTest : public DevicesPageTest {
protected:
    // The fixture lists the devices before the page exists, so R58M is the online selection from
    // the start.
    QuickMirrorTest() { list_devices(); }

    QPushButton* mirror_button() { return find<QPushButton>(QStringLiteral("preview-quick-mirror")); }

    tarvintel_test::FakeScrcpy scrcpy_;
};

}  // namespace

TEST_F(QuickMirrorTest, StartsWithTheDefaultOptionsAndStopsOnTheSecondClick) {
    // A hanging child keeps mirroring running until the page stops it.
    scrcpy_.on_run({{"hang", true}});
    QTest::mouseClick(mirror_button(), Qt::LeftButton);
    EXPECT_EQ(status_text(), QStringLiteral("极速投屏已启动（R58M）"));
    EXPECT_EQ(mirror_button()->text(), QStringLiteral("停止投屏"));
    EXPECT_EQ(mirror_button()->property("variant").toString(), QStringLiteral("danger"));
    ASSERT_TRUE(wait([&] { return !scrcpy_.calls().empty(); }));
    EXPECT_EQ(scrcpy_.calls()[0].args,
              (std::vector<std::string>{"-s", "R58M", "--video-codec=h264", "--audio-codec=opus"}));
    EXPECT_NE(log_text().find("[INFO] 极速投屏已启动：" + tarvintel_test::FakeScrcpy::path() +
                              " -s R58M --video-codec=h264 --audio-codec=opus（设备 R58M）"),
              std::string::npos);

    // The stop does not look at the selection.
    state_.active_serial.reset();
    // Clearing the selection shows that stopping does not need an online device.
    state_.notify();
    page().toggle_quick_mirror();
    EXPECT_EQ(status_text(), QStringLiteral("极速投屏已停止"));
    EXPECT_EQ(mirror_button()->text(), QStringLiteral("极速投屏"));
    EXPECT_NE(log_text().find("[INFO] 极速投屏已停止"), std::string::npos);
}

TEST_F(QuickMirrorTest, TheWatcherReportsHowTheChildEnded) {
    struct Case {
        int exit_code;
        const char* status;
        const char* log_line;
    };
    const Case cases[] = {
        {0, "极速投屏已结束", "[INFO] 极速投屏进程已结束"},
        {1, "极速投屏已结束（退出码 1）", "[WARN] 极速投屏进程异常退出（退出码 1）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit_code);
        // The fake exits with the given code. Each poll calls `tick()` by hand, because the watch
        // timer is stopped and the page learns that the child ended through ticks.
        scrcpy_.on_run({{"exit", c.exit_code}});
        page().toggle_quick_mirror();
        ASSERT_EQ(mirror_button()->text(), QStringLiteral("停止投屏"));
        ASSERT_TRUE(wait([&] {
            page().tick();
            return status_text() == QString::fromUtf8(c.status);
        }));
        EXPECT_NE(log_text().find(c.log_line), std::string::npos);
        EXPECT_EQ(mirror_button()->text(), QStringLiteral("极速投屏"));
    }
    // The timer is stopped again before the test ends.
    tarvintel_test::require<QTimer>(&page(), QStringLiteral("devices-watch"))->stop();
}

// Quick mirroring may be the first to read a damaged mirror.json: it mirrors
// with the defaults, sets the file aside and tells so once, and the log
// names the file.
TEST_F(QuickMirrorTest, ADamagedOptionsFileIsSetAsideAndToldOnce) {
    scrcpy_.on_run({{"hang", true}});
    const std::filesystem::path file = state_.data_dir / "mirror.json";
    // A truncated JSON object makes the options file unreadable.
    tarvintel_test::write_file(file, "{\"audio\": ");
    page();
    // A long toast duration keeps the toast listed until it is checked.
    toasts_->set_duration_ms(60000);
    QTest::mouseClick(mirror_button(), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return !scrcpy_.calls().empty(); }));
    EXPECT_EQ(scrcpy_.calls()[0].args,
              (std::vector<std::string>{"-s", "R58M", "--video-codec=h264", "--audio-codec=opus"}));
    std::optional<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(state_.data_dir)) {
        // The damaged file is moved to a name that starts with "mirror.json.corrupt-" and has a
        // suffix the test does not predict.
        if (entry.path().filename().string().starts_with("mirror.json.corrupt-")) aside = entry.path();
    }
    ASSERT_TRUE(aside.has_value());
    const std::vector<components::ShownToast> told = {
        {components::ToastKind::Info,
         QStringLiteral("投屏设置文件已损坏，已另存为 %1，本次使用默认设置").arg(qs(aside->string()))}};
    EXPECT_EQ(toasts_->shown(), told);
    const std::string log = log_text();
    const std::string named = "[WARN] 投屏设置文件 " + file.string() + " 已损坏（";
    const size_t at = log.find(named);
    ASSERT_NE(at, std::string::npos) << log;
    // The warning naming the file appears only once in the log.
    EXPECT_EQ(log.find(named, at + 1), std::string::npos) << log;
    EXPECT_NE(log.find("已另存为 " + aside->string(), at), std::string::npos) << log;

    // Stopping and starting again reads the options afresh, but neither adds a toast nor changes
    // the list of toasts shown.
    page().toggle_quick_mirror();
    page().toggle_quick_mirror();
    EXPECT_EQ(status_text(), QStringLiteral("极速投屏已启动（R58M）"));
    EXPECT_EQ(toasts_->shown(), told);
    // Stops the hanging child so it does not outlive the test.
    page().toggle_quick_mirror();
}

TEST_F(QuickMirrorTest, AMissingToolIsReportedWithTheHintDialog) {
    // Unsetting `TARVINTEL_SCRCPY` for this scope leaves the tool unfound, so the page reports it,
    // logs an error and opens the hint dialog.
    ScopedEnv no_tool("TARVINTEL_SCRCPY", std::nullopt);
    QTest::mouseClick(mirror_button(), Qt::LeftButton);
    EXPECT_EQ(status_text(), QStringLiteral("未找到 scrcpy 可执行文件"));
    EXPECT_NE(log_text().find("[ERROR] 极速投屏失败：未找到 scrcpy 可执行文件"), std::string::npos);
    QDialog* hint = nullptr;
    for (QDialog* dialog : window_.findChildren<QDialog*>()) {
        if (dialog->windowTitle() == QStringLiteral("未找到 scrcpy")) hint = dialog;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(mirror_button()->text(), QStringLiteral("极速投屏"));
}
