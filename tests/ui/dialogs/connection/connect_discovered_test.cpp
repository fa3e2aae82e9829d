/*
 * Checks the network-discovery part of the connect dialog through `FakeMdnsBrowsers`, whose
 * services each test resolves by hand. Each resolved service becomes a row named after its host
 * and port. A pairing row opens the pairing dialog above the connect dialog with host and port
 * filled. After a successful pairing, the dialog connects to a browsed connect service of the same
 * host if there is one; otherwise it stays in network mode with the host filled and the port
 * empty. Browsing starts only on request, reports a failed start in the error line, and shuts down
 * when the dialog closes.
 */
#include <QLabel>

#include "components/busy_button.h"
#include "connect_dialogs_support.h"
#include "dialogs/connection/connect_dialog.h"
#include "fake_mdns_browser.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using dialogs::ConnectDialog;

namespace {

const std::string kConnect = tarvintel_core::mdns::kConnectServiceType;
const std::string kPairing = tarvintel_core::mdns::kPairingServiceType;
const QString kIdleText = QStringLiteral("未发现设备，点击「开始发现」扫描局域网。");

// The connect dialog in network mode over browsers the test feeds.
class ConnectDiscoveredTest : public ConnectDialogsTest {
protected:
    // `connect_dialog_` is captured before anything else opens, so discovery lookups keep hitting
    // the connect dialog even while the pairing dialog is on top.
    void open(bool start_discovery = false) {
        ConnectDialog::open(&window_, state_, start_discovery);
        connect_dialog_ = top();
        click("connect-tcp");
    }
    components::BusyButton* discover_button() {
        return tarvintel_test::require<components::BusyButton>(connect_dialog_, "connect-discover");
    }
    // Returns an empty string when the label is absent, which happens once rows are listed.
    QString empty_text() {
        auto* label = connect_dialog_->findChild<QLabel*>(QStringLiteral("connect-discovered-empty"));
        return label != nullptr ? label->text() : QString();
    }
    // Rows are named "disc-" plus host:port. Until the row exists this returns null instead of
    // failing, which is what `wait_for_row` polls on.
    QWidget* row(const char* id) { return connect_dialog_->findChild<QWidget*>(QString::fromLatin1(id)); }
    bool wait_for_row(const char* id) {
        return QTest::qWaitFor([&] { return row(id) != nullptr; }, 5000);
    }
    bool wait_until_running() {
        return QTest::qWaitFor([&] { return discover_button()->text() == QStringLiteral("发现中"); }, 5000);
    }
    // Index 0 is the address with its tag, index 1 the click hint, in `findChildren` order.
    QLabel* row_label(QWidget* r, int index) { return r->findChildren<QLabel*>().at(index); }
    // Clicks a pairing row, pairs with `code` and waits for the outcome's toast.
    bool pair_through_row(const char* id, const char* code) {
        if (!wait_for_row(id)) return false;
        QTest::mouseClick(row(id), Qt::LeftButton);
        input_of("pair-code")->setText(QString::fromLatin1(code));
        click("pair-do");
        return wait_for_toast();
    }

    FakeMdnsBrowsers browsers_;
    QDialog* connect_dialog_ = nullptr;
};

}  // namespace

TEST_F(ConnectDiscoveredTest, IdleThenRunningTexts) {
    open();
    EXPECT_EQ(discover_button()->text(), QStringLiteral("开始发现"));
    EXPECT_FALSE(discover_button()->busy());
    EXPECT_EQ(empty_text(), kIdleText);
    // `created` counts browser creations, so 0 means opening the dialog browsed nothing.
    EXPECT_EQ(browsers_.control().created, 0);  // the browse starts only on request

    click("connect-discover");
    ASSERT_TRUE(wait_until_running());
    EXPECT_TRUE(discover_button()->busy());
    EXPECT_EQ(empty_text(), QStringLiteral("正在发现设备…"));
    EXPECT_EQ(browsers_.control().created, 1);
}

TEST_F(ConnectDiscoveredTest, PairingRowOpensThePairingDialogAboveWithHostAndPort) {
    // Passing true starts discovery together with the dialog, so no click on the discover button
    // is needed.
    open(true);
    ASSERT_TRUE(wait_until_running());
    browsers_.resolve(kPairing, "adb-R58M", {"192.168.1.20"}, 37123);
    ASSERT_TRUE(wait_for_row("disc-192.168.1.20:37123"));
    QWidget* pairing_row = row("disc-192.168.1.20:37123");
    EXPECT_EQ(row_label(pairing_row, 0)->text(), QStringLiteral("192.168.1.20:37123  [可配对]"));
    EXPECT_EQ(row_label(pairing_row, 1)->text(), QStringLiteral("点击配对"));
    EXPECT_TRUE(empty_text().isEmpty());

    QTest::mouseClick(pairing_row, Qt::LeftButton);
    // Two dialogs, with the connect dialog at the front of the list, so the pairing dialog is the
    // one on top.
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("无线调试配对"));
    EXPECT_EQ(input_of("pair-host")->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(input_of("pair-port")->text(), QStringLiteral("37123"));
    EXPECT_EQ(dialogs().front(), connect_dialog_);
}

TEST_F(ConnectDiscoveredTest, APairingConnectsToTheBrowsedConnectServiceOfTheSameHost) {
    fake_.on({"pair", "192.168.1.20:37123", "123456"},
             tarvintel_test::out("Successfully paired to 192.168.1.20:37123\n"));
    fake_.on({"connect", "192.168.1.20:41235"}, tarvintel_test::out("connected to 192.168.1.20:41235\n"));
    fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n192.168.1.20:41235\tdevice\n"));
    open(true);
    ASSERT_TRUE(wait_until_running());
    // A connect service for the same host is known before pairing, so after the pair the dialog
    // connects to its port 41235; this is why calls[1] is that connect.
    browsers_.resolve(kConnect, "adb-R58M", {"192.168.1.20"}, 41235);
    browsers_.resolve(kPairing, "adb-R58M", {"192.168.1.20"}, 37123);
    ASSERT_TRUE(pair_through_row("disc-192.168.1.20:37123", "123456"));
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已配对，已连接 192.168.1.20:41235"));
    ASSERT_TRUE(wait_for_calls(2));
    EXPECT_EQ(fake_.calls()[1], (std::vector<std::string>{"connect", "192.168.1.20:41235"}));
}

// With no browsed connect service, a pairing only toasts the paired address. The pairing dialog
// closes, and the connect dialog is left in network mode with the host filled, the port empty, and
// only the pair call made.
TEST_F(ConnectDiscoveredTest, APairingAloneLeavesTheConnectDialogAskingForTheConnectPort) {
    fake_.on({"pair", "192.168.1.20:37123", "123456"},
             tarvintel_test::out("Successfully paired to 192.168.1.20:37123\n"));
    open(true);
    ASSERT_TRUE(wait_until_running());
    browsers_.resolve(kPairing, "adb-R58M", {"192.168.1.20"}, 37123);
    ASSERT_TRUE(pair_through_row("disc-192.168.1.20:37123", "123456"));
    flush_deletions();
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已配对 192.168.1.20:37123"));
    ASSERT_EQ(dialogs(), (std::vector<QDialog*>{connect_dialog_}));
    EXPECT_TRUE(button_of("connect-tcp")->isChecked());
    EXPECT_EQ(input_of("connect-host")->text(), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(input_of("connect-port")->text().isEmpty());
    EXPECT_EQ(fake_.calls(), (std::vector<std::vector<std::string>>{{"pair", "192.168.1.20:37123", "123456"}}));
}

// Clicking a connect row fills host and port without calling adb; only the later click on connect
// sends the command.
TEST_F(ConnectDiscoveredTest, ConnectRowFillsTheFormForTheNextConnect) {
    fake_.on({"connect", "192.168.1.20:41235"}, tarvintel_test::out("connected to 192.168.1.20:41235"));
    fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
    open();
    click("connect-discover");
    ASSERT_TRUE(wait_until_running());
    browsers_.resolve(kConnect, "adb-R58M", {"192.168.1.20"}, 41235);
    ASSERT_TRUE(wait_for_row("disc-192.168.1.20:41235"));
    EXPECT_EQ(row_label(row("disc-192.168.1.20:41235"), 0)->text(), QStringLiteral("192.168.1.20:41235  [可连接]"));
    EXPECT_EQ(row_label(row("disc-192.168.1.20:41235"), 1)->text(), QStringLiteral("点击填入"));

    QTest::mouseClick(row("disc-192.168.1.20:41235"), Qt::LeftButton);
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(input_of("connect-host")->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(input_of("connect-port")->text(), QStringLiteral("41235"));
    EXPECT_TRUE(fake_.calls().empty());

    click("connect-do");
    ASSERT_TRUE(wait_for_calls(1));
    EXPECT_EQ(fake_.calls()[0], (std::vector<std::string>{"connect", "192.168.1.20:41235"}));
}

// `create_error` makes creating the browser fail. The dialog shows the error and stays idle. After
// reset, the next click starts browsing, and `created` becomes 1, so the failed attempt was not
// counted.
TEST_F(ConnectDiscoveredTest, FailedStartShowsTheErrorAndStaysIdle) {
    browsers_.control().create_error = "no multicast here";
    open();
    click("connect-discover");
    auto* error = connect_dialog_->findChild<QLabel*>(QStringLiteral("connect-error"));
    EXPECT_TRUE(error->isVisibleTo(connect_dialog_));
    EXPECT_EQ(error->text(), QStringLiteral("服务发现失败: 创建 mDNS 守护线程失败: no multicast here"));
    EXPECT_EQ(discover_button()->text(), QStringLiteral("开始发现"));
    EXPECT_EQ(empty_text(), kIdleText);

    browsers_.control().create_error.reset();
    click("connect-discover");
    ASSERT_TRUE(wait_until_running());
    EXPECT_EQ(browsers_.control().created, 1);
}

// Closing the dialog while browsing shuts the browser down exactly once.
TEST_F(ConnectDiscoveredTest, ClosingTheDialogShutsTheBrowseDown) {
    open(true);
    ASSERT_TRUE(wait_until_running());
    connect_dialog_->close();
    flush_deletions();
    EXPECT_EQ(browsers_.control().shutdowns, 1);
}
