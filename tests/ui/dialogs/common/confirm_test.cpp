/*
 * Tests confirm(), a dialog opened over a window with a title, a plain-text message, a danger flag
 * and a callback that receives the window. OK runs the callback once and closes the dialog;
 * cancel, Escape and close run nothing. Closed dialogs are deleted later, so each check of a
 * QPointer first flushes deferred deletions. The named confirmations built on confirm must carry
 * fixed titles and texts. A callback wrapped by guarded() is skipped once the widget it watches is
 * gone. StateConfirmTest adds an AppState with two device records in a private home, to check
 * confirmations that change, save and log state.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>

#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/confirm.h"
#include "dialogs/common/confirmations.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/view_dialog.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "store/app_log.h"
#include "store/device_store.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_core::Device;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;

namespace {

QString message_of(QDialog* dialog) {
    return tarvintel_test::require<QLabel>(dialog, QStringLiteral("dialog-message"))->text();
}

// Gives an empty string when today's log has not been written yet.
std::string log_text() {
    const std::filesystem::path path = tarvintel_core::today_log_path();
    return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
}

// Only the serial is set; the other fields keep their defaults.
Device record(const std::string& serial) {
    Device d;
    d.serial = serial;
    return d;
}

// A window with its toast host, over which the confirmation opens, and a
// counter of the confirmed calls.
class ConfirmTest : public ::testing::Test {
protected:
    // danger chooses the OK button's variant: "danger" when true, "primary" when false.
    QDialog* open(bool danger = true) {
        return confirm(&window_, QStringLiteral("删除确认"), QStringLiteral("确定删除「a」吗？此操作不可撤销。"),
                       danger, [this](QWidget* window) {
                           ++calls_;
                           seen_window_ = window;
                       });
    }

    // window_ is declared before toasts_, so the host is built on an existing window and destroyed
    // before it.
    DialogHostWindow window_;
    components::ToastHost toasts_{&window_};
    int calls_ = 0;
    QWidget* seen_window_ = nullptr;
};

}  // namespace

TEST_F(ConfirmTest, ShowsTitleMessageAndTheTwoButtons) {
    QDialog* dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("删除确认"));
    EXPECT_EQ(message_of(dialog), QStringLiteral("确定删除「a」吗？此操作不可撤销。"));
    // Plain text means markup in a message is shown literally.
    EXPECT_EQ(tarvintel_test::require<QLabel>(dialog, QStringLiteral("dialog-message"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(button(dialog, "dialog-cancel")->text(), QStringLiteral("取消"));
    EXPECT_EQ(button(dialog, "dialog-ok")->text(), QStringLiteral("确定"));
    EXPECT_EQ(button(dialog, "dialog-ok")->property("variant").toString(), QStringLiteral("danger"));
    EXPECT_FALSE(button(dialog, "dialog-cancel")->property("variant").isValid());

    QDialog* plain = open(false);
    EXPECT_EQ(button(plain, "dialog-ok")->property("variant").toString(), QStringLiteral("primary"));
}

TEST_F(ConfirmTest, OkRunsTheCallbackOnceWithTheWindowAndCloses) {
    QPointer<QDialog> dialog = open();
    EXPECT_EQ(calls_, 0);  // nothing before the user answers
    QPushButton* ok = button(dialog, "dialog-ok");
    // The second click must not run the callback again once the first has answered.
    ok->click();
    ok->click();
    flush_deletions();
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(seen_window_, &window_);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ConfirmTest, CancelEscapeAndCloseRunNothing) {
    const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> ways = {
        {"cancel", [](QDialog* d) { button(d, "dialog-cancel")->click(); }},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close", [](QDialog* d) { d->close(); }},
    };
    // Each way of dismissing must delete its own dialog, and across all three the counter stays at
    // zero.
    for (const auto& [name, dismiss] : ways) {
        SCOPED_TRACE(name);
        QPointer<QDialog> dialog = open();
        dismiss(dialog);
        flush_deletions();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(calls_, 0);
}

TEST_F(ConfirmTest, ConfirmationsCarryTheirFixedTexts) {
    struct Case {
        const char* name;
        std::function<void()> open;
        QString title;
        QString message;
    };
    // The default ConfirmAction is enough here, because the cases only check titles and texts and
    // never press OK.
    const ConfirmAction none;
    // Names with "%1" in them stay as they are.
    const Case cases[] = {
        {"power", [&] { confirm_power_action(&window_, QStringLiteral("重启"), none); }, QStringLiteral("确认电源操作"),
         QStringLiteral("确定要执行「重启」吗？该操作会中断当前设备使用。")},
        {"file", [&] { confirm_delete_file(&window_, QStringLiteral("a%1.txt"), none); }, QStringLiteral("删除确认"),
         QStringLiteral("确定删除「a%1.txt」吗？此操作不可撤销。")},
        {"kill", [&] { confirm_kill_process(&window_, QStringLiteral("com.x%2"), 4242, none); },
         QStringLiteral("结束进程确认"), QStringLiteral("确定要终止进程 com.x%2（PID 4242）吗？")},
        {"clear data", [&] { confirm_clear_app_data(&window_, QStringLiteral("设置"), none); },
         QStringLiteral("清除数据确认"), QStringLiteral("确定清除「设置」的全部数据与缓存吗？应用会被重置。")},
        {"uninstall", [&] { confirm_uninstall(&window_, QStringLiteral("地图%2"), QStringLiteral("com.maps"), none); },
         QStringLiteral("卸载确认"), QStringLiteral("确定卸载「地图%2」（com.maps）吗？此操作不可撤销。")},
        {"logs", [&] { confirm_clear_logs(&window_, none); }, QStringLiteral("清空日志"),
         QStringLiteral("将删除全部日志文件并清空内存日志。此操作不可撤销。")},
        {"history", [&] { confirm_clear_history(&window_, none); }, QStringLiteral("清空设备历史"),
         QStringLiteral("将删除全部设备历史记录（不影响当前连接的设备）。此操作不可撤销。")},
        {"reset", [&] { confirm_reset_settings(&window_, {}); }, QStringLiteral("重置设置"),
         QStringLiteral("将把所有设置恢复为默认值。此操作不可撤销。")},
    };
    // Each dialog is closed and deleted before the next case opens, so top_dialog finds only the
    // one just opened. Every case must use the danger variant.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QDialog* dialog = top_dialog(&window_);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(message_of(dialog), c.message);
        EXPECT_EQ(button(dialog, "dialog-ok")->property("variant").toString(), QStringLiteral("danger"));
        dialog->close();
        flush_deletions();
    }
}

TEST_F(ConfirmTest, GuardedCallbackSkipsAViewClosedMeanwhile) {
    auto* body = new QWidget;
    QPointer<QDialog> power = open_view_dialog(&window_, QStringLiteral("电源管理"), 420, body);
    int ran = 0;
    // guarded ties the callback to body. Closing the power view deletes body, so pressing OK
    // afterwards runs nothing.
    confirm_power_action(body, QStringLiteral("关机"), guarded(body, [&ran](QWidget*) { ++ran; }));
    QDialog* confirmation = top_dialog(&window_);
    // The confirmation is stacked above the power view, not in its place.
    ASSERT_NE(confirmation, power.data());

    power->close();
    flush_deletions();
    button(confirmation, "dialog-ok")->click();
    EXPECT_EQ(ran, 0);
}

// The confirmations that act on the shared state, in a private data folder.
class StateConfirmTest : public ConfirmTest {
protected:
    StateConfirmTest() {
        state_.devices = {record("R58M"), record("emulator-5554")};
        // No device counts as connected; only the two stored records exist.
        state_.connected = {};
    }

    PrivateHome home_;
    // TARVINTEL_ADB points at a path under the private home for the life of the fixture.
    ScopedEnv adb_{"TARVINTEL_ADB", (home_.root() / "adb").string()};
    AppState state_;
};

TEST_F(StateConfirmTest, DeletingARecordSavesAndClosesTheEditDialogToo) {
    auto* edit_body = new QWidget;
    QPointer<QDialog> edit = open_view_dialog(&window_, QStringLiteral("编辑设备"), 420, edit_body);
    // Opened from the edit dialog's body. OK removes the R58M record, saves the list, and closes
    // both the confirmation and the edit dialog.
    confirm_delete_device_record(edit_body, state_, "R58M");
    QPointer<QDialog> confirmation = top_dialog(&window_);
    EXPECT_EQ(confirmation->windowTitle(), QStringLiteral("删除设备记录"));
    EXPECT_EQ(message_of(confirmation), QStringLiteral("确定删除该设备的本地记录吗？此操作不会影响设备本身。"));

    button(confirmation, "dialog-ok")->click();
    flush_deletions();
    EXPECT_TRUE(confirmation.isNull());
    EXPECT_TRUE(edit.isNull());
    ASSERT_EQ(state_.devices.size(), 1u);
    EXPECT_EQ(state_.devices[0].serial, "emulator-5554");
    // Saving finishes later, so wait for it before reading the file back and comparing it with the
    // list in memory.
    state_.wait_for_saves();
    EXPECT_EQ(tarvintel_core::load_devices(state_.data_dir), state_.devices);
}

TEST_F(StateConfirmTest, SettingsResetLogsEvenWhenThePageIsGone) {
    auto* page = new QWidget;
    int resets = 0;
    confirm_reset_settings(&window_, guarded(page, [&resets] { ++resets; }));
    // The page is deleted before OK. The guarded reset is therefore skipped, but the confirmation
    // must still write its info line to today's log.
    delete page;
    button(top_dialog(&window_), "dialog-ok")->click();

    EXPECT_EQ(resets, 0);
    EXPECT_NE(log_text().find("[INFO] 已重置设置"), std::string::npos);
}
