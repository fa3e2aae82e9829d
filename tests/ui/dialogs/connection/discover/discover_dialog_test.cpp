/*
 * Drives the discover dialog through its scan and mDNS tabs using the shared fixture, which opens
 * the dialog over a host window, installs a quiet scan seam and fake mDNS browsers, and finds
 * widgets by object name. Scans run off the UI thread, so each test waits with QTest::qWaitFor for
 * the widget or log line it expects instead of asserting right after a click. A test that needs a
 * different scan installs its own ScopedScanSeam, which replaces the fixture's seam for that
 * test's scope. Log checks search only the text written after a snapshot taken just before the
 * action, so earlier lines in today's log cannot match.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "dialogs/connection/discover/discover_test_support.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_core::lan_scan::Ipv4Address;

namespace {

// The service-type strings that the fake browsers key their streams on; resolve() must use the
// same string the dialog browsed.
const std::string kConnect = tarvintel_core::mdns::kConnectServiceType;
const std::string kPairing = tarvintel_core::mdns::kPairingServiceType;

// A TCP port that accepts connections on one loopback address.
class LoopbackListener {
public:
    explicit LoopbackListener(const char* address) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Value-initialised, so sin_port is 0 and bind lets the system choose a free port;
        // getsockname then reads back the real port.
        sockaddr_in where{};
        where.sin_family = AF_INET;
        inet_pton(AF_INET, address, &where.sin_addr);
        // A failed bind or listen is only a non-fatal expectation, so the constructor still
        // finishes and the scan then finds nothing.
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        // The test never calls accept: the kernel completes a connection into the backlog, and
        // that is enough for a probe to see the port as open.
        EXPECT_EQ(listen(fd_, 16), 0);
        socklen_t length = sizeof where;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length);
        port_ = ntohs(where.sin_port);
    }
    // Closing the socket at the end of the scope stops the port from answering.
    ~LoopbackListener() { close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Records what the dialog asked of the scan.
struct ScanCalls {
    // The scan seam records on the scan's own thread while the test thread reads, so both sides go
    // through this mutex.
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> timeouts;
    // Reads, under the lock, how many scans reached the seam.
    size_t count() {
        std::lock_guard lock(mutex);
        return timeouts.size();
    }
};

}  // namespace

TEST_F(DiscoverDialogTest, OpensOnTheScanTabWithTheInterfacesAndTheirCandidateCount) {
    DiscoverDialog* body = open_dialog();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("发现设备"));
    EXPECT_EQ(dialog_->width(), 560);

    // The counts come from the fixture's two interfaces. Each is scanned as one /24, and the 506
    // addresses work out to 253 for each of the two networks.
    EXPECT_EQ(text("discover-scan-summary"),
              QStringLiteral("扫描本机所有网卡的 /24 网段（共 2 个网段、506 个地址）中开放 5555 端口的设备"));
    QStringList lines;
    for (QLabel* line : find(QStringLiteral("discover-scan-interfaces"))->findChildren<QLabel*>())
        lines << line->text();
    // There is one label per interface, in the order the interface seam returns them. Each label
    // shows the interface's own prefix, so wlan0 still shows /16 even though only a /24 is
    // scanned.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("eth0 192.168.7.20/24"), QStringLiteral("wlan0 10.1.2.3/16")}));
    // The timeout bar starts on its second tab. Its third tab is the 500 ms one that the loopback
    // test picks.
    EXPECT_EQ(find<QTabBar>(QStringLiteral("discover-scan-timeout"))->currentIndex(), 1);
    EXPECT_EQ(find<QTabBar>(QStringLiteral("discover-scan-timeout"))->tabText(2), QStringLiteral("500ms"));
    EXPECT_TRUE(find(QStringLiteral("discover-page-scan"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("discover-page-api"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("discover-scan-progress"))->isVisible());
    // This uses exists rather than find, because the result list is only created once results
    // arrive.
    EXPECT_FALSE(exists(QStringLiteral("discover-scan-list")));
    EXPECT_FALSE(find(QStringLiteral("discover-status"))->isVisible());

    // Any tab index other than 0 and 2 shows the endpoint tab.
    choose_tab(2);
    EXPECT_TRUE(find(QStringLiteral("discover-page-mdns"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("discover-page-scan"))->isVisible());
}

TEST_F(DiscoverDialogTest, WithoutUsableInterfacesTheScanTabSaysSoAndStaysUsable) {
    // Only the interface half of the seam is emptied; the quiet scan, which returns no addresses
    // at once, is kept.
    ScopedScanSeam none{{[] { return std::vector<tarvintel_core::lan_scan::LocalInterface>{}; }, quiet_seam().scan}};
    open_dialog();
    EXPECT_EQ(text("discover-scan-summary"),
              QStringLiteral("扫描本机所有网卡的 /24 网段（共 0 个网段、0 个地址）中开放 5555 端口的设备"));
    EXPECT_EQ(text("discover-scan-no-interface"), QStringLiteral("未检测到可用的 IPv4 网卡"));
    // With zero networks the start button stays enabled, and a scan still runs to completion.
    EXPECT_TRUE(button("discover-scan-start")->isEnabled());

    const std::string before = log_text();
    QTest::mouseClick(button("discover-scan-start"), Qt::LeftButton);
    // Completion is detected when the start button becomes enabled again after the background scan
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("discover-scan-start")->isEnabled(); }, 5000));
    EXPECT_EQ(empty_title("discover-page-scan"), QStringLiteral("未发现开放 5555 端口的设备"));
    // The log text is streamed into the failure message, so a mismatch shows what was actually
    // written.
    EXPECT_NE(log_since(before).find("[INFO] 局域网扫描完成，发现 0 台设备"), std::string::npos) << log_since(before);
}

TEST_F(DiscoverDialogTest, ScanFindsTheListeningLoopbackAddressWithTheChosenTimeout) {
    LoopbackListener listener("127.0.0.2");
    ScanCalls calls;
    // The fixture's two interfaces are kept for the summary, but the scan is replaced by a real
    // scan_plan over three loopback hosts. This exercises the real prober without leaving the
    // machine.
    ScopedScanSeam loopback{
        {two_interfaces, [&](std::chrono::milliseconds timeout, std::atomic<size_t>& done, std::atomic<size_t>& total) {
             {
                 std::lock_guard lock(calls.mutex);
                 calls.timeouts.push_back(timeout);
             }
             tarvintel_core::lan_scan::ScanPlan plan;
             for (const char* host : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
                 plan.candidates.push_back(*Ipv4Address::parse(host));
             }
             plan.port = listener.port();
             // The done and total counters the dialog polls for its progress line are passed
             // straight through to the real scan.
             return tarvintel_core::lan_scan::scan_plan(plan, timeout, done, total);
         }}};
    open_dialog();
    // Index 2 is the 500ms tab, which the timeout check below expects to reach the seam.
    find<QTabBar>(QStringLiteral("discover-scan-timeout"))->setCurrentIndex(2);
    const std::string before = log_text();

    QTest::mouseClick(button("discover-scan-start"), Qt::LeftButton);
    // The button text changes as soon as the click is handled, before the scan finishes.
    EXPECT_EQ(button("discover-scan-start")->text(), QStringLiteral("扫描中"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(QStringLiteral("discover-scan-list")); }, 5000));

    // There is exactly one scan call, carrying the 500 ms of the chosen tab.
    EXPECT_EQ(calls.timeouts, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)}));
    EXPECT_EQ(text("discover-scan-count"), QStringLiteral("发现 1 台设备"));
    // Rows are named by address and port 5555, whatever port the plan probed.
    QPushButton* row = button("discover-scan-connect:127.0.0.2:5555");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(button("discover-scan-start")->text(), QStringLiteral("开始扫描"));
    // Once the scan returns, the button reads as it did at the start and the progress line is
    // hidden again.
    EXPECT_FALSE(find(QStringLiteral("discover-scan-progress"))->isVisible());
    EXPECT_NE(log_since(before).find("[INFO] 局域网扫描完成，发现 1 台设备"), std::string::npos);
}

// The results have their room below the fields: a long list arriving moves
// no field and does not resize the dialog.
TEST_F(DiscoverDialogTest, ScanResultsMoveNoField) {
    // Twelve eth0-network addresses, returned at once without probing, make a long result list.
    std::vector<Ipv4Address> found;
    for (int host = 1; host <= 12; ++host) found.push_back(*Ipv4Address::parse("192.168.7." + std::to_string(host)));
    ScopedScanSeam many{{two_interfaces, [found](std::chrono::milliseconds, std::atomic<size_t>&,
                                                 std::atomic<size_t>&) { return found; }}};
    open_dialog();
    // The tab bar, timeout bar and start button are the fields whose position and size must not
    // change.
    const std::vector<const char*> fields = {"discover-tabs", "discover-scan-timeout", "discover-scan-start"};
    const std::vector<QRect> before = placed(fields);
    const QSize dialog_size = dialog_->size();

    QTest::mouseClick(button("discover-scan-start"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tarvintel_test::shown_in(dialog_, QStringLiteral("discover-scan-list"), dialog_); }, 5000));
    // placed() flushes posted events first, so layout changes caused by the new list are already
    // applied.
    EXPECT_EQ(placed(fields), before);
    EXPECT_EQ(dialog_->size(), dialog_size);
}

// A scan the test lets finish; it reports two of three probes done first.
class HeldScanTest : public DiscoverDialogTest {
protected:
    // The seam reports 2 of 3 probes done, then spins on release_ so the test can inspect the
    // dialog mid-scan.
    HeldScanTest() {
        held_ = std::make_unique<ScopedScanSeam>(discover::ScanSeam{
            two_interfaces,
            [this](std::chrono::milliseconds timeout, std::atomic<size_t>& done, std::atomic<size_t>& total) {
                {
                    std::lock_guard lock(calls_.mutex);
                    calls_.timeouts.push_back(timeout);
                }
                // These counters are what the progress line shows as 2 / 3.
                done.store(2);
                total.store(3);
                while (!release_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Re-arms the hold; without this line a second scan in the same test would return
                // at once.
                release_.store(false);
                // Every held scan finds the single address 192.168.7.31.
                return std::vector<Ipv4Address>{*Ipv4Address::parse("192.168.7.31")};
            }});
    }
    // Lets a scan that is still spinning return, so its thread is not left waiting on a flag no
    // one will set.
    ~HeldScanTest() override { release_.store(true); }

    // Clicks start, then waits until the progress line reads 2 / 3, which proves the seam ran and
    // the dialog is polling its counters. On timeout, the current progress text is printed.
    void start_and_wait_for_probe() {
        QTest::mouseClick(button("discover-scan-start"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return text("discover-scan-progress") == QStringLiteral("扫描进度：已完成 2 / 3"); }, 5000))
            << text("discover-scan-progress").toStdString();
    }

    // Written from the scan thread, so it is read through count(), which locks.
    ScanCalls calls_;
    std::atomic<bool> release_{false};
    std::unique_ptr<ScopedScanSeam> held_;
};

TEST_F(HeldScanTest, ProgressIsRedrawnWhileScanningAndASecondStartChangesNothing) {
    open_dialog();
    start_and_wait_for_probe();
    EXPECT_TRUE(find(QStringLiteral("discover-scan-progress"))->isVisible());
    EXPECT_FALSE(button("discover-scan-start")->isEnabled());
    button("discover-scan-start")->click();  // a disabled button takes no click
    // Calling start_lan_scan directly bypasses the disabled button. It shows that the panel itself
    // ignores a start while a scan runs, since there is still only one seam call.
    find<discover::ScanPanel>(QStringLiteral("discover-page-scan"))->start_lan_scan();
    EXPECT_EQ(calls_.count(), 1u);

    // Releasing the hold lets the scan return its one address, so its row appears.
    release_.store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists("discover-scan-connect:192.168.7.31:5555"); }, 5000));

    // The next scan clears the rows at once.
    start_and_wait_for_probe();
    // The old list is already gone while the second scan is still held.
    EXPECT_FALSE(exists(QStringLiteral("discover-scan-list")));
    // The second start reaches the seam, because the first scan has ended.
    EXPECT_EQ(calls_.count(), 2u);
    release_.store(true);
    // Waits for the second scan's list, so that scan finishes inside the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(QStringLiteral("discover-scan-list")); }, 5000));
}

TEST_F(HeldScanTest, ClosingDuringAScanWritesNoCompletionLine) {
    open_dialog();
    start_and_wait_for_probe();
    const std::string before = log_text();
    // The dialog closes, and pending deletions are processed, while the scan is still held.
    close_dialog();
    // The scan is released only after the close, so its result arrives after the dialog is gone.
    release_.store(true);
    // 300 ms gives the freed scan time to finish and any completion line time to be written.
    QTest::qWait(300);
    EXPECT_EQ(log_since(before).find("局域网扫描完成"), std::string::npos);
}

TEST_F(DiscoverDialogTest, MdnsTabListsWhatTheBrowseFindsAndOffersOnlyConnectServices) {
    open_dialog();
    choose_tab(2);
    // Before a start, the mDNS page shows its idle empty state.
    EXPECT_EQ(empty_title("discover-page-mdns"), QStringLiteral("未发现设备"));

    // The click creates the one fake browser; the button turns busy and disabled, and the empty
    // state switches to its in-progress title.
    QTest::mouseClick(button("discover-mdns-start"), Qt::LeftButton);
    EXPECT_EQ(button("discover-mdns-start")->text(), QStringLiteral("发现中"));
    EXPECT_FALSE(button("discover-mdns-start")->isEnabled());
    EXPECT_EQ(empty_title("discover-page-mdns"), QStringLiteral("正在发现设备…"));

    // Neither an address nor a host name: no row, so still the empty state.
    browsers_.resolve(kConnect, "ghost", {}, 5555, "");
    // 500 ms outlasts the discovery's 400 ms redraw period, so a row would have appeared by now if
    // there were one.
    QTest::qWait(500);
    EXPECT_FALSE(exists(QStringLiteral("discover-mdns-list")));

    // One at a time: the two types arrive on threads of their own.
    const auto resolve_and_wait = [&](const std::string& type, const std::string& name,
                                      const std::vector<std::string>& addresses, uint16_t port, const std::string& host,
                                      const QString& id) {
        // Each resolve feeds the latest stream for its type. Waiting for each row before sending
        // the next fixes the arrival order, and with it the label order checked below.
        browsers_.resolve(type, name, addresses, port, host);
        ASSERT_TRUE(QTest::qWaitFor([&] { return exists(id); }, 5000)) << id.toStdString();
    };
    // A connect service with an address gets a row keyed by that address and its port.
    resolve_and_wait(kConnect, "adb-R58M", {"192.168.1.5"}, 41000, "phone.local.",
                     QStringLiteral("discover-mdns-connect:192.168.1.5:41000"));
    // The same device's pairing service gets its own row, on the pairing port.
    resolve_and_wait(kPairing, "adb-R58M", {"192.168.1.5"}, 37201, "phone.local.",
                     QStringLiteral("discover-mdns-connect:192.168.1.5:37201"));
    // With no instance name and no address, the host name without its trailing dot becomes the
    // target.
    resolve_and_wait(kConnect, "", {}, 40001, "pixel.local.",
                     QStringLiteral("discover-mdns-connect:pixel.local:40001"));

    EXPECT_TRUE(button("discover-mdns-connect:192.168.1.5:41000")->isEnabled());
    // Pairing rows are listed, but their button is disabled; only connect services can be chosen.
    EXPECT_FALSE(button("discover-mdns-connect:192.168.1.5:37201")->isEnabled());
    QStringList texts;
    for (QLabel* label : find(QStringLiteral("discover-mdns-list"))->findChildren<QLabel*>()) texts << label->text();
    // Each row has two labels: the target, then the name with its kind badge. The nameless service
    // shows its target as its name.
    EXPECT_EQ(texts.join('|').toStdString(),
              "192.168.1.5:41000|adb-R58M [可连接]|192.168.1.5:37201|adb-R58M [可配对]|"
              "pixel.local:40001|pixel.local:40001 [可连接]");

    QTest::mouseClick(button("discover-mdns-start"), Qt::LeftButton);  // running: nothing
    // Still one browser: the click while running created nothing.
    EXPECT_EQ(browsers_.control().created, 1);
    // No error occurred, so the status line stays hidden.
    EXPECT_FALSE(find(QStringLiteral("discover-status"))->isVisible());

    close_dialog();
    // Closing the dialog shuts the browser down exactly once.
    EXPECT_EQ(browsers_.control().shutdowns, 1);
}

TEST_F(DiscoverDialogTest, FailedMdnsStartShowsTheStatusOnEveryTabAndStaysIdle) {
    // From here on, browser creation fails with this message.
    browsers_.control().create_error = "no multicast interface";
    open_dialog();
    choose_tab(2);
    QTest::mouseClick(button("discover-mdns-start"), Qt::LeftButton);

    // The message nests three layers: the dialog's prefix, the discovery's prefix, and the
    // browser's creation error text.
    const QString expected =
        QStringLiteral("启动 mDNS 发现失败：服务发现失败: 创建 mDNS 守护线程失败: no multicast interface");
    EXPECT_EQ(text("discover-status"), expected);
    // After the failure, the button is back in its idle, enabled state.
    EXPECT_TRUE(button("discover-mdns-start")->isEnabled());
    EXPECT_EQ(button("discover-mdns-start")->text(), QStringLiteral("开始发现"));
    EXPECT_EQ(empty_title("discover-page-mdns"), QStringLiteral("未发现设备"));
    choose_tab(0);
    // The status line lives outside the tab pages, so it stays visible on the scan tab too.
    EXPECT_TRUE(find(QStringLiteral("discover-status"))->isVisible());

    // Clearing the error shows that the failure left no state behind, because the next start goes
    // ahead.
    browsers_.control().create_error.reset();
    choose_tab(2);
    QTest::mouseClick(button("discover-mdns-start"), Qt::LeftButton);
    EXPECT_EQ(button("discover-mdns-start")->text(), QStringLiteral("发现中"));
}
