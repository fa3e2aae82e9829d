/*
 * Tests the app detail dialog for com.example on SER1, first over adb through the fixture's fake
 * adb and then through an agent served by a local HttpTestServer. The helpers look widgets up by
 * object name inside detail_, so open() must run before any of them. Progress is read from the UI
 * itself: the loading widget's visibility and whether the first switch is disabled. wait_settled
 * polls until both have cleared. Agent tests put a session into state_ before open, so the dialog
 * loads through the agent instead of adb.
 */
#include <gtest/gtest.h>

#include <QScrollArea>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

#include <atomic>

#include "apps_page_support.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/output_button.h"
#include "http_test_server.h"
#include "pages/apps/app_detail_dialog.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "widget_lookup.h"

using tarvintel_test::fail;
using tarvintel_test::HttpTestRequest;
using tarvintel_test::HttpTestServer;
using tarvintel_test::out;
using tarvintel_ui::dialogs::OutputButton;
using tarvintel_ui::pages::apps::AppDetail;

namespace {

// The exact adb argument list of the package dump, with the package single-quoted inside it; fake
// answers and recorded calls are matched against this list.
const std::vector<std::string> kDump = {"-s", "SER1", "shell", "dumpsys", "package", "'com.example'"};

// Builds a pm grant or revoke call from the verb and the part after android.permission., so
// ("grant", "CAMERA") ends with 'android.permission.CAMERA', quoted like the package.
std::vector<std::string> permission_call(const char* verb, const char* permission) {
    return {"-s", "SER1", "shell", "pm", verb, "'com.example'", std::string("'android.permission.") + permission + "'"};
}

// The detail dialog of com.example on SER1, opened over the test window.
class AppDetailTest : public AppsPageFixture {
protected:
    void on_dump() {
        // The dump's answer is read from a fixture file, so the version, uid and four permissions
        // checked below all come from that file.
        fake_.on(kDump, {{"stdout_file", std::string(TARVINTEL_DEVICE_FIXTURES) + "/dumpsys_package_example.txt"}});
    }
    void open() { detail_ = AppDetail::open(&window_, state_, "SER1", "com.example"); }
    // True while the loading placeholder is visible inside the dialog; isVisibleTo does not depend
    // on whether the top-level window itself is shown.
    bool loading() {
        return tarvintel_test::require<QWidget>(detail_, QStringLiteral("detail-loading"))->isVisibleTo(detail_);
    }
    // A running change is inferred from the first switch being disabled; with no switches at all
    // the dialog reads as not busy.
    bool busy() { return has_perm(0) && !perm(0)->isEnabled(); }
    void wait_settled() {
        // This gives up after ten seconds. The ASSERT returns only from this helper, so callers
        // carry on after a timeout.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !loading() && !busy(); }, 10000));
    }
    QString label(const char* id) { return tarvintel_test::require<QLabel>(detail_, QString::fromLatin1(id))->text(); }
    bool shown(const char* id) {
        return tarvintel_test::require<QWidget>(detail_, QString::fromLatin1(id))->isVisibleTo(detail_);
    }
    QCheckBox* perm(int index) {
        return tarvintel_test::require<QCheckBox>(detail_, QStringLiteral("detail-perm:%1").arg(index));
    }
    bool has_perm(int index) {
        return detail_->findChild<QCheckBox*>(QStringLiteral("detail-perm:%1").arg(index)) != nullptr;
    }
    // The label of a switch is the first QLabel found under the switch's parent row.
    QString perm_label(int index) { return perm(index)->parentWidget()->findChildren<QLabel*>()[0]->text(); }
    // findChild is used instead of require, so this yields null when the button is absent.
    OutputButton* output() { return detail_->findChild<OutputButton*>(QStringLiteral("detail-view-output")); }

    AppDetail* detail_ = nullptr;
};

}  // namespace

TEST_F(AppDetailTest, OverAdbShowsVersionUidAndTheRuntimePermissions) {
    on_dump();
    open();
    QDialog* dialog = tarvintel_ui::dialogs::top_dialog(&window_);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("应用详情"));
    EXPECT_EQ(dialog->width(), 520);
    // Right after open the dump is still pending, so the loading widget is visible and the count
    // starts at zero.
    EXPECT_TRUE(loading());
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("0 项"));
    wait_settled();

    // Only the dump ran, so reading the details takes exactly one adb call.
    EXPECT_EQ(fake_.calls(), Calls{kDump});
    EXPECT_EQ(label("detail-package"), QStringLiteral("com.example"));
    EXPECT_EQ(label("detail-version"), QStringLiteral("3.0.5"));
    EXPECT_EQ(label("detail-uid"), QStringLiteral("10087"));
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("4 项"));
    const std::pair<QString, bool> expected[] = {{QStringLiteral("相机"), true},
                                                 {QStringLiteral("录音"), false},
                                                 {QStringLiteral("通知"), false},
                                                 {QStringLiteral("读取存储"), true}};
    // The rows keep the order of the fixture file; rows 0 and 3 are granted.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(perm_label(i), expected[i].first);
        EXPECT_EQ(perm(i)->isChecked(), expected[i].second);
    }
    EXPECT_FALSE(has_perm(4));
    EXPECT_FALSE(shown("detail-error"));
    EXPECT_FALSE(shown("detail-empty"));

    // All four rows show in full, without scrolling.
    QCoreApplication::processEvents();
    auto* list = dialog->findChild<QScrollArea*>(QStringLiteral("detail-perms"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each row's rectangle is mapped into viewport coordinates so it can be compared with the
        // viewport's visible area.
        const QRect row(perm(i)->parentWidget()->mapTo(list->viewport(), QPoint(0, 0)),
                        perm(i)->parentWidget()->size());
        EXPECT_TRUE(list->viewport()->rect().contains(row)) << row.y() << "+" << row.height();
    }
}

// A change the device refuses says so in adb's words (its output stays one
// click away); every change that ran reloads, so the switches show the
// device's real state.
TEST_F(AppDetailTest, ASwitchGrantsOrRevokesThenReloadsWhateverTheExitCode) {
    // Each case names the switch row, the pm verb and permission, the fake's answer, the status
    // while the change runs and after it, and the text the output button keeps.
    struct Case {
        int row;
        const char* verb;
        const char* permission;
        nlohmann::json answer;
        QString running;
        QString outcome;
        QString output;
    } cases[] = {
        {1, "grant", "RECORD_AUDIO", out("\n"), QStringLiteral("正在授予「录音」…"), QStringLiteral("权限已更新"),
         QStringLiteral("stdout:\n\n\nstderr:\n")},
        {0, "revoke", "CAMERA",
         fail("Exception occurred while executing 'revoke':\njava.lang.SecurityException: fixed permission\n", 255),
         QStringLiteral("正在撤销「相机」…"),
         QStringLiteral("操作失败：Exception occurred while executing 'revoke':\njava.lang.SecurityException: fixed "
                        "permission"),
         QStringLiteral("stdout:\n\n\nstderr:\nException occurred while executing 'revoke':\njava.lang."
                        "SecurityException: fixed permission")},
        {2, "grant", "POST_NOTIFICATIONS", out("", 1), QStringLiteral("正在授予「通知」…"),
         QStringLiteral("操作失败：退出码 1"), QStringLiteral("stdout:\n\n\nstderr:\n")},
    };
    for (const Case& c : cases) {
        // Every answer is delayed by 300 ms so the running status and the busy state can be
        // checked before the result arrives. Fields that a case leaves out default to empty output
        // and exit 0.
        fake_.on(permission_call(c.verb, c.permission), {{"stdout", c.answer.value("stdout", "")},
                                                         {"stderr", c.answer.value("stderr", "")},
                                                         {"exit", c.answer.value("exit", 0)},
                                                         {"delay_ms", 300}});
    }
    on_dump();
    open();
    wait_settled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const size_t calls_before = fake_.calls().size();
        // A click does not flip the switch; it keeps its shown state until the reload reports the
        // device's state.
        const bool shown_state = perm(c.row)->isChecked();
        QTest::mouseClick(perm(c.row), Qt::LeftButton);
        EXPECT_EQ(label("detail-status"), c.running);
        EXPECT_EQ(perm(c.row)->isChecked(), shown_state);
        EXPECT_TRUE(busy());
        // The click goes to a different row. The wait below expects exactly two new calls (the
        // change and its reload), which shows that this click started nothing.
        QTest::mouseClick(perm(c.row == 2 ? 3 : 2), Qt::LeftButton);  // ignored while a change runs
        // Waits for the pm call, the dump that follows it, and the end of loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.calls().size() == calls_before + 2 && !loading(); }, 10000));

        const Calls calls = fake_.calls();
        EXPECT_EQ(calls[calls_before], permission_call(c.verb, c.permission));
        EXPECT_EQ(calls[calls_before + 1], kDump);
        EXPECT_EQ(label("detail-status"), c.outcome);
        // The output title drops the single quotes that the adb arguments carry.
        EXPECT_EQ(output()->output_title(), QString::fromLatin1(c.verb) + QStringLiteral(" android.permission.") +
                                                QString::fromLatin1(c.permission));
        // The output keeps separate stdout and stderr sections. In the failing case the stderr's
        // trailing newline is gone, both here and in the status text.
        EXPECT_EQ(output()->output_text(), c.output);
        EXPECT_TRUE(output()->isVisibleTo(detail_));
    }
}

TEST_F(AppDetailTest, AChangeWhoseAdbCannotRunLeavesTheSwitchAndTheOutputAsTheyWere) {
    on_dump();
    open();
    wait_settled();
    // Points adb at a path that does not exist, so the change cannot start a process at all.
    state_.adb_path = home_.root() / "no-adb-here";
    QTest::mouseClick(perm(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !busy(); }, 10000));

    EXPECT_TRUE(label("detail-status").startsWith(QStringLiteral("操作失败：")));
    EXPECT_FALSE(perm(1)->isChecked());
    EXPECT_FALSE(output()->isVisibleTo(detail_));
    EXPECT_FALSE(loading());
    // Only the first dump ran: a change that never started triggers no reload.
    EXPECT_EQ(fake_.calls().size(), 1u);
}

TEST_F(AppDetailTest, AFailedFirstLoadShowsTheErrorOverAnEmptyList) {
    // The error text below shows exit code 1 for this failure, with no dump output at all.
    fake_.on(kDump, fail("Unable to find package: com.example"));
    open();
    wait_settled();
    EXPECT_EQ(label("detail-error"), QStringLiteral("adb 命令失败 (exit=1): Unable to find package: com.example"));
    EXPECT_TRUE(shown("detail-error"));
    EXPECT_TRUE(shown("detail-empty"));
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("0 项"));
    // With no details loaded, the version and uid show a dash.
    EXPECT_EQ(label("detail-version"), QStringLiteral("—"));
    EXPECT_EQ(label("detail-uid"), QStringLiteral("—"));
}

TEST_F(AppDetailTest, ClosingTheDialogDropsALateResult) {
    // The dump is delayed so the dialog can close before its answer arrives.
    fake_.on(kDump, {{"stdout", "versionName=1\n"}, {"delay_ms", 300}});
    open();
    QPointer<AppDetail> watched = detail_;
    tarvintel_ui::dialogs::close_top_dialog(&window_);
    flush_deletions();
    EXPECT_TRUE(watched.isNull());
    // The fake still records the call. The extra 100 ms lets the late result arrive after the
    // dialog is gone, and no expectation follows, so this part only has to run through.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake_.calls().size() == 1; }, 10000));
    QTest::qWait(100);
}

TEST_F(AppDetailTest, TheAppsRowOpensTheDetailOfItsPackageAndNeedsADevice) {
    on_list(kUserList, out("package:/data/app/e/base.apk=com.example\n"));
    on_dump();
    page();
    wait_calls(1);
    // Opens the detail from the first row of the apps page; the AppDetail is then found under the
    // top dialog.
    click_action(0, RowAction::Detail);
    detail_ = tarvintel_ui::dialogs::top_dialog(&window_)->findChild<AppDetail*>();
    ASSERT_NE(detail_, nullptr);
    wait_settled();
    EXPECT_EQ(label("detail-package"), QStringLiteral("com.example"));
    tarvintel_ui::dialogs::close_top_dialog(&window_);

    // With no active serial, opening a detail shows the page error and opens no dialog.
    state_.set_active_serial(std::nullopt);
    state_.notify();
    page().open_detail("com.example");
    EXPECT_EQ(tarvintel_ui::dialogs::top_dialog(&window_), nullptr);
    EXPECT_EQ(error_text(), QStringLiteral("请先连接设备"));
}

namespace {

// The agent's answer has two permissions. versionName is empty, so the version shows only the code
// in parentheses. INTERNET is listed even though its runtime flag is false.
const char* const kAgentDetails = R"({"ok":true,"package":"com.example","versionName":"","versionCode":7,"uid":10087,
  "permissions":[{"name":"android.permission.INTERNET","granted":true,"runtime":false},
                 {"name":"android.permission.CAMERA","granted":false,"runtime":true}]})";

// A running agent whose answers the test picks.
class AgentDetailTest : public AppDetailTest {
protected:
    // The session points at the local server; the handler below never checks the token.
    AgentDetailTest() { state_.agent_session = tarvintel_ui::AgentSession{agent_.url(""), "token"}; }

    // The test flips these flags between requests, and the handler reads them on every request.
    std::atomic<bool> details_fail_{false};
    std::atomic<bool> change_fails_{false};
    // Routes by exact target: details answers 503 while details_fail_ is set, a permission change
    // reports ok false while change_fails_ is set, and any other target gets a 404.
    HttpTestServer agent_{[this](const HttpTestRequest& request) -> std::optional<std::string> {
        if (request.target == "/api/apps/details?pkg=com.example") {
            if (details_fail_) return HttpTestServer::response(503, "Service Unavailable", "{}");
            return HttpTestServer::response(200, "OK", kAgentDetails);
        }
        if (request.target == "/api/apps/permissions") {
            return HttpTestServer::response(
                200, "OK",
                change_fails_ ? R"({"ok":false,"error":"pm exit 255"})" : R"({"ok":true,"output":"granted"})");
        }
        return HttpTestServer::response(404, "Not Found", "{}");
    }};
};

}  // namespace

TEST_F(AgentDetailTest, ListsEveryRequestedPermissionAndChangesThroughTheAgent) {
    open();
    wait_settled();
    // No adb call was made: with a session, the dialog loaded through the agent.
    EXPECT_TRUE(fake_.calls().empty());
    EXPECT_EQ(label("detail-version"), QStringLiteral("(7)"));
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("2 项"));
    EXPECT_EQ(perm_label(0), QStringLiteral("INTERNET"));
    EXPECT_TRUE(perm(0)->isChecked());

    // Row 1 is CAMERA, which is not granted, so the click grants it.
    QTest::mouseClick(perm(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return label("detail-status") == QStringLiteral("权限已更新") && !loading(); },
                                10000));
    EXPECT_EQ(output()->output_title(), QStringLiteral("grant android.permission.CAMERA"));
    EXPECT_EQ(output()->output_text(), QStringLiteral("助手：granted"));
    EXPECT_TRUE(fake_.calls().empty());
    const auto requests = agent_.requests();
    // Three requests in total: the first details load, the POST of the change, and the reload
    // after it.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "POST");
    // The change goes as JSON with the full permission name and a boolean grant.
    EXPECT_EQ(nlohmann::json::parse(requests[1].body),
              (nlohmann::json{{"pkg", "com.example"}, {"perm", "android.permission.CAMERA"}, {"grant", true}}));
}

TEST_F(AgentDetailTest, AFailedAgentChangeFallsBackToAdbButAFailedLoadDoesNot) {
    // The agent reports failure for the change, so the dialog retries the same grant through adb.
    change_fails_ = true;
    fake_.on(permission_call("grant", "CAMERA"), out("", 0));
    open();
    wait_settled();
    QTest::mouseClick(perm(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return label("detail-status") == QStringLiteral("权限已更新"); }, 10000));
    EXPECT_EQ(fake_.calls(), Calls{permission_call("grant", "CAMERA")});
    // The output shown is adb's, not the agent's.
    EXPECT_EQ(output()->output_text(), QStringLiteral("stdout:\n\n\nstderr:\n"));
    EXPECT_NE(log_text().find("[WARN] 助手设置权限失败，回退 adb：设备侧助手不可用: pm exit 255"), std::string::npos);

    // From here the details fail. A reload shows the agent's error and does not fall back to adb.
    details_fail_ = true;
    wait_settled();
    detail_->load_permissions();
    wait_settled();
    EXPECT_TRUE(label("detail-error").startsWith(QStringLiteral("设备侧助手不可用: ")));
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("2 项"));  // the previous list stays
    // Still only the grant call: the failed load ran no dump.
    EXPECT_EQ(fake_.calls().size(), 1u);
}

TEST_F(AgentDetailTest, AfterAChangeOfDeviceTheOtherDevicesAgentIsNotUsed) {
    on_dump();
    open();
    wait_settled();
    const size_t agent_requests = agent_.requests().size();
    // The active device changes and a fresh session is installed, but the dialog stays bound to
    // SER1 and therefore loads through adb.
    state_.set_active_serial("SER2");
    state_.agent_session = tarvintel_ui::AgentSession{agent_.url(""), "token"};  // an agent of SER2
    detail_->load_permissions();
    wait_settled();
    EXPECT_EQ(fake_.calls(), Calls{kDump});
    // The reload sent no further request to the agent.
    EXPECT_EQ(agent_.requests().size(), agent_requests);
    EXPECT_EQ(label("detail-perm-count"), QStringLiteral("4 项"));
}
