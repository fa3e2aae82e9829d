/*
 * Checks the ADB service dialog against a scripted fake adb. On open the dialog shows the adb
 * path, then the full `version` output once that call returns. The restart button runs
 * `kill-server`, then `start-server`, then a device listing, and reports through a toast and a log
 * line. Each test scripts the fake's answers before `open()`, because the dialog asks for the
 * version as soon as it opens. The restart must still finish, toast and refresh after its dialog
 * has been closed.
 */
#include <QLabel>
#include <QSignalSpy>

#include "components/busy_button.h"
#include "connect_dialogs_support.h"
#include "dialogs/connection/adb_service_dialog.h"

using namespace tarvintel_ui;
using components::ShownToast;
using components::ToastKind;
using dialogs::AdbServiceDialog;
using Calls = std::vector<std::vector<std::string>>;

namespace {

// Every lookup goes through the fixture's `find`, which searches the topmost dialog by object
// name, so these helpers always read the dialog opened last.
class AdbServiceDialogTest : public ConnectDialogsTest {
protected:
    void open() { AdbServiceDialog::open(&window_, state_); }
    QLabel* label(const char* id) { return find<QLabel>(id); }
    QWidget* widget(const char* id) { return find<QWidget>(id); }
    // The loading widget and the version label swap only when the asynchronous version call ends,
    // so tests wait up to 10 s for the label before reading its text.
    bool version_shown() {
        return QTest::qWaitFor([this] { return label("adb-version")->isVisibleTo(top()); }, 10000);
    }
};

}  // namespace

TEST_F(AdbServiceDialogTest, ShowsThePathAndTheWholeVersionAnswer) {
    // The 200 ms delay keeps the version call pending, so the loading widget can still be seen
    // right after `open()` returns.
    fake_.on({"version"}, {{"stdout", "Android Debug Bridge version 1.0.41\nVersion 34.0.5\n"}, {"delay_ms", 200}});
    open();
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("ADB 服务"));
    EXPECT_EQ(top()->width(), 460);
    EXPECT_EQ(label("adb-path")->text(), QString::fromStdString(fake_.path()));
    EXPECT_FALSE(label("adb-missing")->isVisibleTo(top()));  // TARVINTEL_ADB names the fake
    // Still loading here because the scripted answer is delayed.
    EXPECT_TRUE(widget("adb-version-loading")->isVisibleTo(top()));

    ASSERT_TRUE(version_shown());
    EXPECT_FALSE(widget("adb-version-loading")->isVisibleTo(top()));
    // Only the trailing newline of adb's output is dropped; the inner newline stays, so both lines
    // of the answer are shown.
    EXPECT_EQ(label("adb-version")->text(), QStringLiteral("Android Debug Bridge version 1.0.41\nVersion 34.0.5"));
    EXPECT_EQ(fake_.calls(), (Calls{{"version"}}));
    EXPECT_TRUE(toasts().empty());
}

// Each case picks the first part of the version line: stderr alone gives the no-version message, a
// non-zero exit still shows stdout, and an adb that cannot start gives the failure prefix followed
// by the runner's message.
TEST_F(AdbServiceDialogTest, VersionLineForEachAnswer) {
    struct Case {
        const char* name;
        nlohmann::json answer;
        bool missing_adb;
        QString expected_prefix;
    };
    const Case cases[] = {
        {"only standard error", {{"stderr", "some warning"}}, false, QStringLiteral("adb 未返回版本信息")},
        {"non-zero exit still shows the text",
         {{"stdout", "Android Debug Bridge version 1.0.41"}, {"exit", 3}},
         false,
         QStringLiteral("Android Debug Bridge version 1.0.41")},
        {"adb cannot start", {}, true, QStringLiteral("获取版本失败：找不到 adb 可执行文件: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh FakeAdb per case keeps one case's scripted answers out of the next; `adb_path`
        // then names either it or a file that does not exist in the private home.
        tarvintel_test::FakeAdb fake;
        if (!c.missing_adb) fake.on({"version"}, c.answer);
        state_.adb_path = c.missing_adb ? home_.root() / "no-such-adb" : std::filesystem::path(fake.path());
        open();
        ASSERT_TRUE(version_shown());
        EXPECT_TRUE(label("adb-version")->text().startsWith(c.expected_prefix))
            << label("adb-version")->text().toStdString();
        // Closing and flushing deletions before the next case makes `top()` find the next case's
        // dialog and not this one.
        top()->close();
        flush_deletions();
    }
}

TEST_F(AdbServiceDialogTest, RestartKillsThenStartsAndRefreshesOnce) {
    fake_.on({"version"}, tarvintel_test::out("Android Debug Bridge version 1.0.41\n"));
    // kill-server exits with 1 after 300 ms, so the busy, disabled button can be checked while it
    // runs, and the failing exit is shown not to cancel the restart.
    fake_.on({"kill-server"}, {{"exit", 1}, {"stderr", "cannot connect to daemon"}, {"delay_ms", 300}});
    fake_.on({"start-server"}, tarvintel_test::out(""));
    fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
    open();
    ASSERT_TRUE(version_shown());

    click("adb-restart");
    auto* restart = find<components::BusyButton>("adb-restart");
    EXPECT_TRUE(restart->busy());
    EXPECT_FALSE(restart->isEnabled());
    // This second listing runs alongside the restart's own listing. That is why two `devices -l`
    // calls and five calls in all are expected: version, kill-server, start-server and two
    // listings.
    click("adb-refresh");  // a listing runs beside the restart

    ASSERT_TRUE(wait_for_toast());
    // A non-zero exit of kill-server still counts: adb ran to its end.
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已重启 ADB 服务")}}));
    EXPECT_FALSE(restart->busy());
    EXPECT_TRUE(restart->isEnabled());
    ASSERT_TRUE(wait_for_calls(5));
    // Waiting for `refreshing` to drop makes sure no listing is still running when the recorded
    // calls are read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state_.refreshing; }, 10000));
    Calls calls = fake_.calls();
    EXPECT_EQ(calls[0], (std::vector<std::string>{"version"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::vector<std::string>{"devices", "-l"}), 2);
    const auto kill = std::find(calls.begin(), calls.end(), std::vector<std::string>{"kill-server"});
    const auto start = std::find(calls.begin(), calls.end(), std::vector<std::string>{"start-server"});
    // Iterators into the same vector compare by position, so this asserts kill-server was called
    // before start-server.
    EXPECT_LT(kill, start);
    EXPECT_NE(new_log().find("[INFO] 已重启 ADB 服务"), std::string::npos) << new_log();
    EXPECT_EQ(label("adb-version")->text(), QStringLiteral("Android Debug Bridge version 1.0.41"));
}

// Without an adb binary the restart fails at once. It shows an error toast and an ERROR log line,
// emits no `AppState::changed`, starts no refresh, and leaves the button enabled again.
TEST_F(AdbServiceDialogTest, RestartWithoutAdbReportsAndDoesNotRefresh) {
    state_.adb_path = home_.root() / "no-such-adb";
    open();
    ASSERT_TRUE(version_shown());
    // The spy is attached after the opening version attempt, so only signals caused by the restart
    // are counted.
    QSignalSpy changed(&state_, &AppState::changed);
    click("adb-restart");
    ASSERT_TRUE(wait_for_toast());
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].kind, ToastKind::Error);
    EXPECT_TRUE(toasts()[0].text.startsWith(QStringLiteral("重启失败：找不到 adb 可执行文件: ")))
        << toasts()[0].text.toStdString();
    EXPECT_NE(new_log().find("[ERROR] 重启 ADB 服务失败：找不到 adb 可执行文件: "), std::string::npos) << new_log();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(state_.refreshing);
    EXPECT_TRUE(button_of("adb-restart")->isEnabled());
}

// The dialog is closed right after the click, yet the success toast and a completed refresh
// (`last_refresh` set) still arrive.
TEST_F(AdbServiceDialogTest, RestartOutlivesTheClosedDialog) {
    fake_.on({"version"}, tarvintel_test::out("v"));
    fake_.on({"kill-server"}, {{"delay_ms", 300}});
    fake_.on({"start-server"}, tarvintel_test::out(""));
    fake_.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
    open();
    click("adb-restart");
    top()->close();
    flush_deletions();
    ASSERT_TRUE(wait_for_toast());
    EXPECT_EQ(toasts()[0].text, QStringLiteral("已重启 ADB 服务"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return state_.last_refresh.has_value(); }, 10000));
}
