/*
 * Checks the connect dialog's two modes. USB mode offers only a device-list refresh. Network mode
 * builds an address from the host and port fields, runs `adb connect`, and then looks for that
 * address in a `devices -l` listing. The fixture answers every listing with `kListing`, so a
 * connect counts as successful only for addresses listed there. An address listed in another state
 * is reported with that state. On success the dialog toasts, logs, saves the device history and
 * closes only itself; on failure it stays open with an error line.
 */
#include <QLabel>

#include "components/busy_button.h"
#include "connect_dialogs_support.h"
#include "dialogs/connection/connect_dialog.h"

using namespace tarvintel_ui;
using components::ShownToast;
using components::ToastKind;
using dialogs::ConnectDialog;
using Calls = std::vector<std::vector<std::string>>;

namespace {

// Every address the tests connect to successfully, as adb lists it after.
const char* const kListing =
    "List of devices attached\n"
    "192.168.1.5:5555\tdevice\n127.0.0.1:16102\tdevice\n192.168.1.5:7000\tdevice\n"
    "[fe80::1]:5555\tdevice\n[fe80::1]:37000\tdevice\n10.0.0.31:5555\tunauthorized\n";

// Every rejected address shows exactly this text, and no adb call is made.
const QString kInvalidAddress = QStringLiteral("请输入有效的地址（如 192.168.1.5:5555）");

class ConnectDialogTest : public ConnectDialogsTest {
protected:
    // Set up before any test body runs, so each test's listing is `kListing` unless a test adds
    // its own `devices -l` rule.
    ConnectDialogTest() { fake_.on({"devices", "-l"}, tarvintel_test::out(kListing)); }

    // The dialog opens in USB mode with discovery off; clicking the network mode button is needed
    // before the address fields and connect button are shown.
    void open_network_mode() {
        ConnectDialog::open(&window_, state_, false);
        click("connect-tcp");
    }
    // Passing an empty QString clears that field, which lets a case test the default-port
    // fallback.
    void type(const QString& host, const QString& port) {
        input_of("connect-host")->setText(host);
        input_of("connect-port")->setText(port);
    }
    QLabel* error_line() { return find<QLabel>("connect-error"); }
    bool error_shown() { return error_line()->isVisibleTo(top()); }
    bool shown(const char* id) { return find<QWidget>(id)->isVisibleTo(top()); }
};

}  // namespace

// Switching modes only hides and shows parts of the form. The host typed in network mode is still
// there after switching to USB and back.
TEST_F(ConnectDialogTest, OpensInUsbModeAndSwitchesModesKeepingTheInputs) {
    ConnectDialog::open(&window_, state_, false);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("连接设备"));
    EXPECT_EQ(top()->width(), 460);
    EXPECT_TRUE(button_of("connect-usb")->isChecked());
    EXPECT_TRUE(shown("connect-refresh-usb"));
    EXPECT_FALSE(shown("connect-do"));
    EXPECT_FALSE(shown("connect-discovered"));
    EXPECT_EQ(input_of("connect-host")->placeholderText(), QStringLiteral("192.168.1.5"));
    // The port field starts at 5555, so typing only a host gives port 5555.
    EXPECT_EQ(input_of("connect-port")->text(), QStringLiteral("5555"));

    click("connect-tcp");
    EXPECT_TRUE(button_of("connect-tcp")->isChecked());
    EXPECT_TRUE(shown("connect-do"));
    EXPECT_TRUE(shown("connect-discovered"));
    EXPECT_FALSE(shown("connect-refresh-usb"));
    input_of("connect-host")->setText(QStringLiteral("10.0.0.9"));
    click("connect-usb");
    click("connect-tcp");
    EXPECT_EQ(input_of("connect-host")->text(), QStringLiteral("10.0.0.9"));
}

// `refreshing` turns true during the click itself. One `devices -l` call follows, and no other
// dialog opens.
TEST_F(ConnectDialogTest, UsbRefreshListsTheDevices) {
    ConnectDialog::open(&window_, state_, false);
    click("connect-refresh-usb");
    EXPECT_TRUE(state_.refreshing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.refreshing; }, 10000));
    EXPECT_EQ(fake_.calls(), (Calls{{"devices", "-l"}}));
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(ConnectDialogTest, AddressFromBothFields) {
    struct Case {
        QString host;
        QString port;
        std::string address;  // empty: rejected
    };
    const Case cases[] = {
        {QStringLiteral("192.168.1.5"), QStringLiteral("5555"), "192.168.1.5:5555"},
        {QStringLiteral("192.168.1.5:7000"), QString(), "192.168.1.5:7000"},
        {QStringLiteral("192.168.1.5"), QStringLiteral("  "), "192.168.1.5:5555"},
        {QStringLiteral("127.0.0.1:16102"), QStringLiteral("5555"), "127.0.0.1:16102"},
        {QStringLiteral("  192.168.1.5 "), QStringLiteral(" +5555 "), "192.168.1.5:5555"},
        {QStringLiteral("[fe80::1]"), QStringLiteral("5555"), "[fe80::1]:5555"},
        {QStringLiteral("fe80::1"), QStringLiteral("37000"), "[fe80::1]:37000"},
        {QStringLiteral("192.168.1.5"), QStringLiteral("65536"), ""},
        {QStringLiteral("192.168.1.5"), QStringLiteral("55a5"), ""},
        {QStringLiteral("192.168.1.5"), QStringLiteral("+"), ""},
        {QString(), QStringLiteral("5555"), ""},
        {QString(), QString(), ""},
        {QStringLiteral("[fe80::1"), QStringLiteral("5555"), ""},
    };
    // The accepted cases all reach the same connect answer, and each address appears in
    // `kListing`, so each one succeeds.
    fake_.on({"connect", "*"}, tarvintel_test::out("connected"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + " | " + c.port.toStdString());
        // The calls made before this case are counted so that each case checks only the calls it
        // caused.
        const size_t calls_before = fake_.calls().size();
        open_network_mode();
        type(c.host, c.port);
        click("connect-do");
        // A rejected address shows the error, keeps the button enabled and reaches adb not at all:
        // the call count is unchanged after closing.
        if (c.address.empty()) {
            EXPECT_TRUE(error_shown());
            EXPECT_EQ(error_line()->text(), kInvalidAddress);
            EXPECT_TRUE(button_of("connect-do")->isEnabled());
            top()->close();
            flush_deletions();
            EXPECT_EQ(fake_.calls().size(), calls_before);
            continue;
        }
        EXPECT_FALSE(error_shown());
        // On success the dialog closes itself. Three new calls follow, and the first is the
        // connect with the normalized address.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs().empty(); }, 10000));
        ASSERT_TRUE(wait_for_calls(calls_before + 3));
        EXPECT_EQ(fake_.calls()[calls_before], (std::vector<std::string>{"connect", c.address}));
    }
}

TEST_F(ConnectDialogTest, SuccessRefreshesLogsToastsAndCloses) {
    // "already connected" output still succeeds, because the listing shows the address afterwards.
    fake_.on({"connect", "192.168.1.5:5555"}, tarvintel_test::out("already connected to 192.168.1.5:5555\n"));
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已连接 192.168.1.5:5555")}}));
    EXPECT_TRUE(dialogs().empty());
    EXPECT_NE(new_log().find("[INFO] 已连接 192.168.1.5:5555"), std::string::npos) << new_log();
    ASSERT_TRUE(wait_for_calls(3));
    // The connect is followed by two `devices -l` calls.
    EXPECT_EQ(fake_.calls(), (Calls{{"connect", "192.168.1.5:5555"}, {"devices", "-l"}, {"devices", "-l"}}));
    // The connect enters the history, saved.
    state_.wait_for_saves();
    // Saving happens asynchronously, so `wait_for_saves` must come first or `load_devices` could
    // read a file not yet written.
    const std::vector<tarvintel_core::Device> saved = tarvintel_core::load_devices(state_.data_dir);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].serial, "192.168.1.5:5555");
    EXPECT_EQ(saved[0].connection, tarvintel_core::ConnectionKind::Tcp);
    EXPECT_TRUE(saved[0].last_connected.has_value());
}

TEST_F(ConnectDialogTest, AConnectThatTheListingDoesNotShowFailsAndIsNotRemembered) {
    fake_.on({"connect", "10.0.0.30:5555"}, tarvintel_test::out("connected to 10.0.0.30:5555\n"));
    open_network_mode();
    type(QStringLiteral("10.0.0.30"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(QTest::qWaitFor([this] { return error_shown(); }, 10000));
    EXPECT_EQ(
        error_line()->text(),
        QStringLiteral("adb 命令失败 (exit=0): 设备列表中没有 10.0.0.30:5555（adb：connected to 10.0.0.30:5555）"));
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(state_.devices.empty());
    EXPECT_FALSE(std::filesystem::exists(state_.data_dir / "devices.json"));
}

TEST_F(ConnectDialogTest, AnUnauthorizedDeviceIsReportedWithItsListedState) {
    fake_.on({"connect", "10.0.0.31:5555"}, tarvintel_test::out("connected to 10.0.0.31:5555\n"));
    open_network_mode();
    type(QStringLiteral("10.0.0.31"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(wait_for_toast());
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已连接 10.0.0.31:5555，但设备状态为 unauthorized"));
}

// Enter in either field presses 连接, as the button does; Enter on a focused
// button presses that button.
TEST_F(ConnectDialogTest, EnterInAFieldPressesConnect) {
    fake_.on({"connect", "192.168.1.5:5555"}, tarvintel_test::out("already connected to 192.168.1.5:5555\n"));
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    input_of("connect-port")->setFocus();
    QTest::keyClick(input_of("connect-port"), Qt::Key_Return);
    ASSERT_TRUE(wait_for_toast());
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已连接 192.168.1.5:5555"));
    EXPECT_EQ(fake_.calls().front(), (std::vector<std::string>{"connect", "192.168.1.5:5555"}));
}

// The focused USB mode button takes the Enter, so the dialog switches mode and no connect is
// started.
TEST_F(ConnectDialogTest, EnterOnAFocusedButtonPressesThatButton) {
    open_network_mode();
    button_of("connect-usb")->setFocus();
    QTest::keyClick(button_of("connect-usb"), Qt::Key_Return);
    EXPECT_TRUE(button_of("connect-usb")->isChecked());
    EXPECT_TRUE(fake_.calls().empty());
}

// The selected mode button gets variant "primary" and the other "ghost". Network mode makes the
// dialog taller, and going back returns it to exactly the USB height.
TEST_F(ConnectDialogTest, ModeButtonsShowTheSelectionAndTheFrameFollowsTheModesHeight) {
    ConnectDialog::open(&window_, state_, false);
    const int usb_height = top()->height();
    click("connect-tcp");
    EXPECT_EQ(button_of("connect-tcp")->property("variant").toString(), QStringLiteral("primary"));
    EXPECT_EQ(button_of("connect-usb")->property("variant").toString(), QStringLiteral("ghost"));
    EXPECT_GT(top()->height(), usb_height);
    click("connect-usb");
    EXPECT_EQ(button_of("connect-usb")->property("variant").toString(), QStringLiteral("primary"));
    EXPECT_EQ(top()->height(), usb_height);
}

// The first dialog is closed while its connect waits 300 ms, and a second dialog is opened. When
// the first attempt succeeds, the second dialog stays open.
TEST_F(ConnectDialogTest, ASuccessClosesOnlyItsOwnDialog) {
    fake_.on({"connect", "192.168.1.5:5555"}, {{"stdout", "connected to 192.168.1.5:5555"}, {"delay_ms", 300}});
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    top()->close();
    flush_deletions();
    ConnectDialog::open(&window_, state_, false);  // an unrelated dialog now on top
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(dialogs().size(), 1u);
}

// The connect is held for 300 ms, so the busy, disabled button can be seen. A failed connect
// output is reported with "exit=0", logged as an ERROR, and followed by no listing.
TEST_F(ConnectDialogTest, FailureStaysOpenWithTheMessageAndALogLine) {
    fake_.on({"connect", "192.168.1.5:5555"},
             {{"stdout", "failed to connect to '192.168.1.5:5555': Connection refused\n"}, {"delay_ms", 300}});
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    auto* connect_button = find<components::BusyButton>("connect-do");
    EXPECT_TRUE(connect_button->busy());
    EXPECT_FALSE(connect_button->isEnabled());

    // The attempt goes on in USB mode and reports there.
    click("connect-usb");
    // The expected message is adb's output after a prefix that carries the exit code.
    const QString expected =
        QStringLiteral("adb 命令失败 (exit=0): failed to connect to '192.168.1.5:5555': Connection refused");
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_line()->text() == expected; }, 10000));
    EXPECT_TRUE(error_shown());
    EXPECT_FALSE(connect_button->busy());
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_NE(new_log().find("[ERROR] 连接失败：" + expected.toStdString()), std::string::npos) << new_log();
    EXPECT_EQ(fake_.calls(), (Calls{{"connect", "192.168.1.5:5555"}}));

    // The next attempt clears the line as it starts.
    click("connect-tcp");
    // The error line is hidden as soon as the new attempt starts, before adb answers.
    click("connect-do");
    EXPECT_FALSE(error_shown());
}

// A long error wraps below the fields: the frame grows by its lines and the
// fields keep their size and place, so the next click lands where it aimed.
TEST_F(ConnectDialogTest, ALongErrorMovesNoField) {
    fake_.on({"connect", "192.168.1.5:5555"},
             tarvintel_test::out("failed to connect to '192.168.1.5:5555': No route to host, the device may be asleep "
                                 "or on another network, or its wireless debugging may be off\n"));
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    // Positions are mapped into the dialog's coordinates, so a field moving anywhere inside the
    // frame is caught.
    const auto where = [&](const char* id) { return input_of(id)->mapTo(top(), QPoint(0, 0)); };
    const QPoint host_at = where("connect-host");
    const QPoint port_at = where("connect-port");
    const int field_height = input_of("connect-host")->height();
    click("connect-do");
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_shown(); }, 10000));
    // Processing events lets the layout apply the new error height before geometry is read.
    QCoreApplication::processEvents();
    // Two line heights less 2 pixels of slack; anything taller means the error wrapped onto at
    // least two lines.
    ASSERT_GT(error_line()->height(), 2 * error_line()->fontMetrics().height() - 2);  // two lines at least
    EXPECT_EQ(where("connect-host"), host_at);
    EXPECT_EQ(where("connect-port"), port_at);
    EXPECT_EQ(input_of("connect-host")->height(), field_height);
    EXPECT_EQ(input_of("connect-port")->height(), field_height);
}

TEST_F(ConnectDialogTest, AttemptOutlivesTheClosedDialog) {
    fake_.on({"connect", "192.168.1.5:5555"}, {{"stdout", "connected to 192.168.1.5:5555"}, {"delay_ms", 300}});
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QString());
    click("connect-do");
    top()->close();
    flush_deletions();
    ASSERT_TRUE(wait_for_toast());
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已连接 192.168.1.5:5555"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return state_.last_refresh.has_value(); }, 10000));
}

// When adb cannot start, the error line begins with the runner's own message, without the
// command-failed prefix, and the connect button is enabled again.
TEST_F(ConnectDialogTest, AdbThatCannotStartShowsTheRunnersMessage) {
    state_.adb_path = home_.root() / "no-such-adb";
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(QTest::qWaitFor([this] { return error_shown(); }, 10000));
    EXPECT_TRUE(error_line()->text().startsWith(QStringLiteral("找不到 adb 可执行文件: ")));
    EXPECT_TRUE(button_of("connect-do")->isEnabled());
}
