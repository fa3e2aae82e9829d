/*
 * Tests the mDNS discovery on its own. start_discovery attaches an MdnsDiscovery to a widget and a
 * redraw callback, browsing the connect and pairing types through the fake browsers. snapshot()
 * returns the services collected so far, which arrive from collector threads, so tests wait for an
 * expected count. Destroying the discovery and then the widget shuts the browser down and stops
 * the redraws.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>

#include "dialogs/connection/fake_mdns_browser.h"
#include "dialogs/connection/mdns/discovery.h"

using namespace tarvintel_ui::dialogs::mdns;
using tarvintel_core::DiscoveredService;
using tarvintel_core::ServiceKind;

namespace {

const std::string kConnect = tarvintel_core::mdns::kConnectServiceType;
const std::string kPairing = tarvintel_core::mdns::kPairingServiceType;

// A started discovery inside a stand-in dialog, counting its redraws.
class MdnsDiscoveryTest : public ::testing::Test {
protected:
    std::optional<std::string> start() {
        // Returns an error message on failure and nothing on success; each redraw call increments
        // the counter.
        return start_discovery(*discovery_, dialog_.get(), [this] { ++redraws_; });
    }

    // Polls the snapshot until it holds exactly count services, printing the last size on timeout.
    void wait_for_count(size_t count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return discovery_->snapshot().size() == count; }, 5000))
            << discovery_->snapshot().size();
    }

    FakeMdnsBrowsers browsers_;
    std::unique_ptr<QWidget> dialog_ = std::make_unique<QWidget>();
    // Declared after dialog_, so at fixture teardown it is destroyed first, the same order the
    // redraw test uses.
    std::unique_ptr<MdnsDiscovery> discovery_ = std::make_unique<MdnsDiscovery>();
    int redraws_ = 0;
};

DiscoveredService service(std::string name, std::optional<std::string> address, uint16_t port, ServiceKind kind,
                          std::optional<std::string> host = "phone.local") {
    // Fields go name, host, address, port, kind. The host defaults to phone.local, without the
    // trailing dot the events carry.
    return {std::move(name), std::move(host), std::move(address), port, kind};
}

}  // namespace

TEST_F(MdnsDiscoveryTest, KeepsEachServiceOnceInArrivalOrderWhateverComesLater) {
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_TRUE(discovery_->running());

    // One device announcing both services is listed twice, once per kind.
    browsers_.resolve(kConnect, "adb-R58M", {"fe80::1", "192.168.1.5"}, 41000);
    wait_for_count(1);
    browsers_.resolve(kPairing, "adb-R58M", {"192.168.1.5"}, 37201);
    wait_for_count(2);
    // The same address, port and kind under another name adds nothing.
    browsers_.resolve(kConnect, "renamed", {"192.168.1.5"}, 41000, "other.local.");
    // A removed service stays listed.
    browsers_.remove(kConnect, "adb-R58M");
    // Without any address the instance and host name tell services apart:
    // another device with the same port and kind is listed, a repeat is not.
    browsers_.resolve(kConnect, "bare", {}, 5555);
    browsers_.resolve(kConnect, "bare-2", {}, 5555, "tablet.local.");
    browsers_.resolve(kConnect, "bare", {}, 5555);
    browsers_.resolve(kConnect, "last", {"10.0.0.8"}, 5555);
    // The first two resolves give two services. The renamed service and the removal add nothing,
    // bare and bare-2 add two, the repeated bare adds nothing, and last adds one: 2 + 2 + 1 = 5.
    wait_for_count(5);

    const std::vector<DiscoveredService> expected = {
        service("adb-R58M", "192.168.1.5", 41000, ServiceKind::Connect),
        service("adb-R58M", "192.168.1.5", 37201, ServiceKind::Pairing),
        service("bare", std::nullopt, 5555, ServiceKind::Connect),
        service("bare-2", std::nullopt, 5555, ServiceKind::Connect, "tablet.local"),
        service("last", "10.0.0.8", 5555, ServiceKind::Connect),
    };
    // Order is arrival order, and host names have lost their trailing dot.
    EXPECT_EQ(discovery_->snapshot(), expected);
}

TEST_F(MdnsDiscoveryTest, BrowsesBothTypesOnceAndIgnoresASecondStart) {
    ASSERT_EQ(start(), std::nullopt);
    // The second start reports success without creating another browser.
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(browsers_.control().created, 1);
    // There is one stream per type, with connect browsed before pairing.
    ASSERT_EQ(browsers_.control().streams.size(), 2u);
    EXPECT_EQ(browsers_.control().streams[0].first, kConnect);
    EXPECT_EQ(browsers_.control().streams[1].first, kPairing);
}

TEST_F(MdnsDiscoveryTest, FailedStartsLeaveTheDiscoveryIdleAndTheNextStartTriesAfresh) {
    browsers_.control().create_error = "no socket (os error 24)";
    // Browser creation failed, so created stays 0 and the discovery is not running.
    EXPECT_EQ(start(), "服务发现失败: 创建 mDNS 守护线程失败: no socket (os error 24)");
    EXPECT_FALSE(discovery_->running());

    browsers_.control().create_error.reset();
    browsers_.control().failing_type = kPairing;
    // This time creation succeeded and connect was browsed, then browsing pairing failed.
    EXPECT_EQ(start(), "服务发现失败: 订阅 _adb-tls-pairing._tcp.local. 失败: no such type here");
    EXPECT_FALSE(discovery_->running());
    // The released browser closed the connect stream its collector waits on.
    EXPECT_TRUE(browsers_.stream(kConnect)->closed());
    // That browser was released by destruction rather than shut down, so the shutdown count stays
    // 0.
    EXPECT_EQ(browsers_.control().shutdowns, 0);

    browsers_.control().failing_type.reset();
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(discovery_->running());
    // Two browsers: the one from the failed pairing browse and this one; the failed creation was
    // never counted.
    EXPECT_EQ(browsers_.control().created, 2);
}

TEST_F(MdnsDiscoveryTest, RedrawsEvery400MsUntilTheDialogIsGoneAndShutsTheBrowserDown) {
    ASSERT_EQ(start(), std::nullopt);
    QTest::qWait(300);
    EXPECT_EQ(redraws_, 0);  // the first redraw comes 400 ms after the start
    // Two redraws show the timer repeats; the 3 s limit leaves ample room for the 800 ms this
    // needs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return redraws_ >= 2; }, 3000));

    // The discovery goes first, then its widget, as in a dialog's teardown.
    discovery_.reset();
    dialog_.reset();
    // One shutdown for the one running browser, which closes both of its streams.
    EXPECT_EQ(browsers_.control().shutdowns, 1);
    EXPECT_TRUE(browsers_.stream(kConnect)->closed());
    EXPECT_TRUE(browsers_.stream(kPairing)->closed());
    const int redraws = redraws_;
    // 900 ms spans two more 400 ms periods, and no redraw arrives during them.
    QTest::qWait(900);
    EXPECT_EQ(redraws_, redraws);
}
