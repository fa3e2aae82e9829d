/*
 * Tests of the log page, each run against a PrivateHome so the log folder the core reports is set
 * up per test. The fixture builds a LogPage inside a DialogHostWindow next to a ToastHost that
 * records every toast. Files are written straight into the log folder, the page is told to
 * reload(), and results are read back through the page's accessors and widgets found by object
 * name. Clearing runs off the UI thread, so those tests wait for the outcome toast before checking
 * the page. One test starts a separate program that clears and exits at once.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/open_in_explorer.h"
#include "components/toast_host.h"
#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "pages/log/log_file_model.h"
#include "pages/log/log_page.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_ui::pages::log::LogFileModel;
using tarvintel_ui::pages::log::LogPage;
using Names = std::vector<std::string>;
using components::ShownToast;
using components::ToastKind;

namespace {

namespace fs = std::filesystem;

class LogPageTest : public ::testing::Test {
protected:
    // The page is a child of window_, sized to it and shown, so that visibility checks and row
    // rectangles reflect a real layout. It is not reloaded here; each test calls reload() itself
    // once its files are in place.
    LogPageTest() {
        page_ = new LogPage(&window_);
        page_->resize(window_.size());
        page_->show();
    }

    // Asks the core on each call rather than caching a path, so the folder always matches the one
    // the page reads.
    fs::path logs() const { return tarvintel_core::log_dir(); }
    // Only the bare file name, because selected() and files() hold names, not paths.
    std::string today() const { return tarvintel_core::today_log_path().filename().string(); }

    void write_log(const std::string& name, const std::string& text) {
        // The folder is created only here, so tests that write nothing still start with no log
        // folder at all.
        fs::create_directories(logs());
        tarvintel_test::write_file(logs() / name, text);
    }

    QString status() const { return tarvintel_test::require<QLabel>(page_, QStringLiteral("log-status"))->text(); }
    // Index 0 of the "log-content" stack is taken to be the empty state; any other index means
    // lines are shown.
    bool shows_empty_state() const {
        return tarvintel_test::require<QStackedWidget>(page_, QStringLiteral("log-content"))->currentIndex() == 0;
    }
    QString shown_text() const {
        return tarvintel_test::require<QPlainTextEdit>(page_, QStringLiteral("log-lines"))->toPlainText();
    }

    QListView* file_list() const { return tarvintel_test::require<QListView>(page_, QStringLiteral("log-file-list")); }
    // The list's row of the file `name`, or an invalid index.
    QModelIndex file_row(const std::string& name) const {
        QAbstractItemModel* model = file_list()->model();
        // Searches from row 0 on IdRole for an exact match and stops at the first hit. If nothing
        // matches, an invalid index is returned and click_file turns it into MissingElement.
        const QModelIndexList found =
            model->match(model->index(0, 0), LogFileModel::IdRole, QString::fromStdString(name), 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Brings the file's row into view and clicks it like a user.
    void click_file(const std::string& name) {
        const QModelIndex row = file_row(name);
        if (!row.isValid()) throw tarvintel_test::MissingElement(QStringLiteral("no row for %1").arg(name.c_str()));
        // Scrolling comes first. A row far down, such as row 2500 of 5000, has a visual rect
        // outside the viewport until it is in view, and the click would miss it.
        file_list()->scrollTo(row);
        QTest::mouseClick(file_list()->viewport(), Qt::LeftButton, {}, file_list()->visualRect(row).center());
    }

    // Presses "清空日志" and confirms.
    void confirm_clearing() {
        tarvintel_test::require<QPushButton>(page_, QStringLiteral("log-clear"))->click();
        // The click above opens the confirmation. top_dialog returns it as the topmost dialog of
        // window_, and require throws if it or its OK button is missing.
        tarvintel_test::require<QPushButton>(dialogs::top_dialog(&window_), QStringLiteral("dialog-ok"))->click();
    }
    bool wait_for_toast() {
        // Any toast counts as the end of an off-thread clearing. Both the success and the failure
        // paths report through one.
        return QTest::qWaitFor([this] { return !toasts_.shown().empty(); }, 10000);
    }

    tarvintel_test::PrivateHome home_;
    DialogHostWindow window_;
    // Declared after window_, so it is destroyed first and removes itself from window_'s children
    // before window_ is torn down.
    components::ToastHost toasts_{&window_};
    LogPage* page_ = nullptr;
};

TEST_F(LogPageTest, WithoutALogFolderNothingIsSelected) {
    page_->reload();
    EXPECT_TRUE(page_->files().empty());
    EXPECT_FALSE(page_->selected().has_value());
    EXPECT_EQ(status(), QStringLiteral("0 行 · 0 B · 未选择"));
    EXPECT_TRUE(shows_empty_state());
    // The "none" label is a child of the list view itself, not of the page.
    auto* none = tarvintel_test::require<QLabel>(file_list(), QStringLiteral("log-files-none"));
    EXPECT_EQ(none->text(), QStringLiteral("暂无日志文件"));
    EXPECT_TRUE(none->isVisibleTo(page_));
}

TEST_F(LogPageTest, TheDefaultSelectionIsTodayElseTheNewest) {
    const struct {
        const char* name;
        Names files;
        bool with_today;
        std::string want;
    } cases[] = {
        {"older files only", {"tarvintel_20200101.log", "tarvintel_20200102.log"}, false, "tarvintel_20200102.log"},
        {"today beats a later name", {"tarvintel_20200101.log", "tarvintel_29991231.log"}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a fresh page, so neither files nor a selection
        // from an earlier case carry over.
        fs::remove_all(logs());
        for (const auto& file : c.files) write_log(file, "x\n");
        if (c.with_today) write_log(today(), "today\n");
        auto* page = new LogPage(&window_);
        page->reload();
        EXPECT_EQ(page->selected(), c.want.empty() ? today() : c.want);
        delete page;
    }
}

TEST_F(LogPageTest, HoldsTheLastTwoThousandLinesAndCountsThose) {
    std::string text;
    for (int i = 1; i <= 2500; ++i) text += "line " + std::to_string(i) + "\n";
    write_log("tarvintel_20200101.log", text);
    page_->reload();
    ASSERT_EQ(page_->lines().size(), 2000u);
    EXPECT_EQ(page_->lines().front(), "line 501");
    EXPECT_EQ(page_->lines().back(), "line 2500");
    // The size is the whole file's bytes, not only the kept lines, while the status counts just
    // the 2000 kept lines.
    EXPECT_EQ(page_->selected_size(), text.size());
    EXPECT_TRUE(status().startsWith(QStringLiteral("2000 行 · ")));
    EXPECT_TRUE(status().endsWith(QStringLiteral(" · tarvintel_20200101.log")));
    EXPECT_FALSE(shows_empty_state());
}

// A message that holds line breaks, such as adb's answer or a window title,
// is one entry on the page; it cannot pass for an entry of its own.
TEST_F(LogPageTest, AMessageWithLineBreaksIsOneEntry) {
    // app_log writes into today's file. The page must show the embedded \n and \r as escaped text,
    // so the line that looks like an ERROR entry stays inside the WARN entry.
    tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "title\n2025-01-01 00:00:00 [ERROR] forged\r");
    page_->reload();
    ASSERT_EQ(page_->selected(), today());
    ASSERT_EQ(page_->lines().size(), 1u);
    EXPECT_TRUE(page_->lines()[0].ends_with("[WARN] title\\n2025-01-01 00:00:00 [ERROR] forged\\r"))
        << page_->lines()[0];
    EXPECT_EQ(shown_text().count(QLatin1Char('\n')), 0);
    EXPECT_TRUE(status().startsWith(QStringLiteral("1 行 · ")));
}

TEST_F(LogPageTest, ARowClickSelectsAndAVanishedFileMovesTheSelectionOnReload) {
    write_log("tarvintel_20200101.log", "old\n");
    write_log("tarvintel_20200102.log", "new\n");
    page_->reload();
    click_file("tarvintel_20200101.log");
    EXPECT_EQ(page_->selected(), "tarvintel_20200101.log");
    EXPECT_EQ(shown_text(), QStringLiteral("old"));

    // The file is still listed, so reload keeps the user's choice instead of falling back to the
    // newest.
    page_->reload();  // still listed: kept
    EXPECT_EQ(page_->selected(), "tarvintel_20200101.log");

    fs::remove(logs() / "tarvintel_20200101.log");
    // The row stays listed until the next reload. Clicking it re-reads a missing file, which gives
    // zero lines while the name stays selected.
    click_file("tarvintel_20200101.log");  // re-read: gone
    EXPECT_TRUE(page_->lines().empty());
    EXPECT_EQ(status(), QStringLiteral("0 行 · 0 B · tarvintel_20200101.log"));
    page_->reload();
    // After the reload the vanished file is no longer listed, so the selection falls back to the
    // newest remaining name.
    EXPECT_EQ(page_->selected(), "tarvintel_20200102.log");
}

// Years of daily logs: one row per file in one list, each named by its
// file, with no widget per file; a click on a row far down selects its file
// and the tint moves there from the newest.
TEST_F(LogPageTest, FiveThousandFilesAreRowsOfOneList) {
    // 20000000 + day keeps eight digits, so name order is day order: day 0 gives
    // tarvintel_20000000.log and day 4999 gives tarvintel_20004999.log, the newest and default
    // selection.
    const auto name_of = [](int day) { return "tarvintel_" + std::to_string(20000000 + day) + ".log"; };
    for (int day = 0; day < 5000; ++day) write_log(name_of(day), "day " + std::to_string(day) + "\n");
    // The child widget count taken before the reload must be unchanged afterwards, which proves
    // rows are model items rather than widgets.
    const qsizetype widgets_before = page_->findChildren<QWidget*>().size();
    page_->reload();

    QAbstractItemModel* rows = file_list()->model();
    ASSERT_EQ(rows->rowCount(), 5000);
    EXPECT_EQ(rows->index(0, 0).data(LogFileModel::IdRole).toString().toStdString(), name_of(0));
    EXPECT_EQ(rows->index(4999, 0).data(LogFileModel::IdRole).toString().toStdString(), name_of(4999));
    EXPECT_EQ(rows->index(4999, 0).data().toString().toStdString(), name_of(4999));
    // SelectedRole is what carries the tint. It is expected on the default choice here, and it
    // moves once row 2500 is clicked.
    EXPECT_TRUE(file_row(name_of(4999)).data(LogFileModel::SelectedRole).toBool());
    EXPECT_EQ(page_->findChildren<QWidget*>().size(), widgets_before);
    EXPECT_FALSE(tarvintel_test::require<QLabel>(file_list(), QStringLiteral("log-files-none"))->isVisibleTo(page_));

    click_file(name_of(2500));
    EXPECT_EQ(page_->selected(), name_of(2500));
    EXPECT_EQ(shown_text(), QStringLiteral("day 2500"));
    EXPECT_TRUE(file_row(name_of(2500)).data(LogFileModel::SelectedRole).toBool());
    EXPECT_FALSE(file_row(name_of(4999)).data(LogFileModel::SelectedRole).toBool());
}

// From the keyboard the arrows move over the files and Enter or Space
// opens the current one.
TEST_F(LogPageTest, TheFileListWorksFromTheKeyboard) {
    const Names files = {"tarvintel_20200101.log", "tarvintel_20200102.log", "tarvintel_20200103.log"};
    for (const std::string& name : files) write_log(name, name + "\n");
    page_->reload();
    // By default the newest name, files[2], is selected. Home then moves to files[0], Down to
    // files[1], and Return opens that one.
    ASSERT_EQ(page_->selected(), files[2]);
    file_list()->setFocus();
    QTest::keyClick(file_list(), Qt::Key_Home);
    QTest::keyClick(file_list(), Qt::Key_Down);
    QTest::keyClick(file_list(), Qt::Key_Return);
    EXPECT_EQ(page_->selected(), files[1]);
    EXPECT_EQ(shown_text(), QString::fromStdString(files[1]));
    QTest::keyClick(file_list(), Qt::Key_Up);
    QTest::keyClick(file_list(), Qt::Key_Space);
    EXPECT_EQ(page_->selected(), files[0]);
}

TEST_F(LogPageTest, FollowingRereadsOnceASecondAndStopsAtOnce) {
    write_log("tarvintel_20200101.log", "one\n");
    page_->reload();
    tarvintel_test::require<QCheckBox>(page_, QStringLiteral("log-auto"))->click();
    ASSERT_TRUE(page_->auto_follow());
    ASSERT_TRUE(page_->following());
    write_log("tarvintel_20200101.log", "one\ntwo\n");
    // Only the follow timer may re-read. The second line must appear within 3 s, which allows for
    // one-second ticks.
    EXPECT_EQ(page_->lines(), (Names{"one"}));  // switching on reads nothing
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->lines().size() == 2; }, 3000));

    page_->set_auto_follow(false);
    EXPECT_FALSE(page_->following());
    write_log("tarvintel_20200101.log", "one\ntwo\nthree\n");
    // 1.3 s is longer than one tick, so a timer still running would have picked up the third line.
    QTest::qWait(1300);
    EXPECT_EQ(page_->lines().size(), 2u);
}

TEST_F(LogPageTest, OpensTheLogFolderAndReportsAFailedStart) {
    std::vector<QStringList> calls;
    // The opener is swapped for a recorder, and the previous one is kept so it can be put back
    // further down.
    const auto previous = components::set_opener(
        [&](const QString& program, const QStringList& args) { calls.push_back(QStringList{program} + args); });
    tarvintel_test::require<QPushButton>(page_, QStringLiteral("log-open-dir"))->click();
    EXPECT_TRUE(fs::is_directory(logs()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], QStringLiteral("xdg-open"));
    EXPECT_TRUE(calls[0][1].startsWith(QStringLiteral("file:///")));
    EXPECT_TRUE(toasts_.shown().empty());

    // A forced failure makes open_log_dir toast its message after the fixed prefix. The override
    // and the opener are both reset before the assertion that follows.
    components::set_open_failure_for_testing(QStringLiteral("没有桌面"));
    page_->open_log_dir();
    components::set_open_failure_for_testing(QString());
    components::set_opener(previous);
    EXPECT_EQ(toasts_.shown(), (std::vector<components::ShownToast>{
                                   {components::ToastKind::Error, QStringLiteral("打开日志目录失败：没有桌面")}}));
}

TEST_F(LogPageTest, ClearingEmptiesTheSelectionTheContentAndKeepsFollowing) {
    tarvintel_core::app_log(tarvintel_core::LogLevel::Info, "a line");
    page_->reload();
    ASSERT_EQ(page_->selected(), today());
    ASSERT_FALSE(shows_empty_state());
    // Following is switched on before clearing, to check that clearing does not stop it.
    page_->set_auto_follow(true);
    confirm_clearing();
    // The files go off the UI thread: the page changes when the outcome arrives.
    EXPECT_EQ(page_->selected(), today());
    ASSERT_TRUE(wait_for_toast());

    EXPECT_TRUE(tarvintel_core::list_log_files().empty());
    EXPECT_TRUE(page_->files().empty());
    EXPECT_FALSE(page_->selected().has_value());
    EXPECT_TRUE(shows_empty_state());
    EXPECT_EQ(shown_text(), QString());  // the deleted file's lines are gone from the view
    EXPECT_EQ(status(), QStringLiteral("0 行 · 0 B · 未选择"));
    EXPECT_TRUE(page_->following());
    EXPECT_EQ(toasts_.shown(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("日志已清空")}}));
}

TEST_F(LogPageTest, AFailedClearingToastsTheErrorAndKeepsTheView) {
    write_log("tarvintel_20200101.log", "old\n");
    // A directory with a log's name is picked up as a log file but cannot be deleted as one, so
    // the clearing fails.
    fs::create_directories(logs() / "tarvintel_20200102.log");  // named as a log, but no file to delete
    page_->reload();
    const Names files = page_->files();
    const QString shown = shown_text();
    confirm_clearing();
    ASSERT_TRUE(wait_for_toast());

    ASSERT_EQ(toasts_.shown().size(), 1u);
    EXPECT_EQ(toasts_.shown()[0].kind, ToastKind::Error);
    EXPECT_TRUE(toasts_.shown()[0].text.startsWith(QStringLiteral("清空日志失败：")))
        << toasts_.shown()[0].text.toStdString();
    // The toast must carry some error detail after the prefix, not the bare prefix alone.
    EXPECT_GT(toasts_.shown()[0].text.size(), QStringLiteral("清空日志失败：").size());
    // On failure the page is neither re-listed nor reset: its files and its text stay as they were
    // before.
    EXPECT_EQ(page_->files(), files);  // not re-listed
    EXPECT_EQ(shown_text(), shown);
}

// The program ended right after a confirmed clearing, as when the window is
// closed at once, still leaves no log file: its exit lets the clearing end.
TEST_F(LogPageTest, ClearingThenExitLeavesNoLogFile) {
    fs::create_directories(logs());
    // 5001 files from tarvintel_00000000.log to tarvintel_00005000.log, enough that clearing them
    // takes noticeable time.
    for (int day = 0; day < 5001; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "tarvintel_%08d.log", day);
        tarvintel_test::write_file(logs() / name, "a line\n");
    }
    QProcess program;
    // The child inherits this process's environment, from which it takes its data folder, so it
    // clears these same files.
    program.start(QStringLiteral(LOG_CLEAR_THEN_EXIT_PATH), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(tarvintel_core::list_log_files(), Names{});
}

TEST_F(LogPageTest, ThePageClosedWhileClearingLeavesTheFilesDeletedAndShowsNothing) {
    write_log("tarvintel_20200101.log", "old\n");
    page_->reload();
    confirm_clearing();
    // The page goes away right after the confirmation, while the deletion is still running off the
    // UI thread.
    delete page_;
    page_ = nullptr;

    ASSERT_TRUE(QTest::qWaitFor([] { return tarvintel_core::list_log_files().empty(); }, 10000));
    // The processEvents call delivers any late outcome. No toast may appear, because the page that
    // would report it is gone.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts_.shown().empty());
}

}  // namespace
