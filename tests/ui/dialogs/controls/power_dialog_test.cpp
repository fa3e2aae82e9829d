/*
 * Tests the power dialog, opened over a host window with SER1 selected and a fake adb that records
 * each command. Each of the seven actions in kLabels is found by the object name "power-action-"
 * plus its label, and a status label, a hint and an output button report the outcome. Screen off
 * and wake run at once, while the other five first open a confirmation and run only after its OK,
 * addressed to whichever serial is selected when the run starts. Further cases cover a missing
 * device, a cancelled or stale confirmation, output and failure texts, and a dialog closed
 * mid-run.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "controls_test_support.h"
#include "dialogs/common/output_button.h"
#include "dialogs/controls/power_dialog.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_test::fail;
using tarvintel_test::out;

namespace {

// Order matters: later tests pick actions by index. For example, kLabels[0] sends keyevent 26 and
// kLabels[5] reboots to the bootloader.
const QString kLabels[] = {
    QStringLiteral("关闭屏幕"), QStringLiteral("唤醒屏幕"),        QStringLiteral("睡眠"),
    QStringLiteral("重启"),     QStringLiteral("重启到 Recovery"), QStringLiteral("重启到 Bootloader"),
    QStringLiteral("关机"),
};

// The body opens in the constructor, so every test starts with the power dialog on top of the
// stack.
class PowerDialogTest : public ControlsDialogTest {
protected:
    PowerDialogTest() { body_ = open_body<PowerDialog>(); }

    // The object name is built from the label, so renaming a label also changes how its button is
    // found.
    QPushButton* action(const QString& label) { return find(body_, QStringLiteral("power-action-") + label); }
    QString status() { return text_of(body_, QStringLiteral("power-status")); }
    OutputButton* view_output() { return find<OutputButton>(body_, QStringLiteral("power-view-output")); }
    // Polls the status text for up to 10 seconds, because runs finish off the click's call stack.
    bool wait_status(const QString& text) {
        return QTest::qWaitFor([&] { return status() == text; }, 10000);
    }
    // The confirmation on top, when the click opened one.
    QDialog* confirmation() {
        QDialog* top = top_dialog(&window_);
        // The power dialog itself is also a dialog on the stack, so the confirmation is told apart
        // by its title; any other top gives nullptr.
        return top != nullptr && top->windowTitle() == QStringLiteral("确认电源操作") ? top : nullptr;
    }

    PowerDialog* body_ = nullptr;
};

}  // namespace

TEST_F(PowerDialogTest, WithoutADeviceEveryActionIsDisabledAndCloseStillCloses) {
    // Clearing the serial alone changes nothing on screen; notify() makes the dialog refresh its
    // hint and buttons.
    state_.active_serial.reset();
    state_.notify();
    EXPECT_EQ(text_of(body_, QStringLiteral("power-hint")), QStringLiteral("请先连接设备"));
    for (const QString& label : kLabels) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_NE(action(label), nullptr);
        EXPECT_FALSE(action(label)->isEnabled());
    }
    // QPointer turns null once the dialog is deleted, which proves that close worked even with
    // every action disabled.
    QPointer<QDialog> dialog = top_dialog(&window_);
    find(body_, QStringLiteral("power-close"))->click();
    flush_deletions();
    EXPECT_TRUE(dialog.isNull());
}

// The danger variant marks exactly the actions that ask for confirmation. For those, no adb call
// happens before OK: runs counts finished runs, so the call count still equals the earlier cases.
// Each recorded call is "-s SER1" followed by the action's own arguments, so reboot recovery
// becomes -s SER1 reboot recovery.
TEST_F(PowerDialogTest, EachActionSendsItsArgumentsAndOnlyTheScreenActionsSkipTheConfirmation) {
    struct Case {
        QString label;
        std::vector<std::string> args;
        bool asks;
    };
    const Case cases[] = {
        {kLabels[0], {"shell", "input", "keyevent", "26"}, false},
        {kLabels[1], {"shell", "input", "keyevent", "224"}, false},
        {kLabels[2], {"shell", "input", "keyevent", "223"}, true},
        {kLabels[3], {"reboot"}, true},
        {kLabels[4], {"reboot", "recovery"}, true},
        {kLabels[5], {"reboot", "bootloader"}, true},
        {kLabels[6], {"shell", "reboot", "-p"}, true},
    };
    // "**" matches any trailing arguments, so one empty success answers all seven actions.
    fake_.on({"-s", "SER1", "**"}, out(""));
    EXPECT_EQ(text_of(body_, QStringLiteral("power-hint")), QStringLiteral("选择要执行的电源操作。"));
    size_t runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(action(c.label)->property("variant").toString(), c.asks ? QStringLiteral("danger") : QString());
        action(c.label)->click();
        if (c.asks) {
            QDialog* confirm = confirmation();
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(tarvintel_test::require<QLabel>(confirm, QStringLiteral("dialog-message"))->text(),
                      QStringLiteral("确定要执行「%1」吗？该操作会中断当前设备使用。").arg(c.label));
            EXPECT_EQ(button(confirm, "dialog-ok")->property("variant").toString(), QStringLiteral("danger"));
            EXPECT_EQ(fake_.calls().size(), runs);  // nothing before the answer
            button(confirm, "dialog-ok")->click();
            flush_deletions();
        } else {
            EXPECT_EQ(confirmation(), nullptr);
        }
        ASSERT_TRUE(wait_status(QStringLiteral("「%1」已执行").arg(c.label)));
        ++runs;
        std::vector<std::string> expected{"-s", "SER1"};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(fake_.calls().back(), expected);
        EXPECT_FALSE(view_output()->isVisible());  // exit 0 and no output
    }
}

// Cancel on a reboot confirmation runs nothing, and the status row never becomes visible.
TEST_F(PowerDialogTest, CancellingTheConfirmationRunsNothing) {
    action(kLabels[3])->click();
    button(confirmation(), "dialog-cancel")->click();
    flush_deletions();
    // The 50 ms pause gives a run that was wrongly started time to reach the fake before the empty
    // check.
    QTest::qWait(50);
    EXPECT_TRUE(fake_.calls().empty());
    EXPECT_FALSE(find<QWidget>(body_, QStringLiteral("power-status"))->isVisible());
}

// The serial is read again when OK is pressed. With it cleared between the click and OK, the
// status asks for a device and no command runs.
TEST_F(PowerDialogTest, ADeviceDeselectedWhileConfirmingIsReportedAndNothingRuns) {
    action(kLabels[5])->click();
    state_.active_serial.reset();
    button(confirmation(), "dialog-ok")->click();
    flush_deletions();
    EXPECT_EQ(status(), QStringLiteral("请先连接设备"));
    QTest::qWait(50);
    EXPECT_TRUE(fake_.calls().empty());
}

// OTHER is set without notify() and the call still goes to it, so the serial is taken at run time,
// not from what the dialog last showed.
TEST_F(PowerDialogTest, TheActionGoesToTheDeviceSelectedWhenItRuns) {
    fake_.on({"-s", "**"}, out(""));
    state_.active_serial = "OTHER";
    action(kLabels[1])->click();
    ASSERT_TRUE(wait_status(QStringLiteral("「唤醒屏幕」已执行")));
    EXPECT_EQ(fake_.calls().back(), (std::vector<std::string>{"-s", "OTHER", "shell", "input", "keyevent", "224"}));
}

// Stdout and stderr are each trimmed and joined by a newline: "  done\n" and "\twarn \n" give
// "done\nwarn". A failure shows its exit status in the status line, and with no output at all the
// view-output button stays hidden.
TEST_F(PowerDialogTest, TheRunsOutcomeBecomesTheStatusAndTheOutputToView) {
    struct Case {
        const char* name;
        nlohmann::json answer;
        QString status;
        QString body;  // empty: no "查看输出"
    };
    const Case cases[] = {
        {"silent success", out(""), QStringLiteral("「关闭屏幕」已执行"), QString()},
        {"output and error trimmed",
         {{"stdout", "  done\n"}, {"stderr", "\twarn \n"}},
         QStringLiteral("「关闭屏幕」已执行"),
         QStringLiteral("done\nwarn")},
        {"error text only", fail("boom\n", 255), QStringLiteral("「关闭屏幕」执行失败（status=255）"),
         QStringLiteral("boom")},
        {"failure without output", fail("", 3), QStringLiteral("「关闭屏幕」执行失败（status=3）"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate fake per case, switched in through adb_path, so each case sees only its own
        // answer.
        tarvintel_test::FakeAdb fake;
        fake.on({"-s", "SER1", "**"}, c.answer);
        state_.adb_path = fake.path();
        action(kLabels[0])->click();
        ASSERT_TRUE(wait_status(c.status));
        EXPECT_EQ(view_output()->isVisible(), !c.body.isEmpty());
        if (!c.body.isEmpty()) {
            EXPECT_EQ(view_output()->output_title(), QStringLiteral("关闭屏幕 输出"));
            EXPECT_EQ(view_output()->output_text(), c.body);
        }
    }
}

TEST_F(PowerDialogTest, AFailedRunKeepsTheErrorAsOutputAndANewRunHidesIt) {
    // A path with no program behind it makes the run itself fail, rather than adb reporting an
    // exit status.
    state_.adb_path = home_.root() / "no-such-adb";
    action(kLabels[0])->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().startsWith(QStringLiteral("「关闭屏幕」执行失败：")); }, 10000));
    // Strips the fixed prefix, leaving only the error text, which the output button must then hold
    // unchanged under its error title.
    const QString error = status().mid(QStringLiteral("「关闭屏幕」执行失败：").size());
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(view_output()->isVisible());
    EXPECT_EQ(view_output()->output_title(), QStringLiteral("关闭屏幕 错误"));
    EXPECT_EQ(view_output()->output_text(), error);

    view_output()->click();
    QDialog* shown = top_dialog(&window_);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("关闭屏幕 错误"));
    shown->close();
    flush_deletions();

    state_.adb_path = fake_.path();
    fake_.on({"-s", "SER1", "**"}, {{"stdout", "ok"}, {"delay_ms", 300}});
    action(kLabels[1])->click();
    // Checked straight after the click, which the 300 ms delay allows. Starting a run sets the
    // running status and hides the previous output button until the new result arrives.
    EXPECT_EQ(status(), QStringLiteral("正在执行「唤醒屏幕」…"));
    EXPECT_FALSE(view_output()->isVisible());
    ASSERT_TRUE(wait_status(QStringLiteral("「唤醒屏幕」已执行")));
    EXPECT_TRUE(view_output()->isVisible());
}

// Closing the dialog mid-run does not stop the command, which the fake still records. After
// waiting past the 200 ms delay, a reopened dialog has a hidden status, so the late result reached
// neither dialog.
TEST_F(PowerDialogTest, ClosingDuringARunDropsItsResultAndReopeningStartsEmpty) {
    fake_.on({"-s", "SER1", "**"}, {{"stdout", "ok"}, {"delay_ms", 200}});
    action(kLabels[0])->click();
    top_dialog(&window_)->close();
    flush_deletions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.calls().size() == 1; }, 10000));
    QTest::qWait(300);
    body_ = open_body<PowerDialog>();
    EXPECT_FALSE(find<QWidget>(body_, QStringLiteral("power-status"))->isVisible());
}
