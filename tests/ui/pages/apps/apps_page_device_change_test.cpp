// The row actions of the apps page while the list under them changes: a
// device selected whose list is still being read, a device selected that the
// page has not been told of yet, and the same device read again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>

#include <filesystem>
#include <optional>
#include <ostream>

#include "apps_page_support.h"
#include "dialogs/common/dialog_stack.h"
#include "state/run_job.h"

using tarvintel_test::out;
using tarvintel_ui::dialogs::top_dialog;

namespace {

const char* const kTwoApps = "package:/data/app/a/base.apk=com.a\npackage:/data/app/b/base.apk=com.b\n";
const char* const kOtherApps = "package:/data/app/x/base.apk=com.x\n";
const QString kRefused = QStringLiteral("设备已切换，请等待应用列表读取完成");

std::vector<std::string> dump(const char* serial) { return {"-s", serial, "shell", "dumpsys", "package", "'com.a'"}; }
// The first switch of the example dump is 相机, granted: a click revokes it.
std::vector<std::string> revoke_camera(const char* serial) {
    return {"-s", serial, "shell", "pm", "revoke", "'com.a'", "'android.permission.CAMERA'"};
}

enum class Change {
    Switch,            // SER2 is selected; its list is still being read
    SwitchNotYetSeen,  // SER2 is selected; the page has not been told yet
    SameDeviceReload,  // SER1's list is read again
};
enum class Act { Detail, Uninstall, Clear, Permission };

struct ChangeCase {
    const char* name;
    Change change;
    Act act;
    bool opened_before;                           // the confirmation or the detail dialog was open before the change
    std::vector<std::vector<std::string>> calls;  // every call but the list loads
    QString status;                               // the page's status line at the end
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// SER1 lists com.a and com.b; SER2's list, and SER1's when read again,
// answer only when the test releases them.
class AppsDeviceChangeTest : public AppsPageFixture, public ::testing::WithParamInterface<ChangeCase> {
protected:
    AppsDeviceChangeTest() {
        fake_.on({"-s", "SER2", "shell", "pm list packages -f -3"}, held(out(kOtherApps)));
        fake_.on_sequence(list_call(kUserList), {out(kTwoApps), held(out(kTwoApps))});
        fake_.on({"-s", "*", "shell", "dumpsys", "package", "*"},
                 {{"stdout_file", std::string(TARVINTEL_DEVICE_FIXTURES) + "/dumpsys_package_example.txt"}});
        fake_.on({"-s", "*", "uninstall", "*"}, out("Success\n"));
        fake_.on({"-s", "*", "shell", "pm", "clear", "*"}, out("Success\n"));
        fake_.on({"-s", "*", "shell", "pm", "revoke", "**"}, out(""));
    }
    ~AppsDeviceChangeTest() override {
        release();
        tarvintel_ui::job_pool().waitForDone(30000);
    }

    nlohmann::json held(nlohmann::json answer) {
        answer["wait_for_file"] = gate_.string();
        return answer;
    }
    void release() { tarvintel_test::write_file(gate_, "go"); }

    void change(Change change) {
        switch (change) {
        case Change::Switch:
            state_.set_active_serial("SER2");
            state_.notify();
            EXPECT_EQ(placeholder_title(), QStringLiteral("正在读取已安装应用"));
            break;
        case Change::SwitchNotYetSeen: state_.set_active_serial("SER2"); break;
        case Change::SameDeviceReload:
            QTest::mouseClick(button("apps-refresh"), Qt::LeftButton);
            EXPECT_EQ(shown_packages(), (std::vector<std::string>{"com.a", "com.b"}));  // kept while read again
            break;
        }
    }

    // What the user can click: the action of the first row shown, if any.
    void start(Act act) {
        if (shown_packages().empty()) return;
        click_action(0, act == Act::Uninstall ? RowAction::Uninstall
                        : act == Act::Clear   ? RowAction::Clear
                                              : RowAction::Detail);
    }

    // Says yes to a confirmation, or flips the first switch of a detail dialog.
    void finish() {
        QDialog* dialog = top_dialog(&window_);
        if (dialog == nullptr) return;
        if (dialog->windowTitle() != QStringLiteral("应用详情")) {
            QTest::mouseClick(::button(dialog, "dialog-ok"), Qt::LeftButton);
            return;
        }
        if (GetParam().act != Act::Permission) return;
        ASSERT_TRUE(
            QTest::qWaitFor([dialog] { return dialog->findChild<QCheckBox*>("detail-perm:0") != nullptr; }, 10000));
        QTest::mouseClick(dialog->findChild<QCheckBox*>("detail-perm:0"), Qt::LeftButton);
    }

    // Every job has ended and its result reached the page.
    void drain() {
        ASSERT_TRUE(tarvintel_ui::job_pool().waitForDone(30000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        wait_idle();
    }

    Calls operation_calls() {
        Calls out;
        for (const auto& call : fake_.calls()) {
            if (call.size() < 4 || call[3].rfind("pm list packages", 0) != 0) out.push_back(call);
        }
        return out;
    }

private:
    tarvintel_test::TempDir gates_;
    std::filesystem::path gate_ = gates_.path() / "release";
};

}  // namespace

// A row acts only on the device it was listed on, and only while the page
// shows that device; what was opened before the change stays with the device
// it was opened for.
TEST_P(AppsDeviceChangeTest, ARowActsOnlyOnTheDeviceItWasListedOn) {
    const ChangeCase& c = GetParam();
    page();
    wait_calls(1);
    if (c.opened_before) start(c.act);
    change(c.change);
    if (!c.opened_before) start(c.act);
    finish();
    release();
    drain();
    // A permission change reloads the dialog's details once more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return operation_calls().size() >= c.calls.size(); }, 10000));
    drain();

    EXPECT_EQ(operation_calls(), c.calls);
    EXPECT_EQ(status_text(), c.status);
    if (c.change == Change::Switch) {
        EXPECT_EQ(shown_packages(), std::vector<std::string>{"com.x"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AppsDeviceChangeTest,
    ::testing::Values(
        ChangeCase{"DetailAfterSwitch", Change::Switch, Act::Detail, false, {}, QString()},
        ChangeCase{"UninstallAfterSwitch", Change::Switch, Act::Uninstall, false, {}, QString()},
        ChangeCase{"ClearAfterSwitch", Change::Switch, Act::Clear, false, {}, QString()},
        ChangeCase{"PermissionAfterSwitch", Change::Switch, Act::Permission, false, {}, QString()},
        ChangeCase{"DetailAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Detail, false, {}, kRefused},
        ChangeCase{"UninstallAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Uninstall, false, {}, kRefused},
        ChangeCase{"ClearAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Clear, false, {}, kRefused},
        ChangeCase{"PermissionAfterUnseenSwitch", Change::SwitchNotYetSeen, Act::Permission, false, {}, kRefused},
        ChangeCase{"UninstallConfirmedAfterSwitch",
                   Change::Switch,
                   Act::Uninstall,
                   true,
                   {{"-s", "SER1", "uninstall", "com.a"}},
                   QStringLiteral("卸载 com.a 完成")},
        ChangeCase{"ClearConfirmedAfterSwitch",
                   Change::Switch,
                   Act::Clear,
                   true,
                   {{"-s", "SER1", "shell", "pm", "clear", "'com.a'"}},
                   QStringLiteral("清除数据 com.a 完成")},
        ChangeCase{"PermissionOfADialogOpenBeforeTheSwitch",
                   Change::Switch,
                   Act::Permission,
                   true,
                   {dump("SER1"), revoke_camera("SER1"), dump("SER1")},
                   QString()},
        ChangeCase{"UninstallWhileTheSameDeviceReloads",
                   Change::SameDeviceReload,
                   Act::Uninstall,
                   false,
                   {{"-s", "SER1", "uninstall", "com.a"}},
                   QStringLiteral("卸载 com.a 完成")},
        ChangeCase{"PermissionWhileTheSameDeviceReloads",
                   Change::SameDeviceReload,
                   Act::Permission,
                   false,
                   {dump("SER1"), revoke_camera("SER1"), dump("SER1")},
                   QString()}),
    [](const auto& info) { return std::string(info.param.name); });
