/*
 * Drives FilesPage through its widgets, looked up by object name, and checks the exact adb
 * argument vectors FakeAdb recorded together with the page's status, error bar, placeholder and
 * log lines. FilesPageTest covers listing, sorting, navigation, breadcrumbs, keyboard focus,
 * listing failures and device switches. FileOperationTest points HOME at a temporary folder and
 * answers the ls checks around operations, then exercises upload, download, new folder, rename and
 * delete, their failures and the requests the page refuses without running anything. Paths given
 * to shell commands are expected single-quoted with each ' written as '\'', while push and pull
 * take plain paths.
 */
#include <fnmatch.h>

#include "components/first_control.h"
#include "files_page_fixture.h"
#include "theme/focus_ring.h"
#include "theme/theme.h"

using namespace files_test;

TEST_F(FilesPageTest, ListsSdcardOfANewDeviceOnceFoldersFirst) {
    serve_listings();
    // Before any device is selected the content stack shows the connect-a-device hint.
    EXPECT_EQ(placeholder(), QStringLiteral("请先连接设备"));
    select("dev1");
    settle();
    state_.notify();  // same serial: nothing new
    settle();
    // Exactly one call in all proves that notifying with the unchanged serial did not list again.
    EXPECT_EQ(adb_.calls(), std::vector<Args>{ls("dev1", "'/sdcard/'")});
    // Sorted "." and ".." first, then the folders Download and "it's here", then everything else
    // by name, with the link music among the files.
    const QString expected[] = {".", "..", "Download", "it's here", "a.txt", "music", "my file's.txt"};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(row_name(row), expected[row]);
    EXPECT_EQ(list()->model()->index(kLink, 0).data(FilesModel::LinkTargetRole).toString(),
              QStringLiteral("/storage/emulated/0/Music"));
    // Folders show a dash for size; the 1536-byte file shows 1536 / 1024 = 1.5 KB.
    EXPECT_EQ(list()->model()->index(kDownload, FilesModel::Size).data().toString(), QStringLiteral("—"));
    EXPECT_EQ(list()->model()->index(kFile, FilesModel::Size).data().toString(), QStringLiteral("1.5 KB"));
    // RowIdRole names a row by its index, so row 6 is "files-row:6".
    EXPECT_EQ(list()->model()->index(kFile, 0).data(FilesModel::RowIdRole).toString(), QStringLiteral("files-row:6"));
    EXPECT_EQ(find<QStackedWidget>(QStringLiteral("files-content"))->currentWidget(), list());
}

TEST_F(FilesPageTest, RowsOpenFoldersAndSelectEverythingElse) {
    open_sdcard();
    struct Case {
        const char* name;
        int row;
        std::string quoted_dir;  // listed after the click; empty: nothing listed
        std::string path_after;
    };
    // The cases run in order on one page: the first two leave it in /sdcard so the row constants
    // still point at kSdcard rows, and the last moves into the empty folder that the checks after
    // the loop use.
    const Case cases[] = {
        {"dot lists the same folder", 0, "'/sdcard/'", "/sdcard"},
        {"a link to a folder is selected, not opened", kLink, "", "/sdcard"},
        {"a folder with a quote in its name", kQuotedDir, "'/sdcard/it'\\''s here/'", "/sdcard/it's here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = ls_calls();
        click_row(list(), c.row);
        settle();
        // An empty quoted_dir means the click only selects: no new -la listing, and download
        // becomes available.
        if (c.quoted_dir.empty()) {
            EXPECT_EQ(ls_calls(), before);
            EXPECT_EQ(page_->selected(), std::optional<size_t>(c.row));
            EXPECT_TRUE(find(QStringLiteral("files-download"))->isEnabled());
        } else {
            // Otherwise the newest call is the listing of the opened folder, e.g. "/sdcard/it's
            // here" with its ' written as '\'', and the fresh listing leaves nothing selected.
            EXPECT_EQ(adb_.calls().back(), ls("dev1", c.quoted_dir));
            EXPECT_EQ(page_->current_path(), c.path_after);
            EXPECT_EQ(page_->selected(), std::nullopt);
        }
    }
    // The quoted folder lists empty: "空目录", and up leads back.
    EXPECT_EQ(placeholder(), QStringLiteral("空目录"));
    // Up from "/sdcard/it's here" lists /sdcard again with all seven rows; delete stays disabled
    // because the fresh listing left nothing selected.
    find(QStringLiteral("files-up"))->click();
    settle();
    EXPECT_EQ(page_->current_path(), "/sdcard");
    EXPECT_EQ(page_->entries().size(), 7u);
    EXPECT_FALSE(find(QStringLiteral("files-delete"))->isEnabled());
}

TEST_F(FilesPageTest, BreadcrumbsFollowThePathAndNavigate) {
    open_sdcard();
    // Opening Download gives three crumbs, "/", "sdcard" and "Download", and no fourth.
    click_row(list(), kDownload);
    settle();
    EXPECT_EQ(page_->current_path(), "/sdcard/Download");
    const QString labels[] = {"/", "sdcard", "Download"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(find(QStringLiteral("files-crumb:%1").arg(i))->text(), labels[i]);
    }
    EXPECT_EQ(page_->findChild<QPushButton*>(QStringLiteral("files-crumb:3")), nullptr);
    expect_crumbs_drawn_beside_the_buttons(3);

    // The root crumb lists "/" from the fixture file, whose first row is ".".
    find(QStringLiteral("files-crumb:0"))->click();
    settle();
    EXPECT_EQ(page_->current_path(), "/");
    EXPECT_EQ(adb_.calls().back(), ls("dev1", "'/'"));
    EXPECT_EQ(row_name(0), QStringLiteral("."));
    // In "/" both up and ".." list "/" again.
    find(QStringLiteral("files-up"))->click();
    settle();
    click_row(list(), 1);
    settle();
    EXPECT_EQ(page_->current_path(), "/");
    // The last two calls are the two listings of "/" made by up and by row 1.
    const auto calls = adb_.calls();
    EXPECT_EQ(calls[calls.size() - 1], ls("dev1", "'/'"));
    EXPECT_EQ(calls[calls.size() - 2], ls("dev1", "'/'"));
    // At "/" only crumb 0 remains.
    EXPECT_EQ(page_->findChild<QPushButton*>(QStringLiteral("files-crumb:1")), nullptr);
    expect_crumbs_drawn_beside_the_buttons(1);
}

// Tab walks the crumbs in reading order before the buttons beside them and
// the table below, also after they were made again for a new folder; the
// bar that holds them is no stop of its own.
TEST_F(FilesPageTest, TabReachesTheCrumbsFirstAndNotTheirBar) {
    open_sdcard();
    click_row(list(), kDownload);
    settle();
    find(QStringLiteral("files-crumb:1"))->click();  // back to /sdcard, with crumbs made anew
    settle();
    ASSERT_EQ(page_->current_path(), "/sdcard");
    // The window must be active for key clicks to move the focus.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    const QStringList expected = {"files-crumb:0", "files-crumb:1", "files-up", "files-refresh", "files-new-folder"};
    // Where the page key puts the focus.
    QWidget* first = components::first_control(page_);
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Tab is pressed on whichever widget has focus until the table gets it, at most 40 times so
    // that a focus chain that never reaches the table still ends the loop; reached keeps every
    // name passed on the way.
    for (int step = 0; step < 40 && QApplication::focusWidget() != list(); ++step) {
        reached << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Only the first five stops are fixed: both crumbs, then up, refresh and new folder.
    EXPECT_EQ(reached.mid(0, expected.size()), expected);
    EXPECT_FALSE(reached.contains(QStringLiteral("files-breadcrumb")));
    EXPECT_EQ(QApplication::focusWidget(), list())
        << "Tab never reaches the table: " << reached.join(",").toStdString();
}

// A crumb had the ring, then Enter in the table (which marks its own row)
// opened a folder: the crumbs made for it bring back no ring.
TEST_F(FilesPageTest, OpeningAFolderFromTheTableLeavesNoRingOnTheCrumbs) {
    theme::apply_theme(tarvintel_core::ThemePreference::Light, tarvintel_core::Skin::ClassicBlue, std::nullopt);
    open_sdcard();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QPushButton* crumb = find(QStringLiteral("files-crumb:1"));
    crumb->setFocus(Qt::TabFocusReason);
    // A Shift press is keyboard input that changes nothing else; after it the ring is required to
    // sit on the crumb.
    QTest::keyClick(crumb, Qt::Key_Shift);
    ASSERT_EQ(theme::focus_ring_target(), crumb);
    list()->setFocus(Qt::BacktabFocusReason);
    // Row kDownload is made current in the table, so Return opens Download and the crumbs are made
    // again.
    list()->setCurrentIndex(list()->model()->index(kDownload, 0));
    QTest::keyClick(list(), Qt::Key_Return);
    settle();
    ASSERT_EQ(page_->current_path(), "/sdcard/Download");
    QCoreApplication::processEvents();
    // Every widget named focus-ring under the window is counted; none may be visible.
    const auto rings = window_.findChildren<QWidget*>(QStringLiteral("focus-ring"));
    const auto shown = std::count_if(rings.begin(), rings.end(), [](QWidget* ring) { return ring->isVisible(); });
    EXPECT_EQ(shown, 0);
}

TEST_F(FilesPageTest, AFailedListingShowsTheErrorUntilTheNextListingStarts) {
    // The first listing of /sdcard fails with exit 1 and the second succeeds after 300 ms, which
    // keeps the refresh in flight long enough to see its loading state.
    adb_.on_sequence(ls("dev1", "'/sdcard/'"), {tarvintel_test::fail("ls: /sdcard/: No such file or directory\n", 1),
                                                {{"stdout", "total 0\n"}, {"delay_ms", 300}}});
    select("dev1");
    settle();
    // The error gives the exit code and stderr with its trailing newline dropped.
    const QString text = QStringLiteral("adb 命令失败 (exit=1): ls: /sdcard/: No such file or directory");
    EXPECT_EQ(page_->error(), text);
    auto* bar = find<components::ErrorBar>(QStringLiteral("error-bar"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->message(), text);
    // The error replaces the empty folder's hint: the folder was not read.
    EXPECT_EQ(placeholder(), QStringLiteral("files-failed"));
    // The same text is logged as a warning.
    EXPECT_NE(log_text().find("[WARN] 加载目录失败：" + text.toStdString()), std::string::npos);

    find<components::BusyButton>(QStringLiteral("files-refresh"))->click();  // the second listing is slow
    // These checks run before settle: starting the listing hides the bar and shows the loading
    // hint at once.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(page_->loading());
    EXPECT_EQ(placeholder(), QStringLiteral("正在读取设备目录"));
    settle();
    // The successful listing clears the error.
    EXPECT_EQ(page_->error(), std::nullopt);
}

TEST_F(FilesPageTest, ADeviceSwitchStartsAtSdcardAndClosesThePromptDeselectingEmpties) {
    open_sdcard();
    click_row(list(), kDownload);
    settle();
    // The new-folder prompt is open and an upload with an empty path leaves a status, both while
    // in /sdcard/Download.
    find(QStringLiteral("files-new-folder"))->click();
    page_->upload();  // leaves a status behind
    ASSERT_EQ(page_->status(), QStringLiteral("请先填写要上传的本地文件路径"));

    // The switch lists /sdcard of dev2 and closes the prompt, but keeps the status.
    select("dev2");
    settle();
    EXPECT_EQ(adb_.calls().back(), ls("dev2", "'/sdcard/'"));
    EXPECT_EQ(page_->current_path(), "/sdcard");
    EXPECT_EQ(page_->prompt(), PromptMode::None);
    EXPECT_EQ(page_->status(), QStringLiteral("请先填写要上传的本地文件路径"));

    click_row(list(), kDownload);
    settle();
    // Dropping the device clears the rows while current_path still names the folder opened on
    // dev2.
    select(std::nullopt);
    EXPECT_TRUE(page_->entries().empty());
    EXPECT_EQ(page_->current_path(), "/sdcard/Download");
    EXPECT_EQ(placeholder(), QStringLiteral("请先连接设备"));
}

// Declared ahead so that OpCase can hold a callable taking FileOperationTest&.
class FileOperationTest;

// One operation: label is the status prefix and the details title, start drives the widgets,
// expected gives fnmatch patterns for the command from the HOME path, and lists_again says whether
// one more -la listing follows.
struct OpCase {
    const char* name;
    QString label;
    std::function<void(FileOperationTest&)> start;
    Args (*expected)(const std::string& downloads);
    bool lists_again;
};

class FileOperationTest : public FilesPageTest {
public:
    // An upload's check finds its remote path free; a delete finds its
    // entry before the rm and no longer after it.
    FileOperationTest() {
        // The -ld check of a path containing "s a file.txt", the upload target "/sdcard/it's a
        // file.txt", fails, so that target counts as free.
        adb_.on({"-s", "*", "shell", "ls", "-ld", "*s a file.txt*"},
                tarvintel_test::fail("ls: No such file or directory\n"));
        // The first ls -d answers with output and the next one fails: the entry is present before
        // the rm and gone after it.
        adb_.on_sequence({"-s", "*", "shell", "ls", "-d", "*"},
                         {tarvintel_test::out("x\n"), tarvintel_test::fail("ls: No such file or directory\n")});
    }

    void type_name(const QString& text) {
        auto* input = find<QLineEdit>(QStringLiteral("files-name"));
        // Clearing first makes the typed text replace the proposed name instead of adding to it.
        input->clear();
        QTest::keyClicks(input, text);
    }

    void confirm_top_dialog() {
        QDialog* dialog = dialogs::top_dialog(&window_);
        ASSERT_NE(dialog, nullptr);
        // Clicks OK on the topmost dialog under the window; a missing dialog fails and ends only
        // this helper.
        button(dialog, "dialog-ok")->click();
    }

    void run_case(const OpCase& c) {
        // Every case acts on row kFile, "my file's.txt".
        click_row(list(), kFile);
        const size_t lists_before = ls_calls();
        c.start(*this);
        // Right after start the status shows the label with an ellipsis, before settle lets the
        // command finish.
        EXPECT_EQ(page_->status(), c.label + QStringLiteral("…"));
        settle();
        const std::string home = downloads_.path().string();
        const Args expected = c.expected(home);
        // The newest call that is not an ls, so the checks run around the command are skipped.
        const Args call = last_non_ls_call();
        ASSERT_EQ(call.size(), expected.size());
        for (size_t i = 0; i < call.size(); ++i) {
            // FNM_NOESCAPE keeps the backslashes of '\'' literal, while * in a pattern, as in the
            // .part temporary, matches any text.
            EXPECT_EQ(::fnmatch(expected[i].c_str(), call[i].c_str(), FNM_NOESCAPE), 0)
                << call[i] << " against " << expected[i];
        }
        // A download names the file it saved, not the temporary adb wrote.
        const QString saved_to = expected[2] == "pull"
                                     ? QStringLiteral("：") + QString::fromStdString(home + "/Downloads/my file's.txt")
                                     : QString();
        EXPECT_EQ(page_->status(), c.label + QStringLiteral(" 完成") + saved_to);
        // Counts -la listings only, so the checks around the command do not add to it.
        EXPECT_EQ(ls_calls(), lists_before + (c.lists_again ? 1 : 0));
        auto* details = find<dialogs::OutputButton>(QStringLiteral("files-details"));
        EXPECT_TRUE(details->isVisible());
        EXPECT_EQ(details->output_title(), c.label);
        // Both streams are trimmed and joined: stdout "done\n" and an empty stderr give
        // "stdout:\ndone\n\nstderr:\n".
        EXPECT_EQ(details->output_text(), QStringLiteral("stdout:\ndone\n\nstderr:\n"));
    }

    TempDir downloads_;
    // Declared after downloads_, which must already exist when its path is read here; the download
    // is expected under HOME + "/Downloads".
    ScopedEnv home_dir_{"HOME", downloads_.path().string()};
    ScopedEnv no_xdg_config_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(FileOperationTest, EachOperationRunsItsCommandWithQuotedPaths) {
    open_sdcard();
    // Only lines written by these cases are checked; the successful operations log nothing.
    const size_t log_start = log_text().size();
    const OpCase cases[] = {
        {"upload, blanks trimmed", QStringLiteral("上传"),
         [](FileOperationTest& t) {
             // Blanks around the local path are trimmed; the remote path is the current folder
             // plus the file name.
             t.find<QLineEdit>(QStringLiteral("files-upload-path"))
                 ->setText(QStringLiteral("  /tmp/it's a file.txt \t"));
             t.find<components::BusyButton>(QStringLiteral("files-upload"))->click();
         },
         [](const std::string&) {
             // push takes plain paths, without shell quotes.
             return Args{"-s", "dev1", "push", "/tmp/it's a file.txt", "/sdcard/it's a file.txt"};
         },
         true},
        {"download into ~/Downloads, created, through a temporary beside the file", QStringLiteral("下载"),
         [](FileOperationTest& t) { t.find(QStringLiteral("files-download"))->click(); },
         [](const std::string& home) {
             // pull writes to a hidden temporary beside the file in ~/Downloads, the status names
             // the final file, and no listing follows.
             return Args{"-s", "dev1", "pull", "/sdcard/my file's.txt", home + "/Downloads/.my file's.txt.*.part"};
         },
         false},
        {"new folder", QStringLiteral("新建文件夹"),
         [](FileOperationTest& t) {
             t.find(QStringLiteral("files-new-folder"))->click();
             // " new 'dir' " is trimmed to "new 'dir'" and quoted as '/sdcard/new '\''dir'\''' for
             // mkdir -p.
             t.type_name(QStringLiteral(" new 'dir' "));
             t.find(QStringLiteral("files-prompt-ok"))->click();
         },
         [](const std::string&) { return Args{"-s", "dev1", "shell", "mkdir", "-p", "'/sdcard/new '\\''dir'\\'''"}; },
         true},
        {"rename, confirmed with Enter", QStringLiteral("重命名"),
         [](FileOperationTest& t) {
             t.find(QStringLiteral("files-rename"))->click();
             // Rename proposes the selected entry's name.
             EXPECT_EQ(t.find<QLineEdit>(QStringLiteral("files-name"))->text(), QStringLiteral("my file's.txt"));
             // $(reboot) stays inside single quotes, so the device shell takes it as text.
             t.type_name(QStringLiteral("$(reboot) b.txt"));
             QTest::keyClick(t.find<QLineEdit>(QStringLiteral("files-name")), Qt::Key_Return);
         },
         [](const std::string&) {
             return Args{"-s", "dev1", "shell", "mv", "'/sdcard/my file'\\''s.txt'", "'/sdcard/$(reboot) b.txt'"};
         },
         true},
        {"delete after the confirmation", QStringLiteral("删除"),
         [](FileOperationTest& t) {
             t.find(QStringLiteral("files-delete"))->click();
             QDialog* dialog = dialogs::top_dialog(&t.window_);
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->windowTitle(), QStringLiteral("删除确认"));
             EXPECT_EQ(t.page_->busy(), false);  // nothing runs before OK
             t.confirm_top_dialog();
         },
         [](const std::string&) { return Args{"-s", "dev1", "shell", "rm", "-f", "'/sdcard/my file'\\''s.txt'"}; },
         true},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        run_case(c);
        // No operation leaves a prompt open.
        EXPECT_EQ(page_->prompt(), PromptMode::None);
    }
    EXPECT_EQ(log_since(log_start), "");
}

TEST_F(FileOperationTest, ThePromptTakesTheKeyboardFromItsOpener) {
    open_sdcard();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    struct Case {
        const char* opener;
        Args expected;
    } cases[] = {
        {"files-new-folder", {"-s", "dev1", "shell", "mkdir", "-p", "'/sdcard/typed'"}},
        {"files-rename", {"-s", "dev1", "shell", "mv", "'/sdcard/my file'\\''s.txt'", "'/sdcard/typed'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        // The file is selected again each round, since the listing after the new folder left
        // nothing selected.
        click_row(list(), kFile);
        QPushButton* opener = find(QString::fromLatin1(c.opener));
        // The opener holds focus when clicked, and the prompt must take it into the name field.
        opener->setFocus();
        QTest::mouseClick(opener, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), find<QLineEdit>(QStringLiteral("files-name")));
        // What the user types replaces the proposed name; Enter confirms.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(page_->prompt(), PromptMode::None);
        // "typed" stands alone in the command, so the proposed name was replaced.
        EXPECT_EQ(last_non_ls_call(), c.expected);
    }
}

TEST_F(FileOperationTest, FailuresReportTheExitCodeOrTheErrorText) {
    open_sdcard();
    // rm exits 1 with stdout ending in a blank line and stderr ending in a space.
    adb_.on({"-s", "dev1", "shell", "rm", "**"},
            {{"stdout", "partial\n\n"}, {"stderr", "rm: Permission denied \n"}, {"exit", 1}});
    click_row(list(), kFile);
    find(QStringLiteral("files-delete"))->click();
    confirm_top_dialog();
    settle();
    // With a non-zero exit the status gives the code.
    EXPECT_EQ(page_->status(), QStringLiteral("删除 失败（退出码 1）"));
    // Trailing blanks are trimmed from both streams: "partial\n\n" shows as "partial", and stderr
    // loses its trailing space and newline.
    EXPECT_EQ(find<dialogs::OutputButton>(QStringLiteral("files-details"))->output_text(),
              QStringLiteral("stdout:\npartial\n\nstderr:\nrm: Permission denied"));
    EXPECT_TRUE(is_ls(adb_.calls().back()));  // listed again all the same
    EXPECT_NE(log_text().find("[WARN] 删除 失败（退出码 1）"), std::string::npos);

    // adb that cannot be started: the error text, an ERROR line, no listing.
    state_.adb_path = home_.root() / "no-such-adb";
    const size_t lists_before = ls_calls();
    click_row(list(), kFile);
    find(QStringLiteral("files-download"))->click();
    settle();
    const std::string status = page_->status()->toStdString();
    // rfind at position 0 checks a prefix; the rest of the text is not fixed.
    EXPECT_EQ(status.rfind("下载 失败：找不到 adb 可执行文件", 0), 0u) << status;
    // With adb not started, the details stay hidden and no listing follows.
    EXPECT_FALSE(find<dialogs::OutputButton>(QStringLiteral("files-details"))->isVisible());
    EXPECT_EQ(ls_calls(), lists_before);
    EXPECT_NE(log_text().find("[ERROR] " + status), std::string::npos);
}

TEST_F(FileOperationTest, RefusedRequestsOnlySetTheStatus) {
    open_sdcard();
    struct Case {
        const char* name;
        std::function<void()> act;
        QString status;
    };
    auto* upload_path = find<QLineEdit>(QStringLiteral("files-upload-path"));
    // Cases run in order on one page: "empty name" opens the new-folder prompt that "name with a
    // slash" confirms again.
    const Case cases[] = {
        {"blank upload path",
         [&] {
             upload_path->setText(QStringLiteral("   "));
             page_->upload();
         },
         QStringLiteral("请先填写要上传的本地文件路径")},
        {"upload path ending in ..",
         [&] {
             // /tmp/.. and / end in no file name, so upload refuses them.
             upload_path->setText(QStringLiteral("/tmp/.."));
             page_->upload();
         },
         QStringLiteral("无法从本地路径解析文件名")},
        {"upload of the root",
         [&] {
             upload_path->setText(QStringLiteral("/"));
             page_->upload();
         },
         QStringLiteral("无法从本地路径解析文件名")},
        {"download without selection", [&] { page_->download_selected(); }, QStringLiteral("请先选择要下载的文件")},
        {"rename without selection", [&] { page_->prompt_rename(); }, QStringLiteral("请先选择要重命名的文件或目录")},
        {"delete without selection", [&] { page_->delete_selected(); }, QStringLiteral("请先选择要删除的文件或目录")},
        {"empty name",
         [&] {
             page_->begin_new_folder();
             type_name(QStringLiteral("  "));
             page_->confirm_prompt();
         },
         QStringLiteral("名称不能为空")},
        {"name with a slash",
         [&] {
             type_name(QStringLiteral("a/b"));
             page_->confirm_prompt();
         },
         QStringLiteral("名称不能包含 /")},
    };
    const size_t calls_before = adb_.calls().size();
    const size_t log_start = log_text().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(page_->status(), c.status);
    }
    EXPECT_EQ(page_->prompt(), PromptMode::NewFolder);  // a refused name keeps it open
    // No case reached adb, opened a dialog or logged.
    EXPECT_EQ(adb_.calls().size(), calls_before);
    EXPECT_EQ(dialogs::top_dialog(&window_), nullptr);
    EXPECT_EQ(log_since(log_start), "");

    // Enter without an open prompt does nothing.
    find(QStringLiteral("files-prompt-cancel"))->click();
    // Cancel closed the prompt, so Return in the name field changes nothing and the previous
    // status stays.
    QTest::keyClick(find<QLineEdit>(QStringLiteral("files-name")), Qt::Key_Return);
    EXPECT_EQ(page_->status(), QStringLiteral("名称不能包含 /"));
}

// New folder and rename refuse the same names, and run nothing for them.
TEST_F(FileOperationTest, BothPromptsRefuseTheSameNames) {
    open_sdcard();
    struct Name {
        QString typed;
        QString status;
    };
    // Names are trimmed before they are checked, so "   " counts as empty and " .. " as "..".
    const Name names[] = {
        {QStringLiteral(""), QStringLiteral("名称不能为空")},
        {QStringLiteral("   "), QStringLiteral("名称不能为空")},
        {QStringLiteral("a/b"), QStringLiteral("名称不能包含 /")},
        {QStringLiteral("/"), QStringLiteral("名称不能包含 /")},
        {QStringLiteral("."), QStringLiteral("名称不能为 . 或 ..")},
        {QStringLiteral(".."), QStringLiteral("名称不能为 . 或 ..")},
        {QStringLiteral(" .. "), QStringLiteral("名称不能为 . 或 ..")},
    };
    const std::pair<const char*, std::function<void()>> prompts[] = {
        {"new folder", [&] { page_->begin_new_folder(); }},
        {"rename",
         [&] {
             click_row(list(), kFile);
             page_->prompt_rename();
         }},
    };
    const size_t calls_before = adb_.calls().size();
    // Each name is tried on each prompt; the prompt stays open after every refusal, and
    // open_prompt runs again each round.
    for (const auto& [prompt, open_prompt] : prompts) {
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(prompt) + ": " + n.typed.toStdString());
            open_prompt();
            type_name(n.typed);
            page_->confirm_prompt();
            EXPECT_EQ(page_->status(), n.status);
            EXPECT_NE(page_->prompt(), PromptMode::None);
        }
    }
    EXPECT_EQ(adb_.calls().size(), calls_before);
}

TEST_F(FileOperationTest, WithoutADeviceTheErrorBarAsksForOne) {
    open_sdcard();
    click_row(list(), kFile);
    state_.active_serial.reset();  // not yet noticed by the page
    page_->download_selected();
    // Without a device the request goes to the error bar, not the status, and nothing starts.
    EXPECT_EQ(page_->error(), QStringLiteral("请先连接设备"));
    EXPECT_FALSE(page_->busy());
}

TEST_F(FileOperationTest, RenamePromptLosesItsEntryWhenTheUserNavigates) {
    open_sdcard();
    click_row(list(), kFile);
    find(QStringLiteral("files-rename"))->click();
    click_row(list(), kDownload);  // navigation leaves the prompt open
    settle();
    EXPECT_EQ(page_->prompt(), PromptMode::Rename);
    const size_t calls_before = adb_.calls().size();
    // OK now closes the prompt without an adb call, since the entry it was opened for belongs to
    // the folder left behind.
    find(QStringLiteral("files-prompt-ok"))->click();
    EXPECT_EQ(page_->prompt(), PromptMode::None);
    EXPECT_EQ(adb_.calls().size(), calls_before);
}

TEST_F(FileOperationTest, DeleteActsOnWhatTheConfirmationWasOpenedFor) {
    open_sdcard();
    click_row(list(), kFile);
    find(QStringLiteral("files-delete"))->click();
    // QPointer only confirms here that the dialog exists; it becomes null if the dialog is
    // deleted.
    QPointer<QDialog> dialog = dialogs::top_dialog(&window_);
    ASSERT_FALSE(dialog.isNull());
    select("dev2");  // another device before OK
    settle();
    confirm_top_dialog();
    settle();
    // The rm still targets dev1 and the file chosen when the dialog opened, while the listing
    // after it is of dev2.
    EXPECT_EQ(last_non_ls_call(), (Args{"-s", "dev1", "shell", "rm", "-f", "'/sdcard/my file'\\''s.txt'"}));
    EXPECT_EQ(adb_.calls().back(), ls("dev2", "'/sdcard/'"));

    // Cancel runs nothing.
    click_row(list(), kFile);
    find(QStringLiteral("files-delete"))->click();
    const size_t calls_before = adb_.calls().size();
    // Cancel on the dialog, then pending deletions are flushed before the calls are counted again.
    button(dialogs::top_dialog(&window_), "dialog-cancel")->click();
    flush_deletions();
    EXPECT_EQ(adb_.calls().size(), calls_before);
}

TEST_F(FileOperationTest, TheProgressBarShowsWhileAnOperationRuns) {
    open_sdcard();
    // The push takes 400 ms, so the checks below see the operation running.
    adb_.on({"-s", "dev1", "push", "**"}, {{"stdout", "1 file pushed\n"}, {"delay_ms", 400}});
    find<QLineEdit>(QStringLiteral("files-upload-path"))->setText(QStringLiteral("/tmp/a.bin"));
    find<components::BusyButton>(QStringLiteral("files-upload"))->click();
    auto* upload = find<components::BusyButton>(QStringLiteral("files-upload"));
    EXPECT_TRUE(upload->busy());
    EXPECT_TRUE(find<QProgressBar>(QStringLiteral("files-progress"))->isVisible());
    EXPECT_FALSE(find<dialogs::OutputButton>(QStringLiteral("files-details"))->isVisible());
    upload->click();  // ignored while loading
    settle();
    size_t pushes = 0;
    // Only one push was recorded, so the second click started nothing.
    for (const Args& call : adb_.calls()) pushes += call[2] == "push" ? 1 : 0;
    EXPECT_EQ(pushes, 1u);
    EXPECT_FALSE(find<QProgressBar>(QStringLiteral("files-progress"))->isVisible());
    EXPECT_EQ(page_->status(), QStringLiteral("上传 完成"));
}

TEST_F(FilesPageTest, AListingCutOffByAVanishedDeviceShowsTheDevicesError) {
    // adb ends a shell whose device went away with exit 0 and no output.
    adb_.on_sequence(ls("dev1", "'/sdcard/'"), {tarvintel_test::out(kSdcard), {{"stdout", ""}, {"delay_ms", 200}}});
    adb_.on({"-s", "dev1", "get-state"}, tarvintel_test::fail("error: device 'dev1' not found\n"));
    serve_listings();
    select("dev1");
    settle();
    ASSERT_EQ(page_->entries().size(), 7u);
    const size_t log_start = log_text().size();
    find<components::BusyButton>(QStringLiteral("files-refresh"))->click();
    settle();
    const QString text = QStringLiteral("adb 命令失败 (exit=1): error: device 'dev1' not found");
    EXPECT_EQ(page_->error(), text);
    // The old rows are dropped and the failed placeholder shows.
    EXPECT_TRUE(page_->entries().empty());
    EXPECT_EQ(placeholder(), QStringLiteral("files-failed"));
    EXPECT_NE(log_since(log_start).find("[WARN] 加载目录失败：" + text.toStdString()), std::string::npos);
}

TEST_F(FilesPageTest, AListingOfADeviceThePageHasLeftIsDropped) {
    // dev1's listing fails only after 400 ms, so dev2, selected right after it, is listed first.
    adb_.on(ls("dev1", "'/sdcard/'"), {{"stderr", "error: closed\n"}, {"exit", 1}, {"delay_ms", 400}});
    serve_listings();
    select("dev1");
    select("dev2");  // dev2's listing ends first, dev1's failure after it
    // Waits for both listings and an idle page, then 600 ms more so that dev1's late failure has
    // arrived.
    ASSERT_TRUE(wait_until([this] { return ls_calls() == 2 && !page_->loading(); }));
    QTest::qWait(600);
    // The late failure of the device left behind sets no error and keeps dev2's seven rows.
    EXPECT_EQ(page_->error(), std::nullopt);
    EXPECT_EQ(page_->entries().size(), 7u);
}

namespace {

// runs_rm says whether rm should appear at all, and status is the expected text, also looked for
// in the ERROR log.
struct DeleteCheckCase {
    const char* name;
    nlohmann::json check;  // every ls -d around the rm
    bool runs_rm;
    const char* status;
};

class DeleteCheckTest : public FilesPageTest, public ::testing::WithParamInterface<DeleteCheckCase> {};

}  // namespace

TEST_P(DeleteCheckTest, DeleteIsJudgedByTheEntryBeingGone) {
    const DeleteCheckCase& c = GetParam();
    // Registered before open_sdcard, this answer serves every ls -d, both before and after any rm.
    adb_.on({"-s", "*", "shell", "ls", "-d", "*"}, c.check);
    open_sdcard();
    const size_t log_start = log_text().size();
    click_row(list(), kFile);
    find(QStringLiteral("files-delete"))->click();
    button(dialogs::top_dialog(&window_), "dialog-ok")->click();
    settle();
    const auto calls = adb_.calls();
    // rm is found at index 3 of a shell call.
    EXPECT_EQ(std::any_of(calls.begin(), calls.end(), [](const Args& a) { return a.size() > 3 && a[3] == "rm"; }),
              c.runs_rm);
    EXPECT_EQ(page_->status(), QString::fromUtf8(c.status));
    EXPECT_NE(log_since(log_start).find(std::string("[ERROR] ") + c.status), std::string::npos);
}

// Case 0 fails every check, so the entry is never found and no rm runs; case 1 always finds it, so
// rm runs and the entry is judged still there. Test names come from the case index.
INSTANTIATE_TEST_SUITE_P(
    Entries, DeleteCheckTest,
    ::testing::Values(
        DeleteCheckCase{"a name the listing could not show as it is",
                        tarvintel_test::fail("ls: No such file or directory\n"), false,
                        "删除 失败：找不到该条目，名称中可能含有换行或设备无法列出的字符，请在终端中处理"},
        DeleteCheckCase{"rm -f that left the entry", tarvintel_test::out("x\n"), true,
                        "删除 失败：删除后条目仍然存在"}),
    [](const auto& info) { return info.index == 0 ? std::string("Unreachable") : std::string("StillThere"); });

// A rename or a download of a name the device finds no entry at says why,
// as a delete does, instead of only its exit code.
TEST_F(FilesPageTest, RenameAndDownloadOfAnUnreachableNameSayWhy) {
    // Every ls -d fails, and mv and pull fail too, so both operations end at an entry the device
    // cannot find.
    adb_.on({"-s", "*", "shell", "ls", "-d", "*"}, tarvintel_test::fail("ls: No such file or directory\n"));
    adb_.on({"-s", "*", "shell", "mv", "**"}, tarvintel_test::fail("mv: No such file or directory\n"));
    adb_.on({"-s", "*", "pull", "**"}, tarvintel_test::fail("adb: error: failed to stat remote object\n"));
    open_sdcard();
    const struct {
        const char* label;
        std::function<void(FilesPageTest&)> start;
    } cases[] = {
        {"重命名",
         [](FilesPageTest& t) {
             t.find(QStringLiteral("files-rename"))->click();
             t.find<QLineEdit>(QStringLiteral("files-name"))->setText(QStringLiteral("renamed.txt"));
             t.find(QStringLiteral("files-prompt-ok"))->click();
         }},
        {"下载", [](FilesPageTest& t) { t.find(QStringLiteral("files-download"))->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t log_start = log_text().size();
        // The file is selected afresh in each round.
        click_row(list(), kFile);
        c.start(*this);
        settle();
        // The status and the ERROR line explain the missing entry rather than giving an exit code.
        const std::string status =
            std::string(c.label) + " 失败：找不到该条目，名称中可能含有换行或设备无法列出的字符，请在终端中处理";
        EXPECT_EQ(page_->status(), QString::fromStdString(status));
        EXPECT_NE(log_since(log_start).find("[ERROR] " + status), std::string::npos);
    }
}

TEST_F(FilesPageTest, DownloadOnlyWritesInsideTheDownloadFolder) {
    // Both names are regular files; "../../evil" and ".." would lead outside the download folder
    // if used as file names.
    adb_.on(ls("*", "'/sdcard/'"), tarvintel_test::out("-rw-rw---- 1 root sdcard_rw 5 2024-03-18 09:12 ../../evil\n"
                                                       "-rw-rw---- 1 root sdcard_rw 5 2024-03-18 09:12 ..\n"));
    adb_.otherwise(tarvintel_test::out("done\n"));
    select("dev1");
    settle();
    // Both lines become rows.
    ASSERT_EQ(page_->entries().size(), 2u);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        click_row(list(), row);
        // The file named .. is selected by the click, not opened as the parent.
        ASSERT_TRUE(page_->selected().has_value());
        page_->download_selected();
        // Each is refused by its name before any adb call, and the page is not busy.
        EXPECT_EQ(page_->status(), QStringLiteral("不能下载名为 %1 的条目").arg(row_name(row)));
        EXPECT_FALSE(page_->busy());
    }
    // No pull was ever run.
    for (const Args& call : adb_.calls()) EXPECT_NE(call[2], "pull");
}
