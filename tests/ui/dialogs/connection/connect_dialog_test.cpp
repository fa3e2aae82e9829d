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

const QString kInvalidAddress = QStringLiteral("请输入有效的地址（如 192.168.1.5:5555）");

class ConnectDialogTest : public ConnectDialogsTest {
protected:
    ConnectDialogTest() { fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n")); }

    void open_network_mode() {
        ConnectDialog::open(&window_, state_, false);
        click("connect-tcp");
    }
    void type(const QString& host, const QString& port) {
        input_of("connect-host")->setText(host);
        input_of("connect-port")->setText(port);
    }
    QLabel* error_line() { return find<QLabel>("connect-error"); }
    bool error_shown() { return error_line()->isVisibleTo(top()); }
    bool shown(const char* id) { return find<QWidget>(id)->isVisibleTo(top()); }
};

}  // namespace

TEST_F(ConnectDialogTest, OpensInUsbModeAndSwitchesModesKeepingTheInputs) {
    ConnectDialog::open(&window_, state_, false);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("连接设备"));
    EXPECT_EQ(top()->width(), 460);
    EXPECT_TRUE(button_of("connect-usb")->isChecked());
    EXPECT_TRUE(shown("connect-refresh-usb"));
    EXPECT_FALSE(shown("connect-do"));
    EXPECT_FALSE(shown("connect-discovered"));
    EXPECT_EQ(input_of("connect-host")->placeholderText(), QStringLiteral("192.168.1.5"));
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
        {QStringLiteral("192.168.1.5:7000"), QStringLiteral("5555"), "192.168.1.5:7000:5555:5555"},
        {QStringLiteral("  192.168.1.5 "), QStringLiteral(" +5555 "), "192.168.1.5:5555"},
        {QStringLiteral("[fe80::1]"), QStringLiteral("5555"), "fe80::1:5555"},
        {QStringLiteral("192.168.1.5"), QStringLiteral("65536"), ""},
        {QStringLiteral("192.168.1.5"), QStringLiteral("55a5"), ""},
        {QStringLiteral("192.168.1.5"), QStringLiteral("+"), ""},
        {QString(), QStringLiteral("5555"), ""},
        {QString(), QString(), ""},
        {QStringLiteral("[fe80::1"), QStringLiteral("5555"), ""},
    };
    fake_.on({"connect", "*"}, tarvintel_test::out("connected"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + " | " + c.port.toStdString());
        const size_t calls_before = fake_.calls().size();
        open_network_mode();
        type(c.host, c.port);
        click("connect-do");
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
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs().empty(); }, 10000));
        ASSERT_TRUE(wait_for_calls(calls_before + 2));
        EXPECT_EQ(fake_.calls()[calls_before], (std::vector<std::string>{"connect", c.address}));
    }
}

TEST_F(ConnectDialogTest, SuccessRefreshesLogsToastsAndCloses) {
    fake_.on({"connect", "192.168.1.5:5555"}, tarvintel_test::out("already connected to 192.168.1.5:5555\n"));
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已连接 192.168.1.5:5555")}}));
    EXPECT_TRUE(dialogs().empty());
    EXPECT_NE(new_log().find("[INFO] 已连接 192.168.1.5:5555"), std::string::npos) << new_log();
    ASSERT_TRUE(wait_for_calls(2));
    EXPECT_EQ(fake_.calls(), (Calls{{"connect", "192.168.1.5:5555"}, {"devices", "-l"}}));
}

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
    const QString expected = QStringLiteral("adb 命令失败 (exit=0): failed to connect to '192.168.1.5:5555': Connection refused");
    ASSERT_TRUE(QTest::qWaitFor([&] { return error_line()->text() == expected; }, 10000));
    EXPECT_TRUE(error_shown());
    EXPECT_FALSE(connect_button->busy());
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_NE(new_log().find("[ERROR] 连接失败：" + expected.toStdString()), std::string::npos) << new_log();
    EXPECT_EQ(fake_.calls(), (Calls{{"connect", "192.168.1.5:5555"}}));

    // The next attempt clears the line as it starts.
    click("connect-tcp");
    click("connect-do");
    EXPECT_FALSE(error_shown());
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

TEST_F(ConnectDialogTest, AdbThatCannotStartShowsTheRunnersMessage) {
    state_.adb_path = home_.root() / "no-such-adb";
    open_network_mode();
    type(QStringLiteral("192.168.1.5"), QStringLiteral("5555"));
    click("connect-do");
    ASSERT_TRUE(QTest::qWaitFor([this] { return error_shown(); }, 10000));
    EXPECT_TRUE(error_line()->text().startsWith(QStringLiteral("找不到 adb 可执行文件: ")));
    EXPECT_TRUE(button_of("connect-do")->isEnabled());
}
