/*
 * Tests of the mirror page against a fake scrcpy, driven by the FakeScrcpy scenario and found
 * through TARVINTEL_SCRCPY. Each test sets the fake's replies first, then opens a MirrorPage bound
 * to state_ inside window_. Opening the page probes the version, and that probe is the fake's
 * first recorded call. Setting state_.active_serial supplies the device, and clicks on named
 * buttons start and stop the child. Checks then read running(), the log lines, the error bar,
 * dialogs, toasts, today's app log and the fake's recorded calls and pids.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "components/error_bar.h"
#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "fake_scrcpy_scenario.h"
#include "pages/mirror/mirror_page.h"
#include "process/locations.h"
#include "signal_state.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using nlohmann::json;
using tarvintel_test::FakeScrcpy;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;
using tarvintel_ui::pages::mirror::MirrorPage;

namespace {

// The upper bound in milliseconds for every wait on the probe, child output or child exit.
constexpr int kPatienceMs = 10000;

// A private data folder, no build-time tool folder and a fake scrcpy named
// by TARVINTEL_SCRCPY that reports version 3.1 and hangs when mirroring.
class MirrorPageTest : public ::testing::Test {
protected:
    MirrorPageTest() {
        // Clearing the build-time tool folder means the tool can only come from TARVINTEL_SCRCPY
        // or the data folder, which MissingToolIsReported relies on.
        tarvintel_core::set_build_tool_dir_for_testing(std::nullopt);
        // These are defaults. Tests replace them before open_page(), because opening the page
        // already runs the version probe.
        fake_.on_version({{"stdout", "scrcpy 3.1 test build\n"}});
        fake_.on_run({{"stdout", "hello\n"}, {"hang", true}});
    }

    // The unique_ptr owns the page while it is parented to window_. Resetting it removes the page
    // from the window, which several tests use to simulate the page going away.
    std::unique_ptr<MirrorPage> open_page() {
        auto page = std::make_unique<MirrorPage>(state_, &window_);
        page->resize(700, 500);
        page->show();
        return page;
    }

    template <class T>
    T* find(MirrorPage& page, const char* id) {
        return tarvintel_test::require<T>(&page, id);
    }

    QString error_text(MirrorPage& page) {
        // A replaced bar is hidden at once and deleted later.
        for (auto* bar : page.findChildren<components::ErrorBar*>()) {
            // An empty string is returned when no bar is visible.
            if (!bar->isHidden()) return bar->message();
        }
        return QString();
    }

    QString badge(MirrorPage& page) { return find<QLabel>(page, "mirror-version")->text(); }

    void wait_for_version(MirrorPage& page) {
        // This waits only for the probing text to change. The result may be a version or "版本未知".
        ASSERT_TRUE(QTest::qWaitFor([&] { return badge(page) != QStringLiteral("版本探测中…"); }, kPatienceMs));
    }

    void wait_until_idle(MirrorPage& page) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The page is polled before each read of running(), so a child that has exited is
                // taken into account by the time the check is made.
                page.poll_process();
                return !page.running();
            },
            kPatienceMs));
    }

    static std::string app_log_text() {
        std::error_code ec;
        // Until something is logged today there is no file. An empty string then makes every
        // find() return npos instead of a read failing.
        if (!std::filesystem::exists(tarvintel_core::today_log_path(), ec)) return {};
        return tarvintel_test::read_file(tarvintel_core::today_log_path());
    }

    // Declared first, so the private data folder exists before the fake, the window and state_ are
    // built, and it outlives them all.
    PrivateHome home_;
    FakeScrcpy fake_;
    DialogHostWindow window_;
    AppState state_;
};

TEST_F(MirrorPageTest, StartWithoutDeviceShowsTheErrorAndStaysIdle) {
    auto page = open_page();
    wait_for_version(*page);
    EXPECT_EQ(find<QLabel>(*page, "mirror-device")->text(), QStringLiteral("未选择设备"));
    find<QPushButton>(*page, "mirror-start")->click();
    EXPECT_EQ(error_text(*page), QStringLiteral("请先连接设备"));
    EXPECT_FALSE(page->running());
    // The version probe accounts for the single call, so a refused start must not launch the tool.
    EXPECT_EQ(fake_.calls().size(), 1u) << "only the version probe ran";
    EXPECT_NE(app_log_text().find("[WARN] 启动投屏失败：未选择设备"), std::string::npos);
}

TEST_F(MirrorPageTest, VersionBadgeGoesFromProbingToTheVersion) {
    auto page = open_page();
    EXPECT_EQ(badge(*page), QStringLiteral("版本探测中…"));
    wait_for_version(*page);
    EXPECT_EQ(badge(*page), QStringLiteral("scrcpy v3.1"));
    EXPECT_EQ(error_text(*page), QString());
    // A badge around its text, centred in the header rather than filling it.
    QCoreApplication::processEvents();
    auto* shown = find<QLabel>(*page, "mirror-version");
    const QWidget* header = shown->parentWidget();
    EXPECT_EQ(shown->height(), shown->sizeHint().height());
    // The badge stays at its hint height, at least 8 px shorter than the header, and centred
    // within 1 px.
    EXPECT_LT(shown->height(), header->height() - 8);
    EXPECT_NEAR(shown->geometry().center().y(), header->rect().center().y(), 1);
}

TEST_F(MirrorPageTest, FailedProbeShowsUnknownVersionUntilAStartClearsTheBar) {
    fake_.on_version({{"stdout", "something else\n"}});
    auto page = open_page();
    wait_for_version(*page);
    EXPECT_EQ(badge(*page), QStringLiteral("版本未知"));
    EXPECT_EQ(error_text(*page),
              QStringLiteral("scrcpy 版本探测失败：启动 scrcpy 失败: 无法解析 scrcpy 版本输出: something else"));
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    // Starting does not depend on a known version. Starting clears the probe's error bar.
    EXPECT_TRUE(page->running());
    EXPECT_EQ(error_text(*page), QString());
}

TEST_F(MirrorPageTest, MissingToolIsReportedAndFoundOnceItIsPlaced) {
    // With the variable unset and no tool in the data folder, the badge says "未找到 scrcpy" at once,
    // with no probe to wait for.
    ScopedEnv no_tool("TARVINTEL_SCRCPY", std::nullopt);
    auto page = open_page();
    EXPECT_EQ(badge(*page), QStringLiteral("未找到 scrcpy"));
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    EXPECT_EQ(error_text(*page), QStringLiteral("未找到 scrcpy 可执行文件"));
    EXPECT_FALSE(page->running());
    QDialog* dialog = dialogs::top_dialog(&window_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("未找到 scrcpy"));
    // The dialog's output names the TARVINTEL_SCRCPY variable, which points the user to one way of
    // supplying the tool.
    EXPECT_TRUE(tarvintel_test::require<QPlainTextEdit>(dialog, QStringLiteral("dialog-output"))
                    ->toPlainText()
                    .contains(QStringLiteral("TARVINTEL_SCRCPY")));
    dialog->close();
    flush_deletions();

    const auto placed = home_.data_dir() / "bin" / tarvintel_core::kScrcpyExecutable;
    std::filesystem::create_directories(placed.parent_path());
    // Once a copy of the fake is in the data folder's bin, the next start finds it without the
    // page being reopened.
    std::filesystem::copy_file(FakeScrcpy::path(), placed);
    find<QPushButton>(*page, "mirror-start")->click();
    EXPECT_TRUE(page->running());
    EXPECT_EQ(badge(*page), QStringLiteral("版本未知"));
}

TEST_F(MirrorPageTest, StartShowsTheCommandLineAndTheOutputThenStops) {
    auto page = open_page();
    wait_for_version(*page);
    tarvintel_core::MirrorSettings settings;
    settings.window_title = "my phone";
    page->apply_settings(settings);
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();

    ASSERT_TRUE(page->running());
    EXPECT_TRUE(find<QPushButton>(*page, "mirror-start")->isHidden());
    EXPECT_FALSE(find<QPushButton>(*page, "mirror-stop")->isHidden());
    EXPECT_EQ(find<QLabel>(*page, "mirror-status")->text(), QStringLiteral("投屏运行中 · 已运行 0 秒"));
    const QString path = QString::fromStdString(FakeScrcpy::path());
    // The window title is passed as one argument and is not quoted in the logged command line. The
    // codec options appear without being set here.
    EXPECT_EQ(page->log_lines(),
              (QStringList{
                  QStringLiteral("启动投屏：%1 -s emu-1 --video-codec=h264 --audio-codec=opus --window-title=my phone")
                      .arg(path),
                  QStringLiteral("目标设备：emu-1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->log_lines().contains(QStringLiteral("hello")); }, kPatienceMs));
    // Child output is appended after the start lines, so the view ends with a line break followed
    // by "hello".
    EXPECT_TRUE(find<QPlainTextEdit>(*page, "mirror-log")->toPlainText().endsWith(QStringLiteral("\nhello")));

    find<QPushButton>(*page, "mirror-stop")->click();
    EXPECT_FALSE(page->running());
    EXPECT_EQ(page->log_lines().back(), QStringLiteral("投屏已停止"));
    EXPECT_EQ(find<QLabel>(*page, "mirror-status")->text(), QStringLiteral("未投屏"));
    EXPECT_FALSE(find<QPushButton>(*page, "mirror-start")->isHidden());
    EXPECT_NE(app_log_text().find("[INFO] 停止投屏"), std::string::npos);
}

TEST_F(MirrorPageTest, StopLeavesNothingTheToolStartedRunning) {
    // hold_pipes_secs makes the fake leave a second process holding its pipes, whose pid
    // holder_pid() reports.
    fake_.on_run({{"hold_pipes_secs", 60}, {"stdout", "hello\n"}, {"hang", true}});
    auto page = open_page();
    wait_for_version(*page);
    state_.active_serial = "emu-1";
    auto* start = find<QPushButton>(*page, "mirror-start");
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->log_lines().contains(QStringLiteral("hello")); }, kPatienceMs));
    const auto child = fake_.holder_pid();
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(tarvintel_test::process_running(*child));

    auto* stop = find<QPushButton>(*page, "mirror-stop");
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_FALSE(page->running());
    // The holder must end within kPatienceMs, far sooner than its 60 s, so stopping ended it
    // rather than it expiring.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tarvintel_test::process_running(*child); }, kPatienceMs));
}

// The tool may end by itself and leave what it started in its group: the
// page ends that too once it sees the end.
TEST_F(MirrorPageTest, AToolThatEndedByItselfLeavesNothingItStartedRunning) {
    fake_.on_run({{"hold_pipes_secs", 60}, {"stdout", "hello\n"}, {"exit", 0}});
    auto page = open_page();
    wait_for_version(*page);
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    // Here the tool exits 0 by itself, and the page must notice through polling before it cleans
    // up the holder.
    wait_until_idle(*page);
    EXPECT_EQ(page->log_lines().back(), QStringLiteral("投屏进程已退出"));
    const auto child = fake_.holder_pid();
    ASSERT_TRUE(child.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tarvintel_test::process_running(*child); }, kPatienceMs));
}

TEST_F(MirrorPageTest, AbnormalExitKeepsTheOutputUntilTheNextStart) {
    fake_.on_run({{"stdout", "first\n"}, {"stderr", "second\n"}, {"exit", 1}});
    auto page = open_page();
    wait_for_version(*page);
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    wait_until_idle(*page);
    EXPECT_EQ(page->log_lines().back(), QStringLiteral("投屏进程已退出"));
    EXPECT_EQ(error_text(*page), QStringLiteral("投屏进程异常退出（退出码 1）"));
    EXPECT_NE(app_log_text().find("[WARN] 投屏进程异常退出（退出码 1）"), std::string::npos);

    // Two rounds show that the saved output can be reopened after its dialog has been closed.
    for (int round = 0; round < 2; ++round) {
        auto* view = find<QPushButton>(*page, "mirror-view-output");
        ASSERT_NE(view, nullptr);
        view->click();
        QDialog* dialog = dialogs::top_dialog(&window_);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("scrcpy 输出（异常退出）"));
        const QString body =
            tarvintel_test::require<QPlainTextEdit>(dialog, QStringLiteral("dialog-output"))->toPlainText();
        // stdout and stderr are separate streams, so either arrival order is accepted.
        EXPECT_TRUE(body == QStringLiteral("first\nsecond") || body == QStringLiteral("second\nfirst"))
            << body.toStdString();
        dialog->close();
        flush_deletions();
    }

    state_.active_serial.reset();
    find<QPushButton>(*page, "mirror-start")->click();
    // A refused start replaces the error message, yet the exit output stays available until a
    // start actually runs.
    EXPECT_EQ(error_text(*page), QStringLiteral("请先连接设备"));
    EXPECT_NE(find<QPushButton>(*page, "mirror-view-output"), nullptr);

    // Clearing the log empties the lines and the counter but leaves the error bar as it is.
    find<QPushButton>(*page, "mirror-clear-log")->click();
    EXPECT_TRUE(page->log_lines().isEmpty());
    EXPECT_EQ(find<QLabel>(*page, "mirror-log-count")->text(), QStringLiteral("日志（0 行）"));
    EXPECT_TRUE(find<QLabel>(*page, "mirror-log-empty")->isVisible());
    EXPECT_EQ(error_text(*page), QStringLiteral("请先连接设备"));
}

TEST_F(MirrorPageTest, CleanExitLeavesNoErrorAndTheLogStaysCapped) {
    fake_.on_run({{"numbered_lines", 2500}, {"exit", 0}});
    auto page = open_page();
    wait_for_version(*page);
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    wait_until_idle(*page);
    EXPECT_EQ(error_text(*page), QString());
    EXPECT_EQ(page->log_lines().size(), MirrorPage::kMaxLogLines);
    EXPECT_EQ(page->log_lines().back(), QStringLiteral("投屏进程已退出"));
    EXPECT_EQ(page->log_lines()[page->log_lines().size() - 2], QStringLiteral("line 2500"));
    EXPECT_EQ(find<QLabel>(*page, "mirror-log-count")->text(), QStringLiteral("日志（2000 行）"));
    // The text view holds the same capped count as log_lines(), so the two stay in step.
    EXPECT_EQ(find<QPlainTextEdit>(*page, "mirror-log")->document()->blockCount(), MirrorPage::kMaxLogLines);
    EXPECT_NE(app_log_text().find("[INFO] 投屏进程已退出（退出码 0）"), std::string::npos);
}

TEST_F(MirrorPageTest, StopWithoutAChildStillLogsTheStop) {
    auto page = open_page();
    find<QPushButton>(*page, "mirror-stop")->click();  // hidden, but a late click may still arrive
    EXPECT_EQ(page->log_lines(), QStringList{QStringLiteral("投屏已停止")});
    EXPECT_EQ(find<QPlainTextEdit>(*page, "mirror-log")->toPlainText(), QStringLiteral("投屏已停止"));
}

TEST_F(MirrorPageTest, SavedSettingsReachTheFileAndTheNextStart) {
    auto page = open_page();
    find<QPushButton>(*page, "mirror-open-settings")->click();
    QDialog* dialog = dialogs::top_dialog(&window_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("投屏设置"));
    // The spaces around 1920 must be trimmed on saving.
    tarvintel_test::require<QLineEdit>(dialog, QStringLiteral("mirror-max-size"))->setText(QStringLiteral(" 1920 "));
    tarvintel_test::require<QPushButton>(dialog, QStringLiteral("mirror-settings-save"))->click();
    flush_deletions();
    EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);
    EXPECT_EQ(page->settings().max_size, 1920u);
    // The file is read only after the pending saves have finished.
    state_.wait_for_saves();
    EXPECT_EQ(tarvintel_core::MirrorSettings::load(home_.data_dir()).max_size, 1920u);
}

TEST_F(MirrorPageTest, AFailedSaveIsToastedAndLoggedAndTheOptionsStandForThisRun) {
    components::ToastHost toasts(&window_);
    // A folder in the way of the temporary file: the write fails as on a full disk.
    std::filesystem::create_directories(home_.data_dir() / "mirror.json.tmp" / "inner");
    auto page = open_page();
    tarvintel_core::MirrorSettings settings = page->settings();
    settings.max_size = 1280;
    page->apply_settings(settings);
    // The options apply at once, even though writing them to disk is about to fail.
    EXPECT_EQ(page->settings().max_size, 1280u);

    // The write runs off the UI thread; its failure comes back as a toast.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.shown().empty(); }, 10000));
    const auto shown = toasts.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, components::ToastKind::Error);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("保存投屏设置失败："))) << shown[0].text.toStdString();
    // The same text is logged at ERROR level as is toasted.
    EXPECT_NE(app_log_text().find("[ERROR] " + shown[0].text.toStdString()), std::string::npos) << app_log_text();
    EXPECT_FALSE(std::filesystem::exists(home_.data_dir() / "mirror.json"));
}

TEST_F(MirrorPageTest, SavingAfterThePageIsGoneStoresNothing) {
    auto page = open_page();
    find<QPushButton>(*page, "mirror-open-settings")->click();
    // The QPointer turns null once the dialog is deleted, so the test can check that saving closed
    // it even with the page gone.
    QPointer<QDialog> dialog = dialogs::top_dialog(&window_);
    ASSERT_TRUE(dialog);
    // The page is destroyed while its settings dialog is still open.
    page.reset();
    tarvintel_test::require<QLineEdit>(dialog, QStringLiteral("mirror-max-size"))->setText(QStringLiteral("1920"));
    tarvintel_test::require<QPushButton>(dialog, QStringLiteral("mirror-settings-save"))->click();
    flush_deletions();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(std::filesystem::exists(home_.data_dir() / "mirror.json"));
}

TEST_F(MirrorPageTest, DroppingThePageEndsItsChild) {
    auto page = open_page();
    state_.active_serial = "emu-1";
    find<QPushButton>(*page, "mirror-start")->click();
    ASSERT_TRUE(page->running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->log_lines().contains(QStringLiteral("hello")); }, kPatienceMs));
    int pid = 0;
    for (const auto& call : fake_.calls()) {
        // The last call that was not the version probe is the mirroring child.
        if (call.args != std::vector<std::string>{"--version"}) pid = call.pid;
    }
    ASSERT_NE(pid, 0);
    // kill with signal 0 only checks that the pid exists.
    ASSERT_EQ(::kill(pid, 0), 0);
    page.reset();
    // A zombie would still answer signal 0, so failure here means the child was both ended and
    // reaped.
    EXPECT_NE(::kill(pid, 0), 0) << "the child was killed and reaped";
}

}  // namespace
