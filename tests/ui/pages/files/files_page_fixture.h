/*
 * Builds a FilesPage inside a PageHostWindow whose AppState points at a FakeAdb, and gives the
 * tests helpers to serve listings, pick a device, wait for the page to go idle and look up its
 * widgets by object name. Tests set their adb_ rules, by serve_listings or their own adb_.on
 * calls, before select, because select notifies the page and the page then lists /sdcard of that
 * device. settle waits for that listing or operation to end. The ls helpers tell the -la listings
 * the page shows apart from the other ls checks it runs, so tests can count listings and find the
 * last real command.
 */
#pragma once

// The files page on a stand-in adb: listings for /sdcard and /, and the
// helpers its tests drive it with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/busy_button.h"
#include "components/error_bar.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/output_button.h"
#include "fake_adb_scenario.h"
#include "page_test_support.h"
#include "pages/files/files_model.h"
#include "pages/files/files_page.h"
#include "state/app_state.h"
#include "test_env.h"
#include "widget_lookup.h"

namespace files_test {

using namespace tarvintel_ui;
using tarvintel_test::FakeAdb;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedEnv;
using tarvintel_test::TempDir;
using tarvintel_ui::pages::files::FilesModel;
using tarvintel_ui::pages::files::FilesPage;
using tarvintel_ui::pages::files::PromptMode;
using Args = std::vector<std::string>;

// Sorted: . .. Download "it's here" a.txt music "my file's.txt"
const char* const kSdcard =
    "total 24\n"
    "drwxrwx--x  3 root sdcard_rw 4096 2024-03-18 09:12 .\n"
    "drwx--x--x  4 root everybody 4096 2024-03-18 09:12 ..\n"
    "-rw-rw----  1 root sdcard_rw 1536 2024-03-18 09:12 my file's.txt\n"
    "lrw-r--r--  1 root root        21 2024-03-18 09:12 music -> /storage/emulated/0/Music\n"
    "drwxrwx--x  2 root sdcard_rw 4096 2024-03-18 09:12 it's here\n"
    "-rw-rw----  1 root sdcard_rw   10 2024-03-18 09:12 a.txt\n"
    "drwxrwx--x  2 root sdcard_rw 4096 2024-03-18 09:12 Download\n";

// Row indices into kSdcard once sorted as above: 0 is ".", 1 "..", 2 Download, 3 "it's here", 5
// the link music and 6 "my file's.txt", the 1536-byte file; a.txt at row 4 has no constant.
constexpr int kDownload = 2;
constexpr int kQuotedDir = 3;
constexpr int kLink = 5;
constexpr int kFile = 6;

// Argument vector of a listing as FakeAdb records it; quoted_dir is the shell-quoted folder with a
// trailing slash, such as "'/sdcard/'", and either argument may be "*" when the vector is used as
// an adb_.on pattern.
inline Args ls(const std::string& serial, const std::string& quoted_dir) {
    return {"-s", serial, "shell", "ls", "-la", quoted_dir};
}

// Log text written after offset start; tests take log_text().size() before acting, so only lines
// written by their own steps are searched.
inline std::string log_since(size_t start) { return log_text().substr(start); }

// Any ls: the listings, and the checks a delete runs around its rm.
inline bool is_ls(const Args& call) { return call.size() == 6 && call[3] == "ls"; }
// Only -la counts as a listing, so the ls -d and ls -ld checks are left out of ls_calls.
inline bool is_listing(const Args& call) { return is_ls(call) && call[4] == "-la"; }

class FilesPageTest : public ::testing::Test {
public:
    // adb_path is set before the page exists, so its first command already runs FakeAdb; page_
    // stays a raw pointer that the fixture never deletes.
    FilesPageTest() {
        state_.adb_path = adb_.path();
        page_ = new FilesPage(state_, &window_);
        window_.hold(page_);
    }

    // Listings for /sdcard and /, an empty one for any other folder, and
    // success for every other call.
    void serve_listings() {
        // The /sdcard listing is kSdcard and "/" comes from a file under
        // TARVINTEL_DEVICE_FIXTURES; "*" in the serial slot lets any device, dev2 too, get the
        // same rows.
        adb_.on(ls("*", "'/sdcard/'"), tarvintel_test::out(kSdcard));
        adb_.on(ls("*", "'/'"), {{"stdout_file", std::string(TARVINTEL_DEVICE_FIXTURES) + "/ls_toybox_root.txt"}});
        adb_.on(ls("*", "*"), tarvintel_test::out("total 0\n"));
        adb_.otherwise(tarvintel_test::out("done\n"));
    }

    // Sets the device the page works on, std::nullopt for none, and notifies listeners; an
    // unchanged serial still notifies.
    void select(std::optional<std::string> serial) {
        state_.active_serial = std::move(serial);
        state_.notify();
    }

    void settle() {
        // Waits until neither a listing nor an operation is running; tests call it after each
        // action that reaches adb.
        ASSERT_TRUE(wait_until([this] { return !page_->loading() && !page_->busy(); }));
    }

    void open_sdcard() {
        serve_listings();
        select("dev1");
        settle();
        // All seven kSdcard entries, "." and ".." included.
        ASSERT_EQ(page_->entries().size(), 7u);
    }

    template <class T = QPushButton>
    T* find(const QString& id) {
        // Looks the widget up under the page by object name through require; T defaults to
        // QPushButton.
        return tarvintel_test::require<T>(page_, id);
    }

    // Every crumb is shown, has its full width inside the bar and sits on
    // the centre line of the up button.
    void expect_crumbs_drawn_beside_the_buttons(int count) {
        // Handles pending events so geometries are current before they are measured.
        QCoreApplication::processEvents();
        QWidget* bar = find<QWidget>(QStringLiteral("files-breadcrumb"));
        // geometry() is relative to the up button's parent, so each crumb's centre is mapped into
        // the bar's parent before it is compared, with 1 px allowed.
        const int button_centre = find(QStringLiteral("files-up"))->geometry().center().y();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            QPushButton* crumb = find(QStringLiteral("files-crumb:%1").arg(i));
            ASSERT_NE(crumb, nullptr);
            EXPECT_TRUE(crumb->isVisible());
            EXPECT_GE(crumb->width(), crumb->sizeHint().width());
            // The crumb's rectangle in bar coordinates must lie wholly inside the bar's rect, so a
            // crumb clipped at either edge fails.
            const QRect in_bar(crumb->mapTo(bar, QPoint(0, 0)), crumb->size());
            EXPECT_TRUE(bar->rect().contains(in_bar)) << in_bar.x() << "," << in_bar.y();
            EXPECT_NEAR(crumb->mapTo(bar->parentWidget(), crumb->rect().center()).y(), button_centre, 1);
        }
    }

    QTableView* list() { return find<QTableView>(QStringLiteral("files-list")); }
    QString placeholder() { return shown_placeholder(find<QStackedWidget>(QStringLiteral("files-content"))); }
    // Display text of the Name column at row, in the order the model sorts.
    QString row_name(int row) { return list()->model()->index(row, FilesModel::Name).data().toString(); }

    size_t ls_calls() {
        size_t count = 0;
        for (const Args& call : adb_.calls()) count += is_listing(call) ? 1 : 0;
        return count;
    }

    // Newest call that is not any ls, which skips the checks run around an operation; an empty
    // vector when every call was an ls.
    Args last_non_ls_call() {
        const auto calls = adb_.calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (!is_ls(*it)) return *it;
        }
        return {};
    }

    // Members are built in this order and destroyed in reverse, so window_, which holds the page,
    // goes before the state_ and adb_ the page was given.
    PrivateHome home_;
    FakeAdb adb_;
    AppState state_;
    PageHostWindow window_;
    FilesPage* page_ = nullptr;
};

}  // namespace files_test
