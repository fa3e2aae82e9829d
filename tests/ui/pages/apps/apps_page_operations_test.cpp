/*
 * Checks the apps page's operations against the fake adb. These are uninstall and clear data
 * through a confirmation dialog, cancelling, an adb that cannot start, no device, install success
 * and refusal, a non-UTF-8 path, and an install that keeps its device while the selection changes.
 * The fixture swaps AppOperations' APK picker for one that counts picks and holds the completion
 * callback, so each test chooses when a pick finishes and with which path; the destructor restores
 * the previous picker. Row operations reload the user list whatever their exit code, while a
 * refused install or an adb that cannot start does not.
 */
#include <gtest/gtest.h>

#include <QProgressBar>

#include <functional>
#include <map>

#include "apps_page_support.h"
#include "dialogs/common/output_button.h"
#include "pages/apps/app_operations.h"
#include "widget_lookup.h"

using tarvintel_test::fail;
using tarvintel_test::out;
using tarvintel_ui::components::ShownToast;
using tarvintel_ui::components::ToastKind;
using tarvintel_ui::dialogs::top_dialog;
using tarvintel_ui::pages::apps::AppOperations;

namespace {

// With two apps, row 1 is always com.b.
const char* const kTwoApps = "package:/data/app/a/base.apk=com.a\npackage:/data/app/b/base.apk=com.b\n";

// A page that has listed com.a and com.b, with a recording APK picker.
class AppsOperationsTest : public AppsPageFixture {
protected:
    // The picker is set through a static call, so it would outlive this test unless the destructor
    // put back the one returned here.
    AppsOperationsTest() {
        previous_picker_ =
            AppOperations::set_apk_picker([this](QWidget*, std::function<void(std::filesystem::path)> done) {
                ++picks_;
                pending_pick_ = std::move(done);
            });
    }
    ~AppsOperationsTest() override { AppOperations::set_apk_picker(previous_picker_); }

    void list_two_apps() {
        on_list(kUserList, out(kTwoApps));
        page();
        wait_calls(1);
    }
    QDialog* dialog() { return top_dialog(&window_); }
    QString dialog_message() {
        return tarvintel_test::require<QLabel>(dialog(), QStringLiteral("dialog-message"))->text();
    }
    void press(const char* id) { QTest::mouseClick(::button(dialog(), id), Qt::LeftButton); }
    // This finishes the last requested pick; with no pick requested the empty std::function throws
    // std::bad_function_call.
    void pick(const std::filesystem::path& path) { pending_pick_(path); }

    tarvintel_ui::dialogs::OutputButton* output_button() {
        return find<tarvintel_ui::dialogs::OutputButton>("apps-view-output");
    }
    bool output_shown() { return output_button()->isVisibleTo(&page()); }

    AppOperations::ApkPicker previous_picker_;
    int picks_ = 0;
    std::function<void(std::filesystem::path)> pending_pick_;
};

}  // namespace

TEST_F(AppsOperationsTest, RowButtonsConfirmWithTheDisplayNameAndRunOnTheRowsPackage) {
    struct Case {
        const char* name;
        RowAction action;
        std::vector<std::string> args;
        nlohmann::json answer;
        QString title;
        QString message;
        QString status;
        const char* log;  // none when nullptr
        QString output;
        const char* status_role;  // a failure in the error colour, as on the other pages
    } cases[] = {
        {"uninstall",
         RowAction::Uninstall,
         {"-s", "SER1", "uninstall", "com.b"},
         out("Success\n"),
         QStringLiteral("卸载确认"),
         QStringLiteral("确定卸载「com.b」（com.b）吗？此操作不可撤销。"),
         QStringLiteral("卸载 com.b 完成"),
         nullptr,
         QStringLiteral("stdout:\nSuccess\n\nstderr:\n"),
         "accent"},
        {"uninstall refused",
         RowAction::Uninstall,
         {"-s", "SER1", "uninstall", "com.b"},
         fail("Failure [DELETE_FAILED_INTERNAL_ERROR]  \n"),
         QStringLiteral("卸载确认"),
         QStringLiteral("确定卸载「com.b」（com.b）吗？此操作不可撤销。"),
         QStringLiteral("卸载 com.b 失败（退出码 1）"),
         "[WARN] 卸载 com.b 失败（退出码 1）",
         QStringLiteral("stdout:\n\n\nstderr:\nFailure [DELETE_FAILED_INTERNAL_ERROR]"),
         "danger"},
        {"clear",
         RowAction::Clear,
         {"-s", "SER1", "shell", "pm", "clear", "'com.b'"},
         out("Success\n"),
         QStringLiteral("清除数据确认"),
         QStringLiteral("确定清除「com.b」的全部数据与缓存吗？应用会被重置。"),
         QStringLiteral("清除数据 com.b 完成"),
         nullptr,
         QStringLiteral("stdout:\nSuccess\n\nstderr:\n"),
         "accent"},
        {"clear refused",
         RowAction::Clear,
         {"-s", "SER1", "shell", "pm", "clear", "'com.b'"},
         fail("", 255),
         QStringLiteral("清除数据确认"),
         QStringLiteral("确定清除「com.b」的全部数据与缓存吗？应用会被重置。"),
         QStringLiteral("清除数据 com.b 失败（退出码 255）"),
         "[WARN] 清除数据 com.b 失败（退出码 255）",
         QStringLiteral("stdout:\n\n\nstderr:\n"),
         "danger"},
    };
    // Both uninstall cases share one argument list, as do both clear cases. The answers are
    // grouped by arguments and handed to on_sequence in table order, so the first uninstall gets
    // Success and the second the failure.
    std::map<std::vector<std::string>, std::vector<nlohmann::json>> answers;
    for (const Case& c : cases) answers[c.args].push_back(c.answer);
    for (const auto& [args, in_order] : answers) fake_.on_sequence(args, in_order);
    list_two_apps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t calls_before = fake_.calls().size();
        click_action(1, c.action);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->windowTitle(), c.title);
        EXPECT_EQ(dialog_message(), c.message);
        // The OK button of each confirmation carries the danger variant.
        EXPECT_EQ(::button(dialog(), "dialog-ok")->property("variant").toString(), QStringLiteral("danger"));
        press("dialog-ok");
        // While the operation runs, the progress bar shows and install is off.
        EXPECT_TRUE(find<QProgressBar>("apps-progress")->isVisibleTo(&page()));
        EXPECT_FALSE(button("apps-install")->isEnabled());
        // The wait covers the operation and its reload.
        wait_calls(calls_before + 2);

        const Calls calls = fake_.calls();
        EXPECT_EQ(calls[calls_before], c.args);
        EXPECT_EQ(calls[calls_before + 1], list_call(kUserList));  // reloaded whatever the exit code
        EXPECT_EQ(status_text(), c.status);
        EXPECT_TRUE(status_fits());
        EXPECT_EQ(status_role(), QString::fromLatin1(c.status_role));
        // The output title is the status's first two space-separated words: "卸载 com.b 完成" gives
        // "卸载 com.b".
        EXPECT_EQ(output_button()->output_title(), c.status.section(QLatin1Char(' '), 0, 1));
        // In the refused uninstall, the stderr shown has its trailing spaces and newline removed.
        EXPECT_EQ(output_button()->output_text(), c.output);
        EXPECT_TRUE(output_shown());
        EXPECT_FALSE(find<QProgressBar>("apps-progress")->isVisibleTo(&page()));
        if (c.log != nullptr) {
            EXPECT_NE(log_text().find(c.log), std::string::npos);
        }
    }
}

TEST_F(AppsOperationsTest, CancellingAConfirmationRunsNothing) {
    list_two_apps();
    click_action(0, RowAction::Uninstall);
    press("dialog-cancel");
    click_action(0, RowAction::Clear);
    press("dialog-cancel");
    // The short wait lets any queued work run; only the first list call may appear.
    QTest::qWait(50);
    EXPECT_EQ(fake_.calls().size(), 1u);
    EXPECT_EQ(status_text(), QString());
}

TEST_F(AppsOperationsTest, TheConfirmationNamesTheLabelWhileStatusAndOutputNameThePackage) {
    list_two_apps();
    fake_.on({"-s", "SER1", "uninstall", "com.a"}, out("Success\n"));
    page().confirm_uninstall("com.a", QStringLiteral("Alpha"));
    EXPECT_EQ(dialog_message(), QStringLiteral("确定卸载「Alpha」（com.a）吗？此操作不可撤销。"));
    press("dialog-ok");
    wait_calls(3);
    EXPECT_EQ(status_text(), QStringLiteral("卸载 com.a 完成"));
    EXPECT_EQ(output_button()->output_title(), QStringLiteral("卸载 com.a"));
}

TEST_F(AppsOperationsTest, AnOperationWhoseAdbCannotRunReportsTheErrorAndDoesNotReload) {
    list_two_apps();
    // The adb path points at a missing file while the dialog is built, and the real fake is
    // restored before OK is pressed.
    state_.adb_path = home_.root() / "no-adb-here";
    click_action(0, RowAction::Clear);
    state_.adb_path = fake_.path();  // the confirmation keeps what it captured
    press("dialog-ok");
    wait_idle();
    QTest::qWait(50);

    // Since adb never ran, there is no output to show, no error bar and no reload.
    EXPECT_TRUE(status_text().startsWith(QStringLiteral("清除数据 com.a 失败：")));
    EXPECT_FALSE(output_shown());
    EXPECT_EQ(error_text(), QString());
    EXPECT_EQ(fake_.calls().size(), 1u);
    EXPECT_NE(log_text().find("[ERROR] 清除数据 com.a 失败："), std::string::npos);
}

TEST_F(AppsOperationsTest, RowOperationsWithoutADeviceAskForOne) {
    state_.active_serial.reset();
    page().confirm_uninstall("com.a", QStringLiteral("com.a"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(error_text(), QStringLiteral("请先连接设备"));
    page().pick_apk();
    EXPECT_EQ(picks_, 0);
}

TEST_F(AppsOperationsTest, AnInstalledApkIsReportedToastedLoggedAndTheListReloaded) {
    list_two_apps();
    // The space in the name must reach adb inside a single argument.
    const std::filesystem::path apk = home_.root() / "My App.apk";
    fake_.on({"-s", "SER1", "install", "-r", apk.string()}, out("Performing Streamed Install\nSuccess\n"));
    QTest::mouseClick(button("apps-install"), Qt::LeftButton);
    // The click opened the recording picker once; pick() then finishes it.
    ASSERT_EQ(picks_, 1);
    pick(apk);
    EXPECT_EQ(status_text(), QStringLiteral("正在安装 My App.apk …"));
    EXPECT_TRUE(button("apps-install")->property("loading").toBool());
    wait_calls(3);

    EXPECT_EQ(fake_.calls()[1], (std::vector<std::string>{"-s", "SER1", "install", "-r", apk.string()}));
    EXPECT_EQ(fake_.calls()[2], list_call(kUserList));
    EXPECT_EQ(status_text(), QStringLiteral("已安装 My App.apk"));
    EXPECT_EQ(status_role(), QStringLiteral("accent"));
    EXPECT_EQ(error_text(), QString());
    EXPECT_EQ(output_button()->output_title(), QStringLiteral("install My App.apk"));
    EXPECT_EQ(output_button()->output_text(),
              QStringLiteral("stdout:\nPerforming Streamed Install\nSuccess\n\nstderr:\n"));
    // Exactly one success toast is shown.
    EXPECT_EQ(toasts_.shown(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已安装 My App.apk")}}));
    EXPECT_NE(log_text().find("[INFO] 已安装 My App.apk"), std::string::npos);
}

TEST_F(AppsOperationsTest, ARefusedInstallShowsTheTrimmedOutputWhenStandardErrorIsEmpty) {
    list_two_apps();
    // The refusal comes on stdout with exit code 1, so the error bar quotes the trimmed stdout.
    fake_.on({"-s", "SER1", "install", "-r", "**"}, out("  Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n", 1));
    page().pick_apk();
    pick("/apks/old.apk");
    wait_calls(2);
    QTest::qWait(50);

    EXPECT_EQ(error_text(),
              QStringLiteral("安装 old.apk 失败（退出码 1）：Failure [INSTALL_FAILED_VERSION_DOWNGRADE]"));
    EXPECT_EQ(status_text(), QStringLiteral("安装 old.apk 失败"));
    EXPECT_EQ(status_role(), QStringLiteral("danger"));
    EXPECT_TRUE(output_shown());
    // No reload follows a refused install.
    EXPECT_EQ(fake_.calls().size(), 2u);
    EXPECT_TRUE(toasts_.shown().empty());
    // The log line ends after the exit code, without the output.
    EXPECT_NE(log_text().find("[ERROR] 安装 old.apk 失败（退出码 1）\n"), std::string::npos);
}

TEST_F(AppsOperationsTest, APathThatIsNotUtf8FailsWithoutRunningAdb) {
    list_two_apps();
    page().pick_apk();
    // A lone 0xff byte is not valid UTF-8, so adb is never started. The name shows the replacement
    // character, and the log holds its UTF-8 bytes.
    pick("/apks/\xff.apk");
    wait_idle();

    EXPECT_EQ(error_text(), QStringLiteral("安装 \uFFFD.apk 失败：本地路径不是有效的 UTF-8"));
    EXPECT_EQ(status_text(), QStringLiteral("安装 \uFFFD.apk 失败"));
    EXPECT_FALSE(output_shown());
    EXPECT_EQ(fake_.calls().size(), 1u);
    EXPECT_NE(log_text().find("[ERROR] 安装 \xEF\xBF\xBD.apk 失败：本地路径不是有效的 UTF-8"), std::string::npos);
}

TEST_F(AppsOperationsTest, InstallGoesToTheDevicePickedForAndIsRefusedWhileBusy) {
    list_two_apps();
    // The install on SER1 answers after 700 ms; otherwise() answers every other call, SER2's list
    // included, with empty output.
    fake_.on({"-s", "SER1", "install", "-r", "/apks/a.apk"}, {{"stdout", "Success\n"}, {"delay_ms", 700}});
    fake_.otherwise(out(""));
    page().pick_apk();
    // The device changes after the picker opens but before the pick finishes.
    state_.set_active_serial("SER2");
    state_.notify();
    pick("/apks/a.apk");
    ASSERT_TRUE(button("apps-install")->property("loading").toBool());
    // While the install runs, pick_apk opens no second picker.
    page().pick_apk();
    EXPECT_EQ(picks_, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return status_text() == QStringLiteral("已安装 a.apk"); }, 10000));

    bool installed_on_first = false;
    // Only the last install call's serial counts; it must still be SER1.
    for (const auto& call : fake_.calls()) {
        if (call.size() > 2 && call[2] == "install") installed_on_first = call[1] == "SER1";
    }
    EXPECT_TRUE(installed_on_first);
}
