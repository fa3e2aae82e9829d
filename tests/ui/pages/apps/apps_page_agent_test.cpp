/*
 * Tests the agent mode of the apps page: a build without the embedded agent, enabling with no
 * device, listing through a running agent, a failed agent listing, stopping the agent, and
 * switching devices. AgentAppsTest serves /api/apps from a local HttpTestServer. run_agent puts a
 * session and the Ready status into state_, and it must run before page() so the first load goes
 * to the agent. Adb goes to the fixture's fake, so tests tell which path ran by comparing agent
 * request counts with fake_.calls().
 */
#include <gtest/gtest.h>

#include <QTabBar>

#include <atomic>

#include "agent/image.h"
#include "apps_page_support.h"
#include "http_test_server.h"

using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;
using tarvintel_test::out;
using tarvintel_ui::AgentStatus;

namespace {

// Three apps: a user app with a label, version name and icon; a system app with only a version
// code; and a user app whose label and version name are empty.
const char* const kAgentApps = R"({"ok":true,"apps":[
  {"package":"com.tencent.mm","label":"WeChat","versionName":"8.0","isSystem":false,"icon":"iVBORw0K"},
  {"package":"android","label":"Android 系统","versionCode":34,"isSystem":true},
  {"package":"com.empty","label":"","versionName":"","versionCode":7,"isSystem":false}]})";
// A failed listing, whose error text the page shows after its own prefix.
const char* const kFailure = R"({"ok":false,"error":"package service down"})";

// An agent on 127.0.0.1 that answers the app list, or fails it while `failing_`.
class AgentAppsTest : public AppsPageFixture {
protected:
    void run_agent() {
        // With both the session and Ready in place, the page shows the agent as ready, as the
        // listing test checks.
        state_.agent_session = tarvintel_ui::AgentSession{agent_.url(""), "token"};
        state_.agent_status = AgentStatus::Ready;
    }
    size_t agent_requests() const { return agent_.requests().size(); }

    std::atomic<bool> failing_{false};
    // Any target other than /api/apps gets a 404; the list answers with kFailure while failing_ is
    // set.
    HttpTestServer agent_{[this](const HttpTestRequest& request) -> std::optional<std::string> {
        if (request.target != "/api/apps") return HttpTestServer::response(404, "Not Found", "{}");
        return HttpTestServer::response(200, "OK", failing_ ? kFailure : kAgentApps);
    }};
};

}  // namespace

TEST_F(AgentAppsTest, ABuildWithoutTheAgentSaysSoUpFront) {
    // Runs only in builds without the embedded agent image.
    if (tarvintel_core::agent::embedded_image()) GTEST_SKIP() << "this build carries the agent";
    on_list(kUserList, out("package:/data/app/a/base.apk=com.a\n"));
    page();
    wait_calls(1);
    // The same reason appears as the button's tooltip and inside the error and log text.
    const QString reason = QStringLiteral("此版本构建时没有 DEX 编译器，未内置设备侧助手");
    EXPECT_EQ(text("apps-agent-status"), QStringLiteral("助手：未内置"));
    EXPECT_FALSE(button("apps-agent-enable")->isEnabled());
    EXPECT_EQ(button("apps-agent-enable")->toolTip(), reason);

    // Asked anyway, it fails without running adb and without a device log to read.
    page().enable_agent();
    // Enabling fails at once: the status turns Failed and no session is left behind.
    wait_idle();
    const std::string full = "设备侧助手不可用: " + reason.toStdString();
    EXPECT_EQ(error_text(), QString::fromStdString(full));
    EXPECT_EQ(status_text(), QStringLiteral("助手部署失败"));
    EXPECT_EQ(state_.agent_status, AgentStatus::Failed);
    EXPECT_FALSE(state_.agent_session.has_value());
    EXPECT_EQ(text("apps-agent-status"), QStringLiteral("助手：未内置"));
    EXPECT_FALSE(button("apps-agent-enable")->isEnabled());
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.a"});
    EXPECT_NE(log_text().find("[ERROR] 助手部署失败：" + full), std::string::npos);
    // The single adb call is the initial listing; enabling ran none.
    EXPECT_EQ(fake_.calls().size(), 1u);
}

TEST_F(AgentAppsTest, EnablingWithoutADeviceOnlyAsksForOne) {
    state_.active_serial.reset();
    page().enable_agent();
    // With no device there is only the page error, no status line, and the agent stays
    // NotDeployed.
    EXPECT_EQ(error_text(), QStringLiteral("请先连接设备"));
    EXPECT_EQ(status_text(), QString());
    EXPECT_EQ(state_.agent_status, AgentStatus::NotDeployed);
}

TEST_F(AgentAppsTest, ARunningAgentSuppliesLabelsVersionsIconsAndFiltersLocally) {
    run_agent();
    page();
    // Waits until exactly one agent request has been made and the page is idle.
    ASSERT_TRUE(QTest::qWaitFor([this] { return agent_requests() == 1 && idle(); }, 10000));

    EXPECT_TRUE(fake_.calls().empty());
    // The User tab shows only non-system apps, ordered by package, so com.empty comes first; a
    // cell shows the label when there is one.
    EXPECT_EQ(shown_packages(), (std::vector<std::string>{"com.empty", "com.tencent.mm"}));
    EXPECT_EQ(cell(0, 0), QStringLiteral("com.empty"));
    // The empty versionName falls back to the code in parentheses.
    EXPECT_EQ(cell(0, AppListModel::VersionColumn), QStringLiteral("(7)"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("WeChat"));
    EXPECT_EQ(cell(1, AppListModel::VersionColumn), QStringLiteral("8.0"));
    // Only the app whose answer carried an icon has icon data.
    EXPECT_TRUE(table()->model()->index(1, 0).data(AppListModel::IconRole).isValid());
    EXPECT_FALSE(table()->model()->index(0, 0).data(AppListModel::IconRole).isValid());
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 2 个用户应用（助手）"));
    EXPECT_EQ(text("apps-agent-status"), QStringLiteral("助手：已就绪"));
    EXPECT_EQ(find<QLabel>("apps-agent-status")->property("textRole").toString(), QStringLiteral("accent"));
    EXPECT_FALSE(button("apps-agent-enable")->isEnabled());
    EXPECT_TRUE(button("apps-agent-disable")->isEnabled());

    find<QTabBar>("apps-filter")->setCurrentIndex(1);
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"android"});
    EXPECT_EQ(cell(0, AppListModel::VersionColumn), QStringLiteral("(34)"));
    find<QTabBar>("apps-filter")->setCurrentIndex(2);
    EXPECT_EQ(shown_packages(), (std::vector<std::string>{"com.empty", "com.tencent.mm", "android"}));
    // Switching tabs filtered the first listing locally instead of asking the agent again.
    EXPECT_EQ(agent_requests(), 1u);

    // An empty label leaves the row to its package name.
    QTest::keyClicks(find<QLineEdit>("apps-search"), QStringLiteral("wechat"));
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.tencent.mm"});
}

TEST_F(AgentAppsTest, AFailedAgentListingStaysInAgentModeAndRefreshAsksTheAgentAgain) {
    failing_ = true;
    run_agent();
    page();
    ASSERT_TRUE(QTest::qWaitFor([this] { return agent_requests() == 1 && idle(); }, 10000));

    // The agent's error is shown after a prefix and the list is empty, but the session stays in
    // place.
    EXPECT_EQ(error_text(), QStringLiteral("设备侧助手不可用: package service down"));
    EXPECT_EQ(shown_packages(), std::vector<std::string>{});
    EXPECT_FALSE(find<QWidget>("apps-count")->isVisibleTo(&page())) << "a failed listing has nothing to count";
    EXPECT_NE(log_text().find("[WARN] 加载助手应用列表失败：设备侧助手不可用: package service down"),
              std::string::npos);
    ASSERT_TRUE(state_.agent_session.has_value());

    failing_ = false;
    // Refresh asks the agent again, not adb, as the empty adb call list below confirms.
    QTest::mouseClick(button("apps-refresh"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return agent_requests() == 2 && idle(); }, 10000));
    EXPECT_EQ(error_text(), QString());
    EXPECT_EQ(shown_packages().size(), 2u);
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 2 个用户应用（助手）"));
    EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(AgentAppsTest, StoppingTheAgentClearsTheSessionAndListsThroughAdb) {
    on_list(kUserList, out("package:/data/app/a/base.apk=com.tencent.mm\n"));
    // Every adb call other than the listing answers with empty output, so any adb step of stopping
    // the agent succeeds.
    fake_.otherwise(out(""));
    run_agent();
    page();
    ASSERT_TRUE(QTest::qWaitFor([this] { return agent_requests() == 1 && idle(); }, 10000));

    QTest::mouseClick(button("apps-agent-disable"), Qt::LeftButton);
    EXPECT_EQ(status_text(), QStringLiteral("正在停用助手…"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.agent_session.has_value(); }, 10000));
    wait_idle();
    // The last adb call must be the user listing, which shows the page listed again through adb
    // after the session was cleared.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake_.calls().back() == list_call(kUserList) && idle(); }, 10000));

    EXPECT_EQ(state_.agent_status, AgentStatus::NotDeployed);
    EXPECT_EQ(status_text(), QStringLiteral("已停用助手"));
    EXPECT_EQ(text("apps-agent-status"), idle_agent_text());
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.tencent.mm"});
    EXPECT_EQ(cell(0, 0), QStringLiteral("com.tencent.mm"));
    // An adb listing has no version data, so the column shows the dash.
    EXPECT_EQ(cell(0, AppListModel::VersionColumn), QStringLiteral("—"));
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 1 个用户应用"));
    EXPECT_FALSE(button("apps-agent-disable")->isEnabled());
}

TEST_F(AgentAppsTest, AnotherDeviceDropsTheAgentAndListsThatDeviceThroughAdb) {
    // SER2's listing is matched as a single shell string, the same command the list call sends.
    fake_.on({"-s", "SER2", "shell", "pm list packages -f -3"}, out("package:/data/app/x/base.apk=com.other\n"));
    run_agent();
    page();
    ASSERT_TRUE(QTest::qWaitFor([this] { return agent_requests() == 1 && idle(); }, 10000));

    // Changing the serial and notifying drops the agent, and wait_calls(1) then waits for the
    // single adb listing of SER2.
    state_.set_active_serial("SER2");
    state_.notify();
    wait_calls(1);
    EXPECT_EQ(text("apps-agent-status"), idle_agent_text());
    EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.other"});
    EXPECT_EQ(text("apps-count"), QStringLiteral("共 1 个用户应用"));
}
